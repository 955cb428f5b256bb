// PLACEHOLDER: the command interface over GStreamer replaces this.
#include "platform/Mci.h"

#include <QList>

int mciSendStringA(const QByteArray&, char*, int, void*) { return 263; }
namespace mci {
void setAudioSink(const QString&) {}
void setRecording(bool) {}
QList<QByteArray> recorded() { return {}; }
void clearRecorded() {}
}  // namespace mci
