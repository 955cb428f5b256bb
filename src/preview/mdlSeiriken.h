// The numbered-ticket preview: the plug-in's capability list, the plug-in choice on the options
// dialog and the preview's side area and copy on the control panel.
#pragma once
#include <QString>
#include <QStringList>

#include "platform/TZP4Res.h"

namespace mdlSeiriken {
// The capability lines of a plug-in record (six, or ten with barcodes), worded for List1.
QStringList CapabilityLines(const PlgInfo& info);
// The fixed date as Label10 shows it: year unpadded, month and day in two digits ("2009/02/05").
QString FixedDateText(const SYSTEMTIME& date);
}  // namespace mdlSeiriken
