// The control panel's right-click menu: the windows and tools beyond the board (capture view, LCD
// board, GTFS import, remote panel ...) each add their entries once, and the panel shows them in the
// order they were added whenever its own surface is right-clicked.
#pragma once
#include <QString>
#include <functional>
#include <vector>

class Form1;
class QMenu;
class QWidget;

namespace panelmenu {
struct Entry {
  QString text;                       // the menu caption, in Japanese
  std::function<void()> action;       // run when chosen
  std::function<bool()> checked;      // optional: a ticked entry shows this state
  bool separatorBefore = false;
};
// Adds an entry (a feature's install function calls this once at start-up).
void add(Entry e);
// The entries so far.
const std::vector<Entry>& entries();
// Fills menu with the entries (the panel calls this each time it shows the menu). Each gets a key
// (an underlined letter): a letter of its caption where it has one, else the next free letter, written
// after it as 撮影用表示(&A); a caption that names its own with & keeps it.
void fill(QMenu* menu);
// The caption with its key, the letters taken so far in used (fill() uses it; tests read it).
QString withAccelerator(const QString& text, QString& used);

// The windows the features attach to: the control panel (the parent of their dialogs, and a place
// to keep clear of) and the board (what the capture view shows). Set where the windows are made;
// null before.
void setPanelWindow(QWidget* panel);
void setBoardWindow(Form1* board);
QWidget* panelWindow();
Form1* boardWindow();
}  // namespace panelmenu
