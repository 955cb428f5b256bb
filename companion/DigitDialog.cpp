// Per-cell digit settings dialog.  PLACEHOLDER: replaced by the digit cell's own dialog.
#include "platform/TZP4Res.h"

qint32 Call_dlg100(QWidget*, qint16, qint16*, qint16*, qint16*) { return 0; }
