// The multimedia command-string interface over GStreamer: one playbin per alias.
#pragma once
#include <QByteArray>
#include <QString>

// Sends one command ("open \"FILE\" type waveaudio alias A wait", "play A from 0 [wait]",
// "stop A", "close A"); 0 on success, a non-zero code otherwise.
int mciSendStringA(const QByteArray& command, char* returnBuffer = nullptr, int bufferLength = 0,
                   void* callbackWindow = nullptr);

namespace mci {
// The audio sink each new pipeline gets: empty for the desktop's default output, or a
// GStreamer sink description (tests use e.g. "fakesink sync=true" or an appsink).
void setAudioSink(const QString& sinkDescription);
// Every command sent, in order (for tests), when recording is on.
void setRecording(bool on);
QList<QByteArray> recorded();
void clearRecorded();
}  // namespace mci
