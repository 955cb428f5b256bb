// The training mode: the trip's schedule, the judging of each step, the summary and the dialog.
#include "autorun/Training.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"

namespace {
// The training's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("Training", japanese); }
}  // namespace

// The instance is created on first use and never deleted, so the trip signals connected in the
// constructor have a live receiver until the process ends.
Training& Training::instance() {
  static Training* t = new Training;
  return *t;
}

Training::Training() {
  // The timer only finds missed steps. A step the trainee makes is judged from the clock when
  // stopShown arrives, so this interval does not limit the accuracy of early and late.
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &Training::tick);
  operation::Trip& trip = operation::trip();
  connect(&trip, &operation::Trip::stopShown, this, &Training::onStopShown);
  // A new route makes startRow_ and due_ meaningless, so a running trip ends here instead of being
  // judged against the old stops.
  connect(&trip, &operation::Trip::routeSet, this, [this] { stop(); });
}

bool Training::start(const Params& p) {
  const operation::Trip& trip = operation::trip();
  // curStop() counts from 0, startRow_ from 1. With 5 stops and curStop() 1 the trip starts at row
  // 2 and has 3 steps; with curStop() 4 no step is left and start refuses, before anything has
  // been changed.
  if (trip.stopCount() < 2 || trip.curStop() + 1 >= trip.stopCount()) return false;
  // The trainee steps the board: a demonstration run would step it for them.
  AutoRun::instance().stop();
  params_ = p;
  timing_ = TripTiming::forRoute(p.defaultSeconds, p.speed);
  startRow_ = trip.curStop() + 1;
  const int steps = trip.stopCount() - startRow_;
  due_.assign(size_t(steps), 0);
  startMs_ = tripclock::now();
  qint64 t = startMs_;
  // Due times add up from the start: if the first two stops take 30000 and 20000 ms, steps 1 and 2
  // are due 30000 and 50000 ms after startMs_. Step k leaves row startRow_ + k - 1 and is stored
  // at index k - 1.
  for (int k = 1; k <= steps; ++k) {
    t += timing_.msFor(startRow_ + k - 1);
    due_[size_t(k - 1)] = t;
  }
  outcomes_.assign(size_t(steps), Outcome::Pending);
  // One entry more than there are steps, because position 0, the starting stop, is checked too.
  lateNightWrong_.assign(size_t(steps + 1), false);
  reached_ = position_ = backSteps_ = 0;
  // The stop on the board at the start is the first the trainee shows: its late-night setting counts.
  if (trip.shown().row == startRow_ && trip.shown().lateNight != p.lateNight) lateNightWrong_[0] = true;
  running_ = true;
  timer_.start();
  emit changed();
  return true;
}

void Training::stop() {
  // This guard gives each started trip at most one finished signal, whether it ends by itself, by
  // the button or by a new route.
  if (!running_) return;
  // Cleared before the signals go out, so that slots asking running() already see the trip as
  // ended.
  running_ = false;
  timer_.stop();
  emit changed();
  emit finished();
}

void Training::judge(int k, qint64 at) {
  Outcome& o = outcomes_[size_t(k - 1)];
  // The first verdict stands: a step already marked Missed stays so when it is made afterwards,
  // and stepping back and forward again does not judge it anew.
  if (o != Outcome::Pending) return;
  const qint64 diff = at - due_[size_t(k - 1)];
  // The tolerance is in the trip's seconds, as the stops' times are: at 10× a second of the run
  // clock is ten of the trip.
  const qint64 tol = qint64(params_.toleranceSeconds * 1000 / std::max(1, timing_.speed));
  // Both edges count as in time. With a tolerance of 5 s at speed 10, tol is 500 ms: a diff of
  // -500 or 500 is InTime, 501 is Late and -501 is Early.
  o = diff < -tol ? Outcome::Early : diff > tol ? Outcome::Late : Outcome::InTime;
}

void Training::onStopShown(const operation::StopView& v) {
  if (!running_) return;
  const int row = v.row;
  const int pos = row - startRow_;
  // Compared with the position last shown, not with reached_, so each move backwards counts once,
  // however many stops it spans.
  if (pos < position_) ++backSteps_;
  position_ = pos;
  if (pos >= 1 && pos <= int(outcomes_.size())) {
    // If the board jumps several stops at once, each step passed over is judged at this same
    // moment. Stepping back leaves reached_ alone, so the loop then has nothing to do.
    for (int k = reached_ + 1; k <= pos; ++k) judge(k, tripclock::now());
    reached_ = std::max(reached_, pos);
  }
  // The fares just shown were reckoned with late night as the refresh used it.
  if (pos >= 0 && pos < int(lateNightWrong_.size()) && v.lateNight != params_.lateNight)
    lateNightWrong_[size_t(pos)] = true;
  emit changed();
  // Comes last so that the late-night mark of the final stop is already set when stop() lets the
  // summary be shown.
  finishIfDone();
}

void Training::tick() {
  if (!running_) return;
  const qint64 now = tripclock::now();
  // A step not made when the bus reaches the stop after it was missed: the board runs a stop behind.
  // The last step has no stop after it; its limit is its own time again.
  const int steps = int(outcomes_.size());
  bool any = false;
  // A miss does not advance reached_, so later ticks pass the same steps again; the Pending test
  // below keeps them from being reported twice.
  for (int k = reached_ + 1; k <= steps; ++k) {
    const qint64 previous = k > 1 ? due_[size_t(k - 2)] : startMs_;
    // With a start at 0 and steps due at 30000 and 50000, step 1 is missed from 50000 on. Step 2
    // is the last, so its own 20000 is added once more: 2 * 50000 - 30000 = 70000.
    const qint64 limit = k < steps ? due_[size_t(k)] : 2 * due_[size_t(k - 1)] - previous;
    if (now < limit || outcomes_[size_t(k - 1)] != Outcome::Pending) continue;
    outcomes_[size_t(k - 1)] = Outcome::Missed;
    any = true;
  }
  if (any) emit changed();
  finishIfDone();
}

void Training::finishIfDone() {
  if (!running_) return;
  const bool decided =
      std::none_of(outcomes_.begin(), outcomes_.end(), [](Outcome o) { return o == Outcome::Pending; });
  if (decided) stop();  // every step judged: the trip is over
}

Training::Score Training::score() const {
  Score s;
  // Steps still Pending after an early stop are in steps but in none of the four outcome counts,
  // so those may add up to less.
  s.steps = int(outcomes_.size());
  for (Outcome o : outcomes_) {
    if (o == Outcome::InTime) ++s.inTime;
    if (o == Outcome::Late) ++s.late;
    if (o == Outcome::Early) ++s.early;
    if (o == Outcome::Missed) ++s.missed;
  }
  // Counts stops, not showings: a mark is never cleared during the trip, even if the stop is shown
  // again with the right setting.
  s.lateNightWrong = int(std::count(lateNightWrong_.begin(), lateNightWrong_.end(), true));
  s.backSteps = backSteps_;
  return s;
}

// Stays on the last step once all are made, and is 0 before any trip has been started, which is
// why msToNext tests for empty first.
int Training::nextStep() const { return std::min(reached_ + 1, int(outcomes_.size())); }

qint64 Training::msToNext() const {
  if (outcomes_.empty()) return 0;
  return due_[size_t(nextStep() - 1)] - tripclock::now();
}

QString Training::summary() const {
  const Score s = score();
  const QString crlf = QStringLiteral("\r\n");
  return T("研修の結果（送り %1 回）").arg(s.steps) + crlf + crlf +
         T("時間どおり：%1").arg(s.inTime) + crlf + T("遅れ：%1").arg(s.late) + crlf +
         T("早すぎ：%1").arg(s.early) + crlf + T("送り忘れ：%1").arg(s.missed) + crlf +
         T("深夜料金の設定違い：%1 停留所").arg(s.lateNightWrong) + crlf +
         T("データ戻し：%1 回").arg(s.backSteps) + crlf;
}

namespace training {
namespace {
class TrainingDialog : public QDialog {
 public:
  TrainingDialog() : QDialog(panelmenu::panelWindow()) {
    setWindowTitle(T("研修モード"));
    // Must not be modal: the trainee works the panel while this dialog shows the countdown.
    setModal(false);
    auto* form = new QFormLayout(this);
    const auto s = appsettings::open();
    s->beginGroup(QStringLiteral("training"));
    seconds_ = new QDoubleSpinBox(this);
    seconds_->setRange(1, 3600);
    seconds_->setDecimals(0);
    seconds_->setSuffix(T(" 秒"));
    seconds_->setValue(s->value(QStringLiteral("defaultSeconds"), 30).toDouble());
    speed_ = new QComboBox(this);
    for (int k : AutoRun::kSpeeds) speed_->addItem(T("%1倍速").arg(k), k);
    // findData gives -1 for a stored speed that is not in the list; the first entry is then
    // chosen.
    speed_->setCurrentIndex(std::max(0, speed_->findData(s->value(QStringLiteral("speed"), 1).toInt())));
    tolerance_ = new QDoubleSpinBox(this);
    tolerance_->setRange(1, 60);
    tolerance_->setDecimals(0);
    tolerance_->setSuffix(T(" 秒"));
    tolerance_->setValue(s->value(QStringLiteral("toleranceSeconds"), 5).toDouble());
    lateNight_ = new QCheckBox(T("深夜便として運行する（深夜料金で表示するのが正しい）"), this);
    lateNight_->setChecked(s->value(QStringLiteral("lateNight"), false).toBool());
    s->endGroup();
    form->addRow(T("停留所ごとの時間（時刻ファイルにない停留所）:"), seconds_);
    form->addRow(T("速さ:"), speed_);
    form->addRow(T("到着からの許容範囲:"), tolerance_);
    form->addRow(lateNight_);
    next_ = new QLabel(this);
    QFont big = next_->font();
    big.setPixelSize(18);
    big.setBold(true);
    next_->setFont(big);
    // A long stop name wraps within the dialog instead of widening it past the screen's edge.
    next_->setWordWrap(true);
    next_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow(next_);
    counts_ = new QLabel(this);
    counts_->setWordWrap(true);
    form->addRow(counts_);
    problems_ = new QLabel(this);
    problems_->setWordWrap(true);
    problems_->setStyleSheet(QStringLiteral("color: #c00000"));
    problems_->hide();
    form->addRow(problems_);
    auto* row = new QHBoxLayout;
    start_ = new QPushButton(T("開始"), this);
    stop_ = new QPushButton(T("中止"), this);
    row->addWidget(start_);
    row->addWidget(stop_);
    form->addRow(row);

    Training& t = Training::instance();
    connect(start_, &QPushButton::clicked, this, [this, &t] {
      // Saved before the start is tried, so the entries are kept even when the trip is refused.
      keep();
      finishedShown_ = false;
      // The braces fill Training::Params by position, so the values must follow the order of its
      // fields.
      if (!t.start({seconds_->value(), speed_->currentData().toInt(), tolerance_->value(), lateNight_->isChecked()}))
        MsgBox(T("系統を設定してから開始してください（終点では開始できません）。"), mb::Exclamation,
               T("研修モード"));
    });
    connect(stop_, &QPushButton::clicked, &t, &Training::stop);
    connect(&t, &Training::changed, this, &TrainingDialog::refresh);
    connect(&t, &Training::finished, this, [this, &t] {
      refresh();
      if (finishedShown_) return;
      // Set before the box opens, so that the flag already holds while the message is up.
      finishedShown_ = true;
      MsgBox(t.summary(), mb::Information, T("研修モード"));
    });
    // The countdown's clock runs only while the dialog is on the screen.
    clock_ = new QTimer(this);
    clock_->setInterval(250);
    connect(clock_, &QTimer::timeout, this, &TrainingDialog::refresh);
    // Comes after all widgets exist, since refresh touches nearly every one of them.
    refresh();
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    refresh();
    clock_->start();
  }
  void hideEvent(QHideEvent* e) override {
    clock_->stop();
    QDialog::hideEvent(e);
  }

 private:
  // Group and keys must match those the constructor reads, or the entries are lost at the next
  // opening.
  void keep() {
    const auto s = appsettings::open();
    s->beginGroup(QStringLiteral("training"));
    s->setValue(QStringLiteral("defaultSeconds"), seconds_->value());
    s->setValue(QStringLiteral("speed"), speed_->currentData().toInt());
    s->setValue(QStringLiteral("toleranceSeconds"), tolerance_->value());
    s->setValue(QStringLiteral("lateNight"), lateNight_->isChecked());
    s->endGroup();
  }
  void refresh() {
    const Training& t = Training::instance();
    start_->setEnabled(!t.running());
    stop_->setEnabled(t.running());
    // start copied these values into its parameters, so changing them during a trip would have no
    // effect on it.
    for (QWidget* w : std::initializer_list<QWidget*>{seconds_, speed_, tolerance_, lateNight_})
      w->setEnabled(!t.running());
    const Training::Score s = t.score();
    counts_->setText(T("時間どおり %1　遅れ %2　早すぎ %3　送り忘れ %4　深夜料金の設定違い %5")
                         .arg(s.inTime)
                         .arg(s.late)
                         .arg(s.early)
                         .arg(s.missed)
                         .arg(s.lateNightWrong));
    const QString problems = t.running() ? autorun::problemsText(t.timing().table) : QString();
    problems_->setText(problems);
    problems_->setVisible(!problems.isEmpty());
    if (!t.running()) {
      next_->setText(T("停止中"));
      return;
    }
    const qint64 left = t.msToNext();
    const operation::Trip& trip = operation::trip();
    const int row = trip.curStop() + 1;
    // row is the 1-based row now on the board, so row + 1 is the next stop; the limit keeps the
    // index within the fare table.
    const QString name = trip.fareRow(std::min(DataIo::kRows, row + 1)).StopName;
    // Time left is rounded up and time overdue down: 1 ms left reads as 1 second, and 999 ms
    // overdue as 0.
    if (left >= 0)
      next_->setText(T("%1 まで あと %2 秒").arg(name).arg((left + 999) / 1000));
    else
      next_->setText(QStringLiteral("<span style='color:#c00000'>%1</span>")
                         .arg(T("%1 に到着しています（%2 秒経過）").arg(name).arg(-left / 1000)));
  }
  QDoubleSpinBox* seconds_;
  QComboBox* speed_;
  QDoubleSpinBox* tolerance_;
  QCheckBox* lateNight_;
  QLabel* next_;
  QLabel* counts_;
  QLabel* problems_;
  QPushButton* start_;
  QPushButton* stop_;
  bool finishedShown_ = false;
  QTimer* clock_;
};

// The dialog belongs to the panel window; if that deletes it, this pointer becomes null and
// showDialog builds a new one.
QPointer<TrainingDialog> dialog;
}  // namespace

void showDialog() {
  if (!dialog) {
    dialog = new TrainingDialog;
    win::placeBeside(dialog, panelmenu::panelWindow());  // not over the panel the trainee presses
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void install() {
  panelmenu::add({QStringLiteral("研修モード..."), [] { showDialog(); }, {}, false});
}
}  // namespace training
