// The sound player over the multimedia command strings.
#include "sound/mdlSndAPI.h"

#include "platform/Mci.h"
#include "platform/Paths.h"

namespace mdlSndAPI {
QString Alias(const QString& suffix) { return paths::exeBaseName() + suffix; }
// PLACEHOLDER: plays nothing yet; the sound player replaces it.
void PlaySnd(const QString&, const QString&, int16_t, int16_t) {}
void CloseAllSnd() {}
}  // namespace mdlSndAPI
