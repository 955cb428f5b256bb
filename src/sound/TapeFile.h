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

// Reads code page 932 bytes. The fields run across lines as a stream, three to a row, as the
// original reader took them: a row short of fields, a number that is not a whole 16-bit number,
// more rows than lines or an empty file make the table not ok.
Table parse(const QByteArray& bytes);
// Reads the file; a missing or unreadable file is not ok.
Table read(const QString& path);
}  // namespace tapefile
