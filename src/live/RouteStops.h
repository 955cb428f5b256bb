// The route's stops for live following, the side file <route>stops.csv beside the fare file: the
// feed's route and trip ids, and per row of the fare table the stop's id, its stop_sequence, its
// coordinates and its distance along the shape. The feed import writes it; docs/stops-format.md.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace live {
struct RouteStop {
  int row = 0;  // 1-based row of the fare table
  QString stopId;
  int sequence = -1;  // stop_sequence of the trip; -1 when not given
  double lat = 0, lon = 0;
  bool hasPosition = false;
  double dist = -1;  // shape_dist_traveled; -1 when not given
};

// One fault of the file: line and column 1-based (column = field number); line 0 for the file.
struct Problem {
  int line = 0;
  int column = 0;
  QString text;
  QString message() const;  // "3行目 2列目: …"
};

struct RouteStops {
  QString routeId, tripId;  // the feed's; empty when the file gives none
  QVector<RouteStop> stops;  // in row order, rows 1..n without gaps
  QList<Problem> problems;   // lines left out, with the reason
  // The row of a stop by its stop_sequence, else by its stop id (the first row at or after from
  // that has it, for a loop that passes a stop twice); 0 when none.
  int rowOf(int sequence, const QString& stopId, int from = 1) const;
};

// The file's text for the stops (what the import writes).
QByteArray formatStops(const RouteStops& stops);
// Reads the file's bytes (UTF-8, a byte-order mark may lead; RFC 4180 quoting). A bad line is left
// out and named in problems; rows must follow each other from 1, and a gap ends the stops there.
RouteStops parseStops(const QByteArray& bytes);
// The side file at path; a missing file gives a single problem at line 0, as does one too large.
RouteStops readStops(const QString& path);
}  // namespace live
