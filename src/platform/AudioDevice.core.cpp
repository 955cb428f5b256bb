// Looking for a place to play sound.
#include "platform/AudioDevice.h"

#include <QDir>
#include <QFileInfo>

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
}  // namespace audiodevice
