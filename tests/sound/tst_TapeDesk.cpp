// The announcement desk on the real control panel with the sample route 12: the route setting
// reads its announcements, "送り"/"戻し" play the sound before, speak, and step the board.
#include <QTemporaryDir>
#include <QtTest>

#include "autorun/AutoRun.h"
#include "board/Form1.h"
#include "operation/Trip.h"
#include "common/MsgBoxRecorder.h"
#include "forms.h"
#include "operation/DataIo.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "audio/Mci.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

class tst_TapeDesk : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sampleRoute();
  void demonstrationRunLetsTheVoiceFinish();

 private:
  VoiceJTalk* voice() const { return static_cast<VoiceJTalk*>(mdlM_Tape::Voice()); }
  QTemporaryDir dir_;
};

void tst_TapeDesk::initTestCase() {
  QVERIFY(dir_.isValid());
  const QString samples = QStringLiteral(TARVEL_BINARY_DIR "/samples");
  if (!QFileInfo::exists(samples + QStringLiteral("/12tp.csv")) || !QFileInfo::exists(samples + "/12.hy3"))
    QSKIP("the sample routes are not built (target samples)");
  if (!VoiceJTalk::create(dir_.filePath(QStringLiteral("probe.ini")), dir_.filePath(QStringLiteral("cache"))))
    QSKIP("Open JTalk is not installed (open_jtalk, its naist-jdic dictionary or an .htsvoice voice)");
  QFile::remove(mdlIniIo::IniFileName());
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  mci::setRecording(true);
  mdlM_Tape::setVoiceFactory([this]() -> std::unique_ptr<VoiceEngine> {
    return VoiceJTalk::create(dir_.filePath(QStringLiteral("desk.voice.ini")), dir_.filePath(QStringLiteral("cache")));
  });
  Forms::Form1().Form_Load();
  frmOption& o = Forms::frmOption();
  o.Text2[0]->setText(samples);
  o.Text2[1]->setText(samples);
  o.txtSelectSound[3]->setText(samples + QStringLiteral("/sounds/announce.mp3"));
  setOpt(o.Option2[2], -1);
  setOpt(o.Option7[0], -1);
}

void tst_TapeDesk::cleanupTestCase() {
  mdlSndAPI::CloseAllSnd();
  mdlM_Tape::ReleaseVoice();
  Forms::destroyAll();
  QFile::remove(mdlIniIo::IniFileName());
}

void tst_TapeDesk::sampleRoute() {
  MsgBoxRecorder boxes;
  frmCtl& ctl = Forms::frmCtl();
  QVERIFY(mdlM_Tape::VoiceUsable());
  QCOMPARE(ctl.grpM_Tape->title(), QStringLiteral("音合使用可"));
  QVERIFY(!ctl.cmdTapeNext->isEnabled());                       // usable only after an announcement file was read
  for (int k : {10, 1, 2, 11, 1}) ctl.CommandButton1_Click(k);  // 系統 1 2, 区間 1
  ctl.Command1_Click(1);
  QCOMPARE(boxes.boxes.size(), 0);
  QFile csv(Forms::frmOption().Text2[1]->text() + QStringLiteral("/12tp.csv"));
  QVERIFY(csv.open(QIODevice::ReadOnly));
  QCOMPARE(mdlM_Tape::GetTapeCount(), int(csv.readAll().count("\r\n")));
  // The sample route begins with a greeting (no step) and then the first stop (step).
  QCOMPARE(mdlM_Tape::GetTapeStep(1), int16_t(0));
  QCOMPARE(mdlM_Tape::GetTapeStep(2), int16_t(1));
  QCOMPARE(mdlM_Tape::GetTapeSound(1), int16_t(1));
  for (QPushButton* b : {ctl.cmdTapeNext, ctl.cmdTapeBack, ctl.cmdTapeStop, ctl.cmdTapeSet}) QVERIFY(b->isEnabled());
  const int16_t start = operation::trip().curStop();

  // Row 1 (no step flag): the sound before it plays to its end on S3, then the voice speaks.
  mci::clearRecorded();
  ctl.cmdTapeNext_Click();
  QCOMPARE(mdlM_Tape::GetTapePos(), 1);
  QCOMPARE(operation::trip().curStop(), start);
  const QByteArray s3 = mdlSndAPI::Alias(QStringLiteral("S3")).toLocal8Bit();
  QVERIFY(mci::recorded().contains("play " + s3 + " from 0 wait"));
  QVERIFY(mci::renderedMs(s3) > 1500);  // announce.mp3 came out whole before "送り" returned
  QVERIFY(voice()->isSpeaking());
  QCOMPARE(mdlM_Tape::DeskSpeech(), SpeechState::Speaking);
  QTRY_VERIFY_WITH_TIMEOUT(voice()->renderedMs() > 1000, 30000);

  // Row 2 carries the step flag: the board steps forward with it.
  ctl.cmdTapeNext_Click();
  QCOMPARE(mdlM_Tape::GetTapePos(), 2);
  QCOMPARE(operation::trip().curStop(), int16_t(start + 1));
  // Back to row 1 (no flag): no step; the sound by flag (row 1 has 1, txtSelectSound(4) empty) is none.
  mci::clearRecorded();
  ctl.cmdTapeBack_Click();
  QCOMPARE(mdlM_Tape::GetTapePos(), 1);
  QCOMPARE(operation::trip().curStop(), int16_t(start + 1));
  QVERIFY(mci::recorded().isEmpty());
  // Forward to rows 2 and 3 (both flagged) steps twice; 戻し onto flagged row 2 steps the board back,
  // and the board shows that stop's name and fares together.
  ctl.cmdTapeNext_Click();
  ctl.cmdTapeNext_Click();
  QCOMPARE(mdlM_Tape::GetTapePos(), 3);
  QCOMPARE(operation::trip().curStop(), int16_t(start + 3));
  ctl.cmdTapeBack_Click();
  QCOMPARE(mdlM_Tape::GetTapePos(), 2);
  QCOMPARE(operation::trip().curStop(), int16_t(start + 2));
  QCOMPARE(Forms::Form1().Degit[1]->Value(), QVariant(int(operation::trip().fareRow(start + 3).Col[1])));
  ctl.cmdTapeStop_Click();
  QVERIFY(!voice()->isSpeaking());
  QCOMPARE(boxes.boxes.size(), 0);
}

// The demonstration run at 10× with a second a stop, on the real voice: every line is spoken to its
// end (the voice says so) before the next one starts, though each stop's time is a tenth of a second.
void tst_TapeDesk::demonstrationRunLetsTheVoiceFinish() {
  MsgBoxRecorder boxes;
  frmCtl& ctl = Forms::frmCtl();
  // A voice whose sound takes its real time, as on a sound card.
  mdlM_Tape::ReleaseVoice();
  mci::setAudioSink(QStringLiteral("fakesink sync=true"));
  QVERIFY(mdlM_Tape::InitVoice());
  for (int k : {10, 1, 2, 11, 1}) ctl.CommandButton1_Click(k);
  ctl.Command1_Click(1);
  QCOMPARE(boxes.boxes.size(), 0);
  QSignalSpy spoken(voice(), &VoiceJTalk::spoken);
  QStringList order;  // "start N after K spoken"
  auto c = connect(&operation::trip(), &operation::Trip::announcementStarted, this,
                   [&](int position) { order << QStringLiteral("%1:%2").arg(position).arg(spoken.size()); });
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(1, 10));
  QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 2, 90000);
  run.stop();
  ctl.cmdTapeStop_Click();
  disconnect(c);
  QCOMPARE(order.mid(0, 2), QStringList({"1:0", "2:1"}));
  QCOMPARE(mdlM_Tape::DeskSpeech(), SpeechState::Silent);
}

QTEST_MAIN(tst_TapeDesk)
#include "tst_TapeDesk.moc"
