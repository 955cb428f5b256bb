// Whether this system has somewhere to play sound: a sound server (PulseAudio or PipeWire) of the
// user's session, or an ALSA playback device. Without one every sound and announcement is silent,
// and the program says so once instead of leaving the user to wonder.
#pragma once
#include <QString>
#include <functional>
#include <optional>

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

// Every sound calls this as it starts (the channels' sounds, chimes and the voice alike), with
// the output it goes to: empty for the desktop's default output. The first one that finds nowhere
// to play is said, once a run: kMissing on stderr, and to the receiver (the control panel shows
// it). A sound for another output (a test's sink) asks nothing. Any thread.
void soundStarting(const QString& sink);
// Who shows the notice; called once, from the thread of the sound that found it (at once when that
// sound came before the receiver). Empty: nobody.
void setMissingReceiver(std::function<void()> receiver);
// Whether the notice has been given this run.
bool missingTold();
// For tests: look at these places instead of the system's (none: the system's again), and forget
// that the notice was given.
void setPlacesForTests(std::optional<Places> places);
}  // namespace audiodevice
