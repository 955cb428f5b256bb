// The announcement desk: the route's announcement table and the voice that speaks it.
#pragma once
#include <QString>
#include <cstdint>

namespace mdlM_Tape {
void LoadTapeData(const QString& folder, const QString& route);
void InitVoice();
void ReleaseVoice();
void TapeNext();
void TapeBack();
void TapeSpeak(int32_t position);
void TapeStop();
void TapeSet();
int32_t GetTapeCount();
int32_t GetTapePos();
int16_t GetTapeStep(int32_t position);
int16_t GetTapeSound(int32_t position);
// True when the voice component was created at start-up.
bool VoiceUsable();
}  // namespace mdlM_Tape
