// A trip of a feed made into a route: the fare table with its numbered tickets, the announcements,
// the readings for the voice, and the side files (timing, the LCD board's names and IC fares).
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

#include "import/GtfsFeed.h"
#include "operation/DataIo.h"

namespace gtfsimport {
struct Options {
  bool replace = false;  // a character code page 932 cannot hold is written as 〓 (else refused)
};

struct StopLine {
  QString stopId, boardName;
  QString reading, en, zh, ko;  // empty when the feed gives none
  int ticket = 0;               // numbered ticket issued here; 0 where none is
  bool boarding = false, alighting = false;
  QString headsign;  // in force when leaving this stop
  int seconds = -1;  // to the next stop (dwell and travel); -1 unknown
};

struct Result {
  bool ok = false;
  QStringList errors, warnings;
  QString routeId, routeNumber, tripId, headsign;
  QVector<StopLine> stops;
  std::vector<FareRow> rows;
  int tickets = 0;   // numbered tickets issued (the highest number)
  int baseFare = 0;  // the lowest fare of the trip
  QByteArray hy3, tp, yomi, jikoku, lcd;
  // The lines the import prints: stops, tickets, base fare, then the warnings.
  QStringList summary() const;
};

// The board name of a stop: the parent station's name, else the stop's own without a platform
// suffix such as "1番のりば".
QString boardName(const gtfs::Feed& feed, const gtfs::Stop& stop);
// The fare from zone a to zone b on route: the lowest price of the rules that match (an empty
// field matches anything); a feed with one fare and no rules is a flat fare. Nothing when none
// matches. ic: the IC-card prices instead.
std::optional<int> fare(const gtfs::Feed& feed, const QString& routeId, const QString& a, const QString& b,
                        bool ic = false);
// The zone a stop's fares go by (its parent's when it has none of its own).
QString zoneOf(const gtfs::Feed& feed, const QString& stopId);

// The trip that stands for a route (route_id or route_short_name): the one of its longest pattern.
QString tripForRoute(const gtfs::Feed& feed, const QString& route, QString& error);

// Builds everything for one trip. Nothing is written here.
Result build(const gtfs::Feed& feed, const QString& tripId, const Options& options = {});

// The route number as route setting forms the file names ("00012" is 12); empty when number is no
// route number (digits, at most five).
QString routeFileNumber(const QString& number);

// Writes number.hy3, numberjikoku.csv and numberlcd.csv into fareDir and numbertp.csv and
// numberyomi.csv into tapeDir, each through a safe save: all are prepared before any replaces an
// existing file, and a failure before that leaves every old file as it was. False with error set.
bool write(const Result& result, const QString& number, const QString& fareDir, const QString& tapeDir, QString& error);
}  // namespace gtfsimport
