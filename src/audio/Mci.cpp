// The multimedia command-string interface over the sound engine: each alias owns one player.
// A MIDI file is rendered first, whole and with its tempo map, into a temporary WAV file that the
// player then plays like any wave file, so its length, seeking and end are exact.
#include "audio/Mci.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryFile>
#include <map>
#include <memory>

#include "audio/Engine.h"
#include "audio/MidiRender.h"
#include "platform/AudioDevice.h"
#include "platform/Paths.h"
#include "platform/Wait.h"

namespace {
QString sinkDescription;
bool recording = false;
QList<QByteArray> recordedCommands;

enum class Mode { Stopped, Playing };

// One open device.
struct Channel {
  std::unique_ptr<QTemporaryFile> rendered;  // a MIDI file's sound, while the channel is open
  std::unique_ptr<audio::Player> player;     // goes before the file it plays
  bool ended = false;                        // played to its end (or failed) since the last play
  bool closed = false;
  Mode mode = Mode::Stopped;
};

// Aliases are case-insensitive.
std::map<QByteArray, std::shared_ptr<Channel>> channels;

// Reads what the player reported; true when it failed.
bool pump(Channel& ch) {
  const audio::Player::Status s = ch.player->status();
  if (s.state == audio::Player::State::Playing) return false;
  const bool failed = s.state == audio::Player::State::Error;
  // Not playing although the channel was: it played out. A channel that "stop" held is no longer
  // in the playing mode, and a stop is no end.
  if (failed || ch.mode == Mode::Playing) ch.ended = true;
  ch.mode = Mode::Stopped;
  return failed;
}

// Splits a command into words; a word in double quotes may hold blanks.
bool tokenize(const QByteArray& command, QList<QByteArray>& out) {
  int i = 0;
  const int n = command.size();
  while (i < n) {
    while (i < n && (command[i] == ' ' || command[i] == '\t')) ++i;
    if (i >= n) break;
    if (command[i] == '"') {
      const int end = command.indexOf('"', i + 1);
      if (end < 0) return false;
      out.append(command.mid(i + 1, end - i - 1));
      i = end + 1;
    } else {
      int j = i;
      while (j < n && command[j] != ' ' && command[j] != '\t') ++j;
      out.append(command.mid(i, j - i));
      i = j;
    }
  }
  return true;
}

std::shared_ptr<Channel> find(const QByteArray& alias) {
  const auto it = channels.find(alias.toLower());
  return it == channels.end() ? nullptr : it->second;
}

void answer(const QByteArray& text, char* buffer, int length) {
  if (!buffer || length <= 0) return;
  const int n = qMin(int(text.size()), length - 1);
  memcpy(buffer, text.constData(), size_t(n));
  buffer[n] = '\0';
}

int doOpen(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  const QString file = QString::fromLocal8Bit(w[1]);
  QByteArray type, alias;
  for (int i = 2; i < w.size(); ++i) {
    const QByteArray k = w[i].toLower();
    if ((k == "type" || k == "alias") && i + 1 < w.size()) {
      (k == "type" ? type : alias) = w[++i];
    } else if (k != "wait" && k != "shareable") {
      return mci::UnrecognizedKeyword;
    }
  }
  if (alias.isEmpty()) alias = w[1];
  if (find(alias)) return mci::AliasInUse;
  type = type.toLower();
  if (type.isEmpty()) type = file.endsWith(QStringLiteral(".mid"), Qt::CaseInsensitive) ? "sequencer" : "mpegvideo";
  if (type != "waveaudio" && type != "mpegvideo" && type != "sequencer") return mci::UnsupportedType;
  if (!paths::isNormalFile(file)) return mci::FileNotFound;
  audiodevice::soundStarting(sinkDescription);  // a sound is on its way: is there anywhere to play it?
  audio::Engine* engine = audio::engine();
  if (!engine) return mci::DeviceFailure;

  auto ch = std::make_shared<Channel>();
  QString playFile = file;
  if (type == "sequencer") {
    const QString font = paths::generalMidiSoundFont();
    if (font.isEmpty()) return mci::DeviceFailure;  // no General MIDI sound font: MIDI cannot sound
    const QByteArray wav = midirender::renderWav(file, font);
    if (wav.isEmpty()) return mci::CannotReadFile;
    ch->rendered = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tarvel-midi-XXXXXX.wav"));
    if (!ch->rendered->open() || ch->rendered->write(wav) != wav.size() || !ch->rendered->flush())
      return mci::DeviceFailure;
    playFile = ch->rendered->fileName();
  }
  ch->player = engine->newPlayer(sinkDescription);
  if (!ch->player) return mci::DeviceFailure;
  // Opening really opens: the file is read up to its first sound, so a bad file fails here.
  if (!ch->player->open(playFile)) return mci::CannotReadFile;
  channels[alias.toLower()] = ch;
  return mci::Ok;
}

int doPlay(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  bool wait = false;
  qint64 from = -1;
  for (int i = 2; i < w.size(); ++i) {
    const QByteArray k = w[i].toLower();
    if (k == "wait") {
      wait = true;
    } else if (k == "from" && i + 1 < w.size()) {
      bool ok = false;
      from = w[++i].toLongLong(&ok);
      if (!ok || from < 0) return mci::UnrecognizedKeyword;
    } else {
      return mci::UnrecognizedKeyword;
    }
  }
  // The player goes to "from"; without it, on from where it was held, or from the start once the
  // sound has played out, as a replay would.
  ch->ended = false;
  audiodevice::soundStarting(sinkDescription);
  if (!ch->player->play(from)) return mci::DeviceFailure;
  ch->mode = Mode::Playing;
  if (!wait) return mci::Ok;

  // Until the sound ends: painting and timers go on, input waits (as a blocked thread would).
  // A stuck output must not hold the program for ever, so the wait ends well past the length.
  const qint64 len = ch->player->lengthMs();
  QDeadlineTimer limit(len > 0 ? len * 2 + 5000 : 10 * 60 * 1000);
  bool failed = false;
  while (!ch->closed && !ch->ended && !limit.hasExpired()) {
    wait::Wait(5);
    if (!ch->closed) failed = pump(*ch) || failed;
  }
  return failed ? mci::DeviceFailure : mci::Ok;
}

int doStop(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  pump(*ch);
  ch->player->stop();
  ch->mode = Mode::Stopped;
  return mci::Ok;
}

int doClose(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  if (w[1].toLower() == "all") {
    for (auto& [name, ch] : channels) ch->closed = true;
    channels.clear();
    return mci::Ok;
  }
  const auto it = channels.find(w[1].toLower());
  if (it == channels.end()) return mci::UnknownAlias;
  it->second->closed = true;  // a wait on it (in an outer handler) ends
  channels.erase(it);
  return mci::Ok;
}

int doStatus(const QList<QByteArray>& w, char* buffer, int length) {
  if (w.size() < 3) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  pump(*ch);
  const QByteArray item = w[2].toLower();
  if (item == "mode") {
    answer(ch->mode == Mode::Playing ? "playing" : "stopped", buffer, length);
    return mci::Ok;
  }
  if (item == "length") {
    const qint64 len = ch->player->lengthMs();
    if (len < 0) return mci::DeviceFailure;
    answer(QByteArray::number(len), buffer, length);
    return mci::Ok;
  }
  return mci::UnrecognizedKeyword;
}
}  // namespace

int mciSendStringA(const QByteArray& command, char* returnBuffer, int bufferLength, void*) {
  if (recording) recordedCommands.append(command);
  answer(QByteArray(), returnBuffer, bufferLength);
  QList<QByteArray> w;
  if (!tokenize(command, w)) return mci::MissingParameter;
  if (w.isEmpty()) return mci::UnrecognizedCommand;
  const QByteArray verb = w[0].toLower();
  if (verb == "open") return doOpen(w);
  if (verb == "play") return doPlay(w);
  if (verb == "stop") return doStop(w);
  if (verb == "close") return doClose(w);
  if (verb == "status") return doStatus(w, returnBuffer, bufferLength);
  return mci::UnrecognizedCommand;
}

namespace mci {
void setAudioSink(const QString& description) { sinkDescription = description; }
QString audioSink() { return sinkDescription; }
void setRecording(bool on) { recording = on; }
QList<QByteArray> recorded() { return recordedCommands; }
void clearRecorded() { recordedCommands.clear(); }

qint64 renderedMs(const QByteArray& alias) {
  const std::shared_ptr<Channel> ch = find(alias);
  return ch ? ch->player->renderedMs() : -1;
}
}  // namespace mci
