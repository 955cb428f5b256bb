// The bus's state in one place: the route that is set, the stop shown, late night, display clear,
// the backlight, the lamp test, the announcement desk and which operations can be used now. The
// control panel's handlers read their own widgets and call the commands here; the keyboard, the
// local server, the demonstration run, training and the tests call the same commands. Every
// display (the board, the panel's own buttons and ticket preview, the LCD board, the event stream)
// follows the signals, which carry what was shown as values: no follower reads a widget or the
// fare table's storage.
//
// The nested waits stay where they are on the real device: the lamp test (3 s), synchronous step and
// pre-announcement sounds, and the refresh's pass of events. Inside a pass of events a command may
// run again (a key pressed during a synchronous sound); the order of the signals is the order of
// what the board shows.
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>

#include "operation/DataIo.h"

namespace operation {

// One refresh of the board, as the board shows it.
struct StopView {
  int row = 0;        // 1-based row of the fare table (the current stop is row curStop + 1)
  QString name;       // the stop's name, as on the stop-name display
  bool lateNight = false;  // the late-night flag this refresh used (fares doubled)
  // Cells 0..30: what this refresh wrote into each cell (an invalid value where it wrote nothing;
  // cells below the section keep what they held). Fares with late night applied, then the
  // information digits.
  std::array<QVariant, 31> written{};
  // Cells 1..30 (index 0 unused) exactly as the board shows them after this refresh, each trimmed:
  // "" for a dark cell.
  std::array<QString, 31> cells{};
};

// Where the bus is on its way to the stop shown: 次は (it has left the stop before), まもなく (it is
// close), ただいま (it stands at the stop). The segment board does not show it; the LCD board and the
// followers of a real bus's position do. Every stop shown starts at Next.
enum class Phase { Next, Approaching, AtStop };

// The operations a press can ask for; each is usable exactly when the panel's button is.
enum class Op {
  Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
  RouteKey, SectionKey, Reset, Back, Next, LateNight, Clear,
  Backlight0, Backlight1, Backlight2, DeskBack, DeskNext, DeskStop, DeskAdjust,
  Count
};

// The announcement desk: usable (the voice was created) or not, and the row being spoken.
struct DeskState {
  bool usable = false;
  int speaking = 0;  // row position (1-based) being spoken; 0 when silent
  QString text;      // the text of that row
};

// The keypad's entry: the digits keyed for the route and for the section, and which one the next
// digit goes to.
struct Entry {
  enum class Target { Route, Section };
  QString route, section;
  Target target = Target::Section;
};

class Trip : public QObject {
  Q_OBJECT
 public:
  static Trip& instance();

  // ---- state ----
  const FareRow& fareRow(int row) const;  // rows 1..301; an empty row outside them
  const FareRow* fareRows() const;        // rows 1..stopCount() in order (row 1 first)
  QString routeText() const;              // the route digits as keyed, leading zeros kept
  QString routeNumber() const;            // the route as a number ("00012" -> "12", nothing keyed -> "0")
  int16_t section() const;
  int16_t curStop() const;  // 0-based; the current row is curStop() + 1
  int16_t stopCount() const;
  bool lateNight() const { return lateNight_; }
  bool cleared() const { return cleared_; }
  int backlight() const { return backlight_; }  // 0 OFF, 1 ON1, 2 ON2
  bool lampTestRunning() const { return lampTest_; }
  Phase phase() const { return phase_; }
  // The last stop the board showed since the route was set (row 0 before the first).
  const StopView& shown() const { return shown_; }
  DeskState desk() const { return desk_; }
  const Entry& entry() const { return entry_; }
  QString ticketDate() const { return ticketDate_; }
  // The panel is locked while a dialog of the board or panel is open (nothing can be pressed).
  bool locked() const { return locked_; }
  bool enabled(Op op) const;
  // Fare cell c (1..30) as the board shows it now, trimmed ("" for a dark cell).
  QString cellText(int c) const;
  // Parts of the panel as they are enabled, apart from the lock (the panel applies these).
  bool facesEnabled() const { return !cleared_; }
  bool stepsEnabled() const { return stepsOn_ && !cleared_; }
  bool clearEnabled() const { return clearOn_; }
  bool deskGroupEnabled() const { return deskGroup_; }
  bool deskButtonsEnabled() const { return deskButtons_; }

  // ---- commands ----
  // Sets a route as リセット does: the route-setting sound, the announcement table, the fare file,
  // the lamp test, then the first stop. False when the fare file was refused (the message was shown).
  bool setRoute(const QString& routeText, const QString& sectionText);
  // The keypad's keys: 0..9 a digit, 10 系統, 11 区間 (each with its key sound).
  void key(int k);
  // リセット of the keypad face: the route and section keyed.
  bool resetFromEntry();
  // データ送り / データ戻し: false when there is no stop to go to (nothing happens then, not even a sound).
  bool stepForward();
  bool stepBack();
  void setLateNight(bool on);
  void setDisplayClear(bool on);
  // Applies a backlight state (0..2) to the board; a state outside them is reported as the board
  // reports it, and nothing changes.
  void setBacklight(int state);
  void deskNext();
  void deskBack();
  void deskStop();
  // The board refresh for a row of the fare table (what a step ends with).
  void refresh(int row);
  // The announcement desk starts: the voice is created when it can be.
  void initDesk();
  void setLocked(bool on);
  // Moves the phase of the stop shown (the LCD's key, the timing of a run, a live position). Nothing
  // happens before a stop is shown or when the phase is already that one.
  void setPhase(Phase phase);

  // What the board shows for a value in a cell: the board installs its own formatting (zero mode,
  // zero filling, shift of each cell); without it a value shows as its text.
  void setCellFormat(std::function<QString(int cell, const QVariant& value)> format);

  // Tests only: the panel's part back to the start (nothing shown, nothing usable yet); the route's
  // table stays, as it does when the windows are made again.
  void resetForTests();
  // Tests only: no route at all (an empty table, nothing keyed).
  void clearRouteForTests();
  // Tests and tools only: the route record itself, to put a fixture in place.
  DataIo::Route& routeForTests() { return route_; }

 signals:
  // A route was accepted (its fare file read): route text as keyed, section, stop count.
  void routeSet(const QString& routeText, int section, int stopCount);
  // The lamp test of route setting began (every segment lit, "系統選別中") or ended (cells 0).
  void lampTest(bool running);
  // The board is being refreshed with this stop: the board and the panel's ticket preview draw it
  // now, before the pass of events that puts it on the screen.
  void stopShowing(const operation::StopView& view);
  // The board shows this stop (one signal for every stop it shows, in order, also in a burst).
  void stopShown(const operation::StopView& view);
  // The phase of the stop on the board changed (also to Next when a new stop is shown); row as in
  // StopView.
  void phaseChanged(operation::Phase phase, int row);
  // 表示消去 on (board blank) or off.
  void displayCleared(bool on);
  // A backlight state was applied: 0 OFF, 1 ON1, 2 ON2.
  void backlightChanged(int state);
  // 深夜料金 switched (it takes effect at the next refresh).
  void lateNightChanged(bool on);
  // The desk began speaking a row (1-based position) of the announcement table, or its speech ended.
  void announcementStarted(int position, const QString& text);
  void announcementEnded(int position);
  // The keypad's entry changed.
  void entryChanged(const operation::Entry& entry);
  // Which operations can be used changed (route set, display clear, the desk, the lock).
  void stateChanged();

 private:
  Trip();
  StopView compose(int row) const;
  void setCell(int cell, const QVariant& v);

  DataIo::Route route_;
  QVector<QVariant> cellValues_ = QVector<QVariant>(31);  // what each cell 0..30 holds
  std::function<QString(int, const QVariant&)> format_;
  bool lateNight_ = false, cleared_ = false, lampTest_ = false, locked_ = false;
  int backlight_ = 0;
  Phase phase_ = Phase::Next;
  bool stepsOn_ = false, clearOn_ = false, deskGroup_ = false, deskButtons_ = false;
  DeskState desk_;
  Entry entry_;
  QString ticketDate_;
  StopView shown_;
  bool refreshing_ = false;
  int pendingRow_ = 0;  // asked for while a refresh runs: a row, 0 none, -1 display clear
};

inline Trip& trip() { return Trip::instance(); }

}  // namespace operation
