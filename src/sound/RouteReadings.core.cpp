// Reading and merging a route's readings.
#include "sound/RouteReadings.h"

#include <QFile>
#include <QStringList>

namespace routereadings {
namespace {
// Turns a route's CSV of readings into a table and joins it with the user's table. read loads the
// file under a size limit and hands the bytes to parse, which cuts them into lines and uses fields
// to split the lines that carry data. merged works on two finished tables, and no state is kept
// between calls.
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

// A quote opens a quoted field only while nothing but blanks has been read; commas and outer
// blanks inside it are kept, and a doubled quote gives one.
QStringList fields(const QString& line) {
  QStringList out;
  QString cur;
  bool quoted = false, wasQuoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        cur += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == QLatin1Char('"') && cur.trimmed().isEmpty()) {
      quoted = wasQuoted = true;
      cur.clear();
    } else if (c == QLatin1Char(',')) {
      out << (wasQuoted ? cur : cur.trimmed());
      cur.clear();
      wasQuoted = false;
    } else {
      cur += c;
    }
  }
  out << (wasQuoted ? cur : cur.trimmed());
  return out;
}
}  // namespace

Table parse(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  Table out;
  const QString text = QString::fromUtf8(view);
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
    const QStringList f = fields(line);
    if (f.size() < 2 || f[0].isEmpty() || f[1].isEmpty()) continue;
    out.append({f[0], f[1]});
  }
  return out;
}

Table read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // One byte beyond the limit is asked for, so an oversized file is told from one of exactly 4 MiB
  // and gives no table instead of a cut one.
  const QByteArray bytes = f.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) return {};
  return parse(bytes);
}

Table merged(const Table& user, const Table& route) {
  Table out = user;
  for (const auto& entry : route) {
    bool overridden = false;
    // A user text 市役所 drops the route's 市役所前. Every string contains the empty one, so without the
    // isEmpty test a blank user text would drop the whole route table.
    for (const auto& u : user) overridden = overridden || (!u.first.isEmpty() && entry.first.contains(u.first));
    if (!overridden) out.append(entry);
  }
  return out;
}
}  // namespace routereadings
