// Live following (see Follower.h).
#include "live/Follower.h"

#include <QCoreApplication>
#include <algorithm>

#include "live/Gpsd.h"
#include "live/LiveNet.h"
#include "operation/RouteFiles.h"
#include "operation/Trip.h"
#include "platform/Clock.h"
#include "platform/LiveModule.h"
#include "settings/Options.h"

namespace live {
// The text is looked up on each call, so it follows the translator installed at that time. The
// switch has no default, which lets a compiler warn when a new state lacks its text.
QString stateText(State s) {
  switch (s) {
    case State::Idle:
      return QCoreApplication::translate("live", "停止中");
    case State::Waiting:
      return QCoreApplication::translate("live", "データ待ち");
    case State::Following:
      return QCoreApplication::translate("live", "追従中");
    case State::Unreachable:
      return QCoreApplication::translate("live", "取得できません");
    case State::VehicleGone:
      return QCoreApplication::translate("live", "車両が見つかりません");
    case State::Ended:
      return QCoreApplication::translate("live", "運行終了");
  }
  return {};
}

namespace {
// The tracker and the trip have separate Phase types; a value other than the two named here
// becomes Next.
operation::Phase toTrip(Phase p) {
  return p == Phase::AtStop ? operation::Phase::AtStop
         : p == Phase::Approaching ? operation::Phase::Approaching
                                   : operation::Phase::Next;
}
// Ranks the phases for comparison in follow(), independent of how the enumerators are numbered.
int toInt(operation::Phase p) {
  return p == operation::Phase::AtStop ? 2 : p == operation::Phase::Approaching ? 1 : 0;
}
// Whole seconds since the epoch, the unit in which observation times are compared.
qint64 nowSecs() { return clk::now().toSecsSinceEpoch(); }
}  // namespace

// The object is never deleted, so its destructor doesn't run during shutdown, when other statics
// it uses may already be gone.
Follower& Follower::instance() {
  static Follower* f = new Follower();  // lives as long as the program
  return *f;
}

// The poll timer fires once and planNext() arms it again after a reply, so a slow answer doesn't
// make timed requests pile up. The one-second tick is separate and watches the age of the data.
Follower::Follower() {
  poll_.setSingleShot(true);
  connect(&poll_, &QTimer::timeout, this, &Follower::pollNow);
  tick_.setInterval(1000);
  connect(&tick_, &QTimer::timeout, this, &Follower::tick);
  // A new route ends following: the vehicle no longer belongs to what the board shows.
  connect(&operation::trip(), &operation::Trip::routeSet, this, [this] {
    if (running_) stop(QCoreApplication::translate("live", "系統が設定し直されたため追従を終えました"));
  });
}

Follower::~Follower() = default;

// A test's Net takes precedence; otherwise the live module is loaded on first use and its Net is
// kept for later runs. On null, why holds the reason. start() goes through here before it sets
// running_, and later calls rely on the object being there.
Net* Follower::net(QString& why) {
  if (testNet_) return testNet_;
  if (!ownNet_) {
    auto* create = module::function(tarvel_live_create_v1, "live", "tarvel_live_create_v1", &why);
    if (!create) return nullptr;
    ownNet_.reset(create());
  }
  return ownNet_.get();
}

// Any earlier run is ended first, so it stays ended even if this start is refused. The new run's
// members are set after the last check; before that, a refusal just fills error and returns false.
bool Follower::start(const Source& source, const Settings& settings, QString& error) {
  stop();
  operation::Trip& trip = operation::trip();
  if (trip.stopCount() < 2) {
    error = QCoreApplication::translate("live", "先に系統を設定してください");
    return false;
  }
  const QString path =
      operation::routefiles::path(options::fareFolder(), operation::routefiles::Kind::Stops, trip.routeText());
  RouteStops stops = readStops(path);
  // Faults in the stops file are fatal only when no stop is left; otherwise they are logged
  // further down and following goes on with the rest.
  if (!stops.problems.isEmpty() && stops.stops.isEmpty()) {
    error = stops.problems.first().message();
    return false;
  }
  // The tracker's rows are compared with the trip's stop numbers, so every stop of the fare table
  // needs its counterpart. More stops than that are accepted.
  if (stops.stops.size() < trip.stopCount()) {
    error =
        QCoreApplication::translate(
            "live", "%1 の停留所は %2 か所で、運賃表の %3 か所より少なくなっています (系統を取り込み直してください)")
            .arg(operation::routefiles::name(operation::routefiles::Kind::Stops, trip.routeText()))
            .arg(stops.stops.size())
            .arg(trip.stopCount());
    return false;
  }
  if (source.kind == Settings::Source::Feed) {
    const QString scheme = source.url.scheme().toLower();
    if (!source.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        source.url.host().isEmpty()) {
      error =
          QCoreApplication::translate("live", "車両位置の URL は http:// か https:// で始まる URL で指定してください");
      return false;
    }
  }
  QString why;
  if (!net(why)) {
    error = QCoreApplication::translate("live", "通信の部品を読み込めません: %1").arg(why);
    return false;
  }
  for (const Problem& p : stops.problems) addLog(QCoreApplication::translate("live", "停留所ファイル: ") + p.message());
  source_ = source;
  settings_ = settings;
  stops_ = std::move(stops);
  // The remaining parameters keep their defaults.
  TrackerParams params;
  params.staleAfter = settings.staleAfter;
  tracker_.emplace(stops_, params);
  // Everything learned from an earlier run is cleared. lastObsTime_ 0 means that no position was
  // accepted yet, and feedPeriod_ 0 that the feed's rhythm is still unknown.
  vehicle_ = source.vehicle;
  haveVehicle_ = false;
  lastObsTime_ = 0;
  distance_ = -1;
  serving_.clear();
  lastHeader_ = feedPeriod_ = 0;
  running_ = true;
  // Each callback captures this number and does nothing once it differs, so a late answer to an
  // earlier run can't move the board.
  ++generation_;
  addLog(QCoreApplication::translate("live", "追従を始めました: %1").arg(sourceText()));
  setState(State::Waiting, QCoreApplication::translate("live", "最初のデータを待っています"));
  tick_.start();
  // A feed is asked at once and from then on by timer, while gpsd pushes its lines through the
  // open connection and needs no polling.
  if (source.kind == Settings::Source::Feed) {
    pollNow();
  } else {
    const int gen = generation_;
    net(why)->openGpsd(
        source.gpsdHost, source.gpsdPort, [this, gen](const QByteArray& l) { if (gen == generation_) onGpsdLine(l); },
        [this, gen](const QString& e) {
          if (gen != generation_ || !running_) return;
          setState(State::Unreachable, e);
          addLog(e);
        });
  }
  return true;
}

// running_ falls first, so a nested call from a slot returns at once. The generation changes
// before cancel(), so callbacks that cancelling may trigger are already outdated.
void Follower::stop(const QString& why) {
  if (!running_) return;
  running_ = false;
  ++generation_;
  poll_.stop();
  tick_.stop();
  QString unused;
  // Takes the Net that exists instead of calling net(), which would load the module merely to
  // cancel nothing.
  if (Net* n = testNet_ ? testNet_ : ownNet_.get()) {
    n->cancel();
    n->closeGpsd();
  }
  addLog(why.isEmpty() ? QCoreApplication::translate("live", "追従を止めました") : why);
  // An ended trip keeps its Ended state, so the display doesn't fall back to Idle. changed() is
  // therefore emitted separately below.
  if (state_ != State::Ended) setState(State::Idle, why);
  emit changed();
}

QString Follower::sourceText() const {
  if (source_.kind == Settings::Source::Gpsd)
    return QCoreApplication::translate("live", "GPS 受信機 (gpsd %1:%2)").arg(source_.gpsdHost).arg(source_.gpsdPort);
  return shownUrl(source_.url);
}

// The label is known once the vehicle was found in a feed. With label "12" and key "bus-0457" the
// text is "12 (bus-0457)"; a label equal to the key isn't repeated.
QString Follower::vehicleText() const {
  if (source_.kind == Settings::Source::Gpsd) return QCoreApplication::translate("live", "この PC の受信機");
  if (vehicle_.isEmpty()) return QCoreApplication::translate("live", "(未選択)");
  if (haveVehicle_ && !lastVehicle_.label.isEmpty() && lastVehicle_.label != vehicle_)
    return QStringLiteral("%1 (%2)").arg(lastVehicle_.label, vehicle_);
  return vehicle_;
}

// An invalid QDateTime means that no position was accepted yet.
QDateTime Follower::positionTime() const {
  return lastObsTime_ > 0 ? QDateTime::fromSecsSinceEpoch(lastObsTime_) : QDateTime();
}

// row counts from 1, as in the fare table; outside the route the name is empty.
QString Follower::stopName(int row) const {
  if (row < 1 || row > operation::trip().stopCount()) return {};
  return operation::trip().fareRow(row).StopName;
}

// Changes the vehicle during a run. The tracker starts afresh because its progress belongs to the
// previous vehicle, but steps the board has already made are not taken back.
void Follower::choose(const QString& key) {
  if (!running_ || key == vehicle_) return;
  vehicle_ = key;
  haveVehicle_ = false;
  lastObsTime_ = 0;
  tracker_.emplace(stops_, tracker_->params());
  addLog(QCoreApplication::translate("live", "車両 %1 に合わせます").arg(key));
  // The vehicle's last position is in the last poll: follow it at once.
  for (const Vehicle& v : serving_)
    if (v.key() == key) {
      // A feed rebuilt from the last poll saves waiting for the next one. It holds its own list,
      // which matters because takeFeed() clears serving_ before filling it again.
      Feed f;
      f.ok = true;
      f.vehicles = serving_;
      f.trips = progress_;
      takeFeed(f);
      return;
    }
  emit changed();
}

// Runs from the timer and directly from start(). With gpsd as the source it does nothing.
void Follower::pollNow() {
  if (!running_ || source_.kind != Settings::Source::Feed) return;
  QString why;
  Net* n = net(why);
  if (!n) return;
  // A poll made by hand replaces the one already timed; planNext() sets the next after the reply.
  poll_.stop();
  HttpRequest r;
  r.url = source_.url;
  r.keyHeader = source_.keyHeader;
  r.keyValue = source_.keyValue;
  r.timeoutMs = settings_.timeoutMs;
  // The conversion comes before the multiplication: 2048 MiB are 2147483648 bytes, one more than a
  // 32-bit int holds.
  r.maxBytes = qint64(settings_.maxMiB) * 1024 * 1024;
  const int gen = generation_;
  n->get(r, [this, gen](const HttpReply& reply) {
    if (gen != generation_) return;
    onReply(true, reply.ok, reply.body, reply.error);
  });
}

// Runs once per poll, or twice when the trip updates have their own URL: first with vehiclesUrl
// true, then with false. Every path that finishes the poll plans the next one and emits polled().
void Follower::onReply(bool vehiclesUrl, bool ok, const QByteArray& body, const QString& error) {
  if (!running_) return;
  if (!ok) {
    const QString what =
        vehiclesUrl ? QCoreApplication::translate("live", "車両位置") : QCoreApplication::translate("live", "運行情報");
    // A failure of either request ends this poll without taking positions, but following goes on:
    // planNext(0) tries again and leaves the feed's known period alone.
    setState(State::Unreachable, QCoreApplication::translate("live", "%1を取得できません: %2").arg(what, error));
    addLog(why_);
    planNext(0);
    emit polled();
    return;
  }
  if (vehiclesUrl && source_.tripUrl.isValid() && !source_.tripUrl.isEmpty()) {
    // The trip updates come from their own URL: fetch them before taking the positions.
    pendingVehicles_ = body;
    QString why;
    HttpRequest r;
    r.url = source_.tripUrl;
    r.keyHeader = source_.keyHeader;
    r.keyValue = source_.keyValue;
    r.timeoutMs = settings_.timeoutMs;
    r.maxBytes = qint64(settings_.maxMiB) * 1024 * 1024;
    const int gen = generation_;
    net(why)->get(r, [this, gen](const HttpReply& reply) {
      if (gen != generation_) return;
      onReply(false, reply.ok, reply.body, reply.error);
    });
    return;
  }
  // In the second round body holds the trip updates and the positions come from pendingVehicles_.
  Feed f = decode(vehiclesUrl ? body : pendingVehicles_);
  if (!vehiclesUrl && f.ok) {
    const Feed t = decode(body);
    // The trips are added to those the position message may carry itself. If they can't be
    // decoded, the positions are used without them.
    if (t.ok) f.trips += t.trips;
  }
  pendingVehicles_.clear();
  if (!f.ok) {
    setState(State::Unreachable, QCoreApplication::translate("live", "データを読めません: %1").arg(f.error));
    addLog(why_);
    planNext(0);
    emit polled();
    return;
  }
  // takeFeed() must come before planNext(), as it can end the run; planNext() then sees that and
  // starts no timer.
  takeFeed(f);
  planNext(f.timestamp);
  emit polled();
}

// headerTime 0 means unknown and changes nothing but the timer. Headers 1000 and then 1030 give a
// period of 30, so with a minimum interval of 15 the next poll comes after 30 seconds. A repeated
// header keeps the period, and the clamp stops a long pause in the feed from stretching it beyond
// 300.
void Follower::planNext(qint64 headerTime) {
  if (!running_ || state_ == State::Ended) return;
  // The feed's own period: the time between two messages with different header times.
  if (headerTime > 0 && lastHeader_ > 0 && headerTime > lastHeader_)
    feedPeriod_ = std::clamp<qint64>(headerTime - lastHeader_, 1, 300);
  if (headerTime > 0) lastHeader_ = headerTime;
  const qint64 secs = std::max<qint64>(settings_.minInterval, feedPeriod_);
  poll_.start(int(secs * 1000));
}

// Lists the vehicles serving the route, settles which one to follow, and hands its observation to
// follow(). Returning early leaves the board where it is.
void Follower::takeFeed(const Feed& f) {
  serving_.clear();
  progress_ = f.trips;
  for (const Vehicle& v : f.vehicles) {
    // Matching the route or the trip id is enough. A vehicle that gives neither can't be ruled
    // out, so it is offered too.
    const bool onRoute = (!stops_.routeId.isEmpty() && v.routeId == stops_.routeId) ||
                         (!stops_.tripId.isEmpty() && v.tripId == stops_.tripId) || (v.routeId.isEmpty() && v.tripId.isEmpty());
    if (onRoute && !v.canceled) serving_.append(v);
  }
  // Sorting by key keeps the list in the same order from poll to poll, whatever order the feed
  // uses.
  std::sort(serving_.begin(), serving_.end(), [](const Vehicle& a, const Vehicle& b) { return a.key() < b.key(); });
  emit vehiclesChanged();
  if (vehicle_.isEmpty() && serving_.size() == 1) {
    vehicle_ = serving_.first().key();
    addLog(QCoreApplication::translate("live", "この系統の車両は %1 だけです: 合わせます").arg(vehicle_));
  }
  if (vehicle_.isEmpty()) {
    setState(State::Waiting,
             serving_.isEmpty()
                 ? QCoreApplication::translate("live", "この系統を走っている車両がありません")
                 : QCoreApplication::translate("live", "合わせる車両を選んでください (%1 台)").arg(serving_.size()));
    return;
  }
  // Searches the whole feed and not serving_, so the chosen vehicle is still found when its route
  // or trip id no longer matches.
  const auto it = std::find_if(f.vehicles.begin(), f.vehicles.end(), [&](const Vehicle& v) { return v.key() == vehicle_; });
  if (it == f.vehicles.end()) {
    setState(State::VehicleGone, QCoreApplication::translate("live", "車両 %1 がデータにありません").arg(vehicle_));
    return;
  }
  lastVehicle_ = *it;
  haveVehicle_ = true;
  Observation o = observationOf(*it);
  // No stop in the position: the first stop of its trip update still to come.
  if (o.sequence < 0 && o.stopId.isEmpty())
    for (const TripProgress& t : f.trips)
      if ((!t.vehicleId.isEmpty() && t.vehicleId == it->vehicleId) || (!t.tripId.isEmpty() && t.tripId == it->tripId)) {
        const qint64 now = nowSecs();
        // The later of the two times decides. At 1000, a stop with arrival 900 and departure 920
        // is passed, while one with 990 and 1010 is taken, as the bus has yet to leave it.
        for (const StopUpdate& s : t.stops)
          if (std::max(s.arrival, s.departure) >= now) {
            o.sequence = s.sequence;
            o.stopId = s.stopId;
            o.status = StopStatus::InTransitTo;
            break;
          }
        if (o.time == 0) o.time = t.timestamp;
        break;
      }
  // The last fallback is the feed's header time, after the vehicle's own and, if a trip update was
  // looked up above, that update's.
  if (o.time == 0) o.time = f.timestamp;
  follow(o, QCoreApplication::translate("live", "フィード"));
}

// Lines that yield no fix are ignored. A fix names no stop, so the tracker has just position and
// speed to go by.
void Follower::onGpsdLine(const QByteArray& line) {
  Fix fix;
  if (!running_ || !parseGpsd(line, fix)) return;
  Observation o;
  o.time = nowSecs();  // the receiver's own clock may be off, or a replay: the time it came
  o.hasPosition = true;
  o.lat = fix.lat;
  o.lon = fix.lon;
  o.speed = fix.speed;
  follow(o, QStringLiteral("GPS"));
}

// The tracker decides and the trip carries it out. curStop() counts from 0 and d.row from 1, hence
// the + 1 throughout.
void Follower::follow(const Observation& obs, const QString& from) {
  operation::Trip& trip = operation::trip();
  const qint64 now = nowSecs();
  const Decision d = tracker_->update(obs, trip.curStop() + 1, now);
  // A stale observation doesn't renew the time, so the age that tick() checks keeps growing.
  if (!d.stale) lastObsTime_ = obs.time > 0 ? obs.time : now;
  distance_ = d.distance;
  if (d.stale) {
    setState(State::Waiting, d.reason);
    return;
  }
  // Steps: one press of データ送り per stop, as the driver would.
  bool held = false;
  // Moves forward only; a row behind the board changes nothing. From row 4 to 6 it makes two steps
  // and logs each.
  while (trip.curStop() + 1 < d.row) {
    if (!trip.enabled(operation::Op::Next)) {
      held = true;
      break;
    }
    // A step that reports success without moving would repeat forever, so the row is compared
    // before and after.
    const int before = trip.curStop() + 1;
    if (!trip.stepForward() || trip.curStop() + 1 == before) {
      held = true;
      break;
    }
    addLog(QCoreApplication::translate("live", "送り → %1 %2 (%3: %4)")
               .arg(trip.curStop() + 1)
               .arg(stopName(trip.curStop() + 1), from, d.reason));
  }
  // The phase and the end are skipped as well; the next observation tries the missing steps again.
  if (held) {
    setState(State::Waiting, QCoreApplication::translate("live", "データ送りが押せない状態です (表示消去や設定中)"));
    return;
  }
  // The phase can rise but not fall within a stop, so a wavering position doesn't turn ただいま back
  // into まもなく. If the board is ahead of d.row, its phase is left alone.
  if (trip.curStop() + 1 == d.row && toInt(toTrip(d.phase)) > toInt(trip.phase())) {
    trip.setPhase(toTrip(d.phase));
    addLog(QStringLiteral("%1 %2 (%3: %4)")
               .arg(d.phase == Phase::AtStop ? QCoreApplication::translate("live", "ただいま")
                                             : QCoreApplication::translate("live", "まもなく"),
                    stopName(d.row), from, d.phaseReason.isEmpty() ? d.reason : d.phaseReason));
  }
  // Ended must be set before stop(), which keeps that state, and why_ then holds the reason for
  // the closing log line.
  if (d.ended) {
    setState(State::Ended, d.reason.isEmpty() ? QCoreApplication::translate("live", "便が終わりました") : d.reason);
    stop(QCoreApplication::translate("live", "運行終了: %1").arg(why_));
    return;
  }
  setState(State::Following,
           d.reason.isEmpty() ? QCoreApplication::translate("live", "新しい位置を待っています") : d.reason);
}

// Emits changed() every second so that a displayed age stays current. With staleAfter 90 and a
// last position at 1000, second 1091 turns Following into Waiting; the text then stays fixed until
// another state or reason is set.
void Follower::tick() {
  if (!running_) return;
  // Data that stops coming: the board holds and says so.
  if (state_ == State::Following && lastObsTime_ > 0 && nowSecs() - lastObsTime_ > settings_.staleAfter)
    setState(State::Waiting,
             QCoreApplication::translate("live", "%1 秒間新しい位置が届いていません").arg(nowSecs() - lastObsTime_));
  emit changed();
}

// Repeating the same state and reason emits nothing, while a new reason alone is enough to notify.
void Follower::setState(State s, const QString& why) {
  if (s == state_ && why == why_) return;
  state_ = s;
  why_ = why;
  emit changed();
}

// The line is stored before logged() is emitted, so a slot that reads the log finds it there. The
// oldest lines go once there are more than 500.
void Follower::addLog(const QString& text) {
  const QString line = clk::now().toString(QStringLiteral("HH:mm:ss ")) + text;
  log_.append(line);
  while (log_.size() > 500) log_.removeFirst();
  emit logged(line);
}
}  // namespace live
