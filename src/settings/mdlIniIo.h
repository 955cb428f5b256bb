// The settings file beside the executable: the records, SaveIni and LoadIni.
#pragma once
#include <functional>
#include <vector>

#include "settings/IniRecords.h"

namespace mdlIniIo {
// The records staged in memory for the whole run.
extern IniFile Ini;
// What the windows keep in the records: each part saves its fields into the records and restores
// them, in the order given (the board's cells, the options, the control panel, the board's place, the
// options applied to the board). A restore that fails stops there, keeping what was applied.
struct Part {
  std::function<void(IniFile&)> save;
  std::function<void(const IniFile&)> restore;
};
void setParts(std::vector<Part> parts);
void SaveIni();
void LoadIni();
// The settings file's name: beside the executable, named after it, extension ".in4".
QString IniFileName();
// Tests only: puts the settings file somewhere else (an empty name goes back beside the executable).
void setIniFileNameForTests(const QString& name);
}  // namespace mdlIniIo
