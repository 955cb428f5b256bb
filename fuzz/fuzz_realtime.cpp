// libFuzzer target for the realtime feed's decoder and the stop matcher (and, on the same bytes,
// gpsd's reports and the stops file): any bytes either are
// refused with a reason and no record, or give records in range; every vehicle then goes through
// the tracker on a small route, which never moves the board back or past the route's end.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "live/Gpsd.h"
#include "live/Realtime.h"
#include "live/RouteStops.h"
#include "live/Tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // The same bytes as a gpsd report and as a stops file: a fix in range, rows 1..n in order.
  live::Fix fix;
  if (live::parseGpsd(bytes, fix) && (!std::isfinite(fix.lat) || std::fabs(fix.lat) > 90 || std::fabs(fix.lon) > 180))
    __builtin_trap();
  const live::RouteStops parsed = live::parseStops(bytes);
  for (int i = 0; i < parsed.stops.size(); ++i)
    if (parsed.stops[i].row != i + 1 || parsed.stops[i].stopId.isEmpty()) __builtin_trap();
  const live::Feed f = live::decode(bytes);
  if (!f.ok) {
    if (f.error.isEmpty() || !f.vehicles.isEmpty() || !f.trips.isEmpty()) __builtin_trap();
    return 0;
  }
  static const live::RouteStops route = live::parseStops(
      "trip,R,T\nstop,1,A,0,35.5300,139.6950\nstop,2,B,1,35.5320,139.6980\nstop,3,C,2,35.5340,139.7010\n"
      "stop,4,D,3,35.5360,139.7040\n");
  live::Tracker t(route);
  int board = 1;
  for (const live::Vehicle& v : f.vehicles) {
    if (v.key().isEmpty() || v.sequence < -1) __builtin_trap();
    if (v.hasPosition && (!std::isfinite(v.lat) || std::fabs(v.lat) > 90 || std::fabs(v.lon) > 180)) __builtin_trap();
    const live::Decision d = t.update(live::observationOf(v), board, v.timestamp > 0 ? v.timestamp : 1700000000);
    if (d.row < board || d.row > 4) __builtin_trap();
    board = d.row;
  }
  return 0;
}
