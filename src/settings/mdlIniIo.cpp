// PLACEHOLDER: SaveIni and LoadIni replace these bodies; nothing is saved or read yet.
#include "settings/mdlIniIo.h"

#include "operation/frmCtl.h"
#include "platform/Paths.h"

namespace mdlIniIo {
IniFile Ini;
QString IniFileName() { return paths::besideExe(QStringLiteral(".in4")); }
void SaveIni() {}
void LoadIni() {}
}  // namespace mdlIniIo

void frmCtl::GetCtrlDataInfo() {}
void frmCtl::SetCtrlDataInfo() {}
