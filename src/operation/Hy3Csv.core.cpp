// Route CSV <-> fare data file (*.hy3) for the route authoring tool, and the check of a .hy3 that
// says what the loader would do with it. The binary side goes through DataIo's parser.
#include "operation/Hy3Csv.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include "platform/ShiftJis.h"

namespace hy3csv {
namespace {
struct Field {
  QByteArray bytes;
  bool quoted = false;
  int line = 0;
  int column = 0;
};

QString columnName(int column) {
  if (column == 1) return QStringLiteral("stop name");
  if (column == 2) return QStringLiteral("numbered-ticket number");
  return QStringLiteral("Col(%1)").arg(column - 2);
}

Problem at(const Field& f, const QString& text) { return Problem{f.line, f.column, text}; }

bool toNumber(const Field& f, int16_t& out, Problem& problem) {
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = QString::fromLatin1(f.bytes);
  if (!digits.match(text).hasMatch()) {
    problem = at(f, f.bytes.isEmpty() ? QStringLiteral("empty; write 0 for an empty cell")
                                      : QStringLiteral("not a whole number: \"%1\"").arg(QString::fromUtf8(f.bytes)));
    return false;
  }
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  if (!ok || v < -32768 || v > 32767) {
    problem = at(f, QStringLiteral("%1 is outside the 16-bit range -32768..32767").arg(text));
    return false;
  }
  out = int16_t(v);
  return true;
}

bool toName(const Field& f, QString& out, Problem& problem) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = utf8.decode(f.bytes);
  if (utf8.hasError()) {
    problem = at(f, QStringLiteral("not valid UTF-8"));
    return false;
  }
  // One character at a time, to name the one that does not fit. (Not through QString::fromUcs4,
  // which takes a lone U+FEFF for a byte-order mark and drops it.)
  for (qsizetype k = 0; k < out.size();) {
    const qsizetype len = out[k].isHighSurrogate() && k + 1 < out.size() && out[k + 1].isLowSurrogate() ? 2 : 1;
    const QString one = out.mid(k, len);
    k += len;
    if (!sjis::representable(one)) {
      const uint code = len == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
      const QString hex = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
      problem = at(f, QStringLiteral("\"%1\" (U+%2) has no place in Shift_JIS").arg(one, hex));
      return false;
    }
  }
  if (sjis::byteLength(out) > 65535) {
    problem = at(f, QStringLiteral("longer than 65535 Shift_JIS bytes"));
    return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void putI16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
}  // namespace

QString Problem::where() const {
  if (line <= 0) return QString();
  if (column <= 0) return QStringLiteral("line %1").arg(line);
  return QStringLiteral("line %1, column %2 (%3)").arg(line).arg(column).arg(columnName(column));
}

bool parse(const QByteArray& csvIn, std::vector<FareRow>& rows, Problem& problem) {
  rows.clear();
  const QByteArray csv = csvIn.startsWith("\xEF\xBB\xBF") ? csvIn.mid(3) : csvIn;
  const char* p = csv.constData();
  const qint64 n = csv.size();
  qint64 i = 0;
  int line = 1;
  auto fail = [&](Problem pr) {
    problem = std::move(pr);
    rows.clear();
    return false;
  };
  while (i < n) {
    if (p[i] == '#') {  // a comment runs to the end of its line: CR LF, LF or a lone CR
      while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
      if (i < n && p[i] == '\r') ++i;
      if (i < n && p[i] == '\n') ++i;
      ++line;
      continue;
    }
    const int recordLine = line;
    std::vector<Field> fields;
    for (;;) {
      Field f;
      f.line = line;
      f.column = int(fields.size()) + 1;
      qint64 j = i;
      while (j < n && isBlank(p[j])) ++j;
      if (j < n && p[j] == '"') {
        f.quoted = true;
        i = j + 1;
        for (;;) {
          if (i >= n) return fail({f.line, f.column, QStringLiteral("the quote opened here is never closed")});
          const char ch = p[i];
          if (ch == '"') {
            if (i + 1 < n && p[i + 1] == '"') {
              f.bytes.append('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (ch == '\n') ++line;
          f.bytes.append(ch);
          ++i;
        }
        while (i < n && isBlank(p[i])) ++i;
        if (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r')
          return fail(at(f, QStringLiteral("text after the closing quote")));
      } else {
        while (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r') f.bytes.append(p[i++]);
        f.bytes = f.bytes.trimmed();
        if (f.bytes.contains('"'))
          return fail(at(f, QStringLiteral("a quote inside an unquoted field (quote the whole field)")));
      }
      // A line of more columns than a stop has fails at the first one too many, before the rest
      // of a possibly huge line is collected.
      if (fields.size() == size_t(DataIo::kCols + 2))
        return fail(at(
            f, QStringLiteral("too many columns: at most %1 after the name and the ticket number").arg(DataIo::kCols)));
      fields.push_back(std::move(f));
      if (i < n && p[i] == ',') {
        ++i;
        continue;
      }
      if (i < n && p[i] == '\r') ++i;
      if (i < n && p[i] == '\n') ++i;
      ++line;
      break;
    }
    if (fields.size() == 1 && !fields[0].quoted && fields[0].bytes.isEmpty()) continue;  // blank line
    if (rows.size() == size_t(DataIo::kRows))
      return fail({recordLine, 0, QStringLiteral("too many stops: a route holds at most %1").arg(DataIo::kRows)});
    if (fields.size() < 2)
      return fail({recordLine, 2, QStringLiteral("a stop needs a name and a numbered-ticket number")});
    FareRow row;
    if (!toName(fields[0], row.StopName, problem)) return fail(problem);
    if (!toNumber(fields[1], row.SeiriNum, problem)) return fail(problem);
    for (size_t c = 2; c < fields.size(); ++c)
      if (!toNumber(fields[c], row.Col[c - 1], problem)) return fail(problem);
    rows.push_back(std::move(row));
  }
  if (rows.size() < 2)
    return fail({0, 0,
                 QStringLiteral("a route needs at least two stops (found %1): the loader refuses every section "
                                "of a shorter one")
                     .arg(rows.size())});
  return true;
}

QByteArray toHy3(const std::vector<FareRow>& rows) {
  QByteArray out;
  putI16(out, int(rows.size()));
  for (const FareRow& r : rows) {
    const QByteArray name = sjis::encode(r.StopName);
    putI16(out, int(name.size()));
    out.append(name);
    putI16(out, r.SeiriNum);
    for (int c = 1; c <= DataIo::kCols; ++c) putI16(out, r.Col[size_t(c)]);
  }
  return out;
}

QByteArray toCsv(const std::vector<FareRow>& rows) {
  int width = 30;
  for (const FareRow& r : rows)
    for (int c = DataIo::kCols; c > width; --c)
      if (r.Col[size_t(c)] != 0) {
        width = c;
        break;
      }
  QByteArray out = QStringLiteral("# stop name, numbered-ticket number, Col(1)..Col(%1)\n").arg(width).toUtf8();
  for (const FareRow& r : rows) {
    const QByteArray name = r.StopName.toUtf8();
    const bool quote = name.contains(',') || name.contains('"') || name.contains('\n') || name.contains('\r') ||
                       name.startsWith('#') || name.trimmed() != name;
    if (quote) {
      QByteArray q = name;
      q.replace("\"", "\"\"");
      out += '"' + q + '"';
    } else {
      out += name;
    }
    out += ',' + QByteArray::number(r.SeiriNum);
    for (int c = 1; c <= width; ++c) out += ',' + QByteArray::number(r.Col[size_t(c)]);
    out += '\n';
  }
  return out;
}

QList<int> badNames(const QByteArray& hy3, const std::vector<FareRow>& rows) {
  // Walk the records once more for the raw name bytes; rows came from this same file, so every
  // record lies inside it.
  QList<int> bad;
  qint64 pos = 2;
  for (size_t r = 0; r < rows.size() && pos + 2 <= hy3.size(); ++r) {
    const int len = uchar(hy3[pos]) | (uchar(hy3[pos + 1]) << 8);
    if (sjis::encode(rows[r].StopName) != hy3.mid(pos + 2, len)) bad << int(r + 1);
    pos += 2 + len + 302;
  }
  return bad;
}

CheckReport check(const QByteArray& hy3, int maxProblems) {
  CheckReport rep;
  const DataIo::ReadResult res = DataIo::ParseFareBytes(hy3, 1);
  rep.stopCount = res.stopCount;
  const auto oneLine = [](QString m) { return m.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
  const auto refusedAll = [&](const QString& why) {
    rep.lines << QStringLiteral("refused for every section: %1").arg(why);
    ++rep.problems;
  };
  switch (res.kind) {
    case DataIo::ReadResult::Failure:
      if (res.failedRecord == 0) {
        rep.lines
            << QStringLiteral("stops: unknown (the file is %1 bytes, shorter than the stop count)").arg(res.bytesTotal);
      } else {
        rep.lines << QStringLiteral("stops: %1").arg(res.stopCount);
        rep.lines << QStringLiteral("record %1 is cut short: the file ends at byte %2")
                         .arg(res.failedRecord)
                         .arg(res.bytesTotal);
      }
      refusedAll(QStringLiteral("%1 (failure %2)").arg(res.message).arg(res.errorNumber));
      return rep;
    case DataIo::ReadResult::Empty:
      rep.lines << QStringLiteral("stops: 0");
      refusedAll(oneLine(res.message));
      return rep;
    case DataIo::ReadResult::SectionTooLarge:
      rep.lines << QStringLiteral("stops: %1 (a route needs at least two)").arg(res.stopCount);
      refusedAll(oneLine(res.message));
      return rep;
    case DataIo::ReadResult::TooManyStops:
      rep.lines << QStringLiteral("stops: %1 (more than %2)").arg(res.stopCount).arg(DataIo::kRows);
      refusedAll(oneLine(res.message));
      return rep;
    default:
      break;
  }
  const int n = res.stopCount;
  rep.firstSection = 1;
  rep.lastSection = std::min(n - 1, 300);
  rep.lines << QStringLiteral("stops: %1").arg(n);
  rep.lines << QStringLiteral("accepted for sections 1..%1").arg(rep.lastSection);
  if (rep.lastSection < 300)
    rep.lines << QStringLiteral("refused for sections %1..300: %2")
                     .arg(rep.lastSection + 1)
                     .arg(oneLine(DataIo::ParseFareBytes(hy3, int16_t(rep.lastSection + 1)).message));

  QStringList faults;
  if (res.bytesTotal > res.bytesUsed)
    faults << QStringLiteral("%1 bytes after record %2 are never read").arg(res.bytesTotal - res.bytesUsed).arg(n);
  const QList<int> bad = badNames(hy3, res.rows);
  for (int r = 1; r <= n; ++r) {
    const FareRow& row = res.rows[size_t(r - 1)];
    if (bad.contains(r))
      faults << QStringLiteral("record %1: the stop name is not valid Shift_JIS (reads as \"%2\")")
                    .arg(r)
                    .arg(row.StopName);
    if (row.SeiriNum < 0)
      faults << QStringLiteral("record %1: negative numbered-ticket number %2").arg(r).arg(row.SeiriNum);
    for (int c = 1; c <= 30; ++c) {
      const int v = row.Col[size_t(c)];
      if (v < -1)
        faults << QStringLiteral("record %1, Col(%2): fare %3 is below -1 (only -1 is a marker)").arg(r).arg(c).arg(v);
      else if (v > 16383)
        faults << QStringLiteral("record %1, Col(%2): fare %3 does not fit a fare cell when doubled at late night")
                      .arg(r)
                      .arg(c)
                      .arg(v);
    }
  }
  rep.problems += int(faults.size());
  for (int k = 0; k < faults.size() && k < maxProblems; ++k) rep.lines << QStringLiteral("problem: ") + faults[k];
  if (faults.size() > maxProblems)
    rep.lines << QStringLiteral("... and %1 more problems").arg(faults.size() - maxProblems);
  return rep;
}
}  // namespace hy3csv
