// A realtime transit feed message (vehicle positions, trip updates) decoded into plain records.
// The bytes come from the network: their size is capped, a message that does not decode is
// refused whole, and a record with a field out of range is dropped with the rest kept.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

namespace live {
// A message larger than this is refused before it is decoded (a city's whole fleet is a few MiB).
inline constexpr qint64 kMaxFeedBytes = 16 * 1024 * 1024;
// Entities decoded at most; a message with more is refused.
inline constexpr int kMaxEntities = 200000;
// Identifiers longer than this (in bytes) make their record dropped.
inline constexpr int kMaxIdBytes = 256;

enum class StopStatus { IncomingAt = 0, StoppedAt = 1, InTransitTo = 2 };

struct Vehicle {
  QString entityId, tripId, routeId, vehicleId, label;
  bool canceled = false;  // the trip is marked canceled
  int sequence = -1;      // current_stop_sequence; -1 when not given
  QString stopId;         // empty when not given
  StopStatus status = StopStatus::InTransitTo;
  bool hasPosition = false;
  double lat = 0, lon = 0;
  double speed = -1;       // metres per second; -1 when not given
  qint64 timestamp = 0;    // seconds since 1970 when the position was measured; 0 when not given
  // The vehicle's key for choosing and following: its vehicle id, else its label, else the entity.
  QString key() const;
};

struct StopUpdate {
  int sequence = -1;
  QString stopId;
  qint64 arrival = 0, departure = 0;  // seconds since 1970; 0 when not given
  bool skipped = false;
};

struct TripProgress {
  QString tripId, routeId, vehicleId, label;
  qint64 timestamp = 0;
  QVector<StopUpdate> stops;
};

struct Feed {
  bool ok = false;
  QString error;            // why the message was refused (Japanese)
  qint64 timestamp = 0;     // the header's: when the server made the message; 0 when not given
  bool differential = false;
  QVector<Vehicle> vehicles;
  QVector<TripProgress> trips;
  int dropped = 0;          // records left out for a field out of range
};

Feed decode(const QByteArray& bytes);
}  // namespace live
