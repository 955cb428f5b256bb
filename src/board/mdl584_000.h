// The main board module: cell reset, built-in defaults, ticket-number labels.
#pragma once
#include <cstdint>

class Form1;

namespace mdl584_000 {
void ResetAllDegit(Form1& board);
void SetDefaultProp(Form1& board);
void SeirikenNumSet(Form1& board, int16_t style, int16_t pad);
}  // namespace mdl584_000
