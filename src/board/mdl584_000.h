// The main board module: cell reset, built-in defaults, ticket-number labels.
#pragma once
#include <cstdint>

namespace mdl584_000 {
void ResetAllDegit();
void SetDefaultProp();
void SeirikenNumSet(int16_t style, int16_t pad);
}  // namespace mdl584_000
