// A gpsd report line (its JSON protocol): the position of a TPV report with a 2D or 3D fix.
#pragma once
#include <QByteArray>

namespace live {
struct Fix {
  double lat = 0, lon = 0;
  double speed = -1;  // metres per second; -1 when not given
};
// True with fix set when line is a TPV report with a fix; anything else (other reports, no fix,
// values out of range, lines longer than 64 KiB or not JSON) is false.
bool parseGpsd(const QByteArray& line, Fix& fix);
}  // namespace live
