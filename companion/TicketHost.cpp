// The ticket plug-in host.  PLACEHOLDER: replaced by the real host.
#include "platform/TZP4Res.h"

qint32 TZ4_GetPlgInfo(const QByteArray&, PlgInfo*) { return 0; }
void TZ4_SetPlgComment(const QByteArray&, QPlainTextEdit*) {}
void TZ4_SetCorpAddList(const QByteArray&, QComboBox*) {}
void TZ4_DrawSeiriken(const QByteArray&, QPaintDevice*, const QByteArray&, const QByteArray&, const QByteArray&, qint32,
                      qint16, qint16, qint32) {}
