// The live following's window and its entry points.
#include "live/LiveWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "board/Form1.h"
#include "live/Follower.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/Clock.h"

namespace live {
namespace {
// Shows and steers live following from one window, opened from the panel's menu or the command
// line. The form is turned into a Source and Settings and handed to the one shared Follower, which
// does the work and reports back by signals. On those signals the status lines and the vehicle
// list are read afresh from the Follower, so the window keeps no following state of its own.
// Closing or reopening it therefore does not by itself change what is being followed.
QString ageText(qint64 secs) {
  if (secs < 0) return QStringLiteral("—");
  // Units change at two minutes and two hours, and the division rounds down: 119 stays in seconds,
  // 150 gives 2 minutes, 7200 gives 2 hours.
  if (secs < 120) return QCoreApplication::translate("live", "%1 秒前").arg(secs);
  if (secs < 7200) return QCoreApplication::translate("live", "%1 分前").arg(secs / 60);
  return QCoreApplication::translate("live", "%1 時間前").arg(secs / 3600);
}
}  // namespace

LiveWindow* LiveWindow::instance() {
  // The guarded pointer turns null when the window is destroyed, for instance along with its
  // parent panel, and the next call then builds a new one.
  static QPointer<LiveWindow> w;
  if (!w) w = new LiveWindow(panelmenu::panelWindow());
  return w;
}

LiveWindow::LiveWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("LiveWindow"));
  setWindowTitle(tr("実車に合わせて運行"));
  const Settings s = load();
  auto* top = new QVBoxLayout(this);

  auto* from = new QGroupBox(tr("取得元"));
  auto* form = new QFormLayout(from);
  source_ = new QComboBox;
  source_->addItems({tr("GTFS リアルタイム (事業者のフィード)"), tr("GPS 受信機 (gpsd)")});
  source_->setCurrentIndex(s.source == Settings::Source::Gpsd ? 1 : 0);
  form->addRow(tr("種類:"), source_);
  url_ = new QLineEdit(s.url);
  url_->setPlaceholderText(QStringLiteral("https://… (VehiclePositions)"));
  form->addRow(tr("車両位置の URL:"), url_);
  tripUrl_ = new QLineEdit(s.tripUrl);
  tripUrl_->setPlaceholderText(tr("任意 (TripUpdates)"));
  form->addRow(tr("運行情報の URL:"), tripUrl_);
  auto* keyRow = new QHBoxLayout;
  keyHeader_ = new QLineEdit(s.keyHeader);
  keyHeader_->setPlaceholderText(tr("ヘッダー名 (任意)"));
  // This field starts empty because the settings hold only the header's name, not the key.
  key_ = new QLineEdit;
  key_->setEchoMode(QLineEdit::Password);
  key_->setPlaceholderText(tr("API キー (保存しません)"));
  keyRow->addWidget(keyHeader_);
  keyRow->addWidget(key_);
  form->addRow(tr("API キー:"), keyRow);
  interval_ = new QSpinBox;
  interval_->setRange(1, 3600);
  interval_->setValue(s.minInterval);
  interval_->setSuffix(tr(" 秒"));
  form->addRow(tr("取得の間隔 (最短):"), interval_);
  gpsd_ = new QLineEdit(QStringLiteral("%1:%2").arg(s.gpsdHost).arg(s.gpsdPort));
  form->addRow(QStringLiteral("gpsd:"), gpsd_);
  top->addWidget(from);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(tr("開始"));
  stop_ = new QPushButton(tr("停止"));
  now_ = new QPushButton(tr("今すぐ取得"));
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addWidget(now_);
  buttons->addStretch();
  top->addLayout(buttons);

  list_ = new QTreeWidget;
  list_->setHeaderLabels({tr("車両"), tr("便"), tr("最後の停留所"), tr("位置の古さ")});
  list_->setRootIsDecorated(false);
  list_->setMinimumHeight(90);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  top->addWidget(list_);
  follow_ = new QPushButton(tr("この車両に合わせる"));
  top->addWidget(follow_, 0, Qt::AlignLeft);

  auto* status = new QGroupBox(tr("状態"));
  auto* grid = new QFormLayout(status);
  src_ = new QLabel;
  vehicle_ = new QLabel;
  time_ = new QLabel;
  age_ = new QLabel;
  distance_ = new QLabel;
  state_ = new QLabel;
  state_->setObjectName(QStringLiteral("liveState"));
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  why_ = new QLabel;
  why_->setWordWrap(true);
  grid->addRow(tr("取得元:"), src_);
  grid->addRow(tr("車両:"), vehicle_);
  grid->addRow(tr("位置の時刻:"), time_);
  grid->addRow(tr("古さ:"), age_);
  grid->addRow(tr("次の停留所まで:"), distance_);
  grid->addRow(tr("状態:"), state_);
  grid->addRow(QString(), why_);
  top->addWidget(status);

  log_ = new QPlainTextEdit;
  log_->setReadOnly(true);
  // Beyond 500 lines the view drops the oldest ones.
  log_->setMaximumBlockCount(500);
  log_->setMinimumHeight(120);
  top->addWidget(new QLabel(tr("記録:")));
  top->addWidget(log_, 1);

  Follower& f = Follower::instance();
  // The window may be made after following has begun, and the signal brings only new lines, so the
  // earlier ones are copied in first.
  for (const QString& l : f.log()) log_->appendPlainText(l);
  connect(&f, &Follower::logged, log_, &QPlainTextEdit::appendPlainText);
  connect(&f, &Follower::changed, this, &LiveWindow::refresh);
  connect(&f, &Follower::vehiclesChanged, this, &LiveWindow::refreshVehicles);
  connect(start_, &QPushButton::clicked, this, &LiveWindow::startClicked);
  connect(stop_, &QPushButton::clicked, this, [] { Follower::instance().stop(); });
  connect(now_, &QPushButton::clicked, this, [] { Follower::instance().pollNow(); });
  auto chooseCurrent = [this] {
    // The row carries the vehicle's key in its user data, because the visible text may be a label.
    // With no current row nothing happens.
    if (QTreeWidgetItem* it = list_->currentItem()) Follower::instance().choose(it->data(0, Qt::UserRole).toString());
  };
  connect(follow_, &QPushButton::clicked, this, chooseCurrent);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, chooseCurrent);
  connect(source_, &QComboBox::currentIndexChanged, this, &LiveWindow::sourceChanged);
  // The index was set before the signal was connected, so the fields are enabled or disabled by
  // hand once here.
  sourceChanged();
  refresh();
  resize(560, 640);
}

void LiveWindow::showBesideBoard() {
  // The first time: to the right of the board, so both are seen at once (the window manager keeps
  // it on the screen).
  if (!placed_) {
    // Set even when there is no board window, so a later call never moves a window the user has
    // placed.
    placed_ = true;
    if (QWidget* b = panelmenu::boardWindow()) {
      const QRect g = b->frameGeometry();
      // With a board frame 800 wide at x 100, right() is 899 and the window lands at 911.
      move(g.right() + 12, g.top());
    }
  }
  show();
}

void LiveWindow::sourceChanged() {
  const bool feed = source_->currentIndex() == 0;
  for (QWidget* w : {static_cast<QWidget*>(url_), static_cast<QWidget*>(tripUrl_), static_cast<QWidget*>(keyHeader_),
                     static_cast<QWidget*>(key_), static_cast<QWidget*>(interval_)})
    w->setEnabled(feed);
  gpsd_->setEnabled(!feed);
}

// Starts on the feed without saving anything: the URL and vehicle come from the caller, the header
// name and limits from the stored settings.
void LiveWindow::startWith(const QString& url, const QString& vehicle) {
  source_->setCurrentIndex(0);
  url_->setText(url);
  key_->setText(qEnvironmentVariable("TARVEL_LIVE_KEY"));
  Source src;
  src.kind = Settings::Source::Feed;
  src.url = QUrl(url);
  src.vehicle = vehicle;
  Settings s = load();
  src.keyHeader = s.keyHeader.toUtf8();
  src.keyValue = key_->text().toUtf8();
  QString error;
  if (!Follower::instance().start(src, s, error)) {
    // Stopping comes before the labels are written, since refresh overwrites both from the
    // Follower whenever it signals a change.
    Follower::instance().stop();
    why_->setText(error);
    state_->setText(stateText(State::Unreachable));
  }
}

void LiveWindow::startClicked() {
  // Starting from the stored values keeps staleAfter, timeoutMs and maxMiB, which have no field in
  // the form, from being reset by the save below.
  Settings s = load();
  s.source = source_->currentIndex() == 1 ? Settings::Source::Gpsd : Settings::Source::Feed;
  s.url = url_->text().trimmed();
  s.tripUrl = tripUrl_->text().trimmed();
  s.keyHeader = keyHeader_->text().trimmed();
  s.minInterval = interval_->value();
  const QString g = gpsd_->text().trimmed();
  // Splitting at the last colon lets the host contain colons itself: ::1:2947 gives host ::1 and
  // port 2947. A colon in first place means an empty host and is refused.
  const int colon = g.lastIndexOf(QLatin1Char(':'));
  bool ok = colon > 0;
  const int port = ok ? g.mid(colon + 1).toInt(&ok) : 0;
  // A bad gpsd entry blocks the start only when gpsd is the chosen source; for a feed, text that
  // does not split into host and number leaves the stored pair as it was.
  if (s.source == Settings::Source::Gpsd && (!ok || port < 1 || port > 65535)) {
    QMessageBox::warning(this, windowTitle(), tr("gpsd は ホスト:ポート で指定してください (例 127.0.0.1:2947)"));
    return;
  }
  if (ok) {
    s.gpsdHost = g.left(colon);
    s.gpsdPort = port;
  }
  // Saved before starting, so the entries survive a refused start. The source below takes the URL
  // as typed, including key parameters that the saved copy lacks.
  save(s);
  Source src;
  src.kind = s.source;
  src.url = QUrl(s.url);
  if (!s.tripUrl.isEmpty()) src.tripUrl = QUrl(s.tripUrl);
  src.keyHeader = s.keyHeader.toUtf8();
  src.keyValue = key_->text().toUtf8();
  src.gpsdHost = s.gpsdHost;
  src.gpsdPort = quint16(s.gpsdPort);
  QString error;
  if (!Follower::instance().start(src, s, error)) QMessageBox::warning(this, windowTitle(), error);
}

void LiveWindow::refresh() {
  const Follower& f = Follower::instance();
  // The source stays visible after the trip has ended, while the vehicle line goes back to a dash
  // once following stops.
  src_->setText(f.running() || f.state() == State::Ended ? f.sourceText() : QStringLiteral("—"));
  vehicle_->setText(f.running() ? f.vehicleText() : QStringLiteral("—"));
  const QDateTime t = f.positionTime();
  time_->setText(t.isValid() ? t.toLocalTime().toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("—"));
  age_->setText(t.isValid() ? ageText(t.secsTo(clk::now())) : QStringLiteral("—"));
  // The distance is -1 while none is known; 0 is a real value and is shown.
  distance_->setText(f.distance() >= 0 ? QStringLiteral("%1 m").arg(qRound(f.distance())) : QStringLiteral("—"));
  state_->setText(stateText(f.state()));
  // Green for following, grey for idle or ended, and amber for the states in between: waiting,
  // unreachable and vehicle gone.
  const char* colour = f.state() == State::Following ? "#1a7f37" : f.state() == State::Idle || f.state() == State::Ended ? "#555" : "#b35900";
  state_->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
  why_->setText(f.why());
  start_->setEnabled(!f.running());
  stop_->setEnabled(f.running());
  now_->setEnabled(f.running() && source_->currentIndex() == 0);
  follow_->setEnabled(f.running() && list_->topLevelItemCount() > 0);
}

void LiveWindow::refreshVehicles() {
  const Follower& f = Follower::instance();
  const QString current = f.vehicleKey();
  // Rebuilding the list loses the user's selection; only the vehicle being followed is selected
  // again below, in bold.
  list_->clear();
  // Read once, so the ages in all rows are measured from the same moment.
  const qint64 now = clk::now().toSecsSinceEpoch();
  for (const Vehicle& v : f.vehicles()) {
    // The row is looked up from the feed's stop sequence and stop id; a result of 0 or less shows
    // a dash instead of a name.
    const int row = f.stops().rowOf(v.sequence, v.stopId);
    auto* it = new QTreeWidgetItem(
        {v.label.isEmpty() ? v.key() : v.label, v.tripId, row > 0 ? f.stopName(row) : QStringLiteral("—"),
         v.timestamp > 0 ? ageText(now - v.timestamp) : QStringLiteral("—")});
    it->setData(0, Qt::UserRole, v.key());
    list_->addTopLevelItem(it);
    if (v.key() == current) {
      QFont b = it->font(0);
      b.setBold(true);
      for (int c = 0; c < 4; ++c) it->setFont(c, b);
      list_->setCurrentItem(it);
    }
  }
  // Comes last because the follow button is enabled by the number of rows now in the list.
  refresh();
}

void install() {
  // Creates the Follower at start-up, while the window waits until the menu entry is first used.
  Follower::instance();
  panelmenu::add({QStringLiteral("実車に合わせて運行..."), [] {
                    LiveWindow* w = LiveWindow::instance();
                    w->showBesideBoard();
                    // Showing a window that is already open does not bring it forward, so it is
                    // raised and activated as well.
                    w->raise();
                    w->activateWindow();
                  },
                  {}, true});
}

// The strings are captured by value, as the caller's may be gone by the time the event loop runs
// the timer.
void startFromCommandLine(const QString& url, const QString& route, const QString& vehicle) {
  // After the windows have shown: the route is set as リセット does (its lamp test included).
  QTimer::singleShot(0, [url, route, vehicle] {
    LiveWindow* w = LiveWindow::instance();
    w->showBesideBoard();
    operation::Trip& trip = operation::trip();
    // When Reset is not allowed at this moment, the route already set stays in place.
    if (trip.enabled(operation::Op::Reset)) trip.setRoute(route, QStringLiteral("1"));
    // Counted after setRoute, so it judges the route now in force, whichever one that is.
    if (trip.stopCount() < 2) {
      w->startWith(QString(), vehicle);  // says why in the window
      return;
    }
    w->startWith(url, vehicle);
  });
}
}  // namespace live
