// Reading and writing the LCD board's side file <route>lcd.csv: CSV records by their first field
// (destination, stop, ic, child, colour, style, transfer); a bad line is reported with its line and column and left out.
#include "lcd/LcdSideFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include "lcd/LcdLayout.h"
#include "platform/CsvField.h"
#include "platform/ShiftJis.h"
#include "platform/SideCsv.h"

namespace lcd {
namespace {
using sidecsv::Field;
using sidecsv::Record;
using sidecsv::split;

// Here column counts fields from 1, so a caller holding field index k passes k + 1. The line is
// the one the record starts on.
SideProblem at(const Record& r, int column, const QString& text) { return {r.line, column, text}; }

// The file as UTF-8 bytes: UTF-8 as it is (a byte-order mark may lead); else code page 932, what a
// spreadsheet on Japanese Windows saves. Bytes that neither reads stay, for their fields to be named.
// The delimiters are ASCII and each line end stays one, so lines and columns keep their numbers.
QByteArray asUtf8(const QByteArray& bytes) {
  // A leading mark settles the encoding: the bytes go back as they are, mark included, and code
  // page 932 is not tried even if later bytes are malformed. toText then names those field by
  // field.
  static const QByteArray bom("\xEF\xBB\xBF");
  if (bytes.startsWith(bom)) return bytes;
  // Stateless makes a sequence cut off at the end of the bytes count as an error, instead of being
  // held back for a next call that never comes.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);  // the decoder runs on the conversion to QString
  if (!utf8.hasError()) return bytes;
  const QString cp932 = sjis::decode(bytes);
  // The choice is for the file as a whole: a single byte that code page 932 can't read gives the
  // original bytes back, so no file ends up half converted.
  return cp932.contains(QChar::ReplacementCharacter) ? bytes : cp932.toUtf8();
}

// Decodes one field strictly. On false the problem is already recorded and out holds a damaged
// text, so the caller must drop the whole record.
bool toText(const Record& r, const Field& f, QString& out, QList<SideProblem>& problems) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = utf8.decode(f.bytes);
  if (utf8.hasError()) {
    problems.append(at(
        r, f.column, QCoreApplication::translate("lcd", "UTF-8 としても Shift_JIS としても読めないバイトがあります")));
    return false;
  }
  return true;
}

// Reads the row from the second field of a stop, ic or transfer record. The upper bound is the
// table's size and not the route's length, because no route is known while parsing. row is written
// even when it is refused, so the result must be tested before using it.
bool toRow(const Record& r, QList<SideProblem>& problems, int& row) {
  if (r.fields.size() < 2 || r.fields[1].bytes.isEmpty()) {
    problems.append(at(r, 2, QCoreApplication::translate("lcd", "行番号 (1〜%1) がありません").arg(DataIo::kRows)));
    return false;
  }
  bool ok = false;
  const QString text = QString::fromUtf8(r.fields[1].bytes);
  row = text.toInt(&ok);
  if (!ok || row < 1 || row > DataIo::kRows) {
    problems.append(at(
        r, 2,
        QCoreApplication::translate("lcd", "行番号「%1」は 1〜%2 の整数ではありません").arg(text).arg(DataIo::kRows)));
    return false;
  }
  return true;
}

// Takes whole code points because the range from 0x20000 doesn't fit in one 16-bit QChar. Hiragana
// and katakana lie outside all the ranges and pass; 0x3005 is the repetition mark 々, which stands
// for a kanji.
bool isIdeograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF) || c == 0x3005;
}

// allowed counts the kind field as well: a stop has 6, namely kind, row, reading and three names.
// With two more empty fields it has 8 and still passes; text in the seventh is reported at column
// 7 and the record is refused.
bool tooMany(const Record& r, int allowed, QList<SideProblem>& problems) {
  if (r.fields.size() <= allowed) return false;
  // Empty trailing fields (a spreadsheet's padding) are harmless.
  for (int k = allowed; k < r.fields.size(); ++k)
    if (!r.fields[k].bytes.isEmpty()) {
      problems.append(
          at(r, k + 1, QCoreApplication::translate("lcd", "項目が多すぎます (この行は %1 項目まで)").arg(allowed)));
      return true;
    }
  return false;
}

// seen is set at the very end, so a first line that was refused doesn't block a later good one.
// Names missing at the end of the line stay empty.
void readDestination(const Record& r, SideFile& out, bool& seen) {
  if (seen) {
    out.problems.append(
        at(r, 1, QCoreApplication::translate("lcd", "destination は一度だけ書けます (最初の行を使います)")));
    return;
  }
  if (tooMany(r, 1 + kLangCount, out.problems)) return;
  // The names are gathered here first, so that an unreadable third name can't leave
  // out.destination half filled.
  std::array<QString, kLangCount> names;
  for (int k = 0; k < kLangCount && k + 1 < r.fields.size(); ++k)
    if (!toText(r, r.fields[k + 1], names[k], out.problems)) return;
  out.destination = names;
  seen = true;
}

// A row enters out.stops once its record has passed every check, so the duplicate test counts
// accepted lines and a corrected line after a bad one is still taken.
void readStop(const Record& r, SideFile& out) {
  int row = 0;
  if (!toRow(r, out.problems, row)) return;
  if (tooMany(r, 6, out.problems)) return;
  if (out.stops.contains(row)) {
    out.problems.append(
        at(r, 2, QCoreApplication::translate("lcd", "行 %1 の stop は既にあります (最初の行を使います)").arg(row)));
    return;
  }
  StopText s;
  // Targets for columns 3 to 6 in the order of the file. The Japanese name has no column, which is
  // why name[Ja] is not among them.
  QString* targets[] = {&s.reading, &s.name[En], &s.name[Zh], &s.name[Ko]};
  for (int k = 0; k < 4 && k + 2 < r.fields.size(); ++k)
    if (!toText(r, r.fields[k + 2], *targets[k], out.problems)) return;
  // toUcs4 joins surrogate pairs into one code point, as isIdeograph needs. An empty reading has
  // nothing to test and passes.
  for (char32_t c : s.reading.toUcs4())
    if (isIdeograph(c)) {
      out.problems.append(
          at(r, 3,
             QCoreApplication::translate("lcd", "読み「%1」に漢字があります (かなで書いてください)").arg(s.reading)));
      return;
    }
  out.stops.insert(row, s);
}

// Field index k holds the fare of ticket k - 1, so the list's index 0 is ticket 1. One bad fare
// drops the whole line, since skipping it would shift the later tickets.
void readIc(const Record& r, SideFile& out) {
  int row = 0;
  if (!toRow(r, out.problems, row)) return;
  if (tooMany(r, 2 + DataIo::kCols, out.problems)) return;
  if (out.ic.contains(row)) {
    out.problems.append(
        at(r, 2, QCoreApplication::translate("lcd", "行 %1 の ic は既にあります (最初の行を使います)").arg(row)));
    return;
  }
  QVector<int16_t> fares;
  for (int k = 2; k < r.fields.size(); ++k) {
    const QString text = QString::fromUtf8(r.fields[k].bytes);
    // An empty cell becomes a blank fare and keeps its place: "ic,5,200,,180" gives 200, 0 and 180
    // for tickets 1 to 3.
    if (text.isEmpty()) {
      fares.append(0);
      continue;
    }
    bool ok = false;
    const int v = text.toInt(&ok);
    // The upper bound is the largest int16_t, so the cast below loses nothing. -1 is let through
    // as the dash.
    if (!ok || v < -1 || v > 32767) {
      out.problems.append(
          at(r, k + 1,
             QCoreApplication::translate("lcd", "整理券 %1 の IC 運賃「%2」は -1 または 0〜32767 の整数ではありません")
                 .arg(k - 1)
                 .arg(text)));
      return;
    }
    fares.append(int16_t(v));
  }
  // A line without fares is stored as an empty list; checkIcFares judges the length later, and
  // icLine lets it name the line by then.
  out.ic.insert(row, fares);
  out.icLine.insert(row, r.line);
}

// childLine doubles as the mark that a child record was accepted, which works because lines count
// from 1. A refused record leaves it at 0, so a later one can still be used.
void readChild(const Record& r, SideFile& out) {
  if (out.childLine > 0) {
    out.problems.append(at(r, 1, QCoreApplication::translate("lcd", "child は一度だけ書けます (最初の行を使います)")));
    return;
  }
  if (tooMany(r, 2, out.problems)) return;
  const QString text = r.fields.size() < 2 ? QString() : QString::fromUtf8(r.fields[1].bytes);
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < 1 || v > 32767) {
    out.problems.append(
        at(r, 2, QCoreApplication::translate("lcd", "こども運賃「%1」は 1〜32767 の整数ではありません").arg(text)));
    return;
  }
  out.child = v;
  out.childLine = r.line;
}

// The text skips toText: bytes that aren't UTF-8 turn into replacement characters, which
// parseColour refuses anyway.
void readColour(const Record& r, SideFile& out, bool& seen) {
  if (seen) {
    out.problems.append(at(r, 1, QCoreApplication::translate("lcd", "colour は一度だけ書けます (最初の行を使います)")));
    return;
  }
  if (tooMany(r, 2, out.problems)) return;
  const QString text = r.fields.size() < 2 ? QString() : QString::fromUtf8(r.fields[1].bytes).trimmed();
  const int c = parseColour(text);
  if (c < 0) {
    out.problems.append(
        at(r, 2, QCoreApplication::translate("lcd", "色「%1」は #RRGGBB (16進数 6 桁) ではありません").arg(text)));
    return;
  }
  out.colour = c;
  seen = true;
}

// Case and surrounding spaces don't matter. "dark" changes nothing in out.white, but it does count
// as the one style line, so a later "white" is reported.
void readStyle(const Record& r, SideFile& out, bool& seen) {
  if (seen) {
    out.problems.append(at(r, 1, QCoreApplication::translate("lcd", "style は一度だけ書けます (最初の行を使います)")));
    return;
  }
  if (tooMany(r, 2, out.problems)) return;
  const QString text = r.fields.size() < 2 ? QString() : QString::fromUtf8(r.fields[1].bytes).trimmed().toLower();
  if (text != QLatin1String("dark") && text != QLatin1String("white")) {
    out.problems.append(
        at(r, 2, QCoreApplication::translate("lcd", "表示の種類「%1」は dark か white です").arg(text)));
    return;
  }
  out.white = text == QLatin1String("white");
  seen = true;
}

// Unlike the other kinds, a row may have several of these, kept in file order. The line's name is
// required, while its colour and text may be empty.
void readTransfer(const Record& r, SideFile& out) {
  int row = 0;
  if (!toRow(r, out.problems, row)) return;
  if (tooMany(r, 5, out.problems)) return;
  Transfer t;
  QString colour;
  QString* targets[] = {&t.line, &colour, &t.text};
  for (int k = 0; k < 3 && k + 2 < r.fields.size(); ++k)
    if (!toText(r, r.fields[k + 2], *targets[k], out.problems)) return;
  t.line = t.line.trimmed();
  if (t.line.isEmpty()) {
    out.problems.append(at(r, 3, QCoreApplication::translate("lcd", "乗り換える路線の名前がありません")));
    return;
  }
  // A blank colour keeps -1, meaning none given. Once something is written it must parse, or the
  // whole connection is dropped.
  if (!colour.trimmed().isEmpty()) {
    t.colour = parseColour(colour.trimmed());
    if (t.colour < 0) {
      out.problems.append(
          at(r, 4, QCoreApplication::translate("lcd", "色「%1」は #RRGGBB (16進数 6 桁) ではありません").arg(colour)));
      return;
    }
  }
  // A stop shows a few connections; more would not be read in the seconds a page stays.
  constexpr int kMaxTransfers = 6;
  // The limit is tested last, so refused lines don't use up places. value() reads without creating
  // an entry; the operator[] below creates the list on the first append.
  if (out.transfers.value(row).size() >= kMaxTransfers) {
    out.problems.append(
        at(r, 1, QCoreApplication::translate("lcd", "行 %1 の transfer は %2 行までです").arg(row).arg(kMaxTransfers)));
    return;
  }
  out.transfers[row].append(t);
}

QByteArray quoted(const QString& s) { return csv::field(s).toUtf8(); }
}  // namespace

// Example: "#FF8000" and "ff8000" both give 0xFF8000, which is 16744448. At most one leading # is
// removed.
int parseColour(const QString& text) {
  QString t = text;
  if (t.startsWith(QLatin1Char('#'))) t.remove(0, 1);
  if (t.size() != 6) return -1;
  // Each character is tested because toInt with base 16 would also take a sign or a prefix, such
  // as "-12345" or "0x1234", both six characters long.
  for (QChar c : t)
    if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return -1;
  bool ok = false;
  const int v = t.toInt(&ok, 16);
  return ok && v >= 0 ? v : -1;
}

QString SideProblem::message() const {
  if (line <= 0) return text;
  if (column <= 0) return QCoreApplication::translate("lcd", "%1行目: %2").arg(line).arg(text);
  return QCoreApplication::translate("lcd", "%1行目 %2列目: %3").arg(line).arg(column).arg(text);
}

// Records are handled in file order, so the first accepted line of a kind, or of a row, wins. The
// three seen flags live for one call. Checks that need the fare table are left to checkIcFares and
// checkChildFare.
SideFile parseSideFile(const QByteArray& bytes) {
  SideFile out;
  bool destinationSeen = false, colourSeen = false, styleSeen = false;
  const QByteArray text = asUtf8(bytes);
  // The file's last line: a quote left open takes everything up to it.
  const int lastLine = int(text.count('\n')) + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
  for (const Record& r : split(text)) {
    // A faulty record is reported at the fault's own position, which may be lines below the
    // record's start, and its fields are never read.
    if (!r.fault.text.isEmpty()) {
      SideProblem p{r.fault.line, r.fault.column, r.fault.text};
      if (p.text == QStringLiteral("引用符 \" が閉じられていません") && lastLine > r.line)
        p.text += QCoreApplication::translate("lcd", ": %1行目から最後 (%2行目) までの %3 行を使いません")
                      .arg(r.line)
                      .arg(lastLine)
                      .arg(lastLine - r.line + 1);
      out.problems.append(p);
      continue;
    }
    // The kind is compared byte by byte, so "Stop" ends in the last branch as an unknown kind.
    const QByteArray kind = r.fields[0].bytes;
    if (kind == "destination")
      readDestination(r, out, destinationSeen);
    else if (kind == "stop")
      readStop(r, out);
    else if (kind == "ic")
      readIc(r, out);
    else if (kind == "child")
      readChild(r, out);
    else if (kind == "colour")
      readColour(r, out, colourSeen);
    else if (kind == "style")
      readStyle(r, out, styleSeen);
    else if (kind == "transfer")
      readTransfer(r, out);
    else
      out.problems.append(
          at(r, 1,
             QCoreApplication::translate("lcd",
                                         "「%1」は行の種類ではありません (destination, stop, ic, child, colour, "
                                         "style, transfer のどれか)")
                 .arg(QString::fromUtf8(kind))));
  }
  return out;
}

// Needs a SideFile fresh from parseSideFile, as the messages take their line from icLine. Just the
// length of the list counts, so zeros inside it are accepted.
void checkIcFares(SideFile& side, const FareRow* rows, int n) {
  for (auto it = side.ic.begin(); it != side.ic.end();) {
    const int row = it.key();
    // The highest ticket whose cash cell isn't 0; a dash (-1) counts too. Cash fares 200, 180, 0,
    // 150 need four IC fares, so a line with three is dropped. A row outside 1..n needs none and
    // is kept.
    int need = 0;
    if (row >= 1 && row <= n)
      for (int t = 1; t <= DataIo::kCols; ++t)
        if (rows[row - 1].Col[size_t(t)] != 0) need = t;
    if (int(it->size()) >= need) {
      ++it;
      continue;
    }
    side.problems.append(
        {side.icLine.value(row), 0,
         QCoreApplication::translate("lcd", "行 %1 の ic は IC 運賃が %2 個です (整理券 1〜%3 の %3 個が要ります)")
             .arg(row)
             .arg(it->size())
             .arg(need)});
    // Both maps lose the row together. erase returns the next entry, which is why the loop header
    // has no increment.
    side.icLine.remove(row);
    it = side.ic.erase(it);
  }
  // Problems in the order of the file's lines, as the reader gives them.
  std::stable_sort(side.problems.begin(), side.problems.end(),
                   [](const SideProblem& a, const SideProblem& b) { return a.line < b.line; });
}

// flatFare is 0 for a route whose fares differ. Clearing both child and childLine leaves the data
// as if the record had not been written, apart from the problem.
void checkChildFare(SideFile& side, int flatFare) {
  if (side.childLine == 0 || flatFare > 0) return;
  side.problems.append({side.childLine, 0,
                        QCoreApplication::translate(
                            "lcd", "child は均一運賃の系統でだけ使えます (この系統は運賃が停留所ごとに違います)")});
  side.child = 0;
  side.childLine = 0;
  std::stable_sort(side.problems.begin(), side.problems.end(),
                   [](const SideProblem& a, const SideProblem& b) { return a.line < b.line; });
}

SideFile readSideFile(const QString& path) {
  QFile f(path);
  if (!f.exists()) return {};
  // A side file of a few hundred stops is a few dozen kilobytes; anything far larger is not one.
  constexpr qint64 kLimit = 4 * 1024 * 1024;
  SideFile out;
  if (!f.open(QIODevice::ReadOnly)) {
    out.problems.append({0, 0, QCoreApplication::translate("lcd", "%1 を開けません: %2").arg(path, f.errorString())});
    return out;
  }
  // Asks for one byte beyond the limit, so an oversized file is noticed without loading it all;
  // exactly 4194304 bytes still pass.
  const QByteArray bytes = f.read(kLimit + 1);
  if (bytes.size() > kLimit) {
    out.problems.append(
        {0, 0, QCoreApplication::translate("lcd", "%1 は大きすぎます (%2 バイトまで)").arg(path).arg(kLimit)});
    return out;
  }
  return parseSideFile(bytes);
}

// What is written must be readable by parseSideFile: the destination line has its 5 fields and
// each stop line its 6, with the names left empty.
QByteArray sideTemplate(const std::vector<FareRow>& rows) {
  QByteArray out;
  out += "# LCD board side file: fill in the readings (kana) and the English, Chinese and Korean names.\n";
  out += "# destination,<Japanese>,<English>,<Chinese>,<Korean>\n";
  out += "# stop,<row>,<reading>,<English>,<Chinese>,<Korean>\n";
  out += "# ic,<row>,<IC fare of ticket 1>,<ticket 2>,... (0 blank, -1 shown as a dash)\n";
  const QString last = rows.empty() ? QString() : rows.back().StopName;
  out += "destination," + quoted(last) + ",,,\n";
  // A stop record has no column for the Japanese name, so it goes into a comment line above. Rows
  // count from 1, the vector from 0.
  for (size_t r = 0; r < rows.size(); ++r)
    out += "# " + rows[r].StopName.toUtf8() + "\nstop," + QByteArray::number(qulonglong(r + 1)) + ",,,,\n";
  // The IC rows start as the cash fares, commented out: remove the '#' of a line to use it.
  const int tickets = ticketCount(rows);
  out += "# IC fares (remove the '#' to use a line):\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    // No space follows the #, so removing that one character leaves "ic" as the exact kind
    // parseSideFile expects.
    out += "#ic," + QByteArray::number(qulonglong(r + 1));
    for (int t = 1; t <= tickets; ++t) out += ',' + QByteArray::number(rows[r].Col[t]);
    out += '\n';
  }
  return out;
}
}  // namespace lcd
