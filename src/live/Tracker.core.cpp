// The stop-following rules (see Tracker.h).
#include "live/Tracker.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace live {
double metres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kR = 6371008.8, kRad = M_PI / 180;
  const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1 for points on opposite sides of the earth, where asin
  // would give NaN. One degree of latitude comes to about 111195 m.
  return 2 * kR * std::asin(std::min(1.0, std::sqrt(a)));
}

Observation observationOf(const Vehicle& v) {
  Observation o;
  o.time = v.timestamp;
  o.tripId = v.tripId;
  o.sequence = v.sequence;
  o.stopId = v.stopId;
  o.status = v.status;
  o.hasPosition = v.hasPosition;
  o.lat = v.lat;
  o.lon = v.lon;
  o.speed = v.speed;
  return o;
}

Tracker::Tracker(RouteStops stops, TrackerParams params) : stops_(std::move(stops)), p_(params) {}

// Gives -1 for a row outside the table or a stop without coordinates, so callers must check the
// sign before comparing with a limit.
double Tracker::distanceTo(int row, double lat, double lon) const {
  if (row < 1 || row > stops_.stops.size()) return -1;
  const RouteStop& s = stops_.stops[row - 1];
  return s.hasPosition ? metres(lat, lon, s.lat, s.lon) : -1;
}

QString Tracker::nameOf(int row) const {
  return QCoreApplication::translate("live", "%1 番目 (%2)")
      .arg(row)
      .arg(row >= 1 && row <= stops_.stops.size() ? stops_.stops[row - 1].stopId : QString());
}

// The checks run from the ones that stop everything to the ones that read the observation: ended,
// too few stops, a step by hand, age, order in time, change of trip. Only then does byStop or
// byPosition decide. The caller is expected to show the returned row, since a different boardRow
// next time counts as a step by hand.
Decision Tracker::update(const Observation& obs, int boardRow, qint64 now) {
  Decision d;
  d.row = boardRow;
  d.phase = boardRow == lastBoard_ ? phase_ : Phase::Next;
  const int n = int(stops_.stops.size());
  // Nothing clears ended_, so following another trip takes a new Tracker.
  if (ended_) {
    d.ended = true;
    return d;
  }
  if (n < 2) {
    d.reason = QCoreApplication::translate("live", "停留所の情報がありません");
    d.stale = true;
    return d;
  }
  // A step by hand: following goes on from the row the board shows now.
  if (lastBoard_ != 0 && boardRow != lastBoard_) {
    phase_ = Phase::Next;
    near_ = false;
    farCount_ = standCount_ = 0;
    // Without a named stop the position rules measure from vehicleRow_, so it has to move to the
    // chosen row. With one, the feed's own progress is kept and byStop compares against it.
    if (obs.sequence < 0 && obs.stopId.isEmpty()) vehicleRow_ = boardRow;
  }
  // Stored before the early returns below, so a step by hand is handled once even if this
  // observation is then rejected.
  lastBoard_ = boardRow;
  const qint64 t = obs.time > 0 ? obs.time : now;
  // With the default of 90, an observation 90 seconds old still counts and one of 91 holds the
  // board.
  if (now - t > p_.staleAfter) {
    d.stale = true;
    d.reason = QCoreApplication::translate("live", "位置が %1 秒前のもので古いため待っています").arg(now - t);
    return d;
  }
  if (t < lastTime_) {
    d.reason = QCoreApplication::translate("live", "以前より古い位置を無視しました");
    return d;
  }
  lastTime_ = t;
  // The first trip id heard is the one followed. Observations without an id neither end the trip
  // nor clear it.
  if (!tripId_.isEmpty() && !obs.tripId.isEmpty() && obs.tripId != tripId_) {
    ended_ = true;
    d.ended = true;
    d.reason = QCoreApplication::translate("live", "車両が次の便 (%1) に移りました").arg(obs.tripId);
    return d;
  }
  if (!obs.tripId.isEmpty()) tripId_ = obs.tripId;

  // Searching from the vehicle's own row finds the second pass of a loop instead of jumping back
  // to the first.
  const int named = stops_.rowOf(obs.sequence, obs.stopId, std::max(1, vehicleRow_));
  // A named stop on the route wins over the position; a name not found there still falls back to
  // the position if there is one.
  Decision out = named > 0 ? byStop(obs, named, boardRow) : obs.hasPosition ? byPosition(obs, boardRow) : d;
  if (named <= 0 && !obs.hasPosition && (obs.sequence >= 0 || !obs.stopId.isEmpty()))
    out.reason = QCoreApplication::translate("live", "停留所 (順番 %1、ID「%2」) はこの系統にありません")
                     .arg(obs.sequence)
                     .arg(obs.stopId);
  if (obs.hasPosition && out.distance < 0) out.distance = distanceTo(out.row, obs.lat, obs.lon);
  lastBoard_ = out.row;
  phase_ = out.phase;
  if (out.row == n && out.phase == Phase::AtStop) {
    ended_ = true;
    out.ended = true;
    if (out.reason.isEmpty()) out.reason = QCoreApplication::translate("live", "終点に着きました");
  }
  return out;
}

Decision Tracker::byStop(const Observation& obs, int row, int boardRow) {
  Decision d;
  d.row = boardRow;
  d.phase = phase_;
  if (vehicleRow_ > 0 && row < vehicleRow_) {
    d.reason = QCoreApplication::translate("live", "%1 に戻ったというデータは無視しました").arg(nameOf(row));
    return d;
  }
  const bool fresh = row > vehicleRow_;
  vehicleRow_ = row;
  // Only new progress moves the board. If it is stepped back from 5 to 4 while the feed still
  // names 5, it stays at 4; when the feed names 6 it goes to 6, with 6 - 4 - 1 = 1 stop passed.
  if (fresh && row > boardRow) {
    d.row = row;
    d.phase = Phase::Next;
    d.reason =
        row > boardRow + 1
            ? QCoreApplication::translate("live", "%1 へ (%2 か所を通過)").arg(nameOf(row)).arg(row - boardRow - 1)
            : QCoreApplication::translate("live", "%1 へ向かっています").arg(nameOf(row));
  }
  if (d.row != row) return d;  // the board is ahead by hand: it waits for the vehicle
  const Phase want = obs.status == StopStatus::StoppedAt   ? Phase::AtStop
                     : obs.status == StopStatus::IncomingAt ? Phase::Approaching
                                                            : Phase::Next;
  // Relies on the order of the Phase values. Within a row the phase only rises, so a stop once
  // reported as reached does not fall back to approaching.
  if (int(want) > int(d.phase)) {
    d.phase = want;
    d.phaseReason = want == Phase::AtStop ? QCoreApplication::translate("live", "%1 に停車中").arg(nameOf(row))
                                          : QCoreApplication::translate("live", "%1 に近づいています").arg(nameOf(row));
    if (d.reason.isEmpty()) d.reason = d.phaseReason;
  }
  return d;
}

Decision Tracker::byPosition(const Observation& obs, int boardRow) {
  const int n = int(stops_.stops.size());
  Decision d;
  d.row = boardRow;
  d.phase = phase_;
  if (vehicleRow_ == 0) vehicleRow_ = boardRow;
  // Unknown speed counts as standing here, so a feed without speeds can still reach AtStop.
  const bool standing = obs.speed < 0 || obs.speed <= p_.standing;
  const int k = vehicleRow_;
  const double dk = distanceTo(k, obs.lat, obs.lon);
  if (dk < 0) {
    d.reason = QCoreApplication::translate("live", "%1 の位置がわかりません").arg(nameOf(k));
    return d;
  }
  // Stays set until the vehicle leaves, because departure can only be judged after it was seen at
  // the stop.
  if (dk <= p_.pass) near_ = true;
  // Left the stop: far enough from it on several positions in a row, and nearer the next one than
  // the stop itself is (a vehicle wandering back or sideways does not count).
  if (near_ && dk > p_.leave && k < n) {
    const double toNext = distanceTo(k + 1, obs.lat, obs.lon);
    const double gap = distanceTo(k + 1, stops_.stops[k - 1].lat, stops_.stops[k - 1].lon);
    // The leave distance is slack: with stops 400 m apart, a vehicle up to 480 m from the next one
    // still counts as leaving. If the next stop has no coordinates, toNext is -1 and no departure
    // is counted.
    if (toNext >= 0 && toNext < gap + p_.leave) {
      if (++farCount_ >= p_.leaveFixes) {
        vehicleRow_ = k + 1;
        near_ = false;
        farCount_ = standCount_ = 0;
      }
    } else {
      farCount_ = 0;
    }
  } else if (dk <= p_.leave) {
    farCount_ = 0;
  }
  // Standing at a later stop without having been seen at this one (a fix lost on the way): the
  // vehicle is at that stop, on two positions in a row.
  if (!near_ && vehicleRow_ == k && standing && obs.speed >= 0) {
    int at = 0;
    // Looks at most two stops ahead and takes the first in range.
    for (int j = k + 1; j <= std::min(n, k + 2) && !at; ++j)
      if (const double dj = distanceTo(j, obs.lat, obs.lon); dj >= 0 && dj <= p_.arrive) at = j;
    if (at && ++standCount_ >= 2) {
      vehicleRow_ = at;
      // The vehicle is at that stop now, so its departure can be detected from here.
      near_ = true;
      farCount_ = standCount_ = 0;
    } else if (!at) {
      standCount_ = 0;
    }
  }
  if (vehicleRow_ > boardRow) {
    d.row = vehicleRow_;
    d.phase = Phase::Next;
    // Both ways above can end at k + 1; near_ tells them apart, cleared by a departure and set by
    // standing at a later stop.
    d.reason = vehicleRow_ == k + 1 && near_ == false
                   ? QCoreApplication::translate("live", "%1 を出発しました").arg(nameOf(k))
                   : QCoreApplication::translate("live", "%1 に停車中 (途中の停留所の位置は取れませんでした)")
                         .arg(nameOf(vehicleRow_));
  }
  if (d.row != vehicleRow_) return d;
  const double dist = distanceTo(d.row, obs.lat, obs.lon);
  d.distance = dist;
  Phase want = Phase::Next;
  // With the defaults, 30 m away and standing is AtStop, 30 m at 5 m/s is Approaching. A vehicle
  // already seen at this stop and now beyond the pass distance is moving away, so it is not called
  // approaching.
  if (dist >= 0 && dist <= p_.arrive && standing)
    want = Phase::AtStop;
  else if (dist >= 0 && dist <= p_.approach && !(d.row == k && near_ && dist > p_.pass))
    want = Phase::Approaching;
  // As in byStop the phase only rises, so a position that jitters from 35 m to 45 m does not undo
  // AtStop.
  if (int(want) > int(d.phase)) {
    d.phase = want;
    d.phaseReason = want == Phase::AtStop
                        ? QCoreApplication::translate("live", "%1 に停車中 (%2 m)").arg(nameOf(d.row)).arg(qRound(dist))
                        : QCoreApplication::translate("live", "%1 まで %2 m").arg(nameOf(d.row)).arg(qRound(dist));
    if (d.reason.isEmpty()) d.reason = d.phaseReason;
  }
  return d;
}
}  // namespace live
