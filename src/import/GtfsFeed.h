// A GTFS / GTFS-JP feed as the import needs it: routes, trips, their stop times, stops, fares and
// translations (both layouts found in published feeds), read from a folder, a zip or memory.
#pragma once
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gtfs {
// Where the feed's files come from. open() gives a file's bytes as a device open for reading (a
// file, a zip entry inflated as it is read), null when the file is absent, null with error set when
// it is there but cannot be read.
class FeedFiles {
 public:
  virtual ~FeedFiles() = default;
  virtual std::unique_ptr<QIODevice> open(const QString& name, QString& error) = 0;
  // What the files are (a folder's or a zip's path), for messages.
  virtual QString describe() const = 0;
};

// A feed file larger than this is refused (the largest published stop_times.txt is far smaller).
inline constexpr qint64 kMaxFileBytes = 512ll * 1024 * 1024;

// The files of a folder.
std::unique_ptr<FeedFiles> folderFiles(const QString& dir);
// Files held in memory by name (tests, fuzzing).
std::unique_ptr<FeedFiles> memoryFiles(QMap<QString, QByteArray> files);

struct Stop {
  QString id, name, zone, parent, platform, tts;
  int locationType = 0;
  // stop_lat / stop_lon in degrees; both NaN when either is missing or out of range.
  double lat = std::nan(""), lon = std::nan("");
};
struct Route {
  QString id, shortName, longName, agencyId;
  QString parentId;  // GTFS-JP's jp_parent_route_id: the line the route is a branch or way of
  QString color;     // route_color as six hex digits (upper case); empty when not given or not valid
};
struct Trip {
  QString id, routeId, headsign, patternId, serviceId;
  int direction = -1;  // direction_id (GTFS-JP: 1 往路, 0 復路); -1 when not given
};
// A row of calendar.txt: the days of the week a service runs (Monday first) between two dates.
struct Calendar {
  bool days[7] = {};
  QDate start, end;
};
// A row of frequencies.txt: the trip runs every headway seconds from start to end.
struct Frequency {
  int start = -1, end = -1, headway = 0;
};
// The day whose trips are listed: any day, a date, or a kind of day.
struct ServiceDay {
  enum class Kind { Any, Date, Weekday, Saturday, Holiday };
  Kind kind = Kind::Any;
  QDate date;
  // "20250401" (a date), "平日", "土曜", "休日"; "" is any day. Nothing for anything else.
  static std::optional<ServiceDay> parse(const QString& text);
  QString label() const;  // "2025/04/01", "平日" ...; "" for any day
};
// A row of stop_times.txt. A feed holds millions of them: the stop id and the headsign are kept
// once each in the feed (Feed::stopIdOf, Feed::headsignOf), the row holds their numbers.
struct StopTime {
  int sequence = 0;
  int stop = -1;                     // in Feed::stopIds
  int arrival = -1, departure = -1;  // seconds after midnight of the service day; -1 when not given
  int headsign = -1;                 // in Feed::headsigns; -1 when not given
  qint8 pickup = 0, dropOff = 0;     // 1: not allowed (any other value the feed gives: 0 or 2)
  double shapeDist = -1;             // shape_dist_traveled; -1 when not given
};
struct FareRule {
  QString fareId, routeId, origin, destination, contains;
};
// A fare of fare_attributes.txt. Prices are kept as the feed writes them (2.50 in dollars, 210 in
// yen); what a board can show is decided when a trip is built.
struct Fare {
  QString id, currency, agencyId;  // currency upper case; empty when the feed gives none
  double price = 0;
  std::optional<double> icPrice;  // GTFS-JP's ic_price, where given
  int order = 0;                  // the record's place in the file
  bool hasRules = false;          // fare_rules.txt names it
};
// The rules of one fare that name zones passed (contains_id), with the route, origin and
// destination they share: the fare applies to a ride whose zones passed are exactly these.
struct ContainsRule {
  QString fareId, routeId, origin, destination;
  QStringList zones;  // sorted, distinct
};
struct Translation {  // the newer layout: by table, field and record, or by the field's value
  QString table, field, language, translation, recordId, fieldValue;
};

struct Feed {
  QString source;
  QHash<QString, Stop> stops;
  QVector<Route> routes;                        // in the file's order
  QVector<Trip> trips;                          // in the file's order
  // The stop times of each trip of trips.txt (by its place there; a trip_id given twice has the
  // times of its first), in stop_sequence order; rows of trips that trips.txt lacks are left out.
  std::vector<std::vector<StopTime>> stopTimes;
  QHash<QString, int> tripIndex;  // trip_id to its first place in trips
  QStringList stopIds;            // the stop ids stop_times.txt names, each once
  QStringList headsigns;          // its stop_headsign texts, each once
  // Each trip's stop pattern (the stops it serves, in order) by its number in sequences; -1 for a
  // trip without stop times. Made when the feed is read, so trips are listed by day without their
  // stop times.
  std::vector<int> tripSequence;
  std::vector<std::vector<int>> sequences;  // stop numbers (Feed::stopIds)
  QHash<QString, Calendar> calendars;  // calendar.txt by service_id
  // calendar_dates.txt: service_id to its dates, each with exception_type (1 runs, 2 does not).
  QHash<QString, QHash<QDate, int>> calendarDates;
  QHash<QString, QVector<Frequency>> frequencies;  // frequencies.txt by trip_id
  QHash<QString, Fare> fares;  // by fare_id
  QVector<FareRule> rules;
  // The fare ids of the rules without contains_id by route, origin and destination as written
  // (empty fields kept), made by loadFeed so a ride's fares are a few look-ups however many rules
  // the feed has; the rules with contains_id by their zone set (zonesKey).
  QHash<QString, QStringList> faresByRule;
  QHash<QString, QVector<ContainsRule>> containsBySet;
  QStringList faresWithoutRules;  // every fare when the feed has no rules, in the file's order
  QStringList agencies;           // agency_id of agency.txt
  static QString ruleKey(const QString& route, const QString& origin, const QString& destination) {
    return route + QChar(0x1F) + origin + QChar(0x1F) + destination;
  }
  static QString zonesKey(const QStringList& sortedZones) { return sortedZones.join(QChar(0x1F)); }
  // Older layout: language (lower case) to (Japanese text to its translation); the text is the key.
  QHash<QString, QHash<QString, QString>> textTranslations;
  QVector<Translation> translations;  // newer layout
  QStringList warnings;               // things read past (a bad time, an unknown stop ...)
  QStringList cp932Files;             // the files read as code page 932 (not being UTF-8)

  const Route* route(const QString& idOrNumber) const;  // by route_id, else by route_short_name
  const Trip* trip(const QString& id) const;
  // The stop times of a trip; empty for a trip the feed lacks.
  const std::vector<StopTime>& timesOf(const QString& tripId) const;
  const QString& stopIdOf(const StopTime& st) const { return stopIds.at(st.stop); }
  QString headsignOf(const StopTime& st) const { return st.headsign < 0 ? QString() : headsigns.at(st.headsign); }
};

// Reads the feed. False with errors (Japanese) when a required file (routes, trips, stop_times,
// stops) is missing or a file cannot be read; feed is then incomplete.
bool loadFeed(FeedFiles& files, Feed& feed, QStringList& errors);

// "6:27:00", "25:10:00" to seconds; -1 for anything else.
int parseTime(const QString& text);

// Half-width katakana made full-width (ｶﾞ becomes ガ); everything else stays.
QString fullWidthKana(const QString& text);

// A text in a language: language "ja-Hrkt" (the kana reading), "en", "zh-Hans" ... from the newer
// layout's record (table, field, record id) or field value, else from the older layout by the
// longest texts contained in it. partialOk: an older-layout result may keep untranslated parts
// (a reading "やこう南町" still helps the voice). Empty when the feed has none.
QString translate(const Feed& feed, const QString& language, const QString& table, const QString& field,
                  const QString& recordId, const QString& text, bool partialOk = false);

// Whether the service runs on the day. A feed without calendar.txt and calendar_dates.txt runs
// every trip every day. The kinds of day go by the days of the week calendar.txt gives and the
// weekdays of the dates calendar_dates.txt adds (public holidays are not known: 休日 is Sunday).
bool runsOn(const Feed& feed, const QString& serviceId, const ServiceDay& day);

// A trip's distinct stop pattern within its route.
struct Pattern {
  QString tripId;  // the first trip (in trips.txt order) that runs it
  QString headsign;
  QStringList stopIds;
  int trips = 0;
  QString interval;  // where frequencies.txt gives its trips' headways: "7:00-9:00 10分間隔" ...
  int direction = -1;  // its first trip's direction_id
  int section = 0;  // 1-based row of its first stop on the route's longest pattern, when it is a
                    // contiguous stretch of it; 0 otherwise (and for the longest itself: 1)
};
// The route's patterns, the longest first (ties: more trips first, then the file's order).
// Only the trips that run on day count.
QVector<Pattern> patterns(const Feed& feed, const QString& routeId, const ServiceDay& day = {});
// The patterns of every route, in routes.txt order (what patterns() gives each, in one pass).
QVector<QVector<Pattern>> allPatterns(const Feed& feed, const ServiceDay& day = {});

// Once the patterns are listed, only the trips that can stand for them are built: the first trip
// of each pattern and service (so the list of any day still finds its trip). The stop times of
// every other trip are let go (the memory goes back to the system), so a whole operator's feed
// stays open in the size of its list.
void keepListable(Feed& feed);

// Gives the memory freed by a feed back to the system (the allocator keeps it otherwise, most of
// all the arena of the worker thread that read it).
void releaseMemory();
}  // namespace gtfs

// Texts and numbers only: a list of them grows by moving its bytes.
Q_DECLARE_TYPEINFO(gtfs::Stop, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(gtfs::Route, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(gtfs::Trip, Q_RELOCATABLE_TYPE);
