// "自動運行": the panel runs the trip by itself. At each stop, after the stop's time (from the
// route's timing file, or the dialog's default for every stop), the announcement desk speaks the next
// announcement and steps the board, or the board is stepped when the desk is not in use. Nothing cuts
// a line the desk is speaking: the next line and the next step wait for its end. The panel's buttons
// stay usable: a step made by hand starts that stop's time anew, so nothing steps twice.
#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "autorun/Timing.h"
#include "lcd/LcdLayout.h"

// The times of the trip's stops: the route's timing file, the default for the stops it does not
// give, and the speed factor.
struct TripTiming {
  timing::Table table;
  double defaultSeconds = 30;
  int speed = 1;
  QString file;  // the timing file looked for
  // Milliseconds of the run clock from showing row to the next step.
  qint64 msFor(int row) const { return qint64(table.forRow(row, defaultSeconds) * 1000.0 / std::max(1, speed)); }
  // The timing of the route that is set, from the fare-data folder.
  static TripTiming forRoute(double defaultSeconds, int speed);
};

namespace operation {
struct StopView;
}

class AutoRun : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Running, Paused };
  static constexpr int kSpeeds[] = {1, 2, 5, 10};
  // A line counts as spoken this long after it began when the voice cannot tell its end (speech
  // is not sped up with the run, so neither is this).
  static constexpr qint64 kFollowOnMs = 8000;

  static AutoRun& instance();

  // Starts at the stop the board shows; false (and nothing starts) when no route is set.
  bool start(double defaultSeconds, int speed);
  void pause();
  void resume();
  void stop();
  void setSpeed(int speed);
  State state() const { return state_; }
  const TripTiming& timing() const { return timing_; }
  // Run-clock milliseconds until the next automatic step (0 when idle).
  qint64 msToNext() const;
  // Runs what is due by the run clock (the timer calls it; tests call it after moving the clock).
  void tick();

 signals:
  void stateChanged();
  void finished();

 private:
  AutoRun();
  void stepNow();
  void scheduleFrom(int row);
  void onStopShown(const operation::StopView& v);
  bool deskInUse() const;
  // True while the desk's line is still being spoken, as far as the voice tells.
  bool lineInProgress(qint64 now) const;
  void finish();
  // The LCD board's phase of the stop shown by the run's clock: まもなく and ただいま before the step.
  void updatePhase(qint64 now);

  State state_ = State::Idle;
  TripTiming timing_;
  QTimer timer_;
  qint64 dueAt_ = 0;        // run clock of the next step
  qint64 followOnAt_ = -1;  // run clock of the next announcement of the same stop; -1: none
  qint64 pausedLeft_ = 0;
  qint64 pausedFollowOn_ = -1;
  qint64 lineAt_ = -1;  // run clock at which the desk began its line
  int shownRow_ = 0;    // the row the board showed last
  bool own_ = false;  // the run itself is pressing a button
  bool busy_ = false;
  lcd::PhaseTimes phases_;  // read at the start of a run
  // The last stop ends the run; its phases still follow its time on this timer.
  QTimer tail_;
  qint64 tailDue_ = -1;
};

namespace autorun {
// The lines of the timing file that are not used, for the dialogs (empty when there are none).
QString problemsText(const timing::Table& t);
// The dialog (non-modal, one for the program).
void showDialog();
// Adds "自動運行..." to the panel's right-click menu.
void install();
}  // namespace autorun
