// The sound engine as the program sees it: players of sound files, each on an output of its own,
// and a decoder of whole files. The sound module (libtarvel_gst.so) makes it and holds every call
// into GStreamer; it is loaded, with GStreamer's libraries, on a worker thread after start-up
// (startEngine), so the program starts without them, and runs without them: engine() is null
// then and engineError() says why.
//
// A player reads the files that GStreamer's plug-ins read (WAV of PCM or IMA/MS ADPCM, MP3, ...);
// MIDI is rendered to a WAV file by the caller first (audio/MidiRender.h). It is used from one
// thread, the caller's; the sound itself is carried by the engine's threads, and what they
// reported is read by status().
#pragma once
#include <QString>
#include <QVector>
#include <memory>

namespace audio {
class Player {
 public:
  enum class State { Stopped, Playing, Error };
  struct Status {
    State state = State::Stopped;
    QString message;  // with Error: what went wrong
  };
  virtual ~Player() = default;

  // Reads file (in place of the one before) up to its first sound, ready to play from its start;
  // false, and the status an error with the reason, when it cannot be played.
  virtual bool open(const QString& file) = 0;
  // Plays from fromMs or, when fromMs < 0, on from where stop() held it (from the start again once
  // it has played to its end). False when the output cannot start.
  virtual bool play(qint64 fromMs) = 0;
  // Holds the sound where it is.
  virtual void stop() = 0;
  // Playing; stopped (not yet played, held by stop(), or played to its end); or an error since the
  // last open or play.
  virtual Status status() = 0;
  // The sound's length; -1 when it is not known.
  virtual qint64 lengthMs() = 0;
  // Sound that has reached the output since the sound last started from its beginning.
  virtual qint64 renderedMs() const = 0;
  // When the first sound since the last open reached the output (std::chrono::steady_clock, in
  // nanoseconds since its epoch); 0 before.
  virtual qint64 firstSoundNs() const = 0;
};

class Engine {
 public:
  // A stopped player whose sound goes to sink: empty for the desktop's default output, else a
  // GStreamer sink description (tests use e.g. "fakesink sync=true"). Null, with *why (when
  // given), when that output cannot be made.
  virtual std::unique_ptr<Player> newPlayer(const QString& sink, QString* why = nullptr) = 0;
  // The whole of file (any sound a player reads) as 16-bit mono samples at rate; false, with *why
  // naming the file, when it cannot be read.
  virtual bool decode(const QString& file, int rate, QVector<qint16>& samples, QString* why = nullptr) = 0;

 protected:
  ~Engine() = default;  // the module's own, kept for the whole run
};

// Begins loading the engine on a worker thread, so the windows need not wait for it.
void startEngine();
// The engine, loaded once (waiting for a load begun by startEngine()); null when it cannot run.
Engine* engine();
// Why engine() is null (the sound module missing, or GStreamer's own error); empty when it runs.
QString engineError();
}  // namespace audio
