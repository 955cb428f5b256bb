// The options in a plain record: what the board, the panel and the settings file read and write,
// whether the options dialog has been built or not. One table of option fields (the dialog's control,
// the record's field, the kind of value) drives dialog <-> record and settings file <-> record.
#pragma once
#include <QString>
#include <array>
#include <functional>

#include "settings/IniRecords.h"

class frmOption;

namespace options {
struct Record : OptionInfo {
  // What the dialog's reactions have made of its frames: some flip at each change of their check
  // box rather than follow its value, so this is history, not a function of the values.
  bool frame3On = false;            // Frame3, flipped by Check1
  std::array<bool, 5> combo4On{};   // Combo4(k), flipped by Check3
  bool check3_4On = false;          // Check3(4), flipped by Check3(0)
  bool frame6Shown = false;         // Frame6(0..2), set when an Option3 button becomes selected
  bool previewFramesShown = false;  // Frame10 and Frame7, set by chkUseSeiriPrev
  Record();
};

// The options now. While the dialog exists its controls are what the operator sees and changes:
// the record is read from them first.
const Record& values();

// Restores the record (and the dialog, when it exists) from the settings file's records in the
// file's restore order. Check boxes and option buttons act as the operator's change would; a value
// that a control cannot hold raises "invalid property value" there, keeping what was applied.
void restore(const IniFile& f);
// Puts the options into the settings file's records.
void store(IniFile& f);
// Sets one check box's value as the operator's change would (the start-up defaults use it).
void setCheck1(int16_t v);
void setPanelColours(uint32_t off, uint32_t on1, uint32_t on2);

// The dialog's side of the table: its controls loaded from the record (no reactions run; the frames
// take the record's state), and the record read back from them.
void loadDialog(frmOption& dlg);
void readDialog(const frmOption& dlg, Record& r);

// The fare data folder and the announcement folder as route setting uses them: with the platform's
// separator when not empty; empty means the current folder.
QString fareFolder();
QString tapeFolder();

// The backlight mode chosen on the control panel: OFF 0, ON1 1, anything else ON2.
int backlightMode();
// Where the backlight state is kept and how a mode is applied to the board (the trip, handed over
// where the windows are made); without them the mode is OFF and applying does nothing.
void setBacklight(std::function<int()> current, std::function<void(int)> apply);
void applyBacklight(int mode);

// The options dialog once it exists (its controls are then what the record is read from); null
// when it is gone.
void attachDialog(frmOption* dlg);

// Tests only: the record back to the start-up defaults.
void resetForTests();
}  // namespace options
