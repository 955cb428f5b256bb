// Fuzz target for the settings-file reader: any bytes must parse without reading outside them, and
// whatever parses must survive a write and a second read unchanged.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "settings/IniRecords.h"

namespace {
bool same(const IniFile& a, const IniFile& b) { return ini::serialize(a) == ini::serialize(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so any read past its end is the sanitiser's to see.
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  IniFile first;
  const int rc = ini::parse(bytes, first);
  if (rc != 0 && rc != 62) std::abort();  // running out is the only failure the layout knows
  if (rc != 0) return 0;

  // Texts that do not survive the code page are replaced once; after that a file reads back as written.
  IniFile second;
  const QByteArray written = ini::serialize(first);
  if (ini::parse(written, second) != 0) std::abort();
  IniFile third;
  const QByteArray again = ini::serialize(second);
  if (ini::parse(again, third) != 0) std::abort();
  if (!same(second, third)) std::abort();
  if (written.size() < 418) std::abort();
  return 0;
}
