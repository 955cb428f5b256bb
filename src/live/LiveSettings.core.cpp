// Reading and writing [live]: every value checked, the default where it is out of range.
#include "live/LiveSettings.h"

#include <QUrl>

#include "live/LiveNet.h"
#include "platform/AppSettings.h"

namespace live {
namespace {
// Moves the live following's settings between the [live] group and a Settings value. Reading
// trusts nothing in the file: numbers go through ranged, which gives the default for text that is
// not a number or lies outside the limits, so a minInterval of 0 becomes 10 rather than 1. Writing
// does no range check, but filters both URLs through savedUrl first.
int ranged(const QSettings& s, const char* key, int def, int lo, int hi) {
  bool ok = false;
  const int v = s.value(QLatin1String(key), def).toInt(&ok);
  return ok && v >= lo && v <= hi ? v : def;
}
}  // namespace

Settings load() {
  Settings out;
  auto s = appsettings::open();
  s->beginGroup(QStringLiteral("live"));
  // Anything but the exact word gpsd, a missing entry included, means the feed.
  out.source = s->value(QStringLiteral("source")).toString() == QLatin1String("gpsd") ? Settings::Source::Gpsd
                                                                                    : Settings::Source::Feed;
  out.url = s->value(QStringLiteral("url")).toString().left(4096);
  out.tripUrl = s->value(QStringLiteral("tripUpdatesUrl")).toString().left(4096);
  out.keyHeader = s->value(QStringLiteral("keyHeader")).toString().left(200);
  out.minInterval = ranged(*s, "minInterval", 10, 1, 3600);
  out.staleAfter = ranged(*s, "staleAfter", 90, 10, 3600);
  out.timeoutMs = ranged(*s, "timeoutMs", 10000, 1000, 120000);
  out.maxMiB = ranged(*s, "maxMiB", 16, 1, 64);
  const QString host = s->value(QStringLiteral("gpsdHost"), out.gpsdHost).toString();
  // An empty or overlong host keeps the default already in out.
  if (!host.isEmpty() && host.size() < 256) out.gpsdHost = host;
  out.gpsdPort = ranged(*s, "gpsdPort", 2947, 1, 65535);
  return out;
}

void save(const Settings& in) {
  auto s = appsettings::open();
  s->beginGroup(QStringLiteral("live"));
  s->setValue(QStringLiteral("source"), in.source == Settings::Source::Gpsd ? "gpsd" : "feed");
  // What is written can differ from what the caller runs with: a key in the query is gone at the
  // next load, while in itself stays unchanged.
  s->setValue(QStringLiteral("url"), savedUrl(QUrl(in.url)).toString());
  s->setValue(QStringLiteral("tripUpdatesUrl"), savedUrl(QUrl(in.tripUrl)).toString());
  s->setValue(QStringLiteral("keyHeader"), in.keyHeader);
  s->setValue(QStringLiteral("minInterval"), in.minInterval);
  s->setValue(QStringLiteral("staleAfter"), in.staleAfter);
  s->setValue(QStringLiteral("timeoutMs"), in.timeoutMs);
  s->setValue(QStringLiteral("maxMiB"), in.maxMiB);
  s->setValue(QStringLiteral("gpsdHost"), in.gpsdHost);
  s->setValue(QStringLiteral("gpsdPort"), in.gpsdPort);
}
}  // namespace live
