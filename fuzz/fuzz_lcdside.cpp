// libFuzzer target for the LCD board's side file reader: any bytes give a side file whose records
// are in range, whose faults name a line of the file, and whose IC check against a fare table
// keeps only lines long enough for their stop; colours and connections in range.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lcd/LcdSideFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  lcd::SideFile f = lcd::parseSideFile(bytes);
  // Every fault names a line of the file (its line ends, plus a last unended line).
  const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
  for (const lcd::SideProblem& p : f.problems)
    if (p.line < 1 || p.line > lines || p.text.isEmpty()) __builtin_trap();
  for (auto it = f.stops.cbegin(); it != f.stops.cend(); ++it)
    if (it.key() < 1 || it.key() > DataIo::kRows) __builtin_trap();
  for (auto it = f.ic.cbegin(); it != f.ic.cend(); ++it)
    if (it.key() < 1 || it.key() > DataIo::kRows || it->size() > DataIo::kCols || !f.icLine.contains(it.key()))
      __builtin_trap();
  // The route's colour and the connections: colours of 24 bits or none, at most 6 named lines a stop.
  if (f.colour < -1 || f.colour > 0xFFFFFF) __builtin_trap();
  for (auto it = f.transfers.cbegin(); it != f.transfers.cend(); ++it) {
    if (it.key() < 1 || it.key() > DataIo::kRows || it->isEmpty() || it->size() > 6) __builtin_trap();
    for (const lcd::Transfer& t : *it)
      if (t.line.isEmpty() || t.colour < -1 || t.colour > 0xFFFFFF) __builtin_trap();
  }
  // Against a route of 5 stops where stop s issues tickets 1..s.
  std::vector<FareRow> rows(5);
  for (int s = 1; s <= 5; ++s)
    for (int t = 1; t <= s; ++t) rows[size_t(s - 1)].Col[size_t(t)] = int16_t(100 + 10 * (s - t));
  lcd::checkIcFares(f, rows.data(), int(rows.size()));
  for (auto it = f.ic.cbegin(); it != f.ic.cend(); ++it)
    if (it.key() <= 5 && it->size() < it.key()) __builtin_trap();
  return 0;
}
