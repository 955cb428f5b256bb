// What happens on the board and the panel, as signals: the windows beyond the board (the capture view,
// the LCD board, the local server) follow the board through these instead of reaching into its controls.
// Each signal is emitted after the change it names is complete, on the user-interface thread.
#pragma once
#include <QObject>
#include <QString>

class BoardEvents : public QObject {
  Q_OBJECT
 public:
  static BoardEvents& instance();

 signals:
  // A route was accepted (its fare file read): route text as keyed, section, stop count.
  void routeSet(const QString& routeText, int section, int stopCount);
  // The lamp test of route setting began (every segment lit, "系統選別中") or ended.
  void lampTest(bool running);
  // The board was refreshed for this row of the fare table (1-based; CurStop + 1); the fares and
  // the stop name are on the board when this arrives.
  void stopShown(int row);
  // The panel's 表示消去 was switched on (board blank) or off.
  void displayCleared(bool on);
  // A backlight state was applied: 0 OFF, 1 ON1, 2 ON2.
  void backlightChanged(int state);
  // The panel's 深夜料金 was ticked or unticked (it takes effect at the next refresh).
  void lateNightChanged(bool on);
  // The announcement desk began speaking row position (1-based) of the announcement table, or the
  // speech of that row ended (finished or stopped).
  void announcementStarted(int position, const QString& text);
  void announcementEnded(int position);
  // Something on the panel changed which buttons can be pressed (route set, display clear, the
  // desk's state): the remote panel mirrors the enabled state from this.
  void panelStateChanged();

 private:
  BoardEvents() = default;
};
