// hy3tool: authors fare data files (*.hy3) from route CSV, turns them back into CSV, and checks what
// the simulator's loader would do with them. Exit 0 fine, 1 bad input or problems found, 2 usage.
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "lcd/LcdSideFile.h"
#include "operation/DataIo.h"
#include "operation/Hy3Csv.h"

namespace {
constexpr qint64 kMaxCsvBytes = 64 * 1024 * 1024;

void err(const QString& text) { std::fprintf(stderr, "hy3tool: %s\n", text.toUtf8().constData()); }

void out(const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

int usage() {
  std::fputs(
      "usage: hy3tool encode ROUTE.csv OUT.hy3   route CSV (UTF-8) to a fare data file\n"
      "       hy3tool decode IN.hy3              fare data file to route CSV on standard output\n"
      "       hy3tool check IN.hy3               stop count, sections the simulator accepts, problems\n"
      "       hy3tool lcd-template IN.hy3 [OUT]  a side file for the LCD board to fill in (<route>lcd.csv)\n",
      stderr);
  return 2;
}

// Reads a whole input file, or no more than limit + 1 bytes of it so an oversized one can be told.
bool readInput(const QString& path, qint64 limit, QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    err(QStringLiteral("%1: cannot open: %2").arg(path, f.errorString()));
    return false;
  }
  bytes = f.read(limit + 1);
  if (f.error() != QFileDevice::NoError) {
    err(QStringLiteral("%1: cannot read: %2").arg(path, f.errorString()));
    return false;
  }
  return true;
}

int encode(const QString& in, const QString& outPath) {
  QByteArray csv;
  if (!readInput(in, kMaxCsvBytes, csv)) return 2;
  if (csv.size() > kMaxCsvBytes) {
    err(QStringLiteral("%1: larger than %2 bytes; not a route").arg(in).arg(kMaxCsvBytes));
    return 1;
  }
  std::vector<FareRow> rows;
  hy3csv::Problem problem;
  if (!hy3csv::parse(csv, rows, problem)) {
    const QString where = problem.where();
    err(where.isEmpty() ? QStringLiteral("%1: %2").arg(in, problem.text)
                        : QStringLiteral("%1: %2: %3").arg(in, where, problem.text));
    return 1;
  }
  // Through QSaveFile: a failed write leaves no half file and keeps an older one whole.
  QSaveFile f(outPath);
  if (!f.open(QIODevice::WriteOnly) || f.write(hy3csv::toHy3(rows)) < 0 || !f.commit()) {
    err(QStringLiteral("%1: cannot write: %2").arg(outPath, f.errorString()));
    return 1;
  }
  std::printf("%s: %d stops\n", outPath.toUtf8().constData(), int(rows.size()));
  return 0;
}

int decode(const QString& in) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 2;
  // The lowest section puts no limit on the stop count: decode shows what the file holds, and
  // check is the one that tells what the simulator would refuse.
  const DataIo::ReadResult res = DataIo::ParseFareBytes(bytes, std::numeric_limits<int16_t>::min());
  if (res.kind == DataIo::ReadResult::Failure) {
    err(res.failedRecord == 0 ? QStringLiteral("%1: shorter than its 2-byte stop count").arg(in)
                              : QStringLiteral("%1: record %2 of %3 is cut short (the file ends at byte %4)")
                                    .arg(in)
                                    .arg(res.failedRecord)
                                    .arg(res.stopCount)
                                    .arg(res.bytesTotal));
    return 1;
  }
  if (res.stopCount < 0) {
    err(QStringLiteral("%1: negative stop count %2").arg(in).arg(res.stopCount));
    return 1;
  }
  if (res.kind == DataIo::ReadResult::TooManyStops) {
    err(QStringLiteral("%1: %2 stops, more than a route can hold (%3)").arg(in).arg(res.stopCount).arg(DataIo::kRows));
    return 1;
  }
  for (int r : hy3csv::badNames(bytes, res.rows))
    err(QStringLiteral("%1: warning: record %2: the stop name is not valid Shift_JIS").arg(in).arg(r));
  out(hy3csv::toCsv(res.rows));
  return 0;
}

int lcdTemplate(const QString& in, const QString& outPath) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 2;
  const DataIo::ReadResult res = DataIo::ParseFareBytes(bytes, std::numeric_limits<int16_t>::min());
  if (res.kind != DataIo::ReadResult::Ok) {
    err(QStringLiteral("%1: not a fare data file the simulator reads (try hy3tool check)").arg(in));
    return 1;
  }
  const QByteArray text = lcd::sideTemplate(res.rows);
  if (outPath.isEmpty()) {
    out(text);
    return 0;
  }
  // An existing side file holds work done by hand: never overwrite it.
  if (QFile::exists(outPath)) {
    err(QStringLiteral("%1: already exists; not overwritten").arg(outPath));
    return 1;
  }
  QSaveFile f(outPath);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit()) {
    err(QStringLiteral("%1: cannot write: %2").arg(outPath, f.errorString()));
    return 1;
  }
  std::printf("%s: %d stops\n", outPath.toUtf8().constData(), int(res.rows.size()));
  return 0;
}

int check(const QString& in) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 2;
  const hy3csv::CheckReport rep = hy3csv::check(bytes);
  for (const QString& line : rep.lines) out((in + QStringLiteral(": ") + line + QLatin1Char('\n')).toUtf8());
  return rep.problems == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const QString cmd = QString::fromLocal8Bit(argv[1]);
  const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
  if (cmd == QLatin1String("encode") && argc == 4) return encode(arg(2), arg(3));
  if (cmd == QLatin1String("decode") && argc == 3) return decode(arg(2));
  if (cmd == QLatin1String("check") && argc == 3) return check(arg(2));
  if (cmd == QLatin1String("lcd-template") && (argc == 3 || argc == 4))
    return lcdTemplate(arg(2), argc == 4 ? arg(3) : QString());
  return usage();
}
