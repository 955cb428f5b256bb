// The English user interface of the features beyond the panel: with --lang en's texts installed, no
// title, caption, menu entry, list entry, unit, status text or message of 自動運行, 研修モード,
// 運行を録画, 撮影用表示 and 放送を書き出す is left in Japanese, while the stop names (the bus's)
// stay as they are; the recording's own process answers in the dialog's language; 584's help and
// refusals follow --lang or the desktop's language. With the Japanese (the default) every text is
// the source again. The texts are read from the widgets and the program's output, not from the
// translation file.
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "autorun/AutoRun.h"
#include "autorun/Training.h"
#include "capture/CaptureView.h"
#include "capture/FrameExport.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"
#include "common/VisibleTexts.h"
#include "export/AnnouncementExport.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Language.h"
#include "record/Recorder.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"

namespace {
const QString kApp = QStringLiteral(TARVEL_BINARY_DIR "/app/584");

QString stopName(int s) { return QStringLiteral("本町%1丁目").arg(s); }

// The dialog that open() shows (one that was not on the screen before).
QDialog* opened(const std::function<void()>& open) {
  QList<QWidget*> before;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before << w;
  open();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && !before.contains(w)) return d;
  return nullptr;
}

// Runs the panel menu's entry with this (Japanese, registered) caption.
void choose(const QString& entry) {
  for (const panelmenu::Entry& e : panelmenu::entries())
    if (e.text == entry) return e.action();
  QFAIL(qPrintable(QStringLiteral("no menu entry ") + entry));
}

QList<QPushButton*> buttons(QWidget* w) { return w->findChildren<QPushButton*>(); }

#define NO_JAPANESE(texts)                                                                                    \
  do {                                                                                                        \
    const QStringList left_ = visible::japaneseOnes(texts);                                                   \
    QVERIFY2(left_.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left_.join(QLatin1Char('\n')))); \
  } while (0)

struct Run {
  int code = -1;
  QString out, err;
};

// 584 with these arguments, offscreen, in the language environment lang (LANG).
Run run584(const QStringList& args, const QString& lang = QStringLiteral("C.UTF-8")) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("LANG"), lang);
  env.remove(QStringLiteral("LC_ALL"));
  env.remove(QStringLiteral("LANGUAGE"));
  p.setProcessEnvironment(env);
  p.start(kApp, args);
  Run r;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}
}  // namespace

class TestEnglishFeatures : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  Windows w_{};
  QList<QPointer<QDialog>> dialogs_;  // the features' dialogs, made in English

  void setRoute() {
    MsgBoxRecorder boxes;
    for (int k : {10, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    QCOMPARE(operation::trip().stopCount(), int16_t(3));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
    QFile::remove(mdlIniIo::IniFileName());
    QVERIFY(language::install(*qApp, true));
    w_ = freshStart();
    QVERIFY(hy3::write(dir_.filePath(QStringLiteral("7.hy3")),
                       hy3::route(3, stopName, [](int s, int c) { return c <= s ? 100 + 10 * c : 0; })));
    // Two lines the timing file cannot use: their problems are shown in the dialogs.
    QFile timing(dir_.filePath(QStringLiteral("7jikoku.csv")));
    QVERIFY(timing.open(QIODevice::WriteOnly));
    timing.write("1,20\nsoon,10\n2,999999\n");
    timing.close();
    w_.opt->Text2[0]->setText(dir_.path());
    w_.opt->Text2[1]->setText(dir_.path());
    capture::install();
    record::install();
    lcd::install();
  }

  void cleanupTestCase() {
    Forms::destroyAll();
    language::install(*qApp, false);
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(QString());
  }

  // 自動運行: idle without a route, its refusal, then running and paused with the timing file's problems.
  void autoRunInEnglish() {
    ModalWatchdog watchdog;
    operation::trip().clearRouteForTests();
    QDialog* dlg = opened([] { autorun::showDialog(); });
    QVERIFY(dlg);
    dialogs_ << dlg;
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Automatic run"));
    QStringList texts = visible::texts(dlg);
    {
      MsgBoxRecorder boxes;
      buttons(dlg)[0]->click();  // 開始 without a route
      QCOMPARE(boxes.boxes.size(), 1);
      texts << boxes.boxes[0].title + QStringLiteral(": ") + boxes.boxes[0].prompt;
    }
    setRoute();
    QTRY_VERIFY(visible::texts(dlg).join(QLatin1Char('\n')).contains(QStringLiteral("line 2:")));
    buttons(dlg)[0]->click();
    QCOMPARE(AutoRun::instance().state(), AutoRun::State::Running);
    QTRY_VERIFY(visible::texts(dlg).join(QLatin1Char('\n')).contains(QStringLiteral("Running   stop 1 / 3")));
    texts << visible::texts(dlg);
    buttons(dlg)[1]->click();  // 一時停止
    QTRY_VERIFY(visible::texts(dlg).join(QLatin1Char('\n')).contains(QStringLiteral("Paused")));
    texts << visible::texts(dlg);
    AutoRun::instance().stop();
    NO_JAPANESE(texts);
    QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("line 3: 999999 s is longer than a day")));
    dlg->close();
  }

  // 研修モード: idle, practising (the stop's name stays the bus's own), and the summary at its end.
  void trainingInEnglish() {
    ModalWatchdog watchdog;
    setRoute();
    QDialog* dlg = opened([] { training::showDialog(); });
    QVERIFY(dlg);
    dialogs_ << dlg;
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Training mode"));
    QStringList texts = visible::texts(dlg);
    MsgBoxRecorder boxes;
    buttons(dlg)[0]->click();
    QVERIFY(Training::instance().running());
    QStringList running = visible::texts(dlg);
    const QString next = running.filter(stopName(2)).value(0);
    QVERIFY2(next.endsWith(stopName(2) + QStringLiteral(" in 20 s")), qPrintable(running.join(QLatin1Char('\n'))));
    running.replaceInStrings(stopName(2), QStringLiteral("(stop)"));
    texts << running;
    buttons(dlg)[1]->click();  // 中止: the summary
    QTRY_COMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Training mode"));
    QVERIFY2(boxes.boxes[0].prompt.startsWith(QStringLiteral("Training result (2 steps)")),
             qPrintable(boxes.boxes[0].prompt));
    texts << boxes.boxes[0].prompt << visible::texts(dlg);
    NO_JAPANESE(texts);
    dlg->close();
  }

  // 運行を録画: the dialog, its refusals, and the recording's own process failing in English.
  void recordDialogInEnglish() {
    ModalWatchdog watchdog;
    setRoute();
    QDialog* dlg = opened([] { choose(QStringLiteral("運行を録画...")); });
    QVERIFY(dlg);
    dialogs_ << dlg;
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Record a run"));
    QStringList texts = visible::texts(dlg);
    const QList<QLineEdit*> edits = dlg->findChildren<QLineEdit*>();
    QLineEdit* route = edits.value(0);
    QLineEdit* out = nullptr;
    for (QLineEdit* e : edits)
      if (e->text().endsWith(QStringLiteral(".mp4"))) out = e;
    QVERIFY(route && out);
    QPushButton* start = nullptr;
    for (QPushButton* b : buttons(dlg))
      if (b->text() == QStringLiteral("Start recording")) start = b;
    QVERIFY(start);
    QFile existing(dir_.filePath(QStringLiteral("there.mp4")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    MsgBoxRecorder boxes(mb::No);
    route->clear();
    start->click();
    route->setText(QStringLiteral("999"));
    out->setText(dir_.filePath(QStringLiteral("trip.txt")));
    start->click();
    out->setText(existing.fileName());
    start->click();
    QCOMPARE(boxes.boxes.size(), 3);
    QCOMPARE(boxes.boxes[0].prompt, QStringLiteral("Enter the route number."));
    QCOMPARE(boxes.boxes[2].prompt,
             QDir::toNativeSeparators(existing.fileName()) + QStringLiteral(" already exists. Replace it?"));
    // The real program records in a process of its own: route 999 does not exist.
    record::setRecordingProgram(kApp);
    out->setText(dir_.filePath(QStringLiteral("trip.mp4")));
    start->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 4, 60000);
    QCOMPARE(boxes.boxes[3].prompt, QStringLiteral("The run could not be recorded.\r\nCannot set route 999 section 1"));
    texts << visible::texts(dlg);
    for (const RecordedBox& b : boxes.boxes) texts << b.title + QStringLiteral(": ") + b.prompt;
    NO_JAPANESE(texts);
    record::setRecordingProgram(QString());
    dlg->close();
  }

  // The progress line the recording writes and the dialog reads, in both languages.
  void progressLineBothWays() {
    for (const bool english : {true, false}) {
      QVERIFY(language::install(*qApp, english));
      const QString line = record::progressLine({3, 12, 40500});
      QCOMPARE(line, english ? QStringLiteral("Stop 3 / 12 (40 s)") : QStringLiteral("停留所 3 / 12（40 秒）"));
      record::Progress p;
      QVERIFY(record::readProgressLine(line, &p));
      QCOMPARE(p.stopsDone, 3);
      QCOMPARE(p.stops, 12);
      QCOMPARE(p.ms, qint64(40000));
      QVERIFY(!record::readProgressLine(line + QLatin1Char('x'), &p));
      QVERIFY(!record::readProgressLine(QStringLiteral("Cannot set route 3 section 12"), &p));
    }
    QVERIFY(language::install(*qApp, true));
  }

  // 撮影用表示: menus, the title's note on the factor shown, the export's dialog and messages.
  void captureViewInEnglish() {
    ModalWatchdog watchdog(20000);
    MsgBoxRecorder boxes(mb::No);
    CaptureView v(w_.board);
    v.setFactor(6);  // more than this platform's screen (800 × 600) holds
    v.show();
    QVERIFY(v.shownFactor() < 6);
    QCOMPARE(v.windowTitle(),
             QStringLiteral("Display for filming — shown at %1× to fit the screen (saved and exported at 6×)")
                 .arg(v.shownFactor()));
    QStringList texts = visible::texts(&v);
    for (QAction* menu : v.menuBar()->actions()) texts << QStringLiteral("menu: ") + menu->text();
    // The export's own dialog, read while it is open.
    QTimer::singleShot(0, this, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        texts << visible::texts(d);
        d->reject();
      }
    });
    v.exportSequence();
    QTemporaryDir out;
    qint64 ms = 0;
    v.startSequence(out.path(), 60, 60, [&ms] { return ms; });
    v.close();   // asks first; answered no
    ms = 30000;  // 1800 frames due at once: the export falls behind and says so
    v.sequence()->tick();
    QTRY_VERIFY_WITH_TIMEOUT(!v.sequence()->running(), 60000);
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[0].prompt, QStringLiteral("A picture sequence is being exported. Stop the export and close?"));
    QVERIFY2(boxes.boxes[1].prompt.contains(QStringLiteral("now 60 frames/s at 6×")),
             qPrintable(boxes.boxes[1].prompt));
    for (const RecordedBox& b : boxes.boxes) texts << b.title + QStringLiteral(": ") + b.prompt;
    texts << QStringLiteral("title: ") + v.windowTitle();
    NO_JAPANESE(texts);
    QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Frame rate:")));
    v.setFactor(3);
  }

  // 放送を書き出す (from the voice adjustment): its refusal before any announcement file was read.
  void announcementExportInEnglish() {
    QTemporaryDir dir;
    const std::unique_ptr<VoiceJTalk> voice =
        VoiceJTalk::create(dir.filePath(QStringLiteral("voice.ini")), dir.filePath(QStringLiteral("cache")));
    if (!voice) QSKIP("Open JTalk is not installed (open_jtalk, its naist-jdic dictionary or an .htsvoice voice)");
    QCOMPARE(mdlM_Tape::GetTapeCount(), 0);  // route 7 has no announcements
    MsgBoxRecorder boxes;
    annexport::exportFromDesk(nullptr, *voice, voice->settings());
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Export announcements"));
    QCOMPARE(boxes.boxes[0].prompt,
             QStringLiteral("Set a route before exporting (no announcement file has been read)."));
  }

  // 584's help and its refusals: English with --lang en or an English desktop, Japanese otherwise.
  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("english");   // a part of the error output
    QTest::addColumn<QString>("japanese");  // the same in Japanese
    QTest::newRow("pause") << QStringList{"--export-announcements", "1", "out", "--pause", "abc"} << 2
                           << "--pause: give milliseconds from 0 to 600000\n"
                           << "--pause: 0 から 600000 までのミリ秒を指定してください\n";
    QTest::newRow("export usage") << QStringList{"--export-announcements", "1"} << 2
                                  << "Usage: 584 --export-announcements ROUTE OUTDIR [--pause MS]\n"
                                  << "使い方: 584 --export-announcements ROUTE OUTDIR [--pause MS]\n";
    QTest::newRow("record values")
        << QStringList{"--record", "1",       "o.mp4", "--section", "0",   "--scale",      "9", "--fps",
                       "7",        "--board", "x",     "--size",    "3x3", "--background", "y"}
        << 2
        << "--section: give a section from 1 to 300\n--scale: give a factor from 1 to 8\n"
           "--size: give WIDTHxHEIGHT (even numbers from 16 to 7680x4320, e.g. 1920x1080)\n"
           "--board: give seg, lcd or both\n--fps: give 24, 25, 30, 50, 59.94 or 60\n"
           "--background: give green, blue, alpha or frame\n"
        << "--section: 1 から 300 までの区間を指定してください\n--scale: 1 から 8 までの倍率を指定してください\n"
           "--size: 幅x高さ（16 から 7680x4320 までの偶数、例 1920x1080）を指定してください\n"
           "--board: seg、lcd、both のどれかを指定してください\n--fps: 24、25、30、50、59.94、60 "
           "のどれかを指定してください\n"
           "--background: green、blue、alpha、frame のどれかを指定してください\n";
    QTest::newRow("record usage") << QStringList{"--record", "1"} << 2 << "Usage: 584 --record ROUTE OUT"
                                  << "使い方: 584 --record ROUTE OUT";
    QTest::newRow("stray") << QStringList{"stray"} << 2 << "584: arguments not used: stray\n"
                           << "584: 使えない引数です: stray\n";
    QTest::newRow("port") << QStringList{"--remote-port", "0"} << 2
                          << "--remote-port: give a port number from 1 to 65535\n"
                          << "--remote-port: 1 から 65535 までのポート番号を指定してください\n";
    QTest::newRow("live usage") << QStringList{"--live", "http://127.0.0.1/"} << 2
                                << "Usage: 584 --live URL --route N [--vehicle ID]\n"
                                << "使い方: 584 --live URL --route N [--vehicle ID]\n";
    QTest::newRow("live route") << QStringList{"--live", "http://127.0.0.1/", "--route", "abc"} << 2
                                << "--route: give a route number of up to 5 digits\n"
                                << "--route: 5 桁までの系統番号を指定してください\n";
    QTest::newRow("lang") << QStringList{"--lang", "ja", "--lang", "de"} << 2 << QString()
                          << "--lang: ja か en を指定してください\n";
    QTest::newRow("export fails") << QStringList{"--export-announcements", "999", "out"} << 1
                                  << "Cannot read the announcement file "
                                  << "放送ファイル ";
    QTest::newRow("record fails") << QStringList{"--record", "999", "o.mp4"} << 1 << "Cannot set route 999 section 1\n"
                                  << "系統 999 区間 1 を設定できません\n";
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    for (const bool en : {true, false}) {
      const QString want = en ? english : japanese;
      if (want.isEmpty()) continue;
      const Run r =
          run584(QStringList{QStringLiteral("--lang"), en ? QStringLiteral("en") : QStringLiteral("ja")} + args);
      QCOMPARE(r.code, code);
      QVERIFY2(r.err.contains(want), qPrintable(r.err));
      if (en) QVERIFY2(!visible::japanese(r.err), qPrintable(r.err));
    }
  }

  void help() {
    // --lang en, or an English desktop without --lang: English; Japanese otherwise (the default).
    for (const auto& [args, lang, english] :
         {std::tuple{QStringList{"--lang", "en", "--help"}, QString("ja_JP.UTF-8"), true},
          std::tuple{QStringList{"--help"}, QString("en_US.UTF-8"), true},
          std::tuple{QStringList{"--help"}, QString("C.UTF-8"), false},
          std::tuple{QStringList{"--lang", "ja", "--help"}, QString("en_US.UTF-8"), false}}) {
      const Run r = run584(args, lang);
      QCOMPARE(r.code, 0);
      QVERIFY2(visible::japanese(r.out) != english, qPrintable(r.out));
      if (english) {
        QVERIFY(r.out.contains(QStringLiteral("Tarvel fare board simulator")));
        QVERIFY(r.out.contains(QStringLiteral("--lang <ja|en>")));
        QVERIFY(r.out.contains(QStringLiteral("Shows this help.")));
      } else {
        QVERIFY(r.out.contains(QStringLiteral("Tarvel 運賃表示器シミュレーター")));
        QVERIFY(r.out.contains(QStringLiteral("このヘルプを表示します。")));
      }
    }
  }

  // Back to Japanese: the features' texts are the sources as before.
  void japaneseAgain() {
    QVERIFY(language::install(*qApp, false));
    for (const QPointer<QDialog>& d : dialogs_) delete d.data();  // made again, in the language now installed
    operation::trip().clearRouteForTests();
    QDialog* run = opened([] { autorun::showDialog(); });
    QVERIFY(run);
    QCOMPARE(run->windowTitle(), QStringLiteral("自動運行"));
    QVERIFY(visible::texts(run).contains(QStringLiteral(" QLabel: 系統が設定されていません。")));
    QDialog* training = opened([] { training::showDialog(); });
    QVERIFY(training);
    QCOMPARE(training->windowTitle(), QStringLiteral("研修モード"));
    CaptureView v(w_.board);
    v.setFactor(6);
    v.show();
    QCOMPARE(v.windowTitle(),
             QStringLiteral("撮影用表示 — 画面に収まるよう %1 倍で表示しています（保存と書き出しは 6 倍）")
                 .arg(v.shownFactor()));
    QCOMPARE(v.menuBar()->actions().value(0)->text(), QStringLiteral("ファイル(&F)"));
    v.setFactor(3);
    QVERIFY(language::install(*qApp, true));
  }
};

QTEST_MAIN(TestEnglishFeatures)
#include "tst_EnglishFeatures.moc"
