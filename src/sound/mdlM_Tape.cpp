// PLACEHOLDER: the announcement desk replaces these bodies; the desk stays disabled meanwhile.
#include "sound/mdlM_Tape.h"

#include "forms.h"
#include "operation/frmCtl.h"

namespace mdlM_Tape {
void LoadTapeData(const QString&, const QString&) {}
void InitVoice() {
  Forms::frmCtl().grpM_Tape->setTitle(QStringLiteral("音合使用不可"));
  Forms::frmCtl().grpM_Tape->setEnabled(false);
}
void ReleaseVoice() {}
void TapeNext() {}
void TapeBack() {}
void TapeSpeak(int32_t) {}
void TapeStop() {}
void TapeSet() {}
int32_t GetTapeCount() { return 0; }
int32_t GetTapePos() { return 0; }
int16_t GetTapeStep(int32_t) { return 0; }
int16_t GetTapeSound(int32_t) { return 0; }
bool VoiceUsable() { return false; }
}  // namespace mdlM_Tape
