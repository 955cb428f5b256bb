// The CSV text of the route's side files (timing, LCD board, exported lists): UTF-8 bytes (a BOM may
// lead), fields separated by commas and records by LF or CR LF, a field may be quoted ("a,b", "" for a
// quote, line breaks inside); lines starting with '#' and empty lines are skipped.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace sidecsv {
struct Field {
  QByteArray bytes;  // unquoted fields lose the blanks around them; quoted ones keep every byte
  bool quoted = false;
  int column = 0;  // 1-based
};

// A quoting fault: where, and what (empty text: none).
struct Fault {
  int line = 0;
  int column = 0;
  QString text;
};

struct Record {
  int line = 0;  // the line the record starts on, 1-based
  QList<Field> fields;
  Fault fault;  // the rest of the physical line after a fault belongs to this record
};

QList<Record> split(const QByteArray& in);
}  // namespace sidecsv
