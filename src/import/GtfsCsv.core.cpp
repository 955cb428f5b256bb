// The feed files' CSV reader.
#include "import/GtfsCsv.h"

#include <QStringDecoder>

namespace gtfs {
namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000); }

QString trimmedBlank(const QString& s) {
  int b = 0, e = int(s.size());
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b);
}
}  // namespace

bool decodeFeedText(const QByteArray& bytes, QString& text, bool& cp932, QString& error) {
  cp932 = false;
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  text = utf8.decode(view);
  if (!utf8.hasError()) return true;
  // Older feeds from Japanese publishers come in code page 932. A decoder of this call's own: the
  // feed is read on a worker thread.
  QStringDecoder sjis("Shift_JIS", QStringDecoder::Flag::Stateless);
  if (sjis.isValid()) {
    text = sjis.decode(view);
    if (!sjis.hasError() && !text.contains(QChar(QChar::ReplacementCharacter))) {
      cp932 = true;
      return true;
    }
  }
  text.clear();
  error = QStringLiteral("UTF-8 ではありません（Shift_JIS の可能性があります）");
  return false;
}

bool readCsv(const QByteArray& bytes, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  return readCsv(QString::fromUtf8(view), header, onRecord, error);
}

bool readCsv(const QString& text, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error) {
  const int n = int(text.size());
  header = Header();
  bool haveHeader = false;
  QStringList fields;
  QString field;
  int line = 1, recordLine = 1;
  bool quoted = false;   // the current field started with a quote
  bool anyChar = false;  // the current record holds something (a blank line holds nothing)

  auto endField = [&] {
    fields << (quoted ? field : trimmedBlank(field));
    field.clear();
    quoted = false;
  };
  auto endRecord = [&]() -> bool {
    endField();
    const bool blank = !anyChar;
    anyChar = false;
    if (blank) {
      fields.clear();
      return true;
    }
    if (!haveHeader) {
      haveHeader = true;
      for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields[i].trimmed();
        header.names << name;
        if (!header.index.contains(name)) header.index.insert(name, i);
      }
      fields.clear();
      return true;
    }
    Record r{&fields, recordLine};
    const bool ok = onRecord(r);
    fields.clear();
    if (!ok && error.isEmpty()) error = QStringLiteral("%1 行目を読めません").arg(recordLine);
    return ok;
  };

  for (int i = 0; i < n;) {
    const QChar c = text[i];
    if (!anyChar) recordLine = line;
    if (c == QLatin1Char('"') && trimmedBlank(field).isEmpty() && !quoted) {
      // A quoted field: up to the closing quote, "" standing for one quote, line ends kept.
      quoted = true;
      anyChar = true;
      field.clear();
      const int openLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar q = text[i];
        if (q == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (q == QLatin1Char('\n') || (q == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
          ++line;
        field += q;
        ++i;
      }
      if (!closed) {
        error = QStringLiteral("%1 行目の引用符 (\") が閉じていません").arg(openLine);
        return false;
      }
      // Anything between the closing quote and the separator is kept, as a lenient reader would.
      while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) {
        if (!isBlank(text[i])) field += text[i];
        ++i;
      }
      continue;
    }
    if (c == QLatin1Char(',')) {
      anyChar = true;
      endField();
      ++i;
      continue;
    }
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
      if (!endRecord()) return false;
      ++line;
      continue;
    }
    if (!isBlank(c)) anyChar = true;
    field += c;
    ++i;
  }
  if (anyChar || !field.isEmpty() || !fields.isEmpty()) {
    if (!endRecord()) return false;
  }
  return true;
}
}  // namespace gtfs
