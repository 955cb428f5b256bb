// Following a vehicle along the route's stops: from the stop the feed names (its stop_sequence or
// stop id and its status) or, where it names none, from the vehicle's position. Pure: each update
// takes one observation, the row the board shows now and the time, and says which row the board
// should show, in which phase, and why. The board never goes back, nothing moves on stale data,
// and a step by hand is taken as the new place to follow on from.
#pragma once
#include <QString>

#include "live/Realtime.h"
#include "live/RouteStops.h"

namespace live {
// What the desk says of the row shown: 次は, まもなく, ただいま.
enum class Phase { Next, Approaching, AtStop };

struct Observation {
  qint64 time = 0;       // seconds since 1970 when it was measured (0: unknown, taken as now)
  QString tripId;        // the trip the vehicle serves (empty: not told)
  int sequence = -1;     // the stop the feed names, by stop_sequence or stop id (both absent: none)
  QString stopId;
  StopStatus status = StopStatus::InTransitTo;
  bool hasPosition = false;
  double lat = 0, lon = 0;
  double speed = -1;     // metres per second; -1 unknown
};

struct Decision {
  int row = 0;                // the row the board should show (the board's own when nothing moves)
  Phase phase = Phase::Next;  // for that row
  bool ended = false;         // the trip is over: following ends
  bool stale = false;         // the observation is too old: the board holds
  double distance = -1;       // metres from the vehicle to the row's stop; -1 unknown
  QString reason;             // why the board moves, or why it holds (in the interface's language; empty: nothing new)
  QString phaseReason;        // why the phase changed (empty: it did not)
};

struct TrackerParams {
  double approach = 300;   // まもなく within this many metres of the stop
  double arrive = 40;      // ただいま within this many metres, standing
  double pass = 60;        // the vehicle has been at the stop once it came this close
  double leave = 80;       // and has left it once this far away again ...
  int leaveFixes = 2;      // ... on this many positions in a row
  double standing = 1.5;   // metres per second at most to count as standing
  qint64 staleAfter = 90;  // seconds after which an observation is too old
};

class Tracker {
 public:
  Tracker(RouteStops stops, TrackerParams params = {});
  // boardRow: the row the board shows now (1-based); now: seconds since 1970.
  Decision update(const Observation& obs, int boardRow, qint64 now);
  const RouteStops& stops() const { return stops_; }
  int vehicleRow() const { return vehicleRow_; }
  const TrackerParams& params() const { return p_; }

 private:
  Decision byStop(const Observation& obs, int row, int boardRow);
  Decision byPosition(const Observation& obs, int boardRow);
  double distanceTo(int row, double lat, double lon) const;
  QString nameOf(int row) const;

  RouteStops stops_;
  TrackerParams p_;
  int vehicleRow_ = 0;    // the row the vehicle is heading to or standing at (0: not known yet)
  int lastBoard_ = 0;     // the board's row after the last update (another row now: a step by hand)
  Phase phase_ = Phase::Next;
  bool near_ = false;     // position: the vehicle has been at vehicleRow_'s stop
  int farCount_ = 0;      // position: fixes in a row beyond the leave distance after near_
  int standCount_ = 0;    // position: fixes in a row standing at a later stop
  qint64 lastTime_ = 0;
  QString tripId_;
  bool ended_ = false;
};

// Metres between two points on the earth (haversine, mean radius).
double metres(double lat1, double lon1, double lat2, double lon2);
// The observation of a decoded vehicle.
Observation observationOf(const Vehicle& v);
}  // namespace live
