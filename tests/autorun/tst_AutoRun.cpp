// The demonstration run and the training mode on the real panel, on a clock the test moves: which
// stop the board shows at each time, the desk's announcements before their steps, a step by hand
// taking over, pause and stop; the training's judging of each step and its summary.
#include <QTemporaryDir>
#include <QtTest>

#include "autorun/AutoRun.h"
#include "autorun/Timing.h"
#include "autorun/Training.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "audio/Mci.h"
#include "platform/ShiftJis.h"
#include "settings/mdlIniIo.h"
#include "sound/Voice.h"
#include "sound/mdlM_Tape.h"

namespace {
qint64 clockMs = 0;
QStringList events;  // "speak:<text>@ms", "row:<n>@ms"

class LogVoice : public VoiceEngine {
 public:
  void Speak(const QString& text) override { events << QStringLiteral("speak:%1@%2").arg(text).arg(clockMs); }
  void Stop() override {}
  bool GetState() override { return false; }
  void AdjustDialog(QWidget*, const QString&) override {}
};

bool writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace

class tst_AutoRun : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void timingFile_data();
  void timingFile();
  void runsByItself();
  void deskSpeaksBeforeStep();
  void stopEnds();
  void trainingJudges_data();
  void trainingJudges();
  void trainingTrip();

 private:
  // Sets route 7 (five stops) from stop 1; with the announcement file when desk is true.
  void setRoute(bool desk);
  void at(qint64 ms) {
    clockMs = ms;
    AutoRun::instance().tick();
    Training::instance().tick();
  }
  int row() const { return operation::trip().curStop() + 1; }
  QTemporaryDir dir_;
  Windows w_{};
};

void tst_AutoRun::initTestCase() {
  QVERIFY(dir_.isValid());
  appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
  QFile::remove(mdlIniIo::IniFileName());
  tripclock::setSource([] { return clockMs; });
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  mdlM_Tape::setVoiceFactory([]() -> std::unique_ptr<VoiceEngine> { return std::make_unique<LogVoice>(); });
  QVERIFY(
      hy3::write(dir_.filePath(QStringLiteral("7.hy3")), hy3::route(
                                                             5, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                                             [](int s, int c) { return c <= 30 ? 100 * s + c : 0; })));
  // Row 3 is not given: it takes the default. A BOM, a comment and CR LF as an editor writes them.
  QVERIFY(writeText(dir_.filePath(QStringLiteral("7jikoku.csv")),
                    "\xEF\xBB\xBF# row,seconds\r\n1,10\r\n2,20\r\n4,\"4\"\r\n"));
  connect(&operation::trip(), &operation::Trip::stopShown, this,
          [](const operation::StopView& v) { events << QStringLiteral("row:%1@%2").arg(v.row).arg(clockMs); });
  w_ = freshStart();
  w_.opt->Text2[0]->setText(dir_.path());
  w_.opt->Text2[1]->setText(dir_.path());
}

void tst_AutoRun::init() {
  AutoRun::instance().stop();
  Training::instance().stop();
  setChk(w_.panel->Check2, 0);
}

void tst_AutoRun::cleanupTestCase() {
  AutoRun::instance().stop();
  tripclock::setSource({});
  mdlM_Tape::ReleaseVoice();
  Forms::destroyAll();
  QFile::remove(mdlIniIo::IniFileName());
  appsettings::setPathForTests(QString());
}

void tst_AutoRun::setRoute(bool desk) {
  const QString tp = dir_.filePath(QStringLiteral("7tp.csv"));
  QFile::remove(tp);
  if (desk)
    QVERIFY(writeText(tp, sjis::encode(QStringLiteral("ごあいさつ,0,0\r\n次は停留所2,1,0\r\n次は停留所3,1,0\r\n"
                                                      "次は停留所4,1,0\r\n次は停留所5,1,0\r\n"))));
  MsgBoxRecorder boxes;
  for (int k : {10, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
  w_.panel->Command1_Click(1);
  QCOMPARE(boxes.boxes.size(), 0);
  QCOMPARE(operation::trip().stopCount(), int16_t(5));
  QCOMPARE(row(), 1);
  QCOMPARE(w_.panel->cmdTapeNext->isEnabled(), desk);
  events.clear();
}

void tst_AutoRun::timingFile_data() {
  QTest::addColumn<QByteArray>("csv");
  QTest::addColumn<QString>("want");  // row=seconds ..., then the problem lines
  QTest::addColumn<int>("problems");
  QTest::newRow("plain") << QByteArray("1,10\n2,2.5\n") << "1=10 2=2.5" << 0;
  QTest::newRow("bom, CR LF, comments, blank lines") << QByteArray("\xEF\xBB\xBF#x\r\n\r\n3,7\r\n") << "3=7" << 0;
  QTest::newRow("comment holding commas") << QByteArray("# stop,seconds,note\n2,5\n") << "2=5" << 0;
  QTest::newRow("quoted first field is data") << QByteArray("\"#1\",5\n") << "" << 1;
  QTest::newRow("quoted fields") << QByteArray("\"1\",\"12\"\n") << "1=12" << 0;
  QTest::newRow("seconds not given") << QByteArray("1,\n2,5\n") << "2=5" << 0;
  QTest::newRow("bad records skipped") << QByteArray("0,5\n-1,5\n2,-3\nx,4\n3,abc\n4,6\n") << "4=6" << 5;
  QTest::newRow("zero is a time") << QByteArray("5,0\n") << "5=0" << 0;
}

void tst_AutoRun::timingFile() {
  QFETCH(QByteArray, csv);
  QFETCH(QString, want);
  QFETCH(int, problems);
  const timing::Table t = timing::parse(csv);
  QStringList got;
  for (auto it = t.seconds.begin(); it != t.seconds.end(); ++it)
    got << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
  QCOMPARE(got.join(QLatin1Char(' ')), want);
  QCOMPARE(t.problems.size(), problems);
  QCOMPARE(timing::fileFor(QStringLiteral("d"), QStringLiteral("00012")), QStringLiteral("d/12jikoku.csv"));
}

// At 2× speed the stops take 5 s, 10 s, 15 s (the default 30 s) and 2 s. A step by hand at 8 s
// starts stop 3's time then, so the automatic step due at 15 s does not come on top of it.
void tst_AutoRun::runsByItself() {
  setRoute(false);
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 2));
  QVERIFY(run.timing().table.found);
  at(4999);
  QCOMPARE(row(), 1);
  at(5000);
  QCOMPARE(row(), 2);
  at(8000);
  w_.panel->Command2_Click(1);  // the operator steps by hand
  QCOMPARE(row(), 3);
  at(15000);
  QCOMPARE(row(), 3);
  at(22999);
  QCOMPARE(row(), 3);
  at(23000);
  QCOMPARE(row(), 4);
  QCOMPARE(run.msToNext(), 2000);
  at(24000);
  run.pause();
  at(60000);
  QCOMPARE(row(), 4);
  QCOMPARE(run.state(), AutoRun::State::Paused);
  run.resume();
  run.setSpeed(1);  // the second left goes at half the pace: two more
  QCOMPARE(run.msToNext(), 2000);
  at(61999);
  QCOMPARE(row(), 4);
  at(62000);
  QCOMPARE(row(), 5);
  QCOMPARE(run.state(), AutoRun::State::Idle);                // the last stop ends the run
  QCOMPARE(events.filter(QStringLiteral("row:")).size(), 4);  // one step each, none doubled
}

// With the desk in use each stop's announcement is spoken, then the board steps; the greeting
// (no step flag) is followed by the first stop's announcement 4 s later at 2×.
void tst_AutoRun::deskSpeaksBeforeStep() {
  setRoute(true);
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 2));
  at(5000);
  QCOMPARE(row(), 1);
  at(8999);
  QCOMPARE(row(), 1);
  at(9000);
  QCOMPARE(row(), 2);
  at(9000 + 10000);
  QCOMPARE(row(), 3);
  const QStringList want{QStringLiteral("speak:ごあいさつ@5000"), QStringLiteral("speak:次は停留所2@9000"),
                         QStringLiteral("row:2@9000"), QStringLiteral("speak:次は停留所3@19000"),
                         QStringLiteral("row:3@19000")};
  QCOMPARE(events, want);
  // The display clear holds the run; it goes on when the display is back.
  w_.panel->Check1->setChecked(true);
  at(60000);
  QCOMPARE(row(), 3);
  w_.panel->Check1->setChecked(false);
  at(60100);
  QCOMPARE(row(), 3);
  at(60300);
  QCOMPARE(row(), 4);
  QVERIFY(events.indexOf(QStringLiteral("speak:次は停留所4@60300")) < events.indexOf(QStringLiteral("row:4@60300")));
  // Stepped back by hand, the board is no longer where the desk is: the run steps on without
  // speaking another stop's announcement.
  at(61000);
  w_.panel->Command2_Click(0);
  QCOMPARE(row(), 3);
  events.clear();
  at(76000);
  QCOMPARE(row(), 4);
  QCOMPARE(events, QStringList{QStringLiteral("row:4@76000")});
  run.stop();
}

void tst_AutoRun::stopEnds() {
  setRoute(false);
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 10));
  at(500);
  QCOMPARE(row(), 1);
  run.stop();
  at(100000);
  QCOMPARE(row(), 1);
  QCOMPARE(run.state(), AutoRun::State::Idle);
  // A new route ends a run too.
  QVERIFY(run.start(30, 10));
  setRoute(false);
  QCOMPARE(run.state(), AutoRun::State::Idle);
  // A trip runs itself or is practised, not both.
  QVERIFY(run.start(30, 10));
  QVERIFY(Training::instance().start({30, 1, 5, false}));
  QCOMPARE(run.state(), AutoRun::State::Idle);
  QVERIFY(run.start(30, 10));
  QVERIFY(!Training::instance().running());
  run.stop();
  // Nothing starts at the last stop.
  for (int i = 0; i < 4; ++i) w_.panel->Command2_Click(1);
  QVERIFY(!run.start(30, 1));
}

// Step 1 is due at 10 s (tolerance 5 s), step 2 at 30 s.
void tst_AutoRun::trainingJudges_data() {
  QTest::addColumn<qint64>("stepAt");
  QTest::addColumn<int>("outcome");
  QTest::newRow("early") << qint64(4999) << int(Training::Outcome::Early);
  QTest::newRow("in time, early edge") << qint64(5000) << int(Training::Outcome::InTime);
  QTest::newRow("in time") << qint64(10000) << int(Training::Outcome::InTime);
  QTest::newRow("in time, late edge") << qint64(15000) << int(Training::Outcome::InTime);
  QTest::newRow("late") << qint64(15001) << int(Training::Outcome::Late);
  QTest::newRow("late, before the next stop") << qint64(29999) << int(Training::Outcome::Late);
  QTest::newRow("missed: the next stop reached") << qint64(30000) << int(Training::Outcome::Missed);
}

void tst_AutoRun::trainingJudges() {
  QFETCH(qint64, stepAt);
  QFETCH(int, outcome);
  setRoute(false);
  clockMs = 0;
  Training& t = Training::instance();
  QVERIFY(t.start({30, 1, 5, false}));
  QCOMPARE(t.dueAt(1), 10000);
  QCOMPARE(t.dueAt(2), 30000);
  QCOMPARE(t.dueAt(3), 60000);  // row 3 takes the default
  at(stepAt);
  w_.panel->Command2_Click(1);
  QCOMPARE(int(t.outcomes()[0]), outcome);
  QCOMPARE(row(), 2);  // the trainee steps; training never does
  t.stop();
}

// A whole trip: early (then corrected with データ戻し), in time with the wrong late-night setting,
// missed, and in time after catching up; the summary counts each.
void tst_AutoRun::trainingTrip() {
  setRoute(false);
  clockMs = 0;
  Training& t = Training::instance();
  QSignalSpy finished(&t, &Training::finished);
  QVERIFY(t.start({30, 1, 5, false}));
  at(3000);
  w_.panel->Command2_Click(1);  // step 1, 7 s early
  at(4000);
  w_.panel->Command2_Click(0);  // back again
  at(9000);
  w_.panel->Command2_Click(1);  // step 1 again: still counted early, once
  setChk(w_.panel->Check2, 1);  // 深夜料金 on a day trip
  at(31000);
  w_.panel->Command2_Click(1);  // step 2 in time, fares doubled
  QCOMPARE(w_.board->Degit[1]->Value().toInt(), 2 * 301);
  setChk(w_.panel->Check2, 0);
  QCOMPARE(t.dueAt(4), 64000);  // row 4 takes 4 s
  at(63999);
  QCOMPARE(t.outcomes()[2], Training::Outcome::Pending);
  at(64000);  // stop 5 reached with the board at stop 3: step 3 missed
  QCOMPARE(t.outcomes()[2], Training::Outcome::Missed);
  at(65000);
  w_.panel->Command2_Click(1);  // the late step 3 counts nothing more
  at(66000);
  w_.panel->Command2_Click(1);  // step 4, due at 64 s: in time
  QCOMPARE(finished.size(), 1);
  QVERIFY(!t.running());
  const Training::Score s = t.score();
  QCOMPARE(s.steps, 4);
  QCOMPARE(s.inTime, 2);
  QCOMPARE(s.early, 1);
  QCOMPARE(s.late, 0);
  QCOMPARE(s.missed, 1);
  QCOMPARE(s.lateNightWrong, 1);
  QCOMPARE(s.backSteps, 1);
  const QString text = t.summary();
  for (const char* line :
       {"時間どおり：2", "遅れ：0", "早すぎ：1", "送り忘れ：1", "深夜料金の設定違い：1 停留所", "データ戻し：1 回"})
    QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
}

QTEST_MAIN(tst_AutoRun)
#include "tst_AutoRun.moc"
