// Code page 932 conversion over Qt's ICU-backed Shift_JIS converter.
#include "ShiftJis.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace sjis {
namespace {
// The JIS form and the code page's form of the characters the two tables map differently.
struct Counterpart {
  char32_t jis, cp932;
  const char* bytes;
};
constexpr Counterpart kCounterparts[] = {
    {U'\u301C', U'\uFF5E', "\x81\x60"}, {U'\u2016', U'\u2225', "\x81\x61"}, {U'\u2212', U'\uFF0D', "\x81\x7C"},
    {U'\u00A2', U'\uFFE0', "\x81\x91"}, {U'\u00A3', U'\uFFE1', "\x81\x92"}, {U'\u00AC', U'\uFFE2', "\x81\xCA"},
    {U'\u2014', U'\u2015', "\x81\x5C"},
};

// Qt writes an unencodable character as FC FC; code page 932 writes one "?". Encode character by
// character so the replacement is exact, remembering what each character became.
QByteArray encodeOne(char32_t ucs) {
  static QHash<char32_t, QByteArray> cache;
  auto it = cache.constFind(ucs);
  if (it != cache.constEnd()) return *it;
  for (const Counterpart& c : kCounterparts)
    if (c.jis == ucs) return cache.insert(ucs, QByteArray(c.bytes, 2)).value();
  QStringEncoder enc("Shift_JIS");
  const QString one = QString::fromUcs4(&ucs, 1);
  QByteArray out = enc.encode(one);
  const bool bad = enc.hasError() || out.isEmpty() || out == QByteArray("\xFC\xFC", 2) ||
                   (out == "?" && ucs != U'?');
  if (!bad) {
    // A character that does not come back unchanged has no place in the code page either.
    QStringDecoder dec("Shift_JIS");
    if (QString(dec.decode(out)) != one) out = "?";
  } else {
    out = "?";
  }
  cache.insert(ucs, out);
  return out;
}
}  // namespace

QByteArray encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 0x80) { ascii = false; break; }
  if (ascii) return text.toLatin1();
  for (char32_t ucs : text.toUcs4()) {
    if (ucs < 0x80) out.append(char(ucs));
    else out.append(encodeOne(ucs));
  }
  return out;
}

QString decode(const QByteArray& bytes) {
  // ASCII goes straight through (the converter would swap some control bytes), half-width katakana
  // are computed, and each double-byte code is converted once and remembered.
  static QHash<quint16, QString> pairs;
  QString out;
  out.reserve(bytes.size());
  const int n = int(bytes.size());
  for (int i = 0; i < n;) {
    const uchar c = uchar(bytes[i]);
    if (c < 0x80) {
      out += QChar(c);
      ++i;
      continue;
    }
    if (c >= 0xA1 && c <= 0xDF) {
      out += QChar(0xFF61 + (c - 0xA1));
      ++i;
      continue;
    }
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 >= n) {
      // A half character at the very end shows as the replacement character instead of vanishing.
      out += QChar(QChar::ReplacementCharacter);
      break;
    }
    const int len = lead ? 2 : 1;
    const quint16 key = quint16(lead ? (c << 8) | uchar(bytes[i + 1]) : c);
    auto it = pairs.constFind(key);
    if (it == pairs.constEnd()) {
      QStringDecoder dec("Shift_JIS", QStringConverter::Flag::Stateless);
      QString one = dec.decode(bytes.mid(i, len));
      if (one.isEmpty()) one = QString(QChar(QChar::ReplacementCharacter));
      it = pairs.insert(key, one);
    }
    out += *it;
    i += len;
  }
  return out;
}

char32_t firstUnholdable(const QString& text) {
  for (char32_t ucs : text.toUcs4())
    if (ucs >= 0x80 && ucs != U'?' && encodeOne(ucs) == "?") return ucs;
  return 0;
}

QString foldCounterparts(const QString& text) {
  QString out = text;
  for (QChar& ch : out)
    for (const Counterpart& c : kCounterparts)
      if (ch.unicode() == c.jis) ch = QChar(char16_t(c.cp932));
  return out;
}

bool hasCounterparts(const QString& text) {
  for (QChar ch : text)
    for (const Counterpart& c : kCounterparts)
      if (ch.unicode() == c.jis || ch.unicode() == c.cp932) return true;
  return false;
}

int byteLength(const QString& text) { return int(encode(text).size()); }

bool representable(const QString& text) { return decode(encode(text)) == text; }

QByteArray fileFilter(std::initializer_list<const char*> utf8Parts) {
  QByteArray out;
  for (const char* part : utf8Parts) {
    out += encode(QString::fromUtf8(part));
    out += '\0';
  }
  out += '\0';
  return out;
}
}  // namespace sjis
