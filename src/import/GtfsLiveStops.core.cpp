// Writing <route>stops.csv for an imported trip.
#include "import/GtfsLiveStops.h"

#include <cmath>

#include "live/RouteStops.h"

namespace gtfsimport {
QByteArray liveStops(const gtfs::Feed& feed, const QString& tripId) {
  live::RouteStops out;
  out.tripId = tripId;
  // A trip the feed lacks leaves routeId as constructed, and the text is still formatted.
  if (const gtfs::Trip* trip = feed.trip(tripId)) out.routeId = trip->routeId;
  int row = 0;
  for (const gtfs::StopTime& st : feed.timesOf(tripId)) {
    live::RouteStop s;
    // Counts from 1, so the third stop time is row 3 even if the second has no position.
    s.row = ++row;
    s.stopId = feed.stopIdOf(st);
    s.sequence = st.sequence;
    s.dist = st.shapeDist;
    const auto it = feed.stops.constFind(s.stopId);
    // An unknown stop or a non-finite coordinate skips only the position; the stop is still
    // appended.
    if (it != feed.stops.constEnd() && std::isfinite(it->lat) && std::isfinite(it->lon)) {
      s.lat = it->lat;
      s.lon = it->lon;
      s.hasPosition = true;
    }
    out.stops.append(s);
  }
  return live::formatStops(out);
}
}  // namespace gtfsimport
