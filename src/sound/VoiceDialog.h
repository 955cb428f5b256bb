// "音声の調節": the speech engine's settings dialog (voice, speed, pitch, volume, reading table).
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "sound/VoiceJTalk.h"

class VoiceDialog : public QDialog {
  Q_OBJECT
 public:
  VoiceDialog(VoiceJTalk& engine, QWidget* owner = nullptr);
  // The settings as the dialog shows them now.
  VoiceSettings settings() const;
  void setSettings(const VoiceSettings& s);
  // The test button: speaks the test text with the dialog's settings.
  void cmdTest_Click();

  QComboBox* cboVoice = nullptr;
  QDoubleSpinBox* spnSpeed = nullptr;
  QDoubleSpinBox* spnPitch = nullptr;
  QDoubleSpinBox* spnVolume = nullptr;
  QTableWidget* tblReading = nullptr;
  QPushButton* cmdAddReading = nullptr;
  QPushButton* cmdRemoveReading = nullptr;
  QLineEdit* txtTest = nullptr;
  QPushButton* cmdTest = nullptr;
  QPushButton* cmdStop = nullptr;
  QPushButton* cmdExport = nullptr;  // "放送を書き出す..."

 private:
  VoiceJTalk& engine_;
};
