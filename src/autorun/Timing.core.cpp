// The timing file reader, over the side files' CSV records.
#include "autorun/Timing.h"
#include "operation/RouteFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>

#include "platform/Paths.h"
#include "platform/SideCsv.h"

namespace timing {
namespace {
// The problems are shown in the dialogs: through the translation (translations/tarvel_en.ts).
QString T(const char* japanese) { return QCoreApplication::translate("Timing", japanese); }
}  // namespace

// Splits the raw bytes first and decodes each field as UTF-8 afterwards; the line number is
// carried along so parse can name the offending line.
QList<Record> parseCsv(const QByteArray& bytes) {
  QList<Record> out;
  for (const sidecsv::Record& r : sidecsv::split(bytes)) {
    Record rec;
    rec.line = r.line;
    for (const sidecsv::Field& f : r.fields) rec.fields << QString::fromUtf8(f.bytes);
    out << rec;
  }
  return out;
}

// One bad line costs only itself: it is noted in problems and its stop stays out of seconds, so
// "3,20" and "x,5" give one time and one problem.
Table parse(const QByteArray& bytes) {
  Table t;
  t.found = true;
  for (const Record& r : parseCsv(bytes)) {
    bool rowOk = false, secOk = false;
    const int row = r.fields.value(0).trimmed().toInt(&rowOk);
    const double sec = r.fields.value(1).trimmed().toDouble(&secOk);
    // "7," passes silently, while "0," goes on to the next check and is reported.
    if (r.fields.value(1).trimmed().isEmpty() && rowOk && row >= 1) continue;  // not given: the default
    // Written as !(sec >= 0) because NaN fails every comparison: sec < 0 would let it through.
    if (!rowOk || row < 1 || !secOk || !(sec >= 0)) {
      t.problems << T("%1 行目: 停留所の行と秒数として読めません（%2）")
                        .arg(r.line)
                        .arg(r.fields.join(QLatin1Char(',')).left(40));
      continue;
    }
    if (sec > kMaxSeconds) {
      t.problems << T("%1 行目: %2 秒は 1 日（%3 秒）より長いため使いません")
                        .arg(r.line)
                        .arg(r.fields.value(1).trimmed().left(20))
                        .arg(kMaxSeconds);
      continue;
    }
    // A later line for the same row replaces the earlier time, but a later "3," leaves it
    // standing.
    t.seconds[row] = sec;
  }
  return t;
}

QString fileFor(const QString& fareFolder, const QString& routeText) {
  return operation::routefiles::path(paths::withSeparator(fareFolder), operation::routefiles::Kind::Timing, routeText);
}

namespace {
std::atomic<int> readCount{0};
}
int reads() { return readCount; }

// Counts every attempt, even one that finds no file.
Table read(const QString& path) {
  ++readCount;
  // A timing file is a line a stop: anything larger, or anything but a plain file, is not one.
  constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
  if (!paths::isNormalFile(path)) return Table();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Table();
  // The one extra byte tells a file of exactly the limit, which is accepted, from a longer one.
  const QByteArray bytes = f.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) {
    Table t;
    // Marked found so that the problem is shown instead of a missing file.
    t.found = true;
    t.problems << T("時刻ファイルが大きすぎます（4 MiB まで）");
    return t;
  }
  return parse(bytes);
}
}  // namespace timing

namespace tripclock {
namespace {
std::function<qint64()>& source() {
  static std::function<qint64()> s;
  return s;
}
}  // namespace

// Without a source, milliseconds since the first call, unaffected by changes to the system's time.
qint64 now() {
  if (source()) return source()();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// An empty function brings back the elapsed timer. Due times already taken from now() are not
// converted when the source changes.
void setSource(std::function<qint64()> s) { source() = std::move(s); }
}  // namespace tripclock
