// Reading and writing <route>stops.csv: records by their first field (trip, stop).
#include "live/RouteStops.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <cmath>

#include "operation/DataIo.h"
#include "platform/CsvField.h"
#include "platform/SideCsv.h"

namespace live {
namespace {
using sidecsv::Record;

QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Field k counts from 0, the reported column from 1. A missing field reads as empty text and fails
// like any other non-number, so callers test for optional fields first. On failure out may already
// be overwritten; the caller must drop the record.
bool number(const Record& r, int k, double lo, double hi, double& out, QList<Problem>& problems, const QString& what) {
  const QString t = k < r.fields.size() ? QString::fromUtf8(r.fields[k].bytes) : QString();
  bool ok = false;
  out = t.toDouble(&ok);
  if (!ok || !std::isfinite(out) || out < lo || out > hi) {
    problems.append(
        {r.line, k + 1,
         QCoreApplication::translate("live", "%1「%2」は %3〜%4 の数ではありません").arg(what, t).arg(lo).arg(hi)});
    return false;
  }
  return true;
}

// Empty fields beyond the allowed count are tolerated, so trailing commas do no harm. The first
// one with content is reported and true tells the caller to drop the line.
bool tooMany(const Record& r, int allowed, QList<Problem>& problems) {
  for (int k = allowed; k < r.fields.size(); ++k)
    if (!r.fields[k].bytes.isEmpty()) {
      problems.append(
          {r.line, k + 1, QCoreApplication::translate("live", "項目が多すぎます (この行は %1 項目まで)").arg(allowed)});
      return true;
    }
  return false;
}

// A field the line does not have is no error: out is empty and the result true. Bytes that do not
// decode are reported instead of turning into replacement characters inside an id.
bool utf8(const Record& r, int k, QString& out, QList<Problem>& problems) {
  out.clear();
  if (k >= r.fields.size()) return true;
  // Stateless makes a sequence cut off at the field's end an error; otherwise the decoder would
  // keep it, waiting for more bytes.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = d.decode(r.fields[k].bytes);
  if (d.hasError()) {
    problems.append({r.line, k + 1, QCoreApplication::translate("live", "UTF-8 として読めないバイトがあります")});
    return false;
  }
  return true;
}
}  // namespace

QString Problem::message() const {
  if (line <= 0) return text;
  if (column <= 0) return QCoreApplication::translate("live", "%1行目: %2").arg(line).arg(text);
  return QCoreApplication::translate("live", "%1行目 %2列目: %3").arg(line).arg(column).arg(text);
}

// The sequence is searched over all rows, regardless of from; only the search by id starts there.
// With the same stop id in rows 1 and 9, from 4 gives row 9. A sequence that matches nothing falls
// through to the id.
int RouteStops::rowOf(int sequence, const QString& stopId, int from) const {
  if (sequence >= 0)
    for (const RouteStop& s : stops)
      if (s.sequence == sequence) return s.row;
  if (!stopId.isEmpty())
    for (const RouteStop& s : stops)
      if (s.row >= from && s.stopId == stopId) return s.row;
  return 0;
}

QByteArray formatStops(const RouteStops& in) {
  QString out = QStringLiteral("# trip,route_id,trip_id / stop,row,stop_id,stop_sequence,lat,lon,shape_dist_traveled\n");
  out += QStringLiteral("trip,%1,%2\n").arg(csv::field(in.routeId), csv::field(in.tripId));
  for (const RouteStop& s : in.stops) {
    // The row is filled in first and the five texts in one call, so a stop id that itself contains
    // something like %3 is not taken for a placeholder. Values not given become empty fields,
    // which parseStops reads back as its defaults.
    out += QStringLiteral("stop,%1,%2,%3,%4,%5,%6\n")
               .arg(s.row)
               .arg(csv::field(s.stopId), s.sequence >= 0 ? QString::number(s.sequence) : QString(),
                    s.hasPosition ? num(s.lat, 6) : QString(), s.hasPosition ? num(s.lon, 6) : QString(),
                    s.dist >= 0 ? QString::number(s.dist, 'g', 10) : QString());
  }
  return out.toUtf8();
}

RouteStops parseStops(const QByteArray& raw) {
  RouteStops out;
  QByteArray bytes = raw;
  // Left in place, the mark would stick to the first field and its kind would not be recognised.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bool tripSeen = false;
  for (const Record& r : sidecsv::split(bytes)) {
    if (!r.fault.text.isEmpty()) {
      out.problems.append({r.fault.line, r.fault.column, r.fault.text});
      continue;
    }
    if (r.fields.isEmpty()) continue;
    const QByteArray kind = r.fields[0].bytes;
    if (kind == "trip") {
      // tripSeen is set only once a trip line has been accepted, so a rejected one still leaves
      // room for a later one.
      if (tripSeen) {
        out.problems.append(
            {r.line, 1, QCoreApplication::translate("live", "trip は一度だけ書けます (最初の行を使います)")});
        continue;
      }
      if (tooMany(r, 3, out.problems)) continue;
      QString route, trip;
      if (!utf8(r, 1, route, out.problems) || !utf8(r, 2, trip, out.problems)) continue;
      out.routeId = route;
      out.tripId = trip;
      tripSeen = true;
    } else if (kind == "stop") {
      if (tooMany(r, 7, out.problems)) continue;
      const QString rowText = r.fields.size() > 1 ? QString::fromUtf8(r.fields[1].bytes) : QString();
      bool ok = false;
      const int row = rowText.toInt(&ok);
      // Counted from the stops accepted so far. If the line for row 3 is dropped, row 4 still
      // meets an expected 3 and is dropped too, as is everything after it until a valid row 3
      // comes. This keeps stops[row - 1] the stop of that row, which Tracker relies on.
      const int expected = int(out.stops.size()) + 1;
      if (!ok || row < 1 || row > DataIo::kRows) {
        out.problems.append({r.line, 2,
                             QCoreApplication::translate("live", "行番号「%1」は 1〜%2 の整数ではありません")
                                 .arg(rowText)
                                 .arg(DataIo::kRows)});
        continue;
      }
      if (row != expected) {
        out.problems.append(
            {r.line, 2,
             QCoreApplication::translate("live", "行番号 %1 の前に行 %2 がありません (行は 1 から順に書きます)")
                 .arg(row)
                 .arg(expected)});
        continue;
      }
      RouteStop s;
      s.row = row;
      if (!utf8(r, 2, s.stopId, out.problems)) continue;
      if (s.stopId.isEmpty()) {
        out.problems.append({r.line, 3, QCoreApplication::translate("live", "stop_id がありません")});
        continue;
      }
      // An empty or absent field leaves the sequence at -1; 0 is a valid sequence.
      const QString seqText = r.fields.size() > 3 ? QString::fromUtf8(r.fields[3].bytes) : QString();
      if (!seqText.isEmpty()) {
        s.sequence = seqText.toInt(&ok);
        if (!ok || s.sequence < 0) {
          out.problems.append(
              {r.line, 4,
               QCoreApplication::translate("live", "stop_sequence「%1」は 0 以上の整数ではありません").arg(seqText)});
          continue;
        }
      }
      const bool hasLat = r.fields.size() > 4 && !r.fields[4].bytes.isEmpty();
      const bool hasLon = r.fields.size() > 5 && !r.fields[5].bytes.isEmpty();
      // Half a position is of no use. The column reported is that of the missing half: 6 when only
      // the latitude is there, 5 when only the longitude is.
      if (hasLat != hasLon) {
        out.problems.append({r.line, hasLat ? 6 : 5, QCoreApplication::translate("live", "緯度と経度は両方書きます")});
        continue;
      }
      if (hasLat) {
        if (!number(r, 4, -90, 90, s.lat, out.problems, QCoreApplication::translate("live", "緯度")) ||
            !number(r, 5, -180, 180, s.lon, out.problems, QCoreApplication::translate("live", "経度")))
          continue;
        // Set only after both numbers have passed, so a stop never claims a position that was not
        // checked.
        s.hasPosition = true;
      }
      // An empty distance keeps -1, meaning not given; a bad one drops the whole stop, and with it
      // the rows that follow.
      if (r.fields.size() > 6 && !r.fields[6].bytes.isEmpty() &&
          !number(r, 6, 0, 1e9, s.dist, out.problems, QCoreApplication::translate("live", "距離")))
        continue;
      out.stops.append(s);
    } else {
      // The quoted text is cut to 40 bytes to keep the message short when the line is something
      // else entirely.
      out.problems.append({r.line, 1,
                           QCoreApplication::translate("live", "「%1」は trip か stop ではありません")
                               .arg(QString::fromUtf8(kind.left(40)))});
    }
  }
  return out;
}

RouteStops readStops(const QString& path) {
  RouteStops out;
  QFile f(path);
  if (!f.exists()) {
    out.problems.append(
        {0, 0,
         QCoreApplication::translate("live", "%1 がありません (GTFS から取り込んだ系統にだけあります)").arg(path)});
    return out;
  }
  // Three hundred stops are some twenty kilobytes; anything far larger is not this file.
  constexpr qint64 kLimit = 4 * 1024 * 1024;
  if (!f.open(QIODevice::ReadOnly)) {
    out.problems.append({0, 0, QCoreApplication::translate("live", "%1 を開けません: %2").arg(path, f.errorString())});
    return out;
  }
  // One byte more than the limit is asked for: a file of exactly 4194304 bytes passes, while
  // 4194305 bytes read prove it too large without loading the rest.
  const QByteArray bytes = f.read(kLimit + 1);
  if (bytes.size() > kLimit) {
    out.problems.append(
        {0, 0, QCoreApplication::translate("live", "%1 は大きすぎます (%2 バイトまで)").arg(path).arg(kLimit)});
    return out;
  }
  return parseStops(bytes);
}
}  // namespace live
