// PLACEHOLDER: the settings file's byte layout replaces this.
#include "settings/IniRecords.h"

namespace ini {
QByteArray serialize(const IniFile&) { return {}; }
int parse(const QByteArray&, IniFile&) { return 53; }
}  // namespace ini
