// The option record and the one table of option fields that connects it with the options dialog and
// with the settings file.
#include "settings/Options.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <vector>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "preview/mdlSeiriken.h"
#include "settings/frmOption.h"

namespace options {
namespace {
// Keeps the options in one shared Record and moves them between the settings file, the options
// dialog and callers, driven by two tables of Field entries. values() is the way in: with a dialog
// attached it first copies the controls into the record, so edits not yet stored count. restore()
// and the setters send values through put(), which checks them and runs the reactions on the frame
// flags; loadDialog() then shows the outcome. Since the dialog overrides the record at the next
// values(), a change to the record must reach the dialog before that.
enum class Kind { Text, Label, Check, Option, List, Colour };

// One option: where its value lives in the record, which control of the dialog shows it, and what
// kind of value it is. Option buttons of one group clear each other; a check box or option button
// may carry the reaction its change has on the dialog's frames.
struct Field {
  // Fixes the type behind value's untyped pointer: QString for Text and Label, uint32_t for
  // Colour, int16_t for the rest. The casts are unchecked, so a wrong kind in the table corrupts
  // memory instead of failing to compile.
  Kind kind;
  void* (*value)(Record&);
  QWidget* (*control)(const frmOption&);
  // Numbers must be unique across both tables, because put() searches both when it clears a group.
  int group = -1;  // option buttons
  // Valid entries run from -1 (nothing chosen) to count - 1, so 12 allows -1 to 11. It must match
  // what the dialog's list holds.
  int count = 0;   // lists: the number of entries
  void (*reaction)(Record&) = nullptr;
};

// The lambdas capture nothing, so they convert to the plain function pointers Field holds.
#define REC(expr) [](Record& r) -> void* { return &r.expr; }
#define CTL(expr) [](const frmOption& o) -> QWidget* { return o.expr; }

// Flips instead of following the value: a box going 0, 1, 2 changes twice and leaves the frame as
// it was. put() therefore calls it only on a real change.
void flipFrame3(Record& r) { r.frame3On = !r.frame3On; }
void flipCheck3_0(Record& r) {
  r.combo4On[0] = !r.combo4On[0];
  r.check3_4On = !r.check3_4On;
}
void flipCheck3_1(Record& r) { r.combo4On[1] = !r.combo4On[1]; }
void flipCheck3_2(Record& r) { r.combo4On[2] = !r.combo4On[2]; }
void flipCheck3_3(Record& r) {
  r.combo4On[3] = !r.combo4On[3];
  r.combo4On[4] = !r.combo4On[4];
}
// Reads Option3_0 whichever Option3 button was chosen, so the groups must be settled before it
// runs.
void option3Chosen(Record& r) { r.frame6Shown = r.Panel.Option3_0 == 0; }
// Follows the value, unlike the flips: 1 shows the frames, while 0 and 2 both hide them.
void previewChosen(Record& r) { r.previewFramesShown = r.SeirikenPrev.chkUseSeiriPrev == 1; }

// In the order the settings file restores them. The panel's fields come first: the backlight is
// applied again between them and the rest.
const std::vector<Field>& panelFields() {
  static const std::vector<Field> t = {
      {Kind::Text, REC(DataDir.FareDir), CTL(Text2[0])},
      {Kind::Text, REC(DataDir.TapeDir), CTL(Text2[1])},
      {Kind::Check, REC(Panel.Check1), CTL(Check1), -1, 0, flipFrame3},
      {Kind::Colour, REC(Panel.Command5[0]), CTL(Command5[0])},
      {Kind::Colour, REC(Panel.Command5[1]), CTL(Command5[1])},
      {Kind::Colour, REC(Panel.Command5[2]), CTL(Command5[2])},
      {Kind::List, REC(Panel.Combo2), CTL(Combo2), -1, 12},
      {Kind::Check, REC(Panel.Check2), CTL(Check2)},
      {Kind::Option, REC(Panel.Option3_0), CTL(Option3[0]), 0, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_1), CTL(Option3[1]), 0, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_7), CTL(Option3[7]), 1, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_6), CTL(Option3[6]), 1, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_3), CTL(Option3[3]), 2, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_2), CTL(Option3[2]), 2, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_4), CTL(Option3[4]), 3, 0, option3Chosen},
      {Kind::Option, REC(Panel.Option3_5), CTL(Option3[5]), 3, 0, option3Chosen},
      {Kind::Text, REC(Panel.txtSelectPanel[0]), CTL(txtSelectPanel[0])},
      {Kind::Text, REC(Panel.txtSelectPanel[1]), CTL(txtSelectPanel[1])},
      {Kind::Text, REC(Panel.txtSelectPanel[2]), CTL(txtSelectPanel[2])},
  };
  return t;
}

const std::vector<Field>& otherFields() {
  static const std::vector<Field> t = {
      {Kind::Colour, REC(Degit.Command8[0]), CTL(Command8[0])},
      {Kind::Colour, REC(Degit.Command8[1]), CTL(Command8[1])},
      {Kind::Colour, REC(Degit.Command8[2]), CTL(Command8[2])},
      {Kind::Check, REC(Degit.Check3_0), CTL(Check3[0]), -1, 0, flipCheck3_0},
      {Kind::List, REC(Degit.Combo4_0), CTL(Combo4[0]), -1, 30},
      {Kind::Check, REC(Degit.Check3_4), CTL(Check3[4])},
      {Kind::Check, REC(Degit.Check3_1), CTL(Check3[1]), -1, 0, flipCheck3_1},
      {Kind::List, REC(Degit.Combo4_1), CTL(Combo4[1]), -1, 30},
      {Kind::Check, REC(Degit.Check3_2), CTL(Check3[2]), -1, 0, flipCheck3_2},
      {Kind::List, REC(Degit.Combo4_2), CTL(Combo4[2]), -1, 30},
      {Kind::Check, REC(Degit.Check3_3), CTL(Check3[3]), -1, 0, flipCheck3_3},
      {Kind::List, REC(Degit.Combo4_4), CTL(Combo4[4]), -1, 150},
      {Kind::List, REC(Degit.Combo4_3), CTL(Combo4[3]), -1, 30},
      {Kind::Colour, REC(Chimei.Command9[0]), CTL(Command9[0])},
      {Kind::Colour, REC(Chimei.Command9[1]), CTL(Command9[1])},
      {Kind::List, REC(Chimei.Combo3), CTL(Combo3), -1, 5},
      {Kind::Check, REC(Chimei.Check4), CTL(Check4)},
      {Kind::Text, REC(Sound.txtSelectSound0), CTL(txtSelectSound[0])},
      {Kind::Text, REC(Sound.txtSelectSound1), CTL(txtSelectSound[1])},
      {Kind::Option, REC(Sound.Option6_0), CTL(Option6[0]), 4},
      {Kind::Option, REC(Sound.Option6_1), CTL(Option6[1]), 4},
      {Kind::Option, REC(Sound.Option2_0), CTL(Option2[0]), 5},
      {Kind::Option, REC(Sound.Option2_1), CTL(Option2[1]), 5},
      {Kind::Text, REC(Sound.txtSelectSound7), CTL(txtSelectSound[7])},
      {Kind::List, REC(Sound.Combo1), CTL(Combo1), -1, 150},
      {Kind::Text, REC(Sound.txtSelectSound8), CTL(txtSelectSound[8])},
      {Kind::Text, REC(Sound.txtSelectSound9), CTL(txtSelectSound[9])},
      {Kind::Text, REC(Sound.txtSelectSound10), CTL(txtSelectSound[10])},
      {Kind::Option, REC(Sound.Option7_0), CTL(Option7[0]), 6},
      {Kind::Option, REC(Sound.Option7_1), CTL(Option7[1]), 6},
      {Kind::Option, REC(Sound.Option2_2), CTL(Option2[2]), 7},
      {Kind::Option, REC(Sound.Option2_3), CTL(Option2[3]), 7},
      {Kind::Text, REC(Sound.txtSelectSound3), CTL(txtSelectSound[3])},
      {Kind::Text, REC(Sound.txtSelectSound4), CTL(txtSelectSound[4])},
      {Kind::Text, REC(Sound.txtSelectSound5), CTL(txtSelectSound[5])},
      {Kind::Text, REC(Sound.txtSelectSound6), CTL(txtSelectSound[6])},
      {Kind::Check, REC(SeirikenPrev.chkUseSeiriPrev), CTL(chkUseSeiriPrev), -1, 0, previewChosen},
      {Kind::Text, REC(SeirikenPrev.txtSeiriPlgDir), CTL(txtSeiriPlgDir)},
      {Kind::Option, REC(SeirikenPrev.Option4_0), CTL(Option4[0]), 8},
      {Kind::Option, REC(SeirikenPrev.Option4_1), CTL(Option4[1]), 8},
      {Kind::Option, REC(SeirikenPrev.Option4_2), CTL(Option4[2]), 8},
      {Kind::Label, REC(SeirikenPrev.Label10), CTL(Label10)},
  };
  return t;
}
#undef REC
#undef CTL

template <class F>
void eachField(F&& f) {
  for (const Field& x : panelFields()) f(x);
  for (const Field& x : otherFields()) f(x);
}

// Built at the first call, so the clock read in the constructor happens then and not during static
// initialisation.
Record& record() {
  static Record r;
  return r;
}
// While a restore runs, the record is ahead of the dialog: nothing reads the dialog back then.
bool restoring = false;

int16_t& i16(const Field& f, Record& r) { return *static_cast<int16_t*>(f.value(r)); }

// The value the settings file or the start-up gives one field, with the control's checks and the
// reactions a change of the control has.
void put(const Field& f, Record& r, const void* from) {
  switch (f.kind) {
    case Kind::Text:
    case Kind::Label:
      *static_cast<QString*>(f.value(r)) = *static_cast<const QString*>(from);
      break;
    case Kind::Colour:
      *static_cast<uint32_t*>(f.value(r)) = *static_cast<const uint32_t*>(from) & 0xFFFFFF;
      break;
    case Kind::List: {
      const int16_t v = *static_cast<const int16_t*>(from);
      if (v < -1 || v >= f.count) rtRaise(rt::InvalidPropertyValue);
      i16(f, r) = v;
      break;
    }
    case Kind::Check: {
      const int16_t v = *static_cast<const int16_t*>(from);
      if (v < 0 || v > 2) rtRaise(rt::InvalidPropertyValue);
      // An unchanged box must not react, or restoring the same file twice would flip its frames
      // back.
      if (i16(f, r) == v) break;
      i16(f, r) = v;
      if (f.reaction) f.reaction(r);
      break;
    }
    case Kind::Option: {
      // Selected or not; only a button that becomes selected clears its group and reacts.
      const bool on = *static_cast<const int16_t*>(from) != 0;
      const bool was = i16(f, r) != 0;
      if (on == was) break;
      i16(f, r) = on ? -1 : 0;
      if (!on) break;
      // Clears the others before the reaction runs. Choosing Option3_1 sets it to -1 and Option3_0
      // to 0, so option3Chosen() then sees 0 and shows Frame6; run earlier, it would still see -1.
      // If a file has both buttons of a group selected, the later one in the table wins.
      eachField([&](const Field& o) {
        if (o.kind == Kind::Option && o.group == f.group && o.value != f.value) i16(o, r) = 0;
      });
      if (f.reaction) f.reaction(r);
      break;
    }
  }
}

// The table's accessors take a Record, so the file's option part is copied into one. Its frame
// flags are just the start values and are not used by restore().
Record fromFile(const IniFile& f) {
  Record r;
  static_cast<OptionInfo&>(r) = f;
  return r;
}

frmOption* theDialog = nullptr;
frmOption* dialog() { return theDialog; }
}  // namespace

// The frame flags start false, in step with the unticked boxes. The flips rely on that pairing:
// restoring Check1 as 1 turns frame3On to true.
Record::Record() {
  // The dialog's own start: the check box of the ticket-number labels unticked (the defaults tick
  // it), the fixed date today.
  Panel.Check1 = 0;
  SeirikenPrev.Label10 = clk::now().date().toString(QStringLiteral("yyyy/MM/dd"));
}

// Returns the shared record, not a snapshot: a later call may change what the reference shows, so
// copy it to compare before and after.
const Record& values() {
  if (!restoring)
    if (frmOption* dlg = dialog()) readDialog(*dlg, record());
  return record();
}

void restore(const IniFile& f) {
  (void)values();  // take in what the dialog shows
  Record& r = record();
  Record file = fromFile(f);
  // From here the dialog still shows the old values. Should the backlight applier ask for
  // values(), reading the dialog would write them over the ones just restored.
  restoring = true;
  try {
    for (const Field& x : panelFields()) put(x, r, x.value(file));
    // The board's panel picture with the restored panel settings.
    applyBacklight(backlightMode());
    for (const Field& x : otherFields()) put(x, r, x.value(file));
  } catch (...) {
    // The flag must fall on failure too, or values() would ignore the dialog from then on. The
    // dialog is loaded with the part that was applied, and the plug-in step is skipped.
    restoring = false;
    if (frmOption* dlg = dialog()) loadDialog(*dlg);
    throw;
  }
  restoring = false;
  frmOption* dlg = dialog();
  if (dlg) loadDialog(*dlg);
  mdlSeiriken::ApplyPlugin(r.SeirikenPrev.txtSeiriPlgDir, dlg, true);  // its result does not matter here
}

// Copies only the option records; the window positions, custom colours and cells in f stay as the
// caller had them.
void store(IniFile& f) { static_cast<OptionInfo&>(f) = values(); }

namespace {
void setThrough(void* (*which)(Record&), const void* v) {
  (void)values();
  eachField([&](const Field& x) {
    // Finds the table entry by address: both accessors are run on the same scratch record, and
    // equal pointers mean the same field. A field that is in neither table matches nothing and is
    // left unset.
    Record probe;
    if (x.value(probe) == which(probe)) put(x, record(), v);
  });
  // Needed before the next values(), which would otherwise read the old control back.
  // setPanelColours() depends on it: its second call re-reads the dialog, and the first colour
  // survives because it is already on its button.
  if (frmOption* dlg = dialog()) loadDialog(*dlg);
}
}  // namespace

void setCheck1(int16_t v) {
  setThrough([](Record& r) -> void* { return &r.Panel.Check1; }, &v);
}

void setPanelColours(uint32_t off, uint32_t on1, uint32_t on2) {
  setThrough([](Record& r) -> void* { return &r.Panel.Command5[0]; }, &off);
  setThrough([](Record& r) -> void* { return &r.Panel.Command5[1]; }, &on1);
  setThrough([](Record& r) -> void* { return &r.Panel.Command5[2]; }, &on2);
}

void loadDialog(frmOption& dlg) {
  Record& r = record();
  eachField([&](const Field& f) {
    QWidget* w = f.control(dlg);
    // Blocks the control's signals while it is set, so the dialog's change handlers do not run the
    // reactions a second time.
    const QSignalBlocker quiet(w);
    switch (f.kind) {
      case Kind::Text:
        static_cast<QLineEdit*>(w)->setText(*static_cast<QString*>(f.value(r)));
        break;
      case Kind::Label:
        static_cast<QLabel*>(w)->setText(*static_cast<QString*>(f.value(r)));
        break;
      case Kind::Colour:
        static_cast<ColorButton*>(w)->setFaceColor(*static_cast<uint32_t*>(f.value(r)));
        break;
      case Kind::List:
        static_cast<QComboBox*>(w)->setCurrentIndex(i16(f, r));
        break;
      case Kind::Check:
        setChk(static_cast<QAbstractButton*>(w), i16(f, r));
        break;
      case Kind::Option:
        setOpt(static_cast<QAbstractButton*>(w), i16(f, r));
        break;
    }
  });
  // The frames are set from the record's flags, as they cannot be worked out from the check boxes.
  dlg.Frame3->setEnabled(r.frame3On);
  for (int k = 0; k < 5; ++k) dlg.Combo4[size_t(k)]->setEnabled(r.combo4On[size_t(k)]);
  dlg.Check3[4]->setEnabled(r.check3_4On);
  for (QGroupBox* g : dlg.Frame6) {
    g->setEnabled(r.frame6Shown);
    g->setVisible(r.frame6Shown);
  }
  for (QGroupBox* g : {dlg.Frame10, dlg.Frame7}) {
    g->setEnabled(r.previewFramesShown);
    g->setVisible(r.previewFramesShown);
  }
  // No table entry covers this control, so it gets its colours here.
  dlg.M_Degit1->setColours(r.Degit.Command8[0], r.Degit.Command8[1], r.Degit.Command8[2]);
}

// Copies the controls without checks or reactions; the frame flags are read from the widgets,
// where the operator's changes have already taken effect.
void readDialog(const frmOption& dlg, Record& r) {
  eachField([&](const Field& f) {
    const QWidget* w = f.control(dlg);
    switch (f.kind) {
      case Kind::Text:
        *static_cast<QString*>(f.value(r)) = static_cast<const QLineEdit*>(w)->text();
        break;
      case Kind::Label:
        *static_cast<QString*>(f.value(r)) = static_cast<const QLabel*>(w)->text();
        break;
      case Kind::Colour:
        *static_cast<uint32_t*>(f.value(r)) = static_cast<const ColorButton*>(w)->faceColor();
        break;
      case Kind::List:
        i16(f, r) = int16_t(static_cast<const QComboBox*>(w)->currentIndex());
        break;
      case Kind::Check:
        i16(f, r) = int16_t(chk(static_cast<const QAbstractButton*>(w)));
        break;
      case Kind::Option:
        i16(f, r) = int16_t(opt(static_cast<const QAbstractButton*>(w)));
        break;
    }
  });
  // Asks for the widget's own state below its parent. isEnabled() would also be false when an
  // outer frame is disabled, and that would be recorded as a flip that never happened.
  auto on = [](const QWidget* w) { return w->isEnabledTo(w->parentWidget()); };
  r.frame3On = on(dlg.Frame3);
  for (int k = 0; k < 5; ++k) r.combo4On[size_t(k)] = on(dlg.Combo4[size_t(k)]);
  r.check3_4On = on(dlg.Check3[4]);
  // One frame stands for its set, since loadDialog() gives them all the same state. Enabled is
  // read and not visible, because no child is visible while the dialog itself is hidden.
  r.frame6Shown = on(dlg.Frame6[0]);
  r.previewFramesShown = on(dlg.Frame10);
}

// Goes through values(), so a folder just typed into an open dialog is used before it is stored.
QString fareFolder() { return paths::withSeparator(values().DataDir.FareDir); }
QString tapeFolder() { return paths::withSeparator(values().DataDir.TapeDir); }

namespace {
std::function<int()> currentBacklight;
std::function<void(int)> backlightApplier;
}  // namespace

void setBacklight(std::function<int()> current, std::function<void(int)> apply) {
  currentBacklight = std::move(current);
  backlightApplier = std::move(apply);
}

void applyBacklight(int mode) {
  // Calling an empty std::function throws, and restore() comes through here even when no applier
  // has been set.
  if (backlightApplier) backlightApplier(mode);
}

int backlightMode() {
  const int k = currentBacklight ? currentBacklight() : 0;
  // Folds every other number into ON2: 5 and -1 both give 2.
  return k == 0 || k == 1 ? k : 2;
}

// Keeps the pointer without owning it, so null must be handed over before the dialog is destroyed.
// Nothing is loaded here: the next values() takes what the controls hold, so they must already
// show the record.
void attachDialog(frmOption* dlg) { theDialog = dlg; }

void resetForTests() {
  // Leaves the attached dialog and the backlight functions alone; with a dialog attached, the next
  // values() reads its controls back over these defaults.
  record() = Record();
  restoring = false;
}
}  // namespace options
