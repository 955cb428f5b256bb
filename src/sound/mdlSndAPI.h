// The sound player: four channels S1..S4, each an alias of the multimedia command interface.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace mdlSndAPI {
// Plays file on channel suffix ("S1".."S4"); synchronous returns after the sound (then waits
// waitMs). An empty or missing file sends nothing.
void PlaySnd(const QString& file, const QString& suffix, int16_t synchronous, int16_t waitMs);
void CloseAllSnd();
// The recording of a trip hears the sounds instead of the speakers: while a hook is set, every
// sound PlaySnd would play (a normal file) goes to it with its channel and whether the caller waits
// for its end, and nothing is played.
using PlayHook = std::function<void(const QString& file, const QString& suffix, bool synchronous, int waitMs)>;
void setPlayHook(PlayHook hook);
// The alias of a channel: the executable's base name + suffix.
QString Alias(const QString& suffix);
}  // namespace mdlSndAPI
