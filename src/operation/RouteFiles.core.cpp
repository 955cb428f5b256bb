// The names of a route's files.
#include "operation/RouteFiles.h"

namespace operation::routefiles {
// Names a route's files by the numeric value of the keyed text plus a suffix for the kind, so
// "00012" and "12" reach the same 12.hy3.
QString number(const QString& routeText) { return QString::number(routeText.toLongLong()); }

QString name(Kind kind, const QString& routeText) {
  const QString n = number(routeText);
  switch (kind) {
    case Kind::Fares:
      return n + QStringLiteral(".hy3");
    case Kind::Announcements:
      return n + QStringLiteral("tp.csv");
    case Kind::Readings:
      return n + QStringLiteral("yomi.csv");
    case Kind::Timing:
      return n + QStringLiteral("jikoku.csv");
    case Kind::Lcd:
      return n + QStringLiteral("lcd.csv");
    case Kind::Stops:
      return n + QStringLiteral("stops.csv");
  }
  // Reached only by a value outside the enumerators, which gets the bare number.
  return n;
}

QString path(const QString& folder, Kind kind, const QString& routeText) { return folder + name(kind, routeText); }
}  // namespace operation::routefiles
