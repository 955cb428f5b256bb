// The demonstration run: its schedule, the presses it makes on the panel, and its dialog.
#include "autorun/AutoRun.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "autorun/Training.h"
#include "operation/RouteFiles.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"
#include "settings/Options.h"
#include "sound/mdlM_Tape.h"

TripTiming TripTiming::forRoute(double defaultSeconds, int speed) {
  TripTiming t;
  t.defaultSeconds = defaultSeconds;
  t.speed = std::max(1, speed);
  t.file = timing::fileFor(options::fareFolder(), operation::trip().routeText());
  t.table = timing::read(t.file);
  return t;
}

AutoRun& AutoRun::instance() {
  static AutoRun* run = new AutoRun;
  return *run;
}

AutoRun::AutoRun() {
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &AutoRun::tick);
  tail_.setInterval(100);
  connect(&tail_, &QTimer::timeout, this, [this] {
    const qint64 now = tripclock::now();
    const qint64 total = timing_.msFor(operation::trip().curStop() + 1);
    lcd::PhaseTimes t = phases_;
    t.approachMs /= std::max(1, timing_.speed);
    t.dwellMs /= std::max(1, timing_.speed);
    operation::trip().setPhase(lcd::phaseAt(tailDue_ - now, total, t));
    if (now >= tailDue_ || state_ != State::Idle) tail_.stop();
  });
  operation::Trip& ev = operation::trip();
  using operation::Trip;
  connect(&ev, &Trip::stopShown, this, &AutoRun::onStopShown);
  // A new route is a new trip: the run of the old one ends.
  connect(&ev, &Trip::routeSet, this, [this] {
    if (!own_) stop();
  });
  connect(&ev, &Trip::announcementStarted, this, [this] { lineAt_ = tripclock::now(); });
  // What waited for the line goes on as soon as it has been spoken.
  connect(&ev, &Trip::announcementEnded, this, [this] {
    if (state_ == State::Running) QTimer::singleShot(0, this, &AutoRun::tick);
  });
}

bool AutoRun::start(double defaultSeconds, int speed) {
  const operation::Trip& trip = operation::trip();
  if (trip.stopCount() < 2 || trip.curStop() + 1 >= trip.stopCount()) return false;
  Training::instance().stop();  // a trip runs itself or is practised, not both
  timing_ = TripTiming::forRoute(defaultSeconds, speed);
  phases_ = lcd::phaseTimes();
  tail_.stop();
  state_ = State::Running;
  followOnAt_ = -1;
  shownRow_ = trip.curStop() + 1;
  scheduleFrom(trip.curStop() + 1);
  timer_.start();
  emit stateChanged();
  return true;
}

void AutoRun::pause() {
  if (state_ != State::Running) return;
  const qint64 now = tripclock::now();
  pausedLeft_ = std::max<qint64>(0, dueAt_ - now);
  pausedFollowOn_ = followOnAt_ < 0 ? -1 : std::max<qint64>(0, followOnAt_ - now);
  state_ = State::Paused;
  timer_.stop();
  emit stateChanged();
}

void AutoRun::resume() {
  if (state_ != State::Paused) return;
  const qint64 now = tripclock::now();
  dueAt_ = now + pausedLeft_;
  followOnAt_ = pausedFollowOn_ < 0 ? -1 : now + pausedFollowOn_;
  state_ = State::Running;
  timer_.start();
  emit stateChanged();
}

void AutoRun::stop() {
  if (state_ == State::Idle) return;
  state_ = State::Idle;
  timer_.stop();
  followOnAt_ = -1;
  emit stateChanged();
}

void AutoRun::finish() {
  stop();
  emit finished();
}

void AutoRun::setSpeed(int speed) {
  speed = std::max(1, speed);
  if (speed == timing_.speed) return;
  const int old = timing_.speed;
  timing_.speed = speed;
  if (state_ == State::Idle) return;
  // What is left of the stop's time goes at the new pace.
  const qint64 now = tripclock::now();
  auto rescale = [&](qint64 left) { return left * old / speed; };
  if (state_ == State::Paused) {
    pausedLeft_ = rescale(pausedLeft_);
    if (pausedFollowOn_ >= 0) pausedFollowOn_ = rescale(pausedFollowOn_);
  } else {
    dueAt_ = now + rescale(std::max<qint64>(0, dueAt_ - now));
    if (followOnAt_ >= 0) followOnAt_ = now + rescale(std::max<qint64>(0, followOnAt_ - now));
  }
  emit stateChanged();
}

qint64 AutoRun::msToNext() const {
  if (state_ == State::Paused) return pausedLeft_;
  if (state_ == State::Idle) return 0;
  return std::max<qint64>(0, dueAt_ - tripclock::now());
}

void AutoRun::scheduleFrom(int row) {
  dueAt_ = tripclock::now() + timing_.msFor(row);
  followOnAt_ = -1;
}

bool AutoRun::deskInUse() const {
  const operation::Trip& trip = operation::trip();
  if (!mdlM_Tape::VoiceUsable() || mdlM_Tape::GetTapeCount() == 0 || !trip.deskGroupEnabled() ||
      !trip.deskButtonsEnabled())
    return false;
  // The desk speaks for the board only while the two agree: as many step announcements spoken as
  // the board has stepped since the route was set. Stepped by hand alone, the board has left the
  // desk behind, and the run steps it without announcements rather than speak another stop's.
  int spokenSteps = 0;
  for (int32_t p = 1; p <= mdlM_Tape::GetTapePos(); ++p)
    if (mdlM_Tape::GetTapeStep(p) == 1) ++spokenSteps;
  return spokenSteps == trip.curStop() - (trip.section() - 1);
}

bool AutoRun::lineInProgress(qint64 now) const {
  switch (mdlM_Tape::DeskSpeech()) {
    case SpeechState::Silent:
      return false;
    case SpeechState::Speaking:
      return true;
    case SpeechState::Unknown:
      break;
  }
  return lineAt_ >= 0 && now < lineAt_ + kFollowOnMs;
}

void AutoRun::onStopShown(const operation::StopView& v) {
  if (state_ == State::Idle) return;
  const int row = v.row;
  // A step by hand (or by the desk's own buttons) takes over: this stop's time starts now (or at
  // the resume, while paused). The same stop shown again (the display clear released) is no step.
  if (!own_ && row != shownRow_) {
    if (state_ == State::Paused) {
      pausedLeft_ = timing_.msFor(row);
      pausedFollowOn_ = -1;
    } else {
      scheduleFrom(row);
    }
  }
  shownRow_ = row;
  if (row >= operation::trip().stopCount()) {
    // The terminus: まもなく and ただいま within its time, then the run is over.
    tailDue_ = tripclock::now() + timing_.msFor(row);
    finish();
    tail_.start();
  }
}

void AutoRun::tick() {
  if (state_ != State::Running || busy_) return;
  const qint64 now = tripclock::now();
  updatePhase(now);
  if (now < dueAt_ && (followOnAt_ < 0 || now < followOnAt_)) return;
  // The step and the next line wait for the end of the line being spoken.
  if (lineInProgress(now)) return;
  busy_ = true;
  stepNow();
  busy_ = false;
}

void AutoRun::updatePhase(qint64 now) {
  // At the stop the trip starts from the bus stands until it leaves: 発車します, no arrival.
  if (shownRow_ <= std::max<int>(1, operation::trip().section())) return;
  // The run's times are run-clock times at its speed: the phases shorten with them.
  lcd::PhaseTimes t = phases_;
  t.approachMs /= std::max(1, timing_.speed);
  t.dwellMs /= std::max(1, timing_.speed);
  operation::trip().setPhase(lcd::phaseAt(dueAt_ - now, timing_.msFor(shownRow_), t));
}

void AutoRun::stepNow() {
  operation::Trip& trip = operation::trip();
  // While the panel cannot step (display clear, a dialog open), the run waits with it.
  if (!trip.enabled(operation::Op::Next)) {
    dueAt_ = tripclock::now() + 200;
    if (followOnAt_ >= 0) followOnAt_ = dueAt_;
    return;
  }
  const int before = trip.curStop();
  own_ = true;
  if (deskInUse() && mdlM_Tape::GetTapePos() < mdlM_Tape::GetTapeCount()) {
    // The desk speaks the next announcement; one with the step flag steps the board after it.
    trip.deskNext();
  } else {
    trip.stepForward();
  }
  own_ = false;
  if (state_ == State::Idle) return;  // the last stop was reached
  if (trip.curStop() != before) {
    scheduleFrom(trip.curStop() + 1);
  } else {
    // An announcement without a step: the next one follows it once it has been spoken, still before
    // the step.
    followOnAt_ = tripclock::now();
  }
}

namespace autorun {
namespace {
// The dialog's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("AutoRun", japanese); }
}  // namespace

QString problemsText(const timing::Table& t) {
  if (t.problems.isEmpty()) return QString();
  constexpr int kShown = 5;
  QStringList lines = t.problems.mid(0, kShown);
  if (t.problems.size() > kShown) lines << T("ほか %1 行").arg(t.problems.size() - kShown);
  return T("時刻ファイルの次の行は使いません（その停留所は既定の時間）:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

namespace {
class AutoRunDialog : public QDialog {
 public:
  AutoRunDialog() : QDialog(panelmenu::panelWindow()) {
    setWindowTitle(T("自動運行"));
    setModal(false);
    auto* form = new QFormLayout(this);
    const auto s = appsettings::open();
    seconds_ = new QDoubleSpinBox(this);
    seconds_->setRange(1, 3600);
    seconds_->setDecimals(0);
    seconds_->setSuffix(T(" 秒"));
    seconds_->setValue(s->value(QStringLiteral("autorun/defaultSeconds"), 30).toDouble());
    speed_ = new QComboBox(this);
    for (int k : AutoRun::kSpeeds) speed_->addItem(T("%1倍速").arg(k), k);
    speed_->setCurrentIndex(std::max(0, speed_->findData(s->value(QStringLiteral("autorun/speed"), 1).toInt())));
    form->addRow(T("停留所ごとの時間（時刻ファイルにない停留所）:"), seconds_);
    form->addRow(T("速さ:"), speed_);
    file_ = new QLabel(this);
    file_->setWordWrap(true);
    form->addRow(file_);
    problems_ = new QLabel(this);
    problems_->setWordWrap(true);
    problems_->setStyleSheet(QStringLiteral("color: #c00000"));
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems_->hide();
    form->addRow(problems_);
    status_ = new QLabel(this);
    form->addRow(status_);
    auto* row = new QHBoxLayout;
    start_ = new QPushButton(T("開始"), this);
    pause_ = new QPushButton(T("一時停止"), this);
    stop_ = new QPushButton(T("停止"), this);
    for (QPushButton* b : {start_, pause_, stop_}) row->addWidget(b);
    form->addRow(row);

    AutoRun& run = AutoRun::instance();
    connect(start_, &QPushButton::clicked, this, [this, &run] {
      keep();
      if (!run.start(seconds_->value(), speed_->currentData().toInt()))
        MsgBox(T("系統を設定してから開始してください（終点では開始できません）。"), mb::Exclamation,
               T("自動運行"));
    });
    connect(pause_, &QPushButton::clicked, this,
            [&run] { run.state() == AutoRun::State::Paused ? run.resume() : run.pause(); });
    connect(stop_, &QPushButton::clicked, &run, &AutoRun::stop);
    connect(speed_, &QComboBox::currentIndexChanged, this, [this, &run] {
      keep();
      run.setSpeed(speed_->currentData().toInt());
    });
    connect(&run, &AutoRun::stateChanged, this, &AutoRunDialog::refresh);
    connect(&operation::trip(), &operation::Trip::stopShown, this, &AutoRunDialog::refresh);
    // The timing file is read when the route is set, when the dialog is shown and when the file
    // changes on disk (written in place, or saved under another name and renamed over it); the
    // countdown's clock runs only while the dialog is on the screen.
    connect(&operation::trip(), &operation::Trip::routeSet, this, &AutoRunDialog::reload);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &AutoRunDialog::reloadIfChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &AutoRunDialog::reloadIfChanged);
    clock_ = new QTimer(this);
    clock_->setInterval(500);
    connect(clock_, &QTimer::timeout, this, &AutoRunDialog::refresh);
    reload();
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    reload();
    clock_->start();
  }
  void hideEvent(QHideEvent* e) override {
    clock_->stop();
    QDialog::hideEvent(e);
  }

 private:
  void keep() {
    const auto s = appsettings::open();
    s->setValue(QStringLiteral("autorun/defaultSeconds"), seconds_->value());
    s->setValue(QStringLiteral("autorun/speed"), speed_->currentData().toInt());
  }
  // What the file looked like when it was read: a change of any of these is a new file.
  static QString stampOf(const QString& file) {
    const QFileInfo f(file);
    if (!f.exists()) return QString();
    return QStringLiteral("%1 %2").arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
  }
  void reload() {
    timing_ = TripTiming::forRoute(seconds_->value(), 1);
    stamp_ = stampOf(timing_.file);
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    if (operation::trip().stopCount() > 0) {
      if (QFileInfo::exists(timing_.file)) watcher_.addPath(timing_.file);
      const QString folder = QFileInfo(timing_.file).absolutePath();
      if (QFileInfo(folder).isDir()) watcher_.addPath(folder);
    }
    refresh();
  }
  void reloadIfChanged() {
    if (stampOf(timing_.file) != stamp_ || (QFileInfo::exists(timing_.file) && !watcher_.files().contains(timing_.file)))
      reload();
  }
  void refresh() {
    const AutoRun& run = AutoRun::instance();
    const bool idle = run.state() == AutoRun::State::Idle;
    start_->setEnabled(idle);
    pause_->setEnabled(!idle);
    stop_->setEnabled(!idle);
    pause_->setText(run.state() == AutoRun::State::Paused ? T("再開") : T("一時停止"));
    const TripTiming& t = idle ? timing_ : run.timing();
    const operation::Trip& trip = operation::trip();
    if (trip.stopCount() == 0)
      file_->setText(T("系統が設定されていません。"));
    else if (t.table.found)
      file_->setText(T("時刻ファイル %1（%2 停留所分）")
                         .arg(QFileInfo(t.file).fileName())
                         .arg(t.table.seconds.size()));
    else
      file_->setText(T("時刻ファイル %1 がないため、全停留所を同じ時間で運行します。")
                         .arg(QFileInfo(t.file).fileName()));
    const QString problems = trip.stopCount() == 0 ? QString() : problemsText(t.table);
    problems_->setText(problems);
    problems_->setToolTip(t.table.problems.join(QLatin1Char('\n')));
    problems_->setVisible(!problems.isEmpty());
    if (idle) {
      status_->setText(T("停止中"));
    } else {
      const int row = trip.curStop() + 1;
      status_->setText(
          T("%1　%2 / %3 停留所　次の送りまで %4 秒")
              .arg(run.state() == AutoRun::State::Paused ? T("一時停止中") : T("運行中"))
              .arg(row)
              .arg(trip.stopCount())
              .arg((run.msToNext() + 999) / 1000));
    }
  }
  QDoubleSpinBox* seconds_;
  QComboBox* speed_;
  QLabel* file_;
  QLabel* problems_;
  QLabel* status_;
  QPushButton* start_;
  QPushButton* pause_;
  QPushButton* stop_;
  TripTiming timing_;
  QString stamp_;
  QFileSystemWatcher watcher_;
  QTimer* clock_;
};

QPointer<AutoRunDialog> dialog;
}  // namespace

void showDialog() {
  if (!dialog) {
    dialog = new AutoRunDialog;
    win::placeBeside(dialog, panelmenu::panelWindow());  // the panel stays usable and in sight
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void install() {
  panelmenu::add({QStringLiteral("自動運行..."), [] { showDialog(); }, {}, false});
}
}  // namespace autorun
