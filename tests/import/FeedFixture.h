// Test helper: small hand-made feeds in memory (or written to a folder), one trip over n stops.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include "import/GtfsFeed.h"

namespace feedfix {
struct Spec {
  QStringList names;        // stop names, in the order the trip serves them
  QStringList zones;        // zone_id of each stop (empty: same as the stop id)
  QByteArray fares;         // fare_attributes.txt body (after the header)
  QByteArray rules;         // fare_rules.txt body (fare_id,route_id,origin_id,destination_id,contains_id); empty: no file
  QByteArray translations;  // translations.txt whole (header included); empty: no file
  QStringList headsigns;    // stop_headsign per stop (optional)
  QList<int> pickup, dropOff;
  QByteArray agencies;  // agency.txt body (agency_id,agency_name); empty: no file
  QByteArray agency;    // agency_id of the route
  QByteArray fareHeader = "fare_id,price,currency_type,payment_method,transfers";
  // Optional, per stop: the time written as both arrival and departure ("" leaves them empty; past
  // the list's end, 6:00 plus a minute a stop), shape_dist_traveled ("" empty), and "lat,lon".
  // stops.txt and stop_times.txt have those columns only when the lists are given.
  QStringList times, shapeDist, latLon;
};

inline QMap<QString, QByteArray> files(const Spec& s) {
  QMap<QString, QByteArray> f;
  f["routes.txt"] = "route_id,route_short_name,route_long_name,agency_id\nR1,101,Test route," + s.agency + "\n";
  if (!s.agencies.isEmpty()) f["agency.txt"] = "agency_id,agency_name\n" + s.agencies;
  f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,終点行\n";
  QByteArray stops = "stop_id,stop_name,zone_id" + QByteArray(s.latLon.isEmpty() ? "" : ",stop_lat,stop_lon") + "\n";
  QByteArray times =
      "trip_id,arrival_time,departure_time,stop_id,stop_sequence,stop_headsign,pickup_type,drop_off_type" +
      QByteArray(s.shapeDist.isEmpty() ? "" : ",shape_dist_traveled") + "\n";
  for (int i = 0; i < s.names.size(); ++i) {
    const QByteArray id = "S" + QByteArray::number(i + 1);
    const QByteArray zone = i < s.zones.size() && !s.zones[i].isEmpty() ? s.zones[i].toUtf8() : id;
    stops += id + ",\"" + s.names[i].toUtf8() + "\"," + zone +
             (s.latLon.isEmpty() ? QByteArray() : "," + (i < s.latLon.size() ? s.latLon[i].toUtf8() : ",")) + "\n";
    const QByteArray t =
        i < s.times.size()
            ? s.times[i].toUtf8()
            : QByteArray::number(6 + i / 60) + ":" + QByteArray::number(i % 60).rightJustified(2, '0') + ":00";
    times += "T1," + t + "," + t + "," + id + "," + QByteArray::number(i * 10) + "," +
             (i < s.headsigns.size() ? s.headsigns[i].toUtf8() : QByteArray()) + "," +
             QByteArray::number(i < s.pickup.size() ? s.pickup[i] : 0) + "," +
             QByteArray::number(i < s.dropOff.size() ? s.dropOff[i] : 0) +
             (s.shapeDist.isEmpty() ? QByteArray() : "," + s.shapeDist.value(i).toUtf8()) + "\n";
  }
  f["stops.txt"] = stops;
  f["stop_times.txt"] = times;
  f["fare_attributes.txt"] = s.fareHeader + "\n" + s.fares;
  if (!s.rules.isEmpty()) f["fare_rules.txt"] = "fare_id,route_id,origin_id,destination_id,contains_id\n" + s.rules;
  if (!s.translations.isEmpty()) f["translations.txt"] = s.translations;
  return f;
}

// Writes the files into dir (a QTemporaryDir's path), for the command line.
inline bool write(const QMap<QString, QByteArray>& f, const QString& dir) {
  for (auto it = f.constBegin(); it != f.constEnd(); ++it) {
    QFile out(QDir(dir).filePath(it.key()));
    if (!out.open(QIODevice::WriteOnly) || out.write(*it) != it->size()) return false;
  }
  return true;
}

inline bool load(const QMap<QString, QByteArray>& f, gtfs::Feed& feed) {
  auto src = gtfs::memoryFiles(f);
  QStringList errors;
  return gtfs::loadFeed(*src, feed, errors);
}
}  // namespace feedfix
