// The running system's name, as the companion library reports it (code page 932 text).
#include <QSysInfo>

#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"

// The real name of this system (e.g. "Debian GNU/Linux 12 (bookworm)"); on Windows Qt's own
// product name, so a Vista would be told apart by the announcement desk.
QByteArray GetOsInfo() { return sjis::encode(QSysInfo::prettyProductName()); }
