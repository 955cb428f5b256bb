// The multimedia command-string interface over GStreamer: one pipeline per alias.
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

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstBuffer GstBuffer;

namespace mci {
// A new audio sink as setAudioSink() chose it (the desktop's default output when none); null when
// the description cannot be built.
GstElement* makeAudioSink();
// The length in nanoseconds of an audio buffer passing a pad: its duration, or, when a decoder left
// that unset, its size over the pad's format; -1 when neither is known.
qint64 bufferDurationNs(GstPad* pad, GstBuffer* buffer);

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

// The audio sink each new pipeline gets: empty for the desktop's default output, or a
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
// Initialises GStreamer once; false when it cannot start. Waits for a start begun by startGstreamer().
bool ensureGstreamer();
// Why GStreamer cannot start (its sound module missing, or its own error); empty when it started.
QString gstreamerError();
// Begins initialising GStreamer on a worker thread, so the windows need not wait for it.
void startGstreamer();
}  // namespace mci
