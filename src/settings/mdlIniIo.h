// The settings file beside the executable: the records, SaveIni and LoadIni.
#pragma once
#include "settings/IniRecords.h"

namespace mdlIniIo {
// The records staged in memory for the whole run.
extern IniFile Ini;
void SaveIni();
void LoadIni();
// The settings file's name: beside the executable, named after it, extension ".in4".
QString IniFileName();
// Tests only: puts the settings file somewhere else (an empty name goes back beside the executable).
void setIniFileNameForTests(const QString& name);
}  // namespace mdlIniIo
