// The sound player: four channels S1..S4, each an alias of the multimedia command interface.
#pragma once
#include <QString>
#include <cstdint>

namespace mdlSndAPI {
// Plays file on channel suffix ("S1".."S4"); synchronous returns after the sound (then waits
// waitMs). An empty or missing file sends nothing.
void PlaySnd(const QString& file, const QString& suffix, int16_t synchronous, int16_t waitMs);
void CloseAllSnd();
// The alias of a channel: the executable's base name + suffix.
QString Alias(const QString& suffix);
}  // namespace mdlSndAPI
