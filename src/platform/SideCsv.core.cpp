// The side files' CSV records, with the line and column of every field for messages.
#include "platform/SideCsv.h"

namespace sidecsv {
namespace {
// Cuts a byte buffer into records in one pass, without decoding it: the separators are ASCII,
// which cannot occur inside a multi-byte UTF-8 character. In split, i marks the start of the
// current field and k runs ahead to its end. A quoting fault is stored in its record and parsing
// goes on with the next line.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

QList<Record> split(const QByteArray& in) {
  QList<Record> out;
  qsizetype i = in.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  const qsizetype n = in.size();
  int line = 1;
  auto atEol = [&](qsizetype k) {
    // A lone CR inside a line is data; the end of the input counts as a line end.
    return k >= n || in[k] == '\n' || (in[k] == '\r' && (k + 1 >= n || in[k + 1] == '\n'));
  };
  auto skipEol = [&](qsizetype& k) {
    if (k < n && in[k] == '\r') ++k;
    if (k < n && in[k] == '\n') ++k;
    ++line;
  };
  while (i < n) {
    // Tested only at the start of a record, so a '#' after a blank or a comma is data.
    if (in[i] == '#') {
      while (!atEol(i)) ++i;
      skipEol(i);
      continue;
    }
    Record rec;
    rec.line = line;
    int column = 1;
    bool done = false;
    while (!done) {
      Field f;
      f.column = column;
      qsizetype k = i;
      while (k < n && isBlank(in[k])) ++k;
      if (k < n && in[k] == '"') {
        f.quoted = true;
        ++k;
        for (;;) {
          if (k >= n) {
            rec.fault = {rec.line, column, QStringLiteral("引用符 \" が閉じられていません")};
            break;
          }
          if (in[k] == '"') {
            // A doubled quote stands for one: "a""b" yields a"b.
            if (k + 1 < n && in[k + 1] == '"') {
              f.bytes.append('"');
              k += 2;
              continue;
            }
            ++k;
            break;
          }
          // Counting LF alone makes a CR LF inside quotes one line.
          if (in[k] == '\n') ++line;
          f.bytes.append(in[k]);
          ++k;
        }
        while (k < n && isBlank(in[k])) ++k;
        if (rec.fault.text.isEmpty() && !atEol(k) && in[k] != ',')
          rec.fault = {line, column, QStringLiteral("閉じ引用符のあとに文字があります")};
        // After a fault the rest of the physical line belongs to the bad record.
        if (!rec.fault.text.isEmpty())
          while (!atEol(k)) ++k;
      } else {
        // Goes back over the skipped blanks; trimmed() removes them at both ends.
        k = i;
        while (!atEol(k) && in[k] != ',') ++k;
        f.bytes = in.mid(i, k - i).trimmed();
      }
      rec.fields.append(f);
      if (k < n && in[k] == ',') {
        i = k + 1;
        // The loop runs once more even at the end of the input, so "a," yields two fields, the
        // second empty.
        ++column;
      } else {
        i = k;
        skipEol(i);
        done = true;
      }
    }
    // A lone "" is quoted and "," has two fields, so both are kept as records.
    const bool empty = rec.fields.size() == 1 && !rec.fields[0].quoted && rec.fields[0].bytes.isEmpty();
    if (!empty) out.append(rec);
  }
  return out;
}
}  // namespace sidecsv
