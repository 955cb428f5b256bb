// Whether this system has somewhere to play sound: a sound server (PulseAudio or PipeWire) of the
// user's session, or an ALSA playback device. Without one every sound and announcement is silent,
// and the program says so once instead of leaving the user to wonder.
#pragma once
#include <QString>

namespace audiodevice {
struct Places {
  QString runtimeDir;   // $XDG_RUNTIME_DIR (the sound servers' sockets are there)
  QString pulseServer;  // $PULSE_SERVER: a server named by hand counts as present
  QString devSnd;       // /dev/snd (ALSA's pcmC<card>D<device>p playback devices)
};
Places fromSystem();
bool present(const Places& p);
// What the program says the first time a sound cannot go anywhere.
inline constexpr const char* kMissing = "音声出力装置が見つかりません";
}  // namespace audiodevice
