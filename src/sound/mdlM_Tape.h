// The announcement desk: the route's announcement table and the voice that speaks it.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
#include "sound/Voice.h"

namespace mdlM_Tape {
// How loading a route's announcements went: skipped (the system turns the voice off), failed (no
// table: the desk cannot be used for this route) or loaded.
enum class Load { Skipped, Failed, Loaded };
// Reads a route's announcement table (Ntp.csv) and the readings its voice uses (Nyomi.csv).
Load LoadTapeData(const QString& tableFile, const QString& readingsFile);
// Creates the voice; true when the desk can speak.
bool InitVoice();
void ReleaseVoice();
void TapeNext();
void TapeBack();
void TapeSpeak(int32_t position);
void TapeStop();
// The voice's adjustment dialog, over parent.
void TapeSet(QWidget* parent);
int32_t GetTapeCount();
int32_t GetTapePos();
int16_t GetTapeStep(int32_t position);
int16_t GetTapeSound(int32_t position);
// The text of a row; empty outside 1..count.
QString GetTapeText(int32_t position);
// The sound "送り" plays before an announcement: slot 3 (txtSelectSound(3)) when the desk always plays
// the same sound (Option2(2)), else the slot of the row's sound flag 1..3 (txtSelectSound(4..6));
// empty for none. files holds txtSelectSound(3..6).
QString PreSound(bool always, int16_t soundFlag, const std::array<QString, 4>& files);
// The same for a row of the table that is loaded, from the options dialog's settings.
QString PreSoundFor(int32_t position);
// True when the sound before an announcement plays to its end before the voice speaks (Option7(0)).
bool PreSoundSynchronous();
// True when the voice component was created at start-up.
bool VoiceUsable();
// The row being spoken as the voice reports it: Silent when none is (or the voice has ended it),
// Speaking while the voice says so, Unknown when the voice cannot tell.
SpeechState DeskSpeech();
// The voice component (null when none was created).
VoiceEngine* Voice();

// Who hears what the desk does: the voice created (usable) or not, a route's table loaded (or not),
// a row begun to be spoken (position, text) and the end of its speech.
struct Observer {
  std::function<void(bool usable)> voice;
  std::function<void(Load)> table;
  std::function<void(int position, const QString& text)> started;
  std::function<void(int position)> ended;
};
void setObserver(Observer o);

// Tests and benchmarks: what InitVoice creates (by default the Open JTalk engine with its
// settings file beside the executable), and where the system's name comes from.
void setVoiceFactory(std::function<std::unique_ptr<VoiceEngine>()> factory);
void setOsInfoSource(std::function<QByteArray()> source);
}  // namespace mdlM_Tape
