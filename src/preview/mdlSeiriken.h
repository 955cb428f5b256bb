// The numbered-ticket preview: the plug-in's capability list and the ticket drawing.
#pragma once
#include <QString>
#include <QStringList>

#include "platform/TZP4Res.h"

namespace mdlSeiriken {
// The capability lines of a plug-in record (six, or ten with barcodes).
QStringList CapabilityLines(const PlgInfo& info);
}  // namespace mdlSeiriken
