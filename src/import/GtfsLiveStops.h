// The side file <route>stops.csv of an imported trip: what live following needs of the feed (the
// route and trip ids, each stop's id, stop_sequence, coordinates and distance along the shape).
#pragma once
#include <QByteArray>
#include <QString>

#include "import/GtfsFeed.h"

namespace gtfsimport {
// The file's text for the trip; the rows are the trip's stops in order, as the fare table's.
QByteArray liveStops(const gtfs::Feed& feed, const QString& tripId);
}  // namespace gtfsimport
