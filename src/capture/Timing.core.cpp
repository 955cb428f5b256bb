// The timing file reader and the small CSV reader the route's side files share.
#include "capture/Timing.h"

#include <QElapsedTimer>
#include <QFile>

#include "platform/Paths.h"

namespace timing {
// Walks the text once, character by character, with quoted telling whether commas and line breaks
// are data or separators. Each record keeps the line it starts on, so a message can name it even
// after a field spanning lines.
QList<Record> parseCsv(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QList<Record> out;
  Record cur;
  QString field;
  bool quoted = false, fieldStarted = false;
  bool firstQuoted = false;  // a quoted first field is data, even when it starts with '#'
  int line = 1;
  cur.line = 1;
  auto endRecord = [&] {
    cur.fields << field;
    // An empty line arrives here as one empty field. A line holding only "" has fieldStarted set
    // and is kept as a record.
    const bool blank = cur.fields.size() == 1 && cur.fields[0].isEmpty() && !fieldStarted;
    // A comment line ends where its line ends, commas and all.
    const bool comment = cur.fields[0].startsWith(QLatin1Char('#')) && !firstQuoted;
    if (!blank && !comment) out << cur;
    cur = Record();
    field.clear();
    fieldStarted = firstQuoted = false;
  };
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        // Inside quotes a doubled quote stands for one: "a""b" gives a"b.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == QLatin1Char('\n')) ++line;
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only at its start; in ab"c it is kept as an ordinary character.
    if (c == QLatin1Char('"') && field.isEmpty()) {
      if (cur.fields.isEmpty()) firstQuoted = true;
      quoted = fieldStarted = true;
    } else if (c == QLatin1Char(',')) {
      cur.fields << field;
      field.clear();
      fieldStarted = true;
    } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      // Drops the CR of a CRLF, so the pair ends one record and counts as one line.
      continue;
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      endRecord();
      cur.line = ++line;
    } else {
      field += c;
    }
  }
  // The last line may lack a line break.
  if (!field.isEmpty() || fieldStarted || !cur.fields.isEmpty()) endRecord();
  return out;
}

Table parse(const QByteArray& bytes) {
  Table t;
  t.found = true;
  for (const Record& r : parseCsv(bytes)) {
    bool rowOk = false, secOk = false;
    const int row = r.fields.value(0).trimmed().toInt(&rowOk);
    const double sec = r.fields.value(1).trimmed().toDouble(&secOk);
    // value(1) is empty when the field is missing, so "3" and "3," are both passed over without a
    // problem.
    if (r.fields.value(1).trimmed().isEmpty() && rowOk && row >= 1) continue;  // not given: the default
    if (!rowOk || row < 1 || !secOk || !(sec >= 0) || sec > 1e6) {
      t.problems << QStringLiteral("%1 行目: 停留所の行と秒数として読めません").arg(r.line);
      continue;
    }
    // A row given twice keeps its last time.
    t.seconds[row] = sec;
  }
  return t;
}

QString fileFor(const QString& fareFolder, const QString& routeText) {
  // Going through a number drops leading zeros: "007" gives 7jikoku.csv, and text that is no
  // number gives 0jikoku.csv.
  return paths::withSeparator(fareFolder) + QString::number(routeText.toLongLong()) + QStringLiteral("jikoku.csv");
}

Table read(const QString& path) {
  // A timing file is a line a stop: anything larger, or anything but a plain file, is not one.
  constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
  if (!paths::isNormalFile(path)) return Table();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Table();
  // One byte over the limit is enough to tell an oversized file without loading it all.
  const QByteArray bytes = f.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) {
    Table t;
    t.found = true;
    t.problems << QStringLiteral("時刻ファイルが大きすぎます（4 MiB まで）");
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

// Without a source set, counts milliseconds from the first such call, unaffected by changes to the
// system time.
qint64 now() {
  if (source()) return source()();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// An empty function brings back the steady clock.
void setSource(std::function<qint64()> s) { source() = std::move(s); }
}  // namespace tripclock
