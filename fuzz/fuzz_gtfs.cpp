// libFuzzer target for the feed reader (its CSV read a piece at a time, as from a file) and the
// fare-table builder: the input is the feed's files one after another, separated by NUL bytes
// (routes, trips, stop_times, stops, fare_attributes, fare_rules, translations, agency, calendar,
// calendar_dates, frequencies). Any bytes give a feed or errors; the trips listed for any day and
// for a Saturday are trips of the feed; every trip that builds gives a fare data file the loader
// reads back with its stop count and an announcement file the desk accepts.
#include <QMap>
#include <cstddef>
#include <cstdint>

#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"
#include "operation/DataIo.h"
#include "sound/TapeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"routes.txt",          "trips.txt",      "stop_times.txt",   "stops.txt",
                                      "fare_attributes.txt", "fare_rules.txt", "translations.txt", "agency.txt",
                                      "calendar.txt",        "calendar_dates.txt", "frequencies.txt"};
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QByteArray> parts = bytes.split('\0');
  QMap<QString, QByteArray> files;
  for (int i = 0; i < parts.size() && i < 11; ++i) files.insert(QLatin1String(names[i]), parts[i]);
  auto src = gtfs::memoryFiles(files);
  gtfs::Feed feed;
  QStringList errors;
  const bool ok = gtfs::loadFeed(*src, feed, errors);
  if (ok != errors.isEmpty()) __builtin_trap();
  if (!ok) return 0;
  // What the dialog keeps once the feed is listed; a day's list finds only trips of the feed.
  gtfs::keepListable(feed);
  for (const QVector<gtfs::Pattern>& ps : gtfs::allPatterns(feed, *gtfs::ServiceDay::parse(QStringLiteral("土曜"))))
    for (const gtfs::Pattern& p : ps)
      if (!feed.trip(p.tripId) || p.trips < 1) __builtin_trap();
  int built = 0;
  for (const gtfs::Route& r : feed.routes) {
    for (const gtfs::Pattern& p : gtfs::patterns(feed, r.id)) {
      if (p.section < 0 || p.trips < 1) __builtin_trap();
      if (++built > 4) return 0;
      // Minor units on every other trip, so both ways through the currency checks are taken.
      gtfsimport::Options options;
      options.minorUnits = built % 2 == 0;
      const gtfsimport::Result res = gtfsimport::build(feed, p.tripId, options);
      if (!res.ok) {
        if (res.errors.isEmpty() || !res.hy3.isEmpty()) __builtin_trap();
        continue;
      }
      const int n = int(res.rows.size());
      if (n < 2 || n > DataIo::kRows || res.stops.size() != n) __builtin_trap();
      for (const FareRow& row : res.rows)
        if (row.SeiriNum < 0 || row.SeiriNum > res.tickets) __builtin_trap();
      const DataIo::ReadResult back = DataIo::ParseFareBytes(res.hy3, 1);
      if (back.kind != DataIo::ReadResult::Ok || back.stopCount != n) __builtin_trap();
      const tapefile::Table tape = tapefile::parse(res.tp);
      if (!tape.ok || tape.count < n) __builtin_trap();
    }
  }
  return 0;
}
