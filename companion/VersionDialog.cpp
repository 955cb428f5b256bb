// The modal version box.  PLACEHOLDER: replaced by the real box.
#include "platform/TZP4Res.h"

void Call_dlg110(QWidget*, qint32, const QByteArray&) {}
