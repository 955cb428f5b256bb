// A trip of a feed made into a route: the fare table with its numbered tickets, the announcements,
// the readings for the voice, and the side files (timing, the LCD board's names and IC fares).
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

#include "import/GtfsFeed.h"
#include "operation/DataIo.h"

namespace gtfsimport {
struct Options {
  bool replace = false;     // a character code page 932 cannot hold is written as 〓 (else refused)
  bool minorUnits = false;  // fares in another currency than yen go in as its minor units (cents)
  QString fareClass;        // the class of fares to take (fareClasses); empty: the default one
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
  QString routeName;  // route_long_name, what names the route when it has no number
  QVector<StopLine> stops;
  std::vector<FareRow> rows;
  int tickets = 0;   // numbered tickets issued (the highest number)
  int baseFare = 0;  // the lowest fare of the trip
  QString currency = QStringLiteral("JPY");  // of the fares in the table
  int minorDigits = 0;                       // the fares count 1/10^minorDigits of the currency
  // Where the feed gives fares of several classes for one ride (adult, child ... told by the fare
  // ids without their digits): the classes, and the one the table holds.
  QStringList fareClasses;
  QString fareClass;
  QByteArray hy3, tp, yomi, jikoku, lcd;
  QByteArray liveStops;  // <route>stops.csv, for live following (GtfsLiveStops.h)
  // The lines the import prints: stops, tickets, base fare, then the warnings.
  QStringList summary() const;
};

// The board name of a stop: the parent station's name, else the stop's own without a platform
// suffix such as "1番のりば".
QString boardName(const gtfs::Feed& feed, const gtfs::Stop& stop);
// The fares (fare ids, in fare_attributes.txt order) that apply to a ride on route through the
// zones of its stops (boarding stop first, alighting stop last): a rule without contains_id by
// its route, origin and destination (an empty field matches anything); rules with contains_id
// when the set of zones passed is the set of the fare's contains_id values, its route, origin and
// destination matching as well. A feed without rules: each fare on every route of its agency.
QStringList faresFor(const gtfs::Feed& feed, const QString& routeId, const QStringList& zones);
// The lowest price of the fares for a ride from zone a to zone b, as a whole number in the feed's
// own currency; nothing when no fare applies or the lowest has a fraction. ic: the IC-card prices.
std::optional<int> fare(const gtfs::Feed& feed, const QString& routeId, const QString& a, const QString& b,
                        bool ic = false);
// The class of a fare: its id without digits and the marks left at its ends ("adult_200" is
// "adult"), so fares that differ only by price are one class.
QString fareClassOf(const QString& fareId);
// Digits after the decimal point of a currency (ISO 4217): 0 for yen, 2 for dollars.
int minorDigitsOf(const QString& currency);
// The zone a stop's fares go by (its parent's when it has none of its own).
QString zoneOf(const gtfs::Feed& feed, const QString& stopId);

// The trip that stands for a route (route_id or route_short_name): the one of its longest pattern
// among the trips that run on day.
QString tripForRoute(const gtfs::Feed& feed, const QString& route, QString& error, const gtfs::ServiceDay& day = {});

// Builds everything for one trip. Nothing is written here.
Result build(const gtfs::Feed& feed, const QString& tripId, const Options& options = {});

// The route number as route setting forms the file names ("00012" is 12); empty when number is no
// route number (digits, at most five).
QString routeFileNumber(const QString& number);

// The route number to offer for a route: the digits of its route_short_name ("川57" is 57), else
// of its route_id, else of its route_long_name, where they make a route number; else the lowest
// number from 1 that taken (a route's files already there) refuses. Empty when every one is taken.
QString proposedNumber(const gtfs::Route& route, const std::function<bool(const QString&)>& taken);

// The route's files already there (number.hy3 and its side files in fareDir, its announcements
// and readings in tapeDir), by name.
QStringList existingFiles(const QString& number, const QString& fareDir, const QString& tapeDir);

// What writing result as number would change in the fare file already in fareDir, a line each: the
// stop count, each stop renamed, added or gone, and the fares that change (the first few named).
// Empty when there is no such file or nothing in it changes.
QStringList changes(const Result& result, const QString& number, const QString& fareDir);

// Writes number.hy3, numberjikoku.csv, numberlcd.csv and numberstops.csv into fareDir and numbertp.csv and
// numberyomi.csv into tapeDir, each through a safe save: all are prepared before any replaces an
// existing file, and a failure before that leaves every old file as it was. False with error set.
bool write(const Result& result, const QString& number, const QString& fareDir, const QString& tapeDir, QString& error);
}  // namespace gtfsimport
