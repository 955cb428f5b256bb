// Looking for a place to play sound.
#include "platform/AudioDevice.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <mutex>

namespace audiodevice {
Places fromSystem() {
  return {qEnvironmentVariable("XDG_RUNTIME_DIR"), qEnvironmentVariable("PULSE_SERVER"), QStringLiteral("/dev/snd")};
}

bool present(const Places& p) {
  if (!p.pulseServer.isEmpty()) return true;
  if (!p.runtimeDir.isEmpty())
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (QFileInfo::exists(QDir(p.runtimeDir).filePath(QString::fromLatin1(socket)))) return true;
  if (p.devSnd.isEmpty()) return false;
  // Playback devices end in "p" (pcmC0D0p); capture ones in "c".
  return !QDir(p.devSnd).entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

namespace {
std::mutex guard;
std::optional<Places> testPlaces;
std::function<void()> receiver;
bool told = false;     // said on stderr
bool pending = false;  // said, but nobody has shown it yet
}  // namespace

void soundStarting(const QString& sink) {
  if (!sink.isEmpty()) return;
  std::function<void()> show;
  {
    const std::lock_guard<std::mutex> lock(guard);
    // Looked at again for every sound until it has been said: a few file look-ups.
    if (told || present(testPlaces ? *testPlaces : fromSystem())) return;
    told = true;
    std::fprintf(stderr, "584: %s\n", kMissing);
    if (receiver)
      show = receiver;
    else
      pending = true;
  }
  if (show) show();
}

void setMissingReceiver(std::function<void()> r) {
  std::function<void()> show;
  {
    const std::lock_guard<std::mutex> lock(guard);
    receiver = std::move(r);
    if (pending && receiver) {
      pending = false;
      show = receiver;
    }
  }
  if (show) show();
}

bool missingTold() {
  const std::lock_guard<std::mutex> lock(guard);
  return told;
}

void setPlacesForTests(std::optional<Places> places) {
  const std::lock_guard<std::mutex> lock(guard);
  testPlaces = std::move(places);
  told = false;
  pending = false;
}
}  // namespace audiodevice
