// MIDI files rendered to PCM with their own tempo map by one synthesiser for the whole program,
// whose General MIDI sound font is loaded once.
#pragma once
#include <QByteArray>
#include <QString>

namespace midirender {
inline constexpr int kSampleRate = 44100;  // stereo, 16-bit

// The whole file as a WAV image (44-byte header, 16-bit stereo at kSampleRate): every note at the
// time the file's tempo changes put it, then the release of the last notes until it falls silent
// (at most two seconds). Empty, with why (when given) said, when the file is no MIDI file or no
// sound font can be loaded. Safe to call from any thread (one file is rendered at a time).
QByteArray renderWav(const QString& midiFile, const QString& soundFont, QString* why = nullptr);
// How many times a sound font has been loaded in this process (for tests).
int soundFontLoads();
}  // namespace midirender
