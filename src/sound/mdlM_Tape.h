// The announcement desk: the route's announcement table and the voice that speaks it.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class VoiceEngine;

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
// The text of a row; empty outside 1..count.
QString GetTapeText(int32_t position);
// True when the voice component was created at start-up.
bool VoiceUsable();
// The voice component (null when none was created).
VoiceEngine* Voice();

// Tests and benchmarks: what InitVoice creates (by default the Open JTalk engine with its
// settings file beside the executable), and where the system's name comes from.
void setVoiceFactory(std::function<std::unique_ptr<VoiceEngine>()> factory);
void setOsInfoSource(std::function<QByteArray()> source);
}  // namespace mdlM_Tape
