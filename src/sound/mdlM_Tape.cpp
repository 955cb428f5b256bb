// The announcement desk: the route's announcement table, the pre-announcement sounds and the voice.
#include "sound/mdlM_Tape.h"

#include <QCoreApplication>

#include "platform/AppSettings.h"
#include "platform/Paths.h"
#include "platform/TZP4Res.h"
#include "settings/Options.h"
#include "sound/RouteReadings.h"
#include "sound/TapeFile.h"
#include "sound/Voice.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlSndAPI.h"

namespace mdlM_Tape {
namespace {
QVector<tapefile::TapeRec> TapeData;  // rows 1..TapeCount at index 0..TapeCount-1
int32_t TapeCount = 0;
int32_t TapePos = 0;
bool VoiceOk = false;
std::unique_ptr<VoiceEngine> VoiceObj;

int32_t speakingPos = 0;  // the row being spoken, 0 when silent
Observer observer;

// The row being spoken has ended (spoken to its end, stopped or cut by the next one).
void endSpeaking() {
  if (speakingPos == 0) return;
  const int32_t pos = speakingPos;
  speakingPos = 0;
  if (observer.ended) observer.ended(pos);
}

std::function<std::unique_ptr<VoiceEngine>()> voiceFactory;
std::function<QByteArray()> osInfo;

bool osTurnsVoiceOff() {
  const QByteArray name = osInfo ? osInfo() : GetOsInfo();
  return name == QByteArrayLiteral("Windows Vista");
}

std::unique_ptr<VoiceEngine> createVoice() {
  if (voiceFactory) return voiceFactory();
  return VoiceJTalk::create(appsettings::path());
}

std::array<QString, 4> soundSlots() {
  const SoundInfo& s = options::values().Sound;
  return {s.txtSelectSound3, s.txtSelectSound4, s.txtSelectSound5, s.txtSelectSound6};
}

// The sound file chosen by a row's sound flag; empty for a flag other than 1..3.
QString soundByFlag(int32_t position) { return PreSound(false, GetTapeSound(position), soundSlots()); }

void playBefore(const QString& file, const char* channel) {
  if (file.isEmpty()) return;
  const int16_t sync = PreSoundSynchronous() ? 1 : 0;
  mdlSndAPI::PlaySnd(file, QLatin1String(channel), sync, 0);
}
}  // namespace

QString PreSound(bool always, int16_t soundFlag, const std::array<QString, 4>& files) {
  if (always) return files[0];
  if (soundFlag < 1 || soundFlag > 3) return QString();
  return files[size_t(soundFlag)];
}

QString PreSoundFor(int32_t position) {
  return PreSound(options::values().Sound.Option2_2 != 0, GetTapeSound(position), soundSlots());
}

bool PreSoundSynchronous() { return options::values().Sound.Option7_0 != 0; }

namespace {
Load loadTable(const QString& tableFile, const QString& readingsFile);
bool createVoiceNow();
}  // namespace

Load LoadTapeData(const QString& tableFile, const QString& readingsFile) {
  const Load result = loadTable(tableFile, readingsFile);
  if (observer.table) observer.table(result);
  return result;
}

bool InitVoice() {
  const bool usable = createVoiceNow();
  if (observer.voice) observer.voice(usable);
  return usable;
}

namespace {
Load loadTable(const QString& tableFile, const QString& readingsFile) {
  if (osTurnsVoiceOff()) return Load::Skipped;
  const tapefile::Table t = tapefile::read(tableFile);
  // The route's readings come with its announcements (none when the route has no file of them).
  if (VoiceObj)
    VoiceObj->SetRouteReadings(routereadings::read(readingsFile));
  TapePos = 0;
  if (!t.ok) {
    // The buttons cannot be reached now; the table is emptied as well, so that releasing the
    // display-clear switch (which enables the group again) cannot speak an old or half-read route.
    TapeData.clear();
    TapeCount = 0;
    return Load::Failed;
  }
  TapeData = t.rows;
  TapeCount = t.count;
  if (VoiceOk) {
    // The route's announcements are synthesised now, in the background, so "送り" speaks at once.
    QStringList texts;
    for (const tapefile::TapeRec& r : TapeData) texts << r.Text;
    if (VoiceObj) VoiceObj->Prepare(texts);
  }
  return Load::Loaded;
}

bool createVoiceNow() {
  if (!osTurnsVoiceOff()) {
    VoiceObj = createVoice();
    if (VoiceObj) {
      VoiceObj->onSpoken = [] { endSpeaking(); };
      // The engine holds processes and a pipeline: it goes with the application object at the
      // latest, even where the close handler never ran.
      static const bool released = (qAddPostRoutine([] { ReleaseVoice(); }), true);
      (void)released;
      VoiceOk = true;
      return true;
    }
  }
  VoiceOk = false;
  return false;
}
}  // namespace

void ReleaseVoice() {
  VoiceObj.reset();
  VoiceOk = false;
}

void TapeNext() {
  ++TapePos;
  if (TapePos > TapeCount) {
    TapePos = TapeCount;
    return;
  }
  playBefore(PreSoundFor(TapePos), "S3");
  TapeSpeak(TapePos);
}

void TapeBack() {
  --TapePos;
  if (TapePos < 1) {
    TapePos = 1;
    return;
  }
  // Going back looks at the row's flag alone, whatever "送り" is set to play.
  playBefore(soundByFlag(TapePos), "S2");
  TapeSpeak(TapePos);
}

void TapeSpeak(int32_t position) {
  if (!VoiceObj || position < 1 || position > TapeCount) return;
  VoiceObj->Stop();
  endSpeaking();
  speakingPos = position;
  if (observer.started) observer.started(position, TapeData[position - 1].Text);
  VoiceObj->Speak(TapeData[position - 1].Text);
  if (VoiceObj->GetState()) {
    VoiceObj->Stop();
    endSpeaking();
  }
}

void TapeStop() {
  if (VoiceObj) VoiceObj->Stop();
  endSpeaking();
}

void TapeSet(QWidget* parent) {
  if (VoiceObj) VoiceObj->AdjustDialog(parent, QCoreApplication::translate("VoiceDialog", "音声の調節"));
}

int32_t GetTapeCount() { return TapeCount; }
int32_t GetTapePos() { return TapePos; }
int16_t GetTapeStep(int32_t position) { return position < 1 || position > TapeCount ? 0 : TapeData[position - 1].Step; }
int16_t GetTapeSound(int32_t position) {
  return position < 1 || position > TapeCount ? 0 : TapeData[position - 1].Sound;
}
QString GetTapeText(int32_t position) {
  return position < 1 || position > TapeCount ? QString() : TapeData[position - 1].Text;
}
bool VoiceUsable() { return VoiceOk; }
SpeechState DeskSpeech() {
  if (speakingPos == 0 || !VoiceObj) return SpeechState::Silent;
  return VoiceObj->Speaking();
}
VoiceEngine* Voice() { return VoiceObj.get(); }

void setObserver(Observer o) { observer = std::move(o); }

void setVoiceFactory(std::function<std::unique_ptr<VoiceEngine>()> factory) { voiceFactory = std::move(factory); }
void setOsInfoSource(std::function<QByteArray()> source) { osInfo = std::move(source); }
}  // namespace mdlM_Tape
