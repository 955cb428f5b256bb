// Colour, file and folder dialogs.  PLACEHOLDER: replaced by the real dialogs.
#include "platform/TZP4Res.h"

qint32 Tz3ChooseColor(QWidget*, quint32*, quint32*) { return 0; }
QByteArray Tz3FileDlg(QWidget*, qint32, const QByteArray&, const QByteArray&, const QByteArray&) { return {}; }
QByteArray Tz3FolderDlg(QWidget*, const QByteArray&) { return {}; }
