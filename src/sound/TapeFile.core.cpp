// The announcement file reader: Shift_JIS text, fields separated by commas and line ends.
#include "sound/TapeFile.h"

#include <QFile>

#include "platform/ShiftJis.h"

namespace tapefile {
namespace {
bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Lines as the original counted them: CR LF ends a line (a lone CR or LF is taken as one too,
// for files saved on other systems); a last line without an ending still counts.
int32_t countLines(const QString& s) {
  int32_t n = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('\r')) {
      ++n;
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) ++i;
    } else if (s[i] == QLatin1Char('\n')) {
      ++n;
    }
  }
  if (!s.isEmpty() && !isLineEnd(s.back())) ++n;
  return n;
}

// The next field of the stream: blanks before it are skipped, a quoted field ends at its closing
// quote (anything up to the next separator after it is dropped), a bare field at a comma or a line
// end with trailing blanks cut. Empty lines give no field, but a comma before a line end gives an
// empty one. False at the end of the data.
bool nextField(const QString& s, int& i, bool& afterComma, QString& out) {
  const int n = s.size();
  while (afterComma && i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
  if (afterComma && (i >= n || isLineEnd(s[i]))) {
    afterComma = false;
    out.clear();
    return true;
  }
  for (;;) {
    while (i < n && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
    if (i < n && isLineEnd(s[i])) {
      ++i;
      continue;
    }
    break;
  }
  if (i >= n) return false;
  out.clear();
  if (s[i] == QLatin1Char('"')) {
    const int end = s.indexOf(QLatin1Char('"'), i + 1);
    out = s.mid(i + 1, (end < 0 ? n : end) - i - 1);
    i = end < 0 ? n : end + 1;
    while (i < n && s[i] != QLatin1Char(',') && !isLineEnd(s[i])) ++i;
  } else {
    const int start = i;
    while (i < n && s[i] != QLatin1Char(',') && !isLineEnd(s[i])) ++i;
    out = s.mid(start, i - start).trimmed();
  }
  afterComma = i < n && s[i] == QLatin1Char(',');
  if (afterComma) ++i;  // a line end stays: it is skipped before the next field
  return true;
}

// A flag: a whole number in the 16-bit range; an empty field reads as 0, as the original's did.
bool toFlag(const QString& field, int16_t& out) {
  if (field.isEmpty()) {
    out = 0;
    return true;
  }
  bool ok = false;
  const qlonglong v = field.toLongLong(&ok, 10);
  if (!ok || v < INT16_MIN || v > INT16_MAX) return false;
  out = int16_t(v);
  return true;
}
}  // namespace

Table parse(const QByteArray& bytes) {
  Table t;
  const QString s = sjis::decode(bytes);
  t.count = countLines(s);
  if (t.count <= 0) return t;
  t.rows.resize(t.count);
  int i = 0;
  bool afterComma = false;
  QString text, step, sound;
  for (int row = 0; nextField(s, i, afterComma, text); ++row) {
    if (row >= t.count) return t;  // more rows than lines
    if (!nextField(s, i, afterComma, step) || !nextField(s, i, afterComma, sound)) return t;
    TapeRec& r = t.rows[row];
    r.Text = text;
    if (!toFlag(step, r.Step) || !toFlag(sound, r.Sound)) return t;
  }
  t.ok = true;
  return t;
}

Table read(const QString& path) {
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  return parse(f.readAll());
}
}  // namespace tapefile
