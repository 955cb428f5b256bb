// The demonstration run and the training mode on the real panel, on a clock the test moves: which
// stop the board shows at each time, the desk's announcements before their steps, a step by hand
// taking over, pause and stop; the training's judging of each step and its summary.
#include <QApplication>
#include <QDialog>
#include <QLabel>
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

bool reports = false;  // the voice tells whether it speaks (else it cannot say)
bool talking = false;  // it is speaking a line

class LogVoice : public VoiceEngine {
 public:
  void Speak(const QString& text) override {
    events << QStringLiteral("speak:%1@%2").arg(text).arg(clockMs);
    talking = true;
  }
  void Stop() override { talking = false; }
  bool GetState() override { return false; }
  void AdjustDialog(QWidget*, const QString&) override {}
  SpeechState Speaking() const override {
    return !reports ? SpeechState::Unknown : talking ? SpeechState::Speaking : SpeechState::Silent;
  }
};

// The voice has spoken its line to the end and says so.
void endLine() {
  talking = false;
  if (VoiceEngine* v = mdlM_Tape::Voice(); v && v->onSpoken) v->onSpoken();
}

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
  void linesAreNotCut();
  void handStepWhilePaused();
  void stopEnds();
  void trainingJudges_data();
  void trainingJudges();
  void trainingTrip();
  void trainingCountsTheFirstStop();
  void dialogFollowsTheFile();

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
  reports = talking = false;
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
  QTest::newRow("a day is the longest") << QByteArray("1,86400\n2,86400.5\n3,1e7\n") << "1=86400" << 2;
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
  // Each problem names its line, as the file counts them (comments and blank lines included).
  const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'));
  for (const QString& p : t.problems) {
    const int n = p.section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(n >= 1 && n <= lines.size() && !t.seconds.contains(lines[n - 1].section(QLatin1Char(','), 0, 0).toInt()),
             qPrintable(p));
  }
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
// (no step flag) is followed by the first stop's announcement. This voice cannot tell when it has
// finished: a line is taken as spoken 8 s after it began, whatever the run's speed.
void tst_AutoRun::deskSpeaksBeforeStep() {
  setRoute(true);
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 2));
  at(5000);
  QCOMPARE(row(), 1);
  at(12999);
  QCOMPARE(row(), 1);
  at(13000);
  QCOMPARE(row(), 2);
  at(13000 + 10000);
  QCOMPARE(row(), 3);
  const QStringList want{QStringLiteral("speak:ごあいさつ@5000"), QStringLiteral("speak:次は停留所2@13000"),
                         QStringLiteral("row:2@13000"), QStringLiteral("speak:次は停留所3@23000"),
                         QStringLiteral("row:3@23000")};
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

// At 10× with a voice that tells its end: the greeting (4 s of speech) is followed when it ends,
// not 0.8 s after it began, and the step due 2 s after stop 2 is shown waits for the end of its line.
void tst_AutoRun::linesAreNotCut() {
  setRoute(true);
  reports = true;
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 10));
  at(1000);
  QCOMPARE(events, QStringList{QStringLiteral("speak:ごあいさつ@1000")});
  for (qint64 t : {1800, 3000, 4999}) at(t);
  QCOMPARE(events.size(), 1);  // still speaking: nothing follows
  clockMs = 5000;
  endLine();
  QTRY_COMPARE(row(), 2);  // the end itself moves the run on
  QCOMPARE(events.mid(1), QStringList({QStringLiteral("speak:次は停留所2@5000"), QStringLiteral("row:2@5000")}));
  at(7000);  // stop 2's time (20 s at 10×) is over, its line is not
  at(8500);
  QCOMPARE(row(), 2);
  QCOMPARE(events.size(), 3);
  at(9000);
  endLine();
  at(9000);
  QCOMPARE(row(), 3);
  QCOMPARE(events.mid(3), QStringList({QStringLiteral("speak:次は停留所3@9000"), QStringLiteral("row:3@9000")}));
  // A voice that stops speaking without a word (it failed) holds nothing either.
  talking = false;
  at(12000);
  QCOMPARE(row(), 4);
  run.stop();
}

// Paused, the operator steps by hand: that stop's whole time is left at the resume.
void tst_AutoRun::handStepWhilePaused() {
  setRoute(false);
  clockMs = 0;
  AutoRun& run = AutoRun::instance();
  QVERIFY(run.start(30, 1));
  at(2000);
  run.pause();
  at(3000);
  w_.panel->Command2_Click(1);
  QCOMPARE(row(), 2);
  QCOMPARE(run.msToNext(), 20000);
  at(50000);
  run.resume();
  QCOMPARE(run.msToNext(), 20000);
  at(69999);
  QCOMPARE(row(), 2);
  at(70000);
  QCOMPARE(row(), 3);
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

// Step 1 is due at 10 s of the trip, step 2 at 30 s, the tolerance 5 s of the trip: at 10× they
// are 1 s, 3 s and 0.5 s of the run clock.
void tst_AutoRun::trainingJudges_data() {
  QTest::addColumn<int>("speed");
  QTest::addColumn<qint64>("stepAt");
  QTest::addColumn<int>("outcome");
  QTest::newRow("early") << 1 << qint64(4999) << int(Training::Outcome::Early);
  QTest::newRow("in time, early edge") << 1 << qint64(5000) << int(Training::Outcome::InTime);
  QTest::newRow("in time") << 1 << qint64(10000) << int(Training::Outcome::InTime);
  QTest::newRow("in time, late edge") << 1 << qint64(15000) << int(Training::Outcome::InTime);
  QTest::newRow("late") << 1 << qint64(15001) << int(Training::Outcome::Late);
  QTest::newRow("late, before the next stop") << 1 << qint64(29999) << int(Training::Outcome::Late);
  QTest::newRow("missed: the next stop reached") << 1 << qint64(30000) << int(Training::Outcome::Missed);
  QTest::newRow("10x early") << 10 << qint64(499) << int(Training::Outcome::Early);
  QTest::newRow("10x in time, early edge") << 10 << qint64(500) << int(Training::Outcome::InTime);
  QTest::newRow("10x in time, late edge") << 10 << qint64(1500) << int(Training::Outcome::InTime);
  QTest::newRow("10x late") << 10 << qint64(1501) << int(Training::Outcome::Late);
  QTest::newRow("10x missed") << 10 << qint64(3000) << int(Training::Outcome::Missed);
  QTest::newRow("2x late") << 2 << qint64(7501) << int(Training::Outcome::Late);
}

void tst_AutoRun::trainingJudges() {
  QFETCH(int, speed);
  QFETCH(qint64, stepAt);
  QFETCH(int, outcome);
  // Back at stop 1 of route 7 (setting the route again would take its 3 s lamp test each time).
  if (operation::trip().stopCount() != 5) setRoute(false);
  while (row() > 1) w_.panel->Command2_Click(0);
  clockMs = 0;
  Training& t = Training::instance();
  QVERIFY(t.start({30, speed, 5, false}));
  QCOMPARE(t.dueAt(1), 10000 / speed);
  QCOMPARE(t.dueAt(2), 30000 / speed);
  QCOMPARE(t.dueAt(3), 60000 / speed);  // row 3 takes the default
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

// The stop on the board when training starts is the first the trainee shows: shown with day fares
// on a late-night trip, it counts as a wrong setting.
void tst_AutoRun::trainingCountsTheFirstStop() {
  setChk(w_.panel->Check2, 1);
  setRoute(false);  // stop 1 shown with late-night fares
  QVERIFY(operation::trip().shown().lateNight);
  Training& t = Training::instance();
  QVERIFY(t.start({30, 1, 5, false}));
  QCOMPARE(t.score().lateNightWrong, 1);
  t.stop();
  QVERIFY(t.start({30, 1, 5, true}));
  QCOMPARE(t.score().lateNightWrong, 0);
  t.stop();
}

namespace {
QLabel* labelStarting(QWidget* w, const QString& start) {
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->text().startsWith(start)) return l;
  return nullptr;
}
}  // namespace

// The 自動運行 dialog reads the timing file when it opens and when the file changes, not over and
// over; it names the lines it does not use; closed, it runs no timer.
void tst_AutoRun::dialogFollowsTheFile() {
  setRoute(false);
  const QString file = dir_.filePath(QStringLiteral("7jikoku.csv"));
  QFile original(file);
  QVERIFY(original.open(QIODevice::ReadOnly));
  const QByteArray kept = original.readAll();
  original.close();
  autorun::showDialog();
  QDialog* dlg = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == QStringLiteral("自動運行") && w->isVisible()) dlg = qobject_cast<QDialog*>(w);
  QVERIFY(dlg);
  QLabel* fileLabel = labelStarting(dlg, QStringLiteral("時刻ファイル 7jikoku.csv"));
  QVERIFY(fileLabel);
  QVERIFY2(fileLabel->text().contains(QStringLiteral("3 停留所分")), qPrintable(fileLabel->text()));
  const int reads = timing::reads();
  QTest::qWait(1300);
  QCOMPARE(timing::reads(), reads);
  QVERIFY(writeText(file, "1,10\n2,zz\n3,86401\n4,5\n"));
  QTRY_VERIFY2(fileLabel->text().contains(QStringLiteral("2 停留所分")), qPrintable(fileLabel->text()));
  QLabel* problems = labelStarting(dlg, QStringLiteral("時刻ファイルの次の行は使いません"));
  QVERIFY(problems && problems->isVisible());
  QVERIFY2(problems->text().contains(QStringLiteral("2 行目")) && problems->text().contains(QStringLiteral("3 行目")) &&
               !problems->text().contains(QStringLiteral("4 行目")),
           qPrintable(problems->text()));
  // Saved as editors do, under another name and renamed over it.
  QVERIFY(writeText(file + QStringLiteral(".new"), kept));
  QFile::remove(file);
  QVERIFY(QFile::rename(file + QStringLiteral(".new"), file));
  QTRY_VERIFY2(fileLabel->text().contains(QStringLiteral("3 停留所分")), qPrintable(fileLabel->text()));
  QTRY_VERIFY(!problems->isVisible());
  dlg->close();
  for (QTimer* timer : dlg->findChildren<QTimer*>()) QVERIFY(!timer->isActive());
  const int closedReads = timing::reads();
  QTest::qWait(1200);
  QCOMPARE(timing::reads(), closedReads);
}

QTEST_MAIN(tst_AutoRun)
#include "tst_AutoRun.moc"
