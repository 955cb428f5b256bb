// The announcement desk: loading, moving at both ends, the step flag, the pre-announcement sound
// and the voice calls, with a voice that writes down what it is asked.
#include <QTemporaryDir>
#include <QtTest>

#include "SoundFiles.h"
#include "forms.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "audio/Mci.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "settings/frmOption.h"
#include "sound/Voice.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"
#include "operation/RouteFiles.h"

namespace {
// A route's announcements and readings from folder, named as route setting names them.
mdlM_Tape::Load loadRoute(const QString& folder, const QString& route) {
  // The announcements path goes first and the readings path second. The tests write only
  // announcement files, so a load has to succeed without a readings file.
  return mdlM_Tape::LoadTapeData(operation::routefiles::path(folder, operation::routefiles::Kind::Announcements, route),
                                 operation::routefiles::path(folder, operation::routefiles::Kind::Readings, route));
}
}  // namespace

namespace {
// Shared by every LogVoice, so the log outlives a voice that InitVoice replaces. Entries keep the
// order of the calls, which lets a test compare whole sequences.
QStringList voiceLog;
bool voiceFails = false;
// Counts factory calls, including those that return null, so zero proves that no voice was even
// asked for.
int voicesMade = 0;

// Stands in for the synthesiser. Each call but GetState leaves one entry, with a prefix telling
// what was called.
class LogVoice : public VoiceEngine {
 public:
  void Speak(const QString& text) override { voiceLog << QStringLiteral("speak:") + text; }
  void Stop() override { voiceLog << QStringLiteral("stop"); }
  // True means the speech failed; TapeSpeak asks after speaking and then stops the voice once
  // more.
  bool GetState() override { return voiceFails; }
  void AdjustDialog(QWidget*, const QString& title) override { voiceLog << QStringLiteral("dialog:") + title; }
  // Logs only how many texts came, so loading the three rows of route 12 gives "prepare:3".
  void Prepare(const QStringList& texts) override { voiceLog << QStringLiteral("prepare:%1").arg(texts.size()); }
};

// Set to false to make the factory return null, as on a machine without a usable voice.
bool makeVoice = true;
std::unique_ptr<VoiceEngine> factory() {
  ++voicesMade;
  return makeVoice ? std::make_unique<LogVoice>() : nullptr;
}

// Drops stop, prepare and dialog entries and cuts the six characters of "speak:", leaving the bare
// texts in spoken order.
QStringList spoken() {
  QStringList out;
  for (const QString& s : voiceLog)
    if (s.startsWith(QLatin1String("speak:"))) out << s.mid(6);
  return out;
}
}  // namespace

// Qt Test runs the slots in the order declared here. The desk state lives in mdlM_Tape and the
// forms, so it carries over from one test to the next; each test therefore loads the route it
// needs.
class tst_Tape : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void initVoice();
  void load_data();
  void load();
  void tenThenFive();
  void bothEnds();
  void speakStopsAgainOnlyWhenFailed();
  void soundChoice_data();
  void soundChoice();
  void vistaTurnsVoiceOff();

 private:
  // Encodes the text as Shift_JIS. The file is closed when f goes out of scope, so it is complete
  // on disk before a test loads it.
  void write(const QString& route, const QString& text) {
    QFile f(dir_.filePath(route + QStringLiteral("tp.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sjis::encode(text));
  }
  QString folder() const { return dir_.path() + QLatin1Char('/'); }
  QTemporaryDir dir_;
};

// The factory must be set before InitVoice, which calls it. The null-like sink and the recording
// let the tests check sound commands without a sound card.
void tst_Tape::initTestCase() {
  mdlM_Tape::setVoiceFactory(factory);
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  mci::setRecording(true);
  QString ten, five;
  for (int i = 1; i <= 10; ++i) ten += QStringLiteral("案内%1,0,0\r\n").arg(i);
  for (int i = 1; i <= 5; ++i) five += QStringLiteral("五%1,0,0\r\n").arg(i);
  write(QStringLiteral("10"), ten);
  write(QStringLiteral("5"), five);
  // Step flags are 1, 0, 1 and sound flags 0, 1, 0. Row 1 needs quotes because its text holds an
  // ASCII comma; the full-width commas in the rows do not separate fields.
  write(QStringLiteral("12"), QStringLiteral("\"次は、市役所前, 市役所前です。\",1,0\r\n次は、本町です。,0,1\r\n"
                                             "次は、終点、駅前です。,1,0\r\n"));
  write(QStringLiteral("7"), QString());
  // 70000 does not fit the signed 16-bit flag, whose largest value is 32767, so the good first row
  // must not save the file.
  write(QStringLiteral("8"), QStringLiteral("a,1,0\r\nb,70000,0\r\n"));
  write(QStringLiteral("9"), QStringLiteral("a,1,0\r\nb,1\r\n"));
  // Sound flags 0, 1, 2, 3, 4 on rows 1 to 5, and 1 on row 6.
  write(QStringLiteral("20"), QStringLiteral("r1,0,0\r\nr2,0,1\r\nr3,0,2\r\nr4,0,3\r\nr5,0,4\r\nr6,0,1\r\n"));
  // The numbers 3 to 6 match the txtSelectSound indexes, so a recorded file name shows which field
  // was used.
  for (int k = 3; k <= 6; ++k) QVERIFY(testsounds::tone(dir_.filePath(QStringLiteral("s%1.wav").arg(k)), 20));
  Forms::frmCtl();
  mdlM_Tape::InitVoice();
}

// Runs before each test function and again before each data row. It resets the logs and the
// failure switch, but not the loaded route, the position or the options.
void tst_Tape::init() {
  voiceLog.clear();
  voiceFails = false;
  mci::clearRecorded();
}

// Sounds and the voice are released while the forms still exist.
void tst_Tape::cleanupTestCase() {
  mdlSndAPI::CloseAllSnd();
  mdlM_Tape::ReleaseVoice();
  Forms::destroyAll();  // the windows go before the application object
}

void tst_Tape::initVoice() {
  frmCtl& ctl = Forms::frmCtl();
  makeVoice = false;
  mdlM_Tape::InitVoice();
  QVERIFY(!mdlM_Tape::VoiceUsable());
  QCOMPARE(ctl.grpM_Tape->title(), QStringLiteral("音合使用不可"));
  QVERIFY(!ctl.grpM_Tape->isEnabled());
  // Without a voice the file is still read, but the desk stays shut.
  loadRoute(folder(), QStringLiteral("12"));
  QCOMPARE(mdlM_Tape::GetTapeCount(), 3);
  QVERIFY(!ctl.grpM_Tape->isEnabled());
  // The same InitVoice call now gets a voice and opens the group by itself, with no new load in
  // between.
  makeVoice = true;
  mdlM_Tape::InitVoice();
  QVERIFY(mdlM_Tape::VoiceUsable());
  QCOMPARE(ctl.grpM_Tape->title(), QStringLiteral("音合使用可"));
  QVERIFY(ctl.grpM_Tape->isEnabled());
  mdlM_Tape::TapeSet(&ctl);
  QCOMPARE(voiceLog.last(), QStringLiteral("dialog:音声の調節"));
}

// Every refused file expects count 0 and no text, whatever the reason, even where its first row is
// well formed.
void tst_Tape::load_data() {
  QTest::addColumn<QString>("route");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("firstText");
  QTest::newRow("quoted comma text") << "12" << true << 3 << QStringLiteral("次は、市役所前, 市役所前です。");
  QTest::newRow("missing file") << "99" << false << 0 << QString();
  QTest::newRow("empty file") << "7" << false << 0 << QString();
  QTest::newRow("flag out of range") << "8" << false << 0 << QString();
  QTest::newRow("short row") << "9" << false << 0 << QString();
}

// Starts from a loaded and moved desk, so that anything left over from the old route would show
// after the second load.
void tst_Tape::load() {
  QFETCH(QString, route);
  QFETCH(bool, ok);
  QFETCH(int, count);
  QFETCH(QString, firstText);
  frmCtl& ctl = Forms::frmCtl();
  loadRoute(folder(), QStringLiteral("10"));  // a good route first
  QVERIFY(ctl.grpM_Tape->isEnabled());
  // Disabled by hand, so the later check proves that a successful load enables the buttons again.
  for (QPushButton* b : {ctl.cmdTapeNext, ctl.cmdTapeBack, ctl.cmdTapeStop, ctl.cmdTapeSet}) b->setEnabled(false);
  // Moves to row 1, so the position 0 expected below can only come from a reset by the next load.
  mdlM_Tape::TapeNext();
  voiceLog.clear();

  loadRoute(folder(), route);
  QCOMPARE(mdlM_Tape::GetTapeCount(), count);
  QCOMPARE(mdlM_Tape::GetTapePos(), 0);
  QCOMPARE(ctl.grpM_Tape->isEnabled(), ok);
  QCOMPARE(mdlM_Tape::GetTapeText(1), firstText);
  if (ok) {
    for (QPushButton* b : {ctl.cmdTapeNext, ctl.cmdTapeBack, ctl.cmdTapeStop, ctl.cmdTapeSet}) QVERIFY(b->isEnabled());
    // The log must hold this one entry: a load prepares all the texts together but neither stops
    // nor speaks.
    QCOMPARE(voiceLog, QStringList{QStringLiteral("prepare:%1").arg(count)});
  } else {
    QVERIFY(voiceLog.isEmpty());
    mdlM_Tape::TapeNext();  // even if the group were enabled again, nothing of the old route is spoken
    QVERIFY(spoken().isEmpty());
  }
  QVERIFY(mci::recorded().isEmpty());  // no sound is chosen, so none is sent
}

void tst_Tape::tenThenFive() {
  loadRoute(folder(), QStringLiteral("10"));
  QCOMPARE(mdlM_Tape::GetTapeCount(), 10);
  loadRoute(folder(), QStringLiteral("5"));
  QCOMPARE(mdlM_Tape::GetTapeCount(), 5);
  // Seven moves on five rows: the last two stay on row 5 and speak nothing. A leftover from the
  // longer route would appear as a sixth text.
  for (int i = 0; i < 7; ++i) mdlM_Tape::TapeNext();
  QCOMPARE(mdlM_Tape::GetTapePos(), 5);
  QCOMPARE(spoken(), (QStringList{"五1", "五2", "五3", "五4", "五5"}));
}

// The desk buttons step the board when GetTapeStep(GetTapePos()) is 1 after the move, even
// when the move was stopped at an end.
void tst_Tape::bothEnds() {
  using namespace mdlM_Tape;
  loadRoute(folder(), QStringLiteral("12"));
  TapeBack();  // right after a load: to row 1, silently
  QCOMPARE(GetTapePos(), 1);
  QVERIFY(spoken().isEmpty());
  QCOMPARE(GetTapeStep(GetTapePos()), int16_t(1));
  TapeBack();
  QCOMPARE(GetTapePos(), 1);
  QVERIFY(spoken().isEmpty());
  TapeNext();  // so the next "送り" speaks row 2
  QCOMPARE(GetTapePos(), 2);
  QCOMPARE(GetTapeStep(GetTapePos()), int16_t(0));
  TapeNext();
  // Row 1 is missing because TapeBack reached it silently, and the two forward moves spoke rows 2
  // and 3.
  QCOMPARE(spoken(), (QStringList{"次は、本町です。", "次は、終点、駅前です。"}));
  voiceLog.clear();
  TapeNext();  // past the last row: stays, nothing spoken, its step flag still counts
  QCOMPARE(GetTapePos(), 3);
  QVERIFY(spoken().isEmpty());
  QCOMPARE(GetTapeStep(GetTapePos()), int16_t(1));
  TapeBack();
  QCOMPARE(spoken(), QStringList{"次は、本町です。"});
  // Rows count from 1, so position 0 and row 4 of three lie outside the table and read as 0
  // instead of failing.
  QCOMPARE(GetTapeStep(0), int16_t(0));
  QCOMPARE(GetTapeSound(4), int16_t(0));
  QCOMPARE(GetTapeSound(2), int16_t(1));
}

void tst_Tape::speakStopsAgainOnlyWhenFailed() {
  loadRoute(folder(), QStringLiteral("12"));
  voiceLog.clear();
  // The row is given directly; the position is still 0 after the load.
  mdlM_Tape::TapeSpeak(2);
  QCOMPARE(voiceLog, (QStringList{"stop", "speak:次は、本町です。"}));
  voiceLog.clear();
  voiceFails = true;
  mdlM_Tape::TapeSpeak(2);
  QCOMPARE(voiceLog, (QStringList{"stop", "speak:次は、本町です。", "stop"}));
  voiceLog.clear();
  mdlM_Tape::TapeStop();
  QCOMPARE(voiceLog, QStringList{"stop"});
}

// Without the always option, flags 1 to 3 play index flag + 3, so flag 2 gives 5. Flags 0 and 4
// play nothing.
void tst_Tape::soundChoice_data() {
  QTest::addColumn<bool>("next");
  QTest::addColumn<int>("row");      // the row moved to (its sound flag is row - 1, row 6 has 1)
  QTest::addColumn<bool>("always");  // Option2(2): "送り" always plays txtSelectSound(3)
  QTest::addColumn<bool>("sync");    // Option7(0)
  QTest::addColumn<int>("slot");     // txtSelectSound index played, -1 none
  QTest::newRow("next, always") << true << 2 << true << true << 3;
  QTest::newRow("next, always, flag 0") << true << 1 << true << false << 3;
  QTest::newRow("next, flag 0") << true << 1 << false << true << -1;
  QTest::newRow("next, flag 1") << true << 2 << false << true << 4;
  QTest::newRow("next, flag 2") << true << 3 << false << false << 5;
  QTest::newRow("next, flag 3") << true << 4 << false << true << 6;
  QTest::newRow("next, flag 4") << true << 5 << false << true << -1;
  QTest::newRow("back, always is not looked at") << false << 2 << true << true << 4;
  QTest::newRow("back, always, flag 0") << false << 1 << true << true << -1;
  QTest::newRow("back, flag 3") << false << 4 << false << false << 6;
  QTest::newRow("back, flag 4") << false << 5 << false << true << -1;
}

void tst_Tape::soundChoice() {
  QFETCH(bool, next);
  QFETCH(int, row);
  QFETCH(bool, always);
  QFETCH(bool, sync);
  QFETCH(int, slot);
  frmOption& o = Forms::frmOption();
  // Filled again for each data row, because the end of this test clears one of the fields.
  for (int k = 3; k <= 6; ++k) o.txtSelectSound[size_t(k)]->setText(dir_.filePath(QStringLiteral("s%1.wav").arg(k)));
  setOpt(o.Option2[always ? 2 : 3], -1);
  setOpt(o.Option7[sync ? 0 : 1], -1);
  loadRoute(folder(), QStringLiteral("20"));
  // The desk must stand one row short of the target in the direction of travel. Going back to row
  // 5 starts from row 6, which is why route 20 has a sixth row.
  const int before = next ? row - 1 : row + 1;
  for (int i = 0; i < before; ++i) mdlM_Tape::TapeNext();
  QCOMPARE(mdlM_Tape::GetTapePos(), before);
  // The approach moves also speak and may play sounds, so both logs are emptied just before the
  // move under test.
  mci::clearRecorded();
  voiceLog.clear();
  next ? mdlM_Tape::TapeNext() : mdlM_Tape::TapeBack();
  QCOMPARE(mdlM_Tape::GetTapePos(), row);
  QCOMPARE(spoken(), QStringList{QStringLiteral("r%1").arg(row)});
  // Forward moves play under S3 and backward moves under S2.
  const QByteArray alias = mdlSndAPI::Alias(QLatin1String(next ? "S3" : "S2")).toLocal8Bit();
  QList<QByteArray> expected;
  if (slot >= 0) {
    const QByteArray file = dir_.filePath(QStringLiteral("s%1.wav").arg(slot)).toLocal8Bit();
    // The device is closed before it is opened again under the same alias. A synchronous play adds
    // "wait"; otherwise a stop comes before a play that returns at once. With slot -1 the list
    // stays empty.
    expected << "close " + alias << "open \"" + file + "\" type waveaudio alias " + alias + " wait";
    if (sync)
      expected << "play " + alias + " from 0 wait";
    else
      expected << "stop " + alias << "play " + alias + " from 0";
  }
  QCOMPARE(mci::recorded(), expected);
  // An empty sound path plays nothing, the text is still spoken.
  o.txtSelectSound[size_t(slot >= 0 ? slot : 3)]->clear();
  mci::clearRecorded();
  mdlM_Tape::TapeSpeak(row);
  // Leaves the row and returns. For forward row 4, TapeBack may play index 5 under S2, then
  // TapeNext finds index 6 empty, so S3 must have no waiting play.
  next ? (mdlM_Tape::TapeBack(), mdlM_Tape::TapeNext()) : (mdlM_Tape::TapeNext(), mdlM_Tape::TapeBack());
  if (slot >= 0) QVERIFY(!mci::recorded().contains("play " + alias + " from 0 wait"));
}

void tst_Tape::vistaTurnsVoiceOff() {
  loadRoute(folder(), QStringLiteral("12"));
  mdlM_Tape::setOsInfoSource([] { return QByteArrayLiteral("Windows Vista"); });
  // Earlier tests already made voices, so the count starts afresh here.
  voicesMade = 0;
  mdlM_Tape::InitVoice();
  QCOMPARE(voicesMade, 0);
  QVERIFY(!mdlM_Tape::VoiceUsable());
  QCOMPARE(Forms::frmCtl().grpM_Tape->title(), QStringLiteral("音合使用不可"));
  loadRoute(folder(), QStringLiteral("5"));  // not read at all
  // Still the three rows of route 12. This differs from a factory that returns null, where the
  // file is read although the desk stays shut.
  QCOMPARE(mdlM_Tape::GetTapeCount(), 3);
  // Any other name (the real one here) keeps the voice.
  mdlM_Tape::setOsInfoSource([] { return QByteArrayLiteral("Windows Vista Business"); });
  // The whole name has to match: a longer name that merely begins with "Windows Vista" does not
  // turn the voice off.
  mdlM_Tape::InitVoice();
  QVERIFY(mdlM_Tape::VoiceUsable());
  mdlM_Tape::setOsInfoSource(nullptr);
  QVERIFY(!GetOsInfo().isEmpty());
  mdlM_Tape::InitVoice();
  QVERIFY(mdlM_Tape::VoiceUsable());
}

// Supplies the application object that the forms' widgets need.
QTEST_MAIN(tst_Tape)
#include "tst_Tape.moc"
