// The running system's name.  PLACEHOLDER: replaced by the real query.
#include "platform/TZP4Res.h"

QByteArray GetOsInfo() { return QByteArrayLiteral("Linux"); }
