// PLACEHOLDER (being written): the main board module.
#include "board/mdl584_000.h"

namespace mdl584_000 {
void ResetAllDegit() {}
void SetDefaultProp() {}
void SeirikenNumSet(int16_t, int16_t) {}
}  // namespace mdl584_000
