// The multimedia command-string interface over the sound engine (audio/Engine.h): one player per
// alias.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Sends one command ("open \"FILE\" type waveaudio alias A wait", "play A from 0 [wait]",
// "stop A", "close A", "status A mode|length"); 0 on success, a non-zero code otherwise.
// The command is text in the system's 8-bit code page (UTF-8 here). A status answer is
// written into returnBuffer (NUL-ended, cut to bufferLength) when one is given.
int mciSendStringA(const QByteArray& command, char* returnBuffer = nullptr, int bufferLength = 0,
                   void* callbackWindow = nullptr);

namespace mci {
// Failure codes of the command interface.
enum Error : int {
  Ok = 0,
  UnrecognizedKeyword = 259,
  UnrecognizedCommand = 261,
  DeviceFailure = 262,
  UnknownAlias = 263,
  MissingParameter = 273,
  FileNotFound = 275,
  UnsupportedType = 277,
  AliasInUse = 289,
  CannotReadFile = 296,
};

// The output each new player gets (the voice's too): empty for the desktop's default output, or a
// GStreamer sink description (tests use e.g. "fakesink sync=true").
void setAudioSink(const QString& sinkDescription);
QString audioSink();
// Every command sent, in order (for tests), when recording is on.
void setRecording(bool on);
QList<QByteArray> recorded();
void clearRecorded();
// Milliseconds of audio that have reached the alias's sink since its sound last started from the
// beginning (-1 for an unknown alias): what really came out, for tests and benchmarks.
qint64 renderedMs(const QByteArray& alias);
}  // namespace mci
