// The CSV text of feed files: UTF-8 (a byte-order mark may lead), RFC 4180 quoting, CR LF, LF or CR
// line ends. Records come one at a time, so a large stop_times.txt is never held as a table of fields.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace gtfs {
// The header of a feed file: a field's column by its name (names are trimmed; a BOM is not part of
// the first name).
struct Header {
  QStringList names;
  QHash<QString, int> index;
  int column(const QString& name) const { return index.value(name, -1); }
};

// One record; a field past the end of a short record is empty. Unquoted fields lose the blanks
// around them (feeds write " 139.68" in coordinates); quoted fields keep every character.
struct Record {
  const QStringList* fields = nullptr;
  int line = 0;  // the line the record starts on, 1-based
  QString value(int column) const { return column >= 0 && column < fields->size() ? fields->at(column) : QString(); }
};

// Reads bytes: the first record is the header, then onRecord runs for each record (blank lines are
// skipped). False with error set (Japanese, naming the line) when a quoted field is never closed or
// onRecord returns false; error is then onRecord's own when it set one.
bool readCsv(const QByteArray& bytes, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error);
// The same over text already decoded.
bool readCsv(const QString& text, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error);

// A feed file's bytes as text: UTF-8 (a BOM may lead); else, when they decode cleanly as code page
// 932, that, with cp932 set. False with error set when they are neither.
bool decodeFeedText(const QByteArray& bytes, QString& text, bool& cp932, QString& error);
}  // namespace gtfs
