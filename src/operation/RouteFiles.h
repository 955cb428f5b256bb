// The names of a route's files: the fare file and the side files beside it in the fare folder
// (timing, LCD board, the stops for live following), the announcements and readings in the announcement folder. Every file is
// named by the route's number, whatever leading zeros were keyed.
#pragma once
#include <QString>

namespace operation::routefiles {
enum class Kind {
  Fares,          // N.hy3
  Announcements,  // Ntp.csv
  Readings,       // Nyomi.csv
  Timing,         // Njikoku.csv
  Lcd,            // Nlcd.csv
  Stops,          // Nstops.csv (live following)
};
// The route's number: "00012" -> "12"; nothing keyed (or no number) -> "0".
QString number(const QString& routeText);
// The file's name alone.
QString name(Kind kind, const QString& routeText);
// The file in folder: folder as route setting uses it (empty for the current folder, else ending in
// the platform's separator, see paths::withSeparator).
QString path(const QString& folder, Kind kind, const QString& routeText);
}  // namespace operation::routefiles
