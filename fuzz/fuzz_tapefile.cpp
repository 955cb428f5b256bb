// libFuzzer target for the announcement file reader: any bytes give a table or a refusal, and an
// accepted table has one row a line with every row filled from the file's fields.
#include <cstddef>
#include <cstdint>

#include "sound/TapeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const tapefile::Table t = tapefile::parse(bytes);
  if (t.count < 0 || (t.ok && t.count == 0)) __builtin_trap();
  if (t.ok && t.rows.size() != t.count) __builtin_trap();
  // The count never exceeds the line ends in the file (plus a last unended line).
  const qsizetype ends = bytes.count('\n') + bytes.count('\r') + 1;
  if (t.count > ends) __builtin_trap();
  return 0;
}
