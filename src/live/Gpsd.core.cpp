// Reading gpsd's TPV reports.
#include "live/Gpsd.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace live {
// Turns one line from gpsd into a position, writing to fix only after the class, mode and
// coordinates have passed, so a false return leaves the caller's previous values untouched.
bool parseGpsd(const QByteArray& line, Fix& fix) {
  // This text search spares other reports the JSON parse; the class is still compared below, since
  // the text could stand elsewhere in a line.
  if (line.size() > 64 * 1024 || !line.contains("\"TPV\"")) return false;
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  if (o.value(QLatin1String("class")).toString() != QLatin1String("TPV")) return false;
  if (o.value(QLatin1String("mode")).toInt() < 2) return false;
  const QJsonValue lat = o.value(QLatin1String("lat")), lon = o.value(QLatin1String("lon"));
  if (!lat.isDouble() || !lon.isDouble()) return false;
  const double la = lat.toDouble(), lo = lon.toDouble();
  if (!std::isfinite(la) || !std::isfinite(lo) || std::fabs(la) > 90 || std::fabs(lo) > 180) return false;
  fix.lat = la;
  fix.lon = lo;
  fix.speed = -1;
  const QJsonValue sp = o.value(QLatin1String("speed"));
  // A missing, negative or too large speed leaves -1 without refusing the position.
  if (sp.isDouble() && std::isfinite(sp.toDouble()) && sp.toDouble() >= 0 && sp.toDouble() < 200) fix.speed = sp.toDouble();
  return true;
}
}  // namespace live
