// The sound player: four channels, each an alias of the multimedia command strings.
#include "sound/mdlSndAPI.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include "audio/Engine.h"
#include "audio/Mci.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/Wait.h"

namespace mdlSndAPI {
namespace {
// When GStreamer cannot start (its sound module missing, say), the first sound that fails says why,
// once a run, in a box shown after the caller has gone on; every sound stays silent.
void tellNoSound() {
  static std::atomic<bool> told = false;
  const QString why = audio::engineError();
  if (why.isEmpty() || told.exchange(true) || !QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [why] { MsgBox(QStringLiteral("音を鳴らせません：") + why, mb::Exclamation); },
      Qt::QueuedConnection);
}
mdlSndAPI::PlayHook playHook;
}  // namespace

void setPlayHook(PlayHook hook) { playHook = std::move(hook); }

QString Alias(const QString& suffix) { return paths::exeBaseName() + suffix; }

void PlaySnd(const QString& file, const QString& suffix, int16_t synchronous, int16_t waitMs) {
  // No file: the channel's current sound goes on.
  if (file.isEmpty() || !paths::isNormalFile(file)) return;
  if (playHook) {
    playHook(file, suffix, synchronous != 0, waitMs);
    return;
  }
  const QByteArray alias = Alias(suffix).toLocal8Bit();
  mciSendStringA("close " + alias);

  const QString ext = file.right(3).toUpper().trimmed();
  QByteArray type;
  if (ext == QLatin1String("WAV"))
    type = " type waveaudio alias ";
  else if (ext == QLatin1String("MP3"))
    type = " type mpegvideo alias ";
  else if (ext == QLatin1String("MID"))
    type = " type sequencer alias ";
  else
    return;  // the channel stays closed: an unsupported file silences it
  // A double quote would end the file name inside the command and let the rest of the name be
  // read as command words, so such a name is refused like an unsupported type.
  if (file.contains(QLatin1Char('"'))) return;

  if (const int rc = mciSendStringA("open \"" + file.toLocal8Bit() + '"' + type + alias + " wait"); rc != 0) {
    if (rc == mci::DeviceFailure) tellNoSound();
    return;
  }
  if (synchronous != 0) {
    mciSendStringA("play " + alias + " from 0 wait");
    if (waitMs > 0) wait::Wait(waitMs);
  } else {
    mciSendStringA("stop " + alias);
    mciSendStringA("play " + alias + " from 0");
  }
}

void CloseAllSnd() {
  for (const char* s : {"S1", "S2", "S3", "S4"}) mciSendStringA("close " + Alias(QLatin1String(s)).toLocal8Bit());
}
}  // namespace mdlSndAPI
