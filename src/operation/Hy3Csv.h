// Route CSV for authoring fare data files: the CSV reader and writer, the .hy3 encoder, and the
// check that tells which sections the loader would refuse.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "operation/DataIo.h"

namespace hy3csv {
// Where a CSV went wrong: line and column are 1-based; 0 means "not at one place".
struct Problem {
  int line = 0;
  int column = 0;
  QString text;
  QString where() const;  // "line 5, column 3 (Col(1))" / "line 5" / ""
};

// Reads route CSV (UTF-8): one stop a line, name, numbered-ticket number, then up to 150 columns;
// '#' lines and blank lines are skipped; fields may be quoted ("a,b", "" for a quote). Fails on the
// first fault with a problem naming its line and column. At least two stops, at most 301.
bool parse(const QByteArray& csv, std::vector<FareRow>& rows, Problem& problem);

// The fare data file of the rows (names in code page 932). The rows must be parse()'s output.
QByteArray toHy3(const std::vector<FareRow>& rows);

// The rows as route CSV that parse() reads back unchanged; columns are written up to the last one
// that is not 0 in any row, and at least the 30 fares.
QByteArray toCsv(const std::vector<FareRow>& rows);

// The records (1-based) of a fare data file whose name bytes do not survive the code page: the
// board would show something else than the file holds. rows are the file's rows as parsed.
QList<int> badNames(const QByteArray& hy3, const std::vector<FareRow>& rows);

// What the loader would do with a fare data file, and the first faults found in it.
struct CheckReport {
  int16_t stopCount = 0;
  int firstSection = 0, lastSection = 0;  // accepted sections; 0, 0 when none
  QStringList lines;                      // the report, one line each
  int problems = 0;                       // refusals and faults found
};
CheckReport check(const QByteArray& hy3, int maxProblems = 10);
}  // namespace hy3csv
