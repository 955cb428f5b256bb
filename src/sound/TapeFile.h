// The announcement file (ROUTEtp.csv): one announcement a line, text, step flag and sound flag.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

namespace tapefile {
struct TapeRec {
  QString Text;
  int16_t Step = 0;   // 1: arriving here with a desk button also steps the board
  int16_t Sound = 0;  // 1..3: which pre-announcement sound when the sound goes by flag
};

struct Table {
  bool ok = false;
  int32_t count = 0;      // lines of the file: the announcement count
  QVector<TapeRec> rows;  // count rows (rows past the last field stay empty)
};

// The largest announcement file read: a few hundred stops with several announcements each are a
// small part of it.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Reads code page 932 bytes; a text with a UTF-8 byte-order mark, or one that is valid UTF-8 but
// not valid code page 932, is read as UTF-8. The fields run across lines as a stream, three to a
// row: a row short of fields, a number that is not a whole 16-bit number, more rows than lines or
// an empty file make the table not ok.
Table parse(const QByteArray& bytes);
// The text of the file's bytes, by the rule above.
QString decodeText(const QByteArray& bytes);
// Reads the file; a missing, unreadable or non-regular file, or one larger than kMaxFileBytes, is
// not ok.
Table read(const QString& path);
}  // namespace tapefile
