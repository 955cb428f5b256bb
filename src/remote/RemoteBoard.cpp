// The board and panel as the local server sees them: events to JSON, buttons by name, presses.
#include "remote/RemoteBoard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "operation/Trip.h"
#include "platform/Wait.h"
#include "remote/RemoteExtras.h"

namespace remote {

QByteArray toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

namespace {
using operation::Op;
using operation::StopView;
using operation::trip;

// Cells are numbered from 1 and slot 0 is not sent, so cell 1 becomes array element 0 and cell 30
// element 29.
QJsonArray cellArray(const StopView& v) {
  QJsonArray a;
  for (int i = 1; i <= 30; ++i) a.append(v.cells[size_t(i)]);
  return a;
}

// The stop shown: its index, name, the next stop's name, the cells and late night as that refresh
// showed them.
QJsonObject stopObject(const StopView& v) {
  // Used for both the "stop" event and the snapshot's "stop", so a client can read the two with
  // the same code.
  QJsonObject o;
  const operation::Trip& t = trip();
  o[QStringLiteral("index")] = v.row;
  o[QStringLiteral("stopCount")] = t.stopCount();
  o[QStringLiteral("name")] = v.name;
  // The range check keeps fareRow() within the stops: with 12 stops, row 11 looks up row 12, while
  // row 12, the last, gives an empty text.
  o[QStringLiteral("next")] = v.row >= 1 && v.row < t.stopCount() ? t.fareRow(v.row + 1).StopName : QString();
  o[QStringLiteral("cells")] = cellArray(v);
  o[QStringLiteral("lateNight")] = v.lateNight;
  return o;
}

// The operation a button's name asks for; Op::Count for no such button.
Op opOf(const QString& name) {
  // Built once, at the first call. The names must match those in buttonNames(): one listed there
  // but absent here would come out as Op::Count, which perform() ignores.
  static const QHash<QString, Op> ops = [] {
    QHash<QString, Op> h;
    // Relies on Key0 to Key9 being consecutive in Op: "key7" becomes Key0 + 7. The backlight names
    // below rely on the same for their three values.
    for (int k = 0; k <= 9; ++k) h.insert(QStringLiteral("key%1").arg(k), Op(int(Op::Key0) + k));
    h.insert(QStringLiteral("route"), Op::RouteKey);
    h.insert(QStringLiteral("section"), Op::SectionKey);
    h.insert(QStringLiteral("reset"), Op::Reset);
    h.insert(QStringLiteral("back"), Op::Back);
    h.insert(QStringLiteral("next"), Op::Next);
    h.insert(QStringLiteral("lateNight"), Op::LateNight);
    h.insert(QStringLiteral("clear"), Op::Clear);
    for (int k = 0; k < 3; ++k) h.insert(QStringLiteral("backlight%1").arg(k), Op(int(Op::Backlight0) + k));
    h.insert(QStringLiteral("tapeBack"), Op::DeskBack);
    h.insert(QStringLiteral("tapeNext"), Op::DeskNext);
    h.insert(QStringLiteral("tapeStop"), Op::DeskStop);
    return h;
  }();
  return ops.value(name, Op::Count);
}

// Runs an operation as a click on its button does.
void perform(Op op) {
  // Does not ask whether the operation is allowed; runPending() checks enabled() before calling
  // this. Digits are passed to key() as 0 to 9, and the route and section keys as 10 and 11.
  operation::Trip& t = trip();
  const int k = int(op);
  if (k >= int(Op::Key0) && k <= int(Op::Key9)) return t.key(k - int(Op::Key0));
  switch (op) {
    case Op::RouteKey:
      return t.key(10);
    case Op::SectionKey:
      return t.key(11);
    case Op::Reset:
      t.resetFromEntry();
      return;
    case Op::Back:
      t.stepBack();
      return;
    case Op::Next:
      t.stepForward();
      return;
    case Op::LateNight:
      // The late-night and clear buttons are toggles: each press asks for the opposite of the
      // present state, so two presses in a row cancel out.
      return t.setLateNight(!t.lateNight());
    case Op::Clear:
      return t.setDisplayClear(!t.cleared());
    case Op::Backlight0:
    case Op::Backlight1:
    case Op::Backlight2:
      // A selected option button clicked again stays as it is.
      if (t.backlight() != k - int(Op::Backlight0)) t.setBacklight(k - int(Op::Backlight0));
      return;
    case Op::DeskBack:
      return t.deskBack();
    case Op::DeskNext:
      return t.deskNext();
    case Op::DeskStop:
      return t.deskStop();
    default:
      return;
  }
}
}  // namespace

// The list press() accepts and panelState() reports on. A new button needs an entry here, one in
// opOf() and, for a new operation, a case in perform().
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

// Turns the trip's signals into JSON messages, each marked by its "type". The trip outlives no
// promise made here: every connection has this object as its receiver, so Qt drops them when it is
// destroyed.
RemoteBoard::RemoteBoard(QObject* parent) : QObject(parent) {
  operation::Trip& ev = trip();
  using operation::Trip;
  // The handlers capture this helper by value, because they run long after the constructor has
  // returned.
  auto type = [](const char* t) {
    QJsonObject o;
    o[QStringLiteral("type")] = QLatin1String(t);
    return o;
  };
  connect(&ev, &Trip::routeSet, this, [this, type](const QString& route, int section, int stopCount) {
    QJsonObject o = type("route");
    o[QStringLiteral("route")] = route;
    o[QStringLiteral("section")] = section;
    o[QStringLiteral("stopCount")] = stopCount;
    emitMessage(o);
  });
  connect(&ev, &Trip::lampTest, this, [this, type](bool running) {
    QJsonObject o = type("lampTest");
    o[QStringLiteral("running")] = running;
    emitMessage(o);
  });
  connect(&ev, &Trip::stopShown, this, [this](const StopView& v) {
    QJsonObject o = stopObject(v);
    o[QStringLiteral("type")] = QStringLiteral("stop");
    emitMessage(o);
  });
  connect(&ev, &Trip::displayCleared, this, [this, type](bool on) {
    QJsonObject o = type("clear");
    o[QStringLiteral("on")] = on;
    emitMessage(o);
  });
  connect(&ev, &Trip::backlightChanged, this, [this, type](int state) {
    QJsonObject o = type("backlight");
    o[QStringLiteral("state")] = state;
    emitMessage(o);
  });
  connect(&ev, &Trip::lateNightChanged, this, [this, type](bool on) {
    QJsonObject o = type("lateNight");
    o[QStringLiteral("on")] = on;
    emitMessage(o);
  });
  // Start and end share the type "announcement" and are told apart by "state". The text is sent at
  // the start only; the end carries just the position.
  connect(&ev, &Trip::announcementStarted, this, [this, type](int position, const QString& text) {
    QJsonObject o = type("announcement");
    o[QStringLiteral("state")] = QStringLiteral("started");
    o[QStringLiteral("position")] = position;
    o[QStringLiteral("text")] = text;
    emitMessage(o);
  });
  connect(&ev, &Trip::announcementEnded, this, [this, type](int position) {
    QJsonObject o = type("announcement");
    o[QStringLiteral("state")] = QStringLiteral("ended");
    o[QStringLiteral("position")] = position;
    emitMessage(o);
  });
  // The followers' own messages (the LCD board's "lcd") go out as they come.
  connect(&remote::Extras::instance(), &remote::Extras::published, this, &RemoteBoard::emitMessage);
  // The panel's part follows every change of what can be pressed, of the toggles and of the keypad.
  connect(&ev, &Trip::stateChanged, this, &RemoteBoard::schedulePanelCheck);
  connect(&ev, &Trip::entryChanged, this, &RemoteBoard::schedulePanelCheck);
  connect(&ev, &Trip::displayCleared, this, &RemoteBoard::schedulePanelCheck);
  connect(&ev, &Trip::lateNightChanged, this, &RemoteBoard::schedulePanelCheck);
  connect(&ev, &Trip::backlightChanged, this, &RemoteBoard::schedulePanelCheck);
  // The baseline for schedulePanelCheck(): the first "panel" message goes out when the state
  // differs from this one.
  lastPanel_ = panelState();
}

RemoteBoard::~RemoteBoard() = default;

// One action can raise several of the connected signals. The first queues a check for the next
// turn of the event loop and the rest find the flag set, so a burst gives at most one "panel"
// message, built from the settled state.
void RemoteBoard::schedulePanelCheck() {
  if (panelCheckQueued_) return;
  panelCheckQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the state is read and sent, so a change raised by the sending can queue a
    // check of its own.
    panelCheckQueued_ = false;
    const QJsonObject now = panelState();
    if (now == lastPanel_) return;
    lastPanel_ = now;
    // The type is added to a copy. Were it put into lastPanel_, the comparison with a fresh
    // panelState() would never match and unchanged states would be sent again.
    QJsonObject o = now;
    o[QStringLiteral("type")] = QStringLiteral("panel");
    emitMessage(o);
  });
}

void RemoteBoard::emitMessage(const QJsonObject& o) { emit message(toJson(o)); }

// Reads the texts from the trip as they are now, while cellArray() takes those kept with a stop's
// view. Both number the cells alike.
QJsonArray RemoteBoard::cells() {
  QJsonArray a;
  const operation::Trip& t = trip();
  for (int i = 1; i <= 30; ++i) a.append(t.cellText(i));
  return a;
}

// The result is compared as a whole in schedulePanelCheck(), so a field added here also needs its
// change signal connected in the constructor, or its message waits for some other change.
QJsonObject RemoteBoard::panelState() const {
  const operation::Trip& t = trip();
  QJsonObject enabled;
  for (const QString& name : buttonNames()) enabled[name] = t.enabled(opOf(name));
  QJsonObject o;
  o[QStringLiteral("enabled")] = enabled;
  o[QStringLiteral("clear")] = t.cleared();
  o[QStringLiteral("lateNight")] = t.lateNight();
  o[QStringLiteral("backlight")] = t.backlight();
  o[QStringLiteral("entryRoute")] = t.entry().route;
  o[QStringLiteral("entrySection")] = t.entry().section;
  o[QStringLiteral("entryTarget")] =
      t.entry().target == operation::Entry::Target::Route ? QStringLiteral("route") : QStringLiteral("section");
  o[QStringLiteral("desk")] = t.desk().usable ? QStringLiteral("usable") : QStringLiteral("unusable");
  return o;
}

// The whole state in one object, so a client can start from it and then follow the single events.
// Parts that do not apply are sent as null rather than left out: the section with no stops loaded,
// the stop before one is shown, the announcement while nothing is spoken.
QJsonObject RemoteBoard::snapshot() const {
  const operation::Trip& t = trip();
  QJsonObject o;
  o[QStringLiteral("type")] = QStringLiteral("snapshot");
  o[QStringLiteral("route")] = t.routeText();
  o[QStringLiteral("section")] = t.stopCount() > 0 ? QJsonValue(t.section()) : QJsonValue();
  o[QStringLiteral("stopCount")] = t.stopCount();
  const StopView& shown = t.shown();
  if (shown.row > 0)
    o[QStringLiteral("stop")] = stopObject(shown);
  else
    o[QStringLiteral("stop")] = QJsonValue();
  o[QStringLiteral("cells")] = cells();
  // The stop-name display: blank while cleared, the lamp test's caption during it, else the stop's name.
  QString name;
  // The order matters: a cleared display stays blank even while the lamp test runs.
  if (t.cleared())
    name.clear();
  else if (t.lampTestRunning())
    name = QStringLiteral("系統選別中");
  else if (shown.row > 0)
    name = shown.name;
  o[QStringLiteral("name")] = name;
  o[QStringLiteral("lampTest")] = t.lampTestRunning();
  o[QStringLiteral("clear")] = t.cleared();
  o[QStringLiteral("backlight")] = t.backlight();
  o[QStringLiteral("lateNight")] = t.lateNight();
  const operation::DeskState desk = t.desk();
  if (desk.speaking > 0) {
    QJsonObject a;
    a[QStringLiteral("position")] = desk.speaking;
    a[QStringLiteral("text")] = desk.text;
    o[QStringLiteral("announcement")] = a;
  } else {
    o[QStringLiteral("announcement")] = QJsonValue();
  }
  o[QStringLiteral("panel")] = panelState();
  // The trip does not hold the LCD board's state, so the last "lcd" message kept by the extras
  // stands in for it.
  const QJsonObject lcd = remote::Extras::instance().latest(QStringLiteral("lcd"));
  o[QStringLiteral("lcd")] = lcd.isEmpty() ? QJsonValue() : QJsonValue(lcd);
  return o;
}

// Queues the press and returns before it is carried out; true means accepted, not done. A refusal
// calls done at once, before returning false, while an accepted press reports Done or Disabled
// later from runPending().
bool RemoteBoard::press(const QString& name, std::function<void(Press)> done) {
  if (!buttonNames().contains(name)) {
    if (done) done(Press::UnknownButton);
    return false;
  }
  // A long wait of the board (the lamp test) must not pile up presses without end.
  if (pending_.size() >= kMaxPending) {
    if (done) done(Press::Busy);
    return false;
  }
  pending_.push_back({name, std::move(done)});
  // Only the press that makes the queue non-empty starts the run; after that runPending() keeps
  // itself going while presses remain.
  if (pending_.size() == 1) QTimer::singleShot(0, this, &RemoteBoard::runPending);
  return true;
}

void RemoteBoard::runPending() {
  // An empty queue is normal here: a press arriving while perform() runs can start a timer of its
  // own besides the one set at the end of this method, and the later of the two may find nothing
  // left.
  if (pending_.empty()) return;
  // A press waits for a wait of the board to end, and for the handler of the previous press (which
  // may let events through while it runs), as the operator's clicks do.
  if (wait::isWaiting() || running_) {
    // The press stays in the queue during the wait, so it keeps its place and counts towards
    // kMaxPending.
    QTimer::singleShot(10, this, &RemoteBoard::runPending);
    return;
  }
  // Taken off the queue before it runs, since perform() may let events through that add further
  // presses.
  Pending p = std::move(pending_.front());
  pending_.pop_front();
  const Op op = opOf(p.name);
  running_ = true;
  // Checked now rather than in press(), because presses ahead in the queue may have changed what
  // is allowed.
  const bool enabled = trip().enabled(op);
  if (enabled) perform(op);
  running_ = false;
  if (p.done) p.done(enabled ? Press::Done : Press::Disabled);
  // One press per turn of the event loop, so other events get their turn in between.
  if (!pending_.empty()) QTimer::singleShot(0, this, &RemoteBoard::runPending);
}
}  // namespace remote
