// libFuzzer target for the fare data file reader (and the route CSV reader of hy3tool). The first
// byte picks the reader and the section; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "operation/DataIo.h"
#include "operation/Hy3Csv.h"

namespace {
bool sameRows(const std::vector<FareRow>& a, const std::vector<FareRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r)
    if (a[r].StopName != b[r].StopName || a[r].SeiriNum != b[r].SeiriNum || a[r].Col != b[r].Col) return false;
  return true;
}

void fareFile(const QByteArray& bytes, int16_t section) {
  const DataIo::ReadResult res = DataIo::ParseFareBytes(bytes, section);
  (void)hy3csv::check(bytes);
  if (res.kind != DataIo::ReadResult::Ok) {
    if (!res.rows.empty() || res.message.isEmpty()) __builtin_trap();
    return;
  }
  // What was accepted fits the table and the section lies inside the route.
  const int n = res.stopCount;
  if (n < 1 || n > DataIo::kRows || int(res.rows.size()) != n || section > n - 1) __builtin_trap();
  if (res.bytesUsed > bytes.size()) __builtin_trap();
  // Names that are valid Shift_JIS come back byte for byte when the rows are written again.
  if (hy3csv::badNames(bytes, res.rows).isEmpty() && hy3csv::toHy3(res.rows) != bytes.left(res.bytesUsed))
    __builtin_trap();
}

void routeCsv(const QByteArray& csv) {
  std::vector<FareRow> rows;
  hy3csv::Problem problem;
  if (!hy3csv::parse(csv, rows, problem)) {
    if (problem.text.isEmpty() || !rows.empty()) __builtin_trap();
    return;
  }
  // Whatever the reader takes, its own writer's output reads back the same, in both formats.
  std::vector<FareRow> again;
  if (!hy3csv::parse(hy3csv::toCsv(rows), again, problem) || !sameRows(rows, again)) __builtin_trap();
  const DataIo::ReadResult res = DataIo::ParseFareBytes(hy3csv::toHy3(rows), 1);
  if (res.kind != DataIo::ReadResult::Ok || !sameRows(rows, res.rows)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  if (data[0] & 0x80) {
    routeCsv(rest);
  } else {
    // Sections -20..361: the signed comparison with N, the ends of 1..300, and past them.
    fareFile(rest, int16_t((data[0] & 0x7F) * 3 - 20));
  }
  return 0;
}
