// "研修モード": the route runs on the automatic timing, but the trainee steps the board. Each step is
// judged against the time the bus reaches the stop: in time, late, early, or missed (the board still a
// stop behind when the next stop is reached); a wrong late-night setting is counted per stop shown.
#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "autorun/AutoRun.h"

namespace operation {
struct StopView;
}

class Training : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Pending, InTime, Late, Early, Missed };
  struct Score {
    int inTime = 0, late = 0, early = 0, missed = 0;
    int lateNightWrong = 0;  // stops shown with the wrong late-night setting
    int backSteps = 0;       // "データ戻し" pressed during the trip
    int steps = 0;           // steps the trip has
  };
  struct Params {
    double defaultSeconds = 30;
    int speed = 1;
    double toleranceSeconds = 5;  // a step this close to the arrival is in time
    bool lateNight = false;       // the trip runs with late-night fares
  };

  static Training& instance();

  // Starts at the stop the board shows; false when no route is set or the board is at the last stop.
  bool start(const Params& p);
  // Ends the trip early: steps not yet due are not judged.
  void stop();
  bool running() const { return running_; }
  // The timing of the trip being practised (read at the start).
  const TripTiming& timing() const { return timing_; }
  Score score() const;
  const std::vector<Outcome>& outcomes() const { return outcomes_; }
  // The run-clock milliseconds at which step k (1-based) is due.
  qint64 dueAt(int k) const { return due_[size_t(k - 1)]; }
  // The step the trainee should make next (1-based), and milliseconds until it is due (negative: overdue).
  int nextStep() const;
  qint64 msToNext() const;
  // The summary shown at the end of the trip.
  QString summary() const;
  // Judges what is due by the run clock (the timer calls it; tests call it after moving the clock).
  void tick();

 signals:
  void changed();
  void finished();

 private:
  Training();
  void onStopShown(const operation::StopView& v);
  void judge(int k, qint64 at);
  void finishIfDone();

  Params params_;
  TripTiming timing_;
  QTimer timer_;
  bool running_ = false;
  int startRow_ = 0;
  qint64 startMs_ = 0;
  int reached_ = 0;   // the furthest step made
  int position_ = 0;  // steps from the start the board shows now
  std::vector<qint64> due_;
  std::vector<Outcome> outcomes_;
  std::vector<bool> lateNightWrong_;  // by position 0..steps
  int backSteps_ = 0;
};

namespace training {
void showDialog();
// Adds "研修モード..." to the panel's right-click menu.
void install();
}  // namespace training
