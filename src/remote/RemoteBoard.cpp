// The board and panel as the local server sees them: events to JSON, buttons by name, presses.
#include "remote/RemoteBoard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>

#include "board/Form1.h"
#include "forms.h"
#include "operation/BoardEvents.h"
#include "operation/DataIo.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "platform/Wait.h"

namespace remote {

QByteArray toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

namespace {
// The stop shown for row (1-based): its index, name, the next stop's name, the cells, late night.
QJsonObject stopObject(int row) {
  QJsonObject o;
  o[QStringLiteral("index")] = row;
  o[QStringLiteral("stopCount")] = DataIo::StopCount;
  const bool inTable = row >= 1 && row <= DataIo::kRows;
  o[QStringLiteral("name")] = inTable ? DataIo::FareData[row].StopName : QString();
  o[QStringLiteral("next")] = row >= 1 && row < DataIo::StopCount ? DataIo::FareData[row + 1].StopName : QString();
  o[QStringLiteral("cells")] = RemoteBoard::cells();
  o[QStringLiteral("lateNight")] = chk(Forms::frmCtl().Check2) == 1;
  return o;
}

int backlightState() {
  const frmCtl& p = Forms::frmCtl();
  for (int k = 0; k < 3; ++k)
    if (p.Option4[k]->isChecked()) return k;
  return -1;
}

}  // namespace

const QStringList& RemoteBoard::buttonNames() {
  static const QStringList names = [] {
    QStringList n;
    for (int k = 0; k <= 9; ++k) n << QStringLiteral("key%1").arg(k);
    n << QStringLiteral("route") << QStringLiteral("section") << QStringLiteral("reset") << QStringLiteral("back")
      << QStringLiteral("next") << QStringLiteral("lateNight") << QStringLiteral("clear")
      << QStringLiteral("backlight0") << QStringLiteral("backlight1") << QStringLiteral("backlight2")
      << QStringLiteral("tapeBack") << QStringLiteral("tapeNext") << QStringLiteral("tapeStop");
    return n;
  }();
  return names;
}

QAbstractButton* RemoteBoard::button(const QString& name) const {
  frmCtl& p = Forms::frmCtl();
  if (name.startsWith(QLatin1String("key")) && name.size() == 4 && name[3].isDigit())
    return p.CommandButton1[size_t(name[3].digitValue())];
  if (name == QLatin1String("route")) return p.CommandButton1[10];
  if (name == QLatin1String("section")) return p.CommandButton1[11];
  if (name == QLatin1String("reset")) return p.Command1[1];
  if (name == QLatin1String("back")) return p.Command2[0];
  if (name == QLatin1String("next")) return p.Command2[1];
  if (name == QLatin1String("lateNight")) return p.Check2;
  if (name == QLatin1String("clear")) return p.Check1;
  if (name.startsWith(QLatin1String("backlight")) && name.size() == 10 && name[9] >= u'0' && name[9] <= u'2')
    return p.Option4[size_t(name[9].digitValue())];
  if (name == QLatin1String("tapeBack")) return p.cmdTapeBack;
  if (name == QLatin1String("tapeNext")) return p.cmdTapeNext;
  if (name == QLatin1String("tapeStop")) return p.cmdTapeStop;
  return nullptr;
}

RemoteBoard::RemoteBoard(QObject* parent) : QObject(parent) {
  BoardEvents& ev = BoardEvents::instance();
  auto type = [](const char* t) {
    QJsonObject o;
    o[QStringLiteral("type")] = QLatin1String(t);
    return o;
  };
  connect(&ev, &BoardEvents::routeSet, this, [this, type](const QString& route, int section, int stopCount) {
    QJsonObject o = type("route");
    o[QStringLiteral("route")] = route;
    o[QStringLiteral("section")] = section;
    o[QStringLiteral("stopCount")] = stopCount;
    lamp_.shownRow = 0;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::lampTest, this, [this, type](bool running) {
    lamp_.lampTest = running;
    QJsonObject o = type("lampTest");
    o[QStringLiteral("running")] = running;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::stopShown, this, [this](int row) {
    lamp_.shownRow = row;
    QJsonObject o = stopObject(row);
    o[QStringLiteral("type")] = QStringLiteral("stop");
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::displayCleared, this, [this, type](bool on) {
    QJsonObject o = type("clear");
    o[QStringLiteral("on")] = on;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::backlightChanged, this, [this, type](int state) {
    QJsonObject o = type("backlight");
    o[QStringLiteral("state")] = state;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::lateNightChanged, this, [this, type](bool on) {
    QJsonObject o = type("lateNight");
    o[QStringLiteral("on")] = on;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::announcementStarted, this, [this, type](int position, const QString& text) {
    lamp_.announcement = position;
    lamp_.announcementText = text;
    QJsonObject o = type("announcement");
    o[QStringLiteral("state")] = QStringLiteral("started");
    o[QStringLiteral("position")] = position;
    o[QStringLiteral("text")] = text;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::announcementEnded, this, [this, type](int position) {
    if (lamp_.announcement == position) lamp_.announcement = 0;
    QJsonObject o = type("announcement");
    o[QStringLiteral("state")] = QStringLiteral("ended");
    o[QStringLiteral("position")] = position;
    emitMessage(o);
  });
  connect(&ev, &BoardEvents::panelStateChanged, this, &RemoteBoard::schedulePanelCheck);

  // The enabled state follows every change, also one through a parent (display clear disables the
  // keypad face, the options dialog the whole panel); the keypad's display changes with its keys.
  for (const QString& name : buttonNames()) {
    QAbstractButton* b = button(name);
    b->installEventFilter(this);
    connect(b, &QAbstractButton::toggled, this, &RemoteBoard::schedulePanelCheck);
    connect(b, &QAbstractButton::clicked, this, &RemoteBoard::schedulePanelCheck);
  }
  // A server started during a trip: the board shows the current stop once a route has been shown
  // (表示消去 becomes usable at that moment and stays so).
  if (DataIo::StopCount > 0 && Forms::frmCtl().Check1->isEnabledTo(&Forms::frmCtl()))
    lamp_.shownRow = DataIo::CurStop + 1;
  lastPanel_ = panelState();
}

RemoteBoard::~RemoteBoard() {
  if (!Forms::frmCtlExists()) return;
  for (const QString& name : buttonNames())
    if (QAbstractButton* b = button(name)) b->removeEventFilter(this);
}

bool RemoteBoard::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::EnabledChange) schedulePanelCheck();
  return QObject::eventFilter(o, e);
}

void RemoteBoard::schedulePanelCheck() {
  if (panelCheckQueued_) return;
  panelCheckQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    panelCheckQueued_ = false;
    const QJsonObject now = panelState();
    if (now == lastPanel_) return;
    lastPanel_ = now;
    QJsonObject o = now;
    o[QStringLiteral("type")] = QStringLiteral("panel");
    emitMessage(o);
  });
}

void RemoteBoard::emitMessage(const QJsonObject& o) { emit message(toJson(o)); }

QJsonArray RemoteBoard::cells() {
  QJsonArray a;
  Form1& board = Forms::Form1();
  for (int i = 1; i <= 30; ++i) {
    const M_Degit* d = board.Degit[size_t(i)];
    const QString shown = M_Degit::shownText(d->Value(), d->ZeroMode(), d->FillZero(), d->Shift()).right(d->Keta());
    a.append(shown.trimmed());
  }
  return a;
}

QJsonObject RemoteBoard::panelState() const {
  frmCtl& p = Forms::frmCtl();
  QJsonObject enabled;
  for (const QString& name : buttonNames()) enabled[name] = button(name)->isEnabled();
  QJsonObject o;
  o[QStringLiteral("enabled")] = enabled;
  o[QStringLiteral("clear")] = p.Check1->isChecked();
  o[QStringLiteral("lateNight")] = chk(p.Check2) == 1;
  o[QStringLiteral("backlight")] = backlightState();
  o[QStringLiteral("entryRoute")] = p.Label2[0]->text();
  o[QStringLiteral("entrySection")] = p.Label2[2]->text();
  o[QStringLiteral("entryTarget")] =
      p.EntryTarget == frmCtl::Target::Route ? QStringLiteral("route") : QStringLiteral("section");
  o[QStringLiteral("desk")] = p.grpM_Tape->title();
  return o;
}

QJsonObject RemoteBoard::snapshot() const {
  QJsonObject o;
  o[QStringLiteral("type")] = QStringLiteral("snapshot");
  o[QStringLiteral("route")] = DataIo::RouteText;
  o[QStringLiteral("section")] = DataIo::StopCount > 0 ? QJsonValue(DataIo::Section) : QJsonValue();
  o[QStringLiteral("stopCount")] = DataIo::StopCount;
  if (lamp_.shownRow > 0)
    o[QStringLiteral("stop")] = stopObject(lamp_.shownRow);
  else
    o[QStringLiteral("stop")] = QJsonValue();
  o[QStringLiteral("cells")] = cells();
  // The stop-name display: blank while cleared, the lamp test's caption during it, else the stop's name.
  QString name;
  if (Forms::frmCtl().Check1->isChecked())
    name.clear();
  else if (lamp_.lampTest)
    name = QStringLiteral("系統選別中");
  else if (lamp_.shownRow > 0)
    name = DataIo::FareData[lamp_.shownRow].StopName;
  o[QStringLiteral("name")] = name;
  o[QStringLiteral("lampTest")] = lamp_.lampTest;
  o[QStringLiteral("clear")] = Forms::frmCtl().Check1->isChecked();
  o[QStringLiteral("backlight")] = backlightState();
  o[QStringLiteral("lateNight")] = chk(Forms::frmCtl().Check2) == 1;
  if (lamp_.announcement > 0) {
    QJsonObject a;
    a[QStringLiteral("position")] = lamp_.announcement;
    a[QStringLiteral("text")] = lamp_.announcementText;
    o[QStringLiteral("announcement")] = a;
  } else {
    o[QStringLiteral("announcement")] = QJsonValue();
  }
  o[QStringLiteral("panel")] = panelState();
  return o;
}

void RemoteBoard::press(const QString& name, std::function<void(Press)> done) {
  if (!button(name)) {
    if (done) done(Press::UnknownButton);
    return;
  }
  pending_.push_back({name, std::move(done)});
  if (pending_.size() == 1) QTimer::singleShot(0, this, &RemoteBoard::runPending);
}

void RemoteBoard::runPending() {
  if (pending_.empty()) return;
  // A press waits for a wait of the board to end, and for the handler of the previous press (which
  // may let events through while it runs), as the operator's clicks do.
  if (wait::isWaiting() || running_) {
    QTimer::singleShot(10, this, &RemoteBoard::runPending);
    return;
  }
  Pending p = std::move(pending_.front());
  pending_.pop_front();
  QAbstractButton* b = button(p.name);
  running_ = true;
  const bool enabled = b->isEnabled();
  if (enabled) b->click();
  running_ = false;
  if (p.done) p.done(enabled ? Press::Done : Press::Disabled);
  if (!pending_.empty()) QTimer::singleShot(0, this, &RemoteBoard::runPending);
}
}  // namespace remote
