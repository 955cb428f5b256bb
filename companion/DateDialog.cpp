// The date dialog.  PLACEHOLDER: replaced by the real calendar dialog.
#include "platform/TZP4Res.h"

qint32 Call_dlg111(QWidget*, SYSTEMTIME*) { return 0; }
