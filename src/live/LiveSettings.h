// The [live] group of 584.ini: where live following takes its data from and how often.
#pragma once
#include <QString>

namespace live {
struct Settings {
  enum class Source { Feed, Gpsd };
  Source source = Source::Feed;
  QString url;          // vehicle positions (saved without key parameters, see savedUrl)
  QString tripUrl;      // trip updates, optional
  QString keyHeader;    // the header an API key goes in (the key itself is never saved)
  int minInterval = 10; // seconds between polls at least, 1..3600
  int staleAfter = 90;  // seconds after which a position is too old to step on, 10..3600
  int timeoutMs = 10000;  // per request, 1000..120000
  int maxMiB = 16;        // largest response, 1..64 MiB
  QString gpsdHost = QStringLiteral("127.0.0.1");
  int gpsdPort = 2947;
};
Settings load();
void save(const Settings& s);
}  // namespace live
