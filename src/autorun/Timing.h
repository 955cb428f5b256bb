// The route's timing file "<route>jikoku.csv" beside its fare file: for each stop (the fare table's
// 1-based row) the seconds from that stop to the next, dwell and travel together.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace timing {
struct Table {
  QMap<int, double> seconds;  // row → seconds to the next stop
  QStringList problems;       // lines that were skipped, "N 行目: ..."
  bool found = false;         // the file existed and was read
  // The seconds for row, or fallback when the file does not give them.
  double forRow(int row, double fallback) const { return seconds.value(row, fallback); }
};
// The side files' CSV records (platform/SideCsv.h) as text; each carries its first line number.
struct Record {
  int line = 0;
  QStringList fields;
};
QList<Record> parseCsv(const QByteArray& bytes);
// The longest time a stop may take: a day.
constexpr int kMaxSeconds = 24 * 60 * 60;
// Reads the records "row,seconds"; a record that is not a row ≥ 1 and seconds from 0 to a day is
// skipped and named in problems.
Table parse(const QByteArray& bytes);
// The timing file of a route: folder + number + "jikoku.csv", as the fare file is named.
QString fileFor(const QString& fareFolder, const QString& routeText);
Table read(const QString& path);
// How many times read() has been called in this process (the tests check that nothing reads the
// file over and over).
int reads();
}  // namespace timing

namespace tripclock {
// Milliseconds of a steady clock: the demonstration run and the training mode time their stops by it.
qint64 now();
// Tests only: replaces the clock (an empty function restores the steady clock).
void setSource(std::function<qint64()> source);
}  // namespace tripclock
