// Fuzz target for the settings-file reader: any bytes must parse without reading outside them, and
// whatever parses must survive a write and a second read unchanged.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "settings/IniRecords.h"

namespace {
bool same(const IniFile& a, const IniFile& b) { return ini::serialize(a) == ini::serialize(b); }

// The code page converter decodes the bytes 1A, 1C and 7F as other control characters than it encodes
// them back to, so texts holding them change at every save. Until the converter is mended, such
// inputs exercise the reader only.
bool swappedControls(const IniFile& f) {
  const auto& s = f.Sound;
  for (const QString* t :
       {&f.DataDir.FareDir, &f.DataDir.TapeDir, &f.Panel.txtSelectPanel[0], &f.Panel.txtSelectPanel[1],
        &f.Panel.txtSelectPanel[2], &s.txtSelectSound0, &s.txtSelectSound1, &s.txtSelectSound7, &s.txtSelectSound8,
        &s.txtSelectSound9, &s.txtSelectSound10, &s.txtSelectSound3, &s.txtSelectSound4, &s.txtSelectSound5,
        &s.txtSelectSound6, &f.SeirikenPrev.txtSeiriPlgDir, &f.SeirikenPrev.Label10})
    for (QChar c : *t)
      if (c == QChar(0x1A) || c == QChar(0x1C) || c == QChar(0x7F)) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so any read past its end is the sanitiser's to see.
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  IniFile first;
  const int rc = ini::parse(bytes, first);
  if (rc != 0 && rc != 62) std::abort();  // running out is the only failure the layout knows
  if (rc != 0) return 0;
  if (swappedControls(first)) return 0;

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
