// The numbered-ticket preview: the plug-in's capability list, the plug-in choice on the options
// dialog and the preview's side area and copy on the control panel.
#pragma once
#include <QString>
#include <QStringList>

#include "platform/TZP4Res.h"

class PictureBox;
class QComboBox;
class frmOption;

namespace mdlSeiriken {
// Takes in a plug-in: its notes and capability lines on the dialog (when it exists), and with
// panelToo the preview's size and the company list on the control panel. False when the file is
// no plug-in (nothing changes then).
bool ApplyPlugin(const QString& path, frmOption* dlg, bool panelToo);
// Where the control panel shows the ticket: its picture box and its company list (null before
// the panel exists).
void attachPreview(PictureBox* box, QComboBox* companies);
QComboBox* previewCompanies();
// The capability lines of a plug-in record (six, or ten with barcodes), worded for List1.
QStringList CapabilityLines(const PlgInfo& info);
// The fixed date as Label10 shows it: year unpadded, month and day in two digits ("2009/02/05").
QString FixedDateText(const SYSTEMTIME& date);
}  // namespace mdlSeiriken
