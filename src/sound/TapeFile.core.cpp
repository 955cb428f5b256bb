// The announcement file reader: Shift_JIS text, fields separated by commas and line ends.
#include "sound/TapeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/ShiftJis.h"

namespace tapefile {
namespace {
bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Lines: CR LF ends a line (a lone CR or LF is taken as one too,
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

// A flag: a whole number in the 16-bit range; an empty field reads as 0.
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

QString decodeText(const QByteArray& bytes) {
  static const QByteArray bom("\xEF\xBB\xBF");
  const bool marked = bytes.startsWith(bom);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString asUtf8 = utf8.decode(marked ? bytes.mid(bom.size()) : bytes);
  if (!utf8.hasError()) {
    // Code page 932 is the format written and documented: a text that is both (plain ASCII, or a
    // rare byte sequence valid in each) stays Shift_JIS unless it is marked.
    if (marked) return asUtf8;
    const QString asSjis = sjis::decode(bytes);
    if (asSjis.contains(QChar::ReplacementCharacter) || sjis::encode(asSjis) != bytes) return asUtf8;
    return asSjis;
  }
  return sjis::decode(bytes);
}

Table parse(const QByteArray& bytes) {
  Table t;
  const QString s = decodeText(bytes);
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
  // A FIFO or a device is no announcement file, and reading one could block or never end.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.read(kMaxFileBytes + 1);
  if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFileBytes) return {};
  return parse(bytes);
}
}  // namespace tapefile
