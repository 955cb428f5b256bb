// Route CSV <-> fare data file (*.hy3) for the route authoring tool, and the check of a .hy3 that
// says what the loader would do with it. The binary side goes through DataIo's parser.
#include "operation/Hy3Csv.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include "platform/ShiftJis.h"

namespace hy3csv {
namespace {
// Turns route CSV into fare rows, writes rows out as .hy3 bytes or as CSV again, and reports on an
// existing .hy3. parse() cuts the text into fields that remember their line and column, toName()
// and toNumber() check those of a stop, and the first fault empties the result. Those checks are
// what let toHy3() write 16-bit lengths and numbers without testing them again. check() goes the
// other way: DataIo::ParseFareBytes reads the bytes, so the verdict is the loader's own, and a
// readable file is then searched for faults the loader would let through.
struct Field {
  QByteArray bytes;
  bool quoted = false;
  int line = 0;
  int column = 0;
};

QString columnName(int column) {
  if (column == 1) return QStringLiteral("停留所名");
  if (column == 2) return QStringLiteral("整理券番号");
  return QStringLiteral("Col(%1)").arg(column - 2);
}

Problem at(const Field& f, const QString& text) { return Problem{f.line, f.column, text}; }

// An empty field is refused, not taken as 0, so the trailing comma in "A,1," is reported at column
// 3.
bool toNumber(const Field& f, int16_t& out, Problem& problem) {
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = QString::fromLatin1(f.bytes);
  if (!digits.match(text).hasMatch()) {
    problem = at(f, f.bytes.isEmpty() ? QStringLiteral("空です (空の欄には 0 を書きます)")
                                      : QStringLiteral("整数ではありません: \"%1\"").arg(QString::fromUtf8(f.bytes)));
    return false;
  }
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  // ok is false when the digits overflow even 64 bits, so a 30-digit number gets the same range
  // message as 40000.
  if (!ok || v < -32768 || v > 32767) {
    problem = at(f, QStringLiteral("%1 は 16 ビットの範囲 -32768〜32767 の外です").arg(text));
    return false;
  }
  out = int16_t(v);
  return true;
}

bool toName(const Field& f, QString& out, Problem& problem) {
  // Stateless makes a multi-byte sequence cut off at the end of the field an error; a stateful
  // decoder would hold those bytes back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = utf8.decode(f.bytes);
  if (utf8.hasError()) {
    problem = at(f, QStringLiteral("UTF-8 として正しくありません"));
    return false;
  }
  // One character at a time, to name the one that does not fit. (Not through QString::fromUcs4,
  // which takes a lone U+FEFF for a byte-order mark and drops it.)
  for (qsizetype k = 0; k < out.size();) {
    // A surrogate pair is one character in two QChars and has to be tested whole; a half on its
    // own is tested as it stands.
    const qsizetype len = out[k].isHighSurrogate() && k + 1 < out.size() && out[k + 1].isLowSurrogate() ? 2 : 1;
    const QString one = out.mid(k, len);
    k += len;
    if (!sjis::representable(one)) {
      const uint code = len == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
      const QString hex = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
      problem = at(f, QStringLiteral("\"%1\" (U+%2) は Shift_JIS にない文字です").arg(one, hex));
      return false;
    }
  }
  // The record stores the name's length in 16 bits: 65536 bytes would be written as length 0 and
  // shift everything after it.
  if (sjis::byteLength(out) > 65535) {
    problem = at(f, QStringLiteral("Shift_JIS で 65535 バイトを超えています"));
    return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Low byte first, as DataIo's reader expects: 300 (0x012C) becomes 2C 01, and -1 becomes FF FF.
// Name lengths up to 65535 go through here too, since the reader takes them back unsigned.
void putI16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
}  // namespace

QString Problem::where() const {
  if (line <= 0) return QString();
  if (column <= 0) return QStringLiteral("%1 行目").arg(line);
  return QStringLiteral("%1 行目 %2 列目 (%3)").arg(line).arg(column).arg(columnName(column));
}

bool parse(const QByteArray& csvIn, std::vector<FareRow>& rows, Problem& problem) {
  rows.clear();
  const QByteArray csv = csvIn.startsWith("\xEF\xBB\xBF") ? csvIn.mid(3) : csvIn;
  const char* p = csv.constData();
  const qint64 n = csv.size();
  qint64 i = 0;
  int line = 1;
  // Takes its argument by value because callers also pass problem itself, already filled in by
  // toName() or toNumber(). Emptying rows keeps half a route from reaching the caller.
  auto fail = [&](Problem pr) {
    problem = std::move(pr);
    rows.clear();
    return false;
  };
  while (i < n) {
    // Tested only where a record starts: a '#' after a blank or further along a line is ordinary
    // text.
    if (p[i] == '#') {  // a comment runs to the end of its line: CR LF, LF or a lone CR
      while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
      if (i < n && p[i] == '\r') ++i;
      if (i < n && p[i] == '\n') ++i;
      ++line;
      continue;
    }
    // A quoted field may span lines, so line can have moved on by the time the whole record is
    // judged.
    const int recordLine = line;
    std::vector<Field> fields;
    for (;;) {
      Field f;
      f.line = line;
      f.column = int(fields.size()) + 1;
      // Looks past blanks without moving i: they are dropped before an opening quote, while an
      // unquoted field is read from i and trimmed afterwards.
      qint64 j = i;
      while (j < n && isBlank(p[j])) ++j;
      if (j < n && p[j] == '"') {
        f.quoted = true;
        i = j + 1;
        for (;;) {
          if (i >= n) return fail({f.line, f.column, QStringLiteral("ここで開いた引用符 (\") が閉じていません")});
          const char ch = p[i];
          if (ch == '"') {
            // A doubled quote stands for one and the field goes on: "a""b" gives a"b. A single one
            // closes it.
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
          return fail(at(f, QStringLiteral("閉じた引用符のあとに文字があります")));
      } else {
        while (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r') f.bytes.append(p[i++]);
        f.bytes = f.bytes.trimmed();
        if (f.bytes.contains('"'))
          return fail(
              at(f, QStringLiteral("引用符で囲まない欄の中に引用符があります (欄全体を引用符で囲んでください)")));
      }
      // A line of more columns than a stop has fails at the first one too many, before the rest
      // of a possibly huge line is collected.
      if (fields.size() == size_t(DataIo::kCols + 2))
        return fail(
            at(f, QStringLiteral("列が多すぎます: 停留所名と整理券番号のあとは %1 列までです").arg(DataIo::kCols)));
      fields.push_back(std::move(f));
      if (i < n && p[i] == ',') {
        ++i;
        continue;
      }
      // CR LF is taken as a pair and counted as one line; a lone CR or LF ends the record just as
      // well.
      if (i < n && p[i] == '\r') ++i;
      if (i < n && p[i] == '\n') ++i;
      ++line;
      break;
    }
    // A line holding only "" is quoted, so it is no blank line and fails below for lack of a
    // ticket number.
    if (fields.size() == 1 && !fields[0].quoted && fields[0].bytes.isEmpty()) continue;  // blank line
    // Comes after the blank-line test, so empty lines behind stop 301 do no harm.
    if (rows.size() == size_t(DataIo::kRows))
      return fail({recordLine, 0, QStringLiteral("停留所が多すぎます: 1 路線は %1 か所までです").arg(DataIo::kRows)});
    if (fields.size() < 2) return fail({recordLine, 2, QStringLiteral("停留所には停留所名と整理券番号が必要です")});
    FareRow row;
    if (!toName(fields[0], row.StopName, problem)) return fail(problem);
    if (!toNumber(fields[1], row.SeiriNum, problem)) return fail(problem);
    // fields[2] is Col(1), hence c - 1. Columns the line leaves out keep the 0 that FareRow starts
    // with.
    for (size_t c = 2; c < fields.size(); ++c)
      if (!toNumber(fields[c], row.Col[c - 1], problem)) return fail(problem);
    rows.push_back(std::move(row));
  }
  if (rows.size() < 2)
    return fail({0, 0,
                 QStringLiteral("路線には停留所が 2 か所以上必要です (%1 か所しかありません): それより短い路線は"
                                "どの区間も読み込まれません")
                     .arg(rows.size())});
  return true;
}

QByteArray toHy3(const std::vector<FareRow>& rows) {
  QByteArray out;
  putI16(out, int(rows.size()));
  // Each record takes 304 bytes plus the name: 2 for the length, 2 for the ticket number and 300
  // for the 150 columns. All columns are written, as the reader has no shorter form.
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
  // Only grows: once a row has raised it to 42, later rows are searched from column 150 down to
  // 43.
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
    // These are the names parse() would split, skip as a comment or trim if they stood without
    // quotes.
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
  // Starts behind the stop count. Each step passes the length, the name and 302 bytes of numbers:
  // 2 + 150 * 2.
  qint64 pos = 2;
  for (size_t r = 0; r < rows.size() && pos + 2 <= hy3.size(); ++r) {
    const int len = uchar(hy3[pos]) | (uchar(hy3[pos + 1]) << 8);
    // Decoding and encoding again must give back the same bytes; a sequence the code page lacks
    // does not survive the round trip.
    if (sjis::encode(rows[r].StopName) != hy3.mid(pos + 2, len)) bad << int(r + 1);
    pos += 2 + len + 302;
  }
  return bad;
}

CheckReport check(const QByteArray& hy3, int maxProblems) {
  CheckReport rep;
  // Section 1 is the easiest to satisfy, so a refusal here holds for every section.
  // SectionTooLarge then means one stop or a negative count.
  const DataIo::ReadResult res = DataIo::ParseFareBytes(hy3, 1);
  rep.stopCount = res.stopCount;
  // The loader's texts break lines for its message box, while each entry of the report must stay
  // on one line.
  const auto oneLine = [](QString m) { return m.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
  const auto refusedAll = [&](const QString& why) {
    rep.lines << QStringLiteral("どの区間も読み込めません: %1").arg(why);
    ++rep.problems;
  };
  switch (res.kind) {
    case DataIo::ReadResult::Failure:
      if (res.failedRecord == 0) {
        rep.lines << QStringLiteral("停留所: 不明 (ファイルは %1 バイトで、停留所数より短い)").arg(res.bytesTotal);
      } else {
        rep.lines << QStringLiteral("停留所: %1").arg(res.stopCount);
        rep.lines << QStringLiteral("レコード %1 が途中で切れています: ファイルは %2 バイトで終わります")
                         .arg(res.failedRecord)
                         .arg(res.bytesTotal);
      }
      refusedAll(QStringLiteral("%1 (エラー番号 %2)").arg(res.message).arg(res.errorNumber));
      return rep;
    case DataIo::ReadResult::Empty:
      rep.lines << QStringLiteral("停留所: 0");
      refusedAll(oneLine(res.message));
      return rep;
    case DataIo::ReadResult::SectionTooLarge:
      rep.lines << QStringLiteral("停留所: %1 (路線には 2 か所以上必要です)").arg(res.stopCount);
      refusedAll(oneLine(res.message));
      return rep;
    case DataIo::ReadResult::TooManyStops:
      rep.lines << QStringLiteral("停留所: %1 (%2 を超えています)").arg(res.stopCount).arg(DataIo::kRows);
      refusedAll(oneLine(res.message));
      return rep;
    default:
      break;
  }
  const int n = res.stopCount;
  rep.firstSection = 1;
  // A section needs a stop after it: 20 stops allow 1 to 19, and the full 301 allow 1 to 300.
  rep.lastSection = std::min(n - 1, 300);
  rep.lines << QStringLiteral("停留所: %1").arg(n);
  rep.lines << QStringLiteral("読み込める区間: 1〜%1").arg(rep.lastSection);
  if (rep.lastSection < 300)
    rep.lines << QStringLiteral("読み込めない区間: %1〜300: %2")
                     .arg(rep.lastSection + 1)
                     .arg(oneLine(DataIo::ParseFareBytes(hy3, int16_t(rep.lastSection + 1)).message));

  QStringList faults;
  // The loader stops after the last record and accepts the file, so leftover bytes show up only
  // here.
  if (res.bytesTotal > res.bytesUsed)
    faults << QStringLiteral("レコード %2 のあとの %1 バイトは読まれません").arg(res.bytesTotal - res.bytesUsed).arg(n);
  const QList<int> bad = badNames(hy3, res.rows);
  for (int r = 1; r <= n; ++r) {
    const FareRow& row = res.rows[size_t(r - 1)];
    if (bad.contains(r))
      faults << QStringLiteral("レコード %1: 停留所名が Shift_JIS として正しくありません (\"%2\" と読めます)")
                    .arg(r)
                    .arg(row.StopName);
    if (row.SeiriNum < 0) faults << QStringLiteral("レコード %1: 整理券番号 %2 が負です").arg(r).arg(row.SeiriNum);
    // Only the first 30 columns are fares shown in the board's cells; the later ones may hold
    // other data, where these limits do not apply.
    for (int c = 1; c <= 30; ++c) {
      const int v = row.Col[size_t(c)];
      // Late-night doubling leaves -1 alone as a mark, but would double any other negative value.
      // At the upper end 16383 doubles to 32766, while 16384 gives 32768, past the 16-bit maximum
      // of 32767.
      if (v < -1)
        faults << QStringLiteral("レコード %1、Col(%2): 運賃 %3 が -1 より小さい (印として使えるのは -1 だけです)")
                      .arg(r)
                      .arg(c)
                      .arg(v);
      else if (v > 16383)
        faults << QStringLiteral("レコード %1、Col(%2): 運賃 %3 は深夜料金で 2 倍にすると運賃の欄に入りません")
                      .arg(r)
                      .arg(c)
                      .arg(v);
    }
  }
  // Counts all faults, though the report lists at most maxProblems: 14 faults with a limit of 10
  // give ten lines and one saying 4 more.
  rep.problems += int(faults.size());
  for (int k = 0; k < faults.size() && k < maxProblems; ++k) rep.lines << QStringLiteral("問題: ") + faults[k];
  if (faults.size() > maxProblems) rep.lines << QStringLiteral("… ほかに問題 %1 件").arg(faults.size() - maxProblems);
  return rep;
}
}  // namespace hy3csv
