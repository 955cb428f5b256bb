// The English user interface: with --lang en's texts installed, no caption, title, tip or menu
// entry of the control panel, the options dialog and the features' windows (the feed import, the
// smartphone server, live following, the LCD board's menu) is left in Japanese, nor the messages
// they show; with the Japanese (the default) every text is the Japanese source again. The texts are
// read from the widgets themselves, so a caption that never went through the translation is found
// even though the translation file knows nothing of it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "capture/CaptureView.h"
#include "common/FreePort.h"
#include "common/FreshStart.h"
#include "common/MsgBoxRecorder.h"
#include "common/VisibleTexts.h"
#include "forms.h"
#include "import/FeedFixture.h"
#include "import/GtfsImportDialog.h"
#include "lcd/LcdBoard.h"
#include "lcd/LcdSideFile.h"
#include "live/Follower.h"
#include "live/LiveWindow.h"
#include "live/Tracker.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "platform/AppSettings.h"
#include "platform/AudioDevice.h"
#include "platform/Language.h"
#include "record/Recorder.h"
#include "remote/Remote.h"
#include "remote/RemoteSettings.h"
#include "remote/RemoteWindow.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceDialog.h"
#include "sound/VoiceJTalk.h"

namespace {
using visible::japanese;
QStringList visibleTexts(QWidget* window) { return visible::texts(window); }

// The Japanese texts left, but for the board's own words quoted in 「」 (the ticket labels the
// options offer are the ones the board shows).
QStringList japaneseOnes(QStringList texts) {
  static const QRegularExpression quoted(QStringLiteral("「[^」]*」"));
  texts.replaceInStrings(quoted, QString());
  return visible::japaneseOnes(texts);
}
}  // namespace

class TestEnglish : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  QString writeFeed(const QString& name, const QStringList& stops, const QByteArray& fares) {
    // A feed in English: a Japanese text left in the dialog can only be the program's own.
    const QString feed = dir_.filePath(name);
    feedfix::Spec spec;
    spec.names = stops;
    spec.fares = fares;
    auto files = feedfix::files(spec);
    files["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,Depot\n";
    return QDir().mkpath(feed) && feedfix::write(files, feed) ? feed : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
    QFile::remove(mdlIniIo::IniFileName());
    frmCtl::endProcess() = [] {};
    QVERIFY(language::install(*qApp, true));
    QVERIFY(language::english());
    // The features beyond the board put their entries in the panel's menu, as at the program's start.
    freshStart();
    capture::install();
    record::install();
    QVERIFY(remote::install(0));
    lcd::install();
    live::install();
    gtfsimport::installPanelMenu();
  }

  void cleanupTestCase() {
    Forms::destroyAll();
    language::install(*qApp, false);
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(QString());
  }

  // The panel and the options dialog, every page and the panel's right-click menu, in English.
  void windowsHaveNoJapaneseLeft() {
    const Windows w = freshStart();
    QMenu menu;
    QVERIFY(!panelmenu::entries().empty());
    panelmenu::fill(&menu);
    // The note of a sound with nowhere to play it, made on the panel at the first such sound.
    audiodevice::setPlacesForTests(audiodevice::Places{});
    audiodevice::soundStarting(QString());
    QTRY_VERIFY(w.panel->lblNoSound);
    audiodevice::setPlacesForTests(std::nullopt);
    QStringList texts = visibleTexts(w.panel) + visibleTexts(w.opt);
    for (QAction* a : menu.actions()) texts << QStringLiteral("panel menu: ") + a->text();
    // The announcement desk's title once the voice is there (it starts as "unavailable").
    w.panel->grpM_Tape->setTitle(QCoreApplication::translate("frmCtl", "音合使用可"));
    texts << QStringLiteral("grpM_Tape usable: ") + w.panel->grpM_Tape->title();
    const QStringList left = japaneseOnes(texts);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
    // Spot checks against the README's table of the panel's buttons.
    QCOMPARE(w.panel->windowTitle(), QStringLiteral("Control Panel"));
    QCOMPARE(w.panel->Check1->text(), QStringLiteral("Clear display"));
    QCOMPARE(w.panel->Command4->text(), QStringLiteral("Options..."));
    QCOMPARE(w.opt->windowTitle(), QStringLiteral("Options"));
  }

  // The panel keeps the Japanese places and sizes: every English caption still fits its control as
  // the control lays it out, at the font it is drawn with, and no font is below 6 pt (8 px). The
  // room each kind of control gives its caption is its style's (or its own painting's) text area.
  void captionsFitTheirControls() {
    const Windows w = freshStart();
    QStringList clipped;
    int captions = 0;
    for (QWidget* c : w.panel->findChildren<QWidget*>()) {
      // The keypad's display ("-" between the numbers) and the preview's ">>" are the same in
      // Japanese, where they are cut as the panel has always cut them.
      if (std::count(w.panel->Label2.begin(), w.panel->Label2.end(), c) || c == w.panel->Check4) continue;
      QRect room;
      int flags = 0;
      QString text;
      if (auto* b = qobject_cast<QPushButton*>(c)) {
        text = b->text();
        if (b == w.panel->Command2[0] || b == w.panel->Command2[1]) {
          // The tall step buttons draw their caption themselves, wrapped between words.
          room = b->rect().adjusted(1, 2, -1, -2);
          flags = Qt::AlignCenter | Qt::TextWordWrap;
        } else {
          QStyleOptionButton o;
          o.initFrom(b);
          o.text = text;
          room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
          flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        }
      } else if (auto* k = qobject_cast<QCheckBox*>(c)) {
        QStyleOptionButton o;
        o.initFrom(k);
        o.text = text = k->text();
        room = k->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, k);
        flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
      } else if (auto* l = qobject_cast<QLabel*>(c)) {
        text = l->text();
        room = l->contentsRect();
        flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
      } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
        // The panel's groups write their title in the 14 px band above their frame, 3 px in.
        text = g->title();
        room = QRect(3, 0, g->width() - 3, 14);
        flags = Qt::AlignLeft | Qt::AlignBottom;
      }
      if (text.isEmpty()) continue;
      ++captions;
      const QRect need = QFontMetrics(c->font()).boundingRect(room, flags, text);
      const int px = QFontInfo(c->font()).pixelSize();
      if (!room.contains(need) || px < 8)
        clipped << QStringLiteral("%1 \"%2\": needs %3×%4 at %5 px, has %6×%7")
                       .arg(c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                      : c->objectName(),
                            text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(px)
                       .arg(room.width())
                       .arg(room.height());
    }
    QVERIFY(captions >= 25);  // every button, label and group with a caption was looked at
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("clipped:\n") + clipped.join(QLatin1Char('\n'))));
  }

  // The panel's messages: the question before quitting and the version text.
  void messagesInEnglish() {
    const Windows w = freshStart();
    MsgBoxRecorder boxes(mb::No);
    w.panel->close();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].prompt, QStringLiteral("Quit Tarvel?"));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Quit Tarvel"));
    const QString version = frmCtl::VersionText();
    QVERIFY2(!japanese(version), qPrintable(version));
    QVERIFY(version.contains(QStringLiteral("Version: 4.0.0")));
  }

  // The voice adjustment (調整 on the announcement desk). The sentence to try the voice on is the
  // bus's own Japanese and sits in an edit field, which is not read here.
  void voiceDialogInEnglish() {
    QTemporaryDir dir;
    const std::unique_ptr<VoiceJTalk> voice =
        VoiceJTalk::create(dir.filePath(QStringLiteral("voice.ini")), dir.filePath(QStringLiteral("cache")));
    if (!voice) QSKIP("Open JTalk is not installed (open_jtalk, its naist-jdic dictionary or an .htsvoice voice)");
    VoiceDialog dlg(*voice);
    const QStringList left = japaneseOnes(visibleTexts(&dlg));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Voice adjustment"));
  }

  // GTFSから取り込み: the dialog with a feed read, its summary and warnings, the message after the
  // import, the question before a re-import replaces the files with what changes, and a refusal.
  void importDialogInEnglish() {
    const Windows w = freshStart();
    QVERIFY(QDir().mkpath(dir_.filePath("fares")) && QDir().mkpath(dir_.filePath("tapes")));
    w.opt->Text2[0]->setText(dir_.filePath("fares"));
    w.opt->Text2[1]->setText(dir_.filePath("tapes"));
    // Café: é has no place in Shift_JIS, refused until it may be replaced (then a warning).
    const QString three = writeFeed("three", {"Main St", "Café", "Depot"}, "F1,210,JPY,0,0\n");
    const QString four = writeFeed("four", {"Main St", "Elm St", "Oak St", "Depot"}, "F1,210,JPY,0,0\n");
    const QString dollars = writeFeed("dollars", {"Main St", "Elm St", "Depot"}, "F1,2.50,USD,0,0\n");
    QVERIFY(!three.isEmpty() && !four.isEmpty() && !dollars.isEmpty());

    GtfsImportDialog d;
    QSignalSpy loaded(&d, &GtfsImportDialog::loaded);
    auto open = [&](const QString& feed) {
      loaded.clear();
      d.openFeed(feed);
      return loaded.wait(10000) && loaded.first().first().toBool() && d.choose(QStringLiteral("T1"));
    };
    QVERIFY(open(three));
    QVERIFY(!d.result().ok);
    QStringList texts = {QStringLiteral("refused: ") + d.summary->text()};
    QVERIFY2(d.summary->text().startsWith(QStringLiteral("This trip cannot be imported:\nThe character \"é\" (U+00E9) "
                                                         "of stop 2 \"Café\" cannot be written in Shift_JIS")),
             qPrintable(d.summary->text()));
    d.replaceUnwritable->setChecked(true);
    QVERIFY2(d.result().ok, qPrintable(d.result().errors.join('\n')));
    d.routeNumber->clear();  // the hint beside the empty number box
    texts += visibleTexts(&d);
    QVERIFY2(!d.numberHint->text().isEmpty(), "no hint for the empty number");
    QStringList left = japaneseOnes(texts);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
    QCOMPARE(d.windowTitle(), QStringLiteral("Import from GTFS"));
    QVERIFY2(d.summary->text().startsWith(QStringLiteral("Route 101 (R1), trip T1, Depot\nStops: 3, tickets: ")) &&
                 d.summary->text().contains(QStringLiteral("\nNote: The character \"é\" (U+00E9) of stop 2")),
             qPrintable(d.summary->text()));
    // The day chosen: the list and the summary say which.
    d.serviceDay->setCurrentIndex(1);
    QVERIFY2(!japanese(d.summary->text()) && d.summary->text().contains(QStringLiteral("Weekdays")),
             qPrintable(d.summary->text()));
    d.serviceDay->setCurrentIndex(0);
    QVERIFY(d.choose(QStringLiteral("T1")));

    // Imported: the message says as what and how to start.
    d.routeNumber->setText(QStringLiteral("77"));
    {
      MsgBoxRecorder boxes;
      QVERIFY(d.importChosen());
      QCOMPARE(boxes.boxes.size(), 1);
      QCOMPARE(boxes.boxes[0].title, QStringLiteral("Import from GTFS"));
      QVERIFY2(boxes.boxes[0].prompt.startsWith(QStringLiteral("Imported as route 77 (stops: 3, tickets: ")) &&
                   !japanese(boxes.boxes[0].prompt),
               qPrintable(boxes.boxes[0].prompt));
    }
    // A longer trip as the same number: the question lists what changes; answered 中止 (Cancel).
    QVERIFY(open(four));
    d.routeNumber->setText(QStringLiteral("77"));
    QStringList question;
    QTimer::singleShot(0, [&question] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      question = visibleTexts(box);
      for (auto* e : box->findChildren<QPlainTextEdit*>()) question << QStringLiteral("changes: ") + e->toPlainText();
      static_cast<QDialog*>(box)->reject();
    });
    QVERIFY(!d.importChosen());
    QVERIFY2(question.join('\n').contains(QStringLiteral("Number of stops: 3 → 4")), qPrintable(question.join('\n')));
    left = japaneseOnes(question);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
    // A feed in dollars is refused, and says how it could be taken.
    QVERIFY(open(dollars));
    QVERIFY(!d.result().ok);
    QVERIFY2(d.summary->text().startsWith(QStringLiteral("This trip cannot be imported:\nThe fares are in USD")) &&
                 !japanese(d.summary->text()),
             qPrintable(d.summary->text()));
    // A feed that cannot be read.
    loaded.clear();
    d.openFeed(dir_.filePath("no-such-feed"));
    QVERIFY(loaded.wait(10000));
    QVERIFY2(!japanese(d.summary->text()), qPrintable(d.summary->text()));
  }

  // スマートフォン操作: the window stopped and running, its status, the QR code's place and the
  // question before a new key.
  void remoteWindowInEnglish() {
    remote::Service& svc = remote::Service::instance();
    remote::RemoteWindow win;
    QStringList texts = visibleTexts(&win);
    QCOMPARE(win.windowTitle(), QStringLiteral("Control from a smartphone"));
    QCOMPARE(win.lblStatus->text(), QStringLiteral("Stopped"));
    remote::Settings s = remote::load();
    s.enabled = true;
    s.port = testport::freePort();
    s.keyOnLoopback = true;  // a key to show, hide and renew
    svc.apply(s);
    QTRY_VERIFY_WITH_TIMEOUT(svc.running(), 8000);
    QCOMPARE(win.lblStatus->text(), QStringLiteral("Running: port %1, from this PC only, connections: 0").arg(s.port));
    texts += visibleTexts(&win);
    win.cmdReveal->click();
    texts += visibleTexts(&win);
    {
      MsgBoxRecorder boxes(mb::No);
      win.cmdRenew->click();
      QCOMPARE(boxes.boxes.size(), 1);
      texts << QStringLiteral("renew question: ") + boxes.boxes[0].prompt;
      QCOMPARE(boxes.boxes[0].title, QStringLiteral("Control from a smartphone"));
    }
    s.enabled = false;
    s.keyOnLoopback = false;
    svc.apply(s);
    QTRY_VERIFY_WITH_TIMEOUT(!svc.running(), 8000);
    const QStringList left = japaneseOnes(texts);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
  }

  // 実車に合わせて運行: the window, and the follower's states and reasons (no route set: refused).
  void liveWindowInEnglish() {
    freshStart();
    live::LiveWindow* w = live::LiveWindow::instance();
    w->startWith(QString(), QString());
    QStringList texts = visibleTexts(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Follow a real bus"));
    QCOMPARE(w->stateLabel()->text(), QStringLiteral("Cannot fetch"));
    QVERIFY2(texts.filter(QStringLiteral(": Set a route first")).size() == 1, qPrintable(texts.join('\n')));
    for (auto st : {live::State::Idle, live::State::Waiting, live::State::Following, live::State::Unreachable,
                    live::State::VehicleGone, live::State::Ended})
      texts << QStringLiteral("state: ") + live::stateText(st);
    // The tracker's reasons reach the window's status line and log.
    live::Tracker tracker{live::RouteStops{}};
    const live::Decision d = tracker.update(live::Observation{}, 1, 0);
    QCOMPARE(d.reason, QStringLiteral("No stop information"));
    const QStringList left = japaneseOnes(texts);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
    w->close();
  }

  // The LCD board's window titles and its right-click menu (the picture is the bus's and stays).
  void lcdMenuInEnglish() {
    LcdBoard* b = lcd::board();
    QVERIFY(b);
    QCOMPARE(b->windowTitle(), QStringLiteral("LCD board"));
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &e);
    QStringList texts = visibleTexts(b);
    int entries = 0;
    for (QMenu* m : b->findChildren<QMenu*>()) {
      entries += int(m->actions().size());
      m->close();
    }
    QVERIFY2(entries > 20, qPrintable(texts.join('\n')));
    QVERIFY2(texts.filter(QStringLiteral("Languages shown")).size() == 1, qPrintable(texts.join('\n')));
    // The right screen in a window of its own.
    b->setScreens(LcdBoard::Screens::TwoWindows);
    QStringList titles;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t != b && t->windowTitle().startsWith(QStringLiteral("LCD board"))) titles << t->windowTitle();
    b->setScreens(LcdBoard::Screens::One);
    QCOMPARE(titles, QStringList{QStringLiteral("LCD board (right screen)")});
    // What its message box lists of a side file's faults.
    const lcd::SideFile side = lcd::parseSideFile("frobnicate,1\nstop,x\n");
    QCOMPARE(side.problems.size(), 2);
    QCOMPARE(side.problems[0].message(),
             QStringLiteral("line 1, column 1: \"frobnicate\" is not a kind of line (destination, stop, ic, child, "
                            "colour, style or transfer)"));
    texts << QStringLiteral("side file: ") + side.problems[1].message();
    const QStringList left = japaneseOnes(texts);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("untranslated:\n") + left.join(QLatin1Char('\n'))));
  }

  // Back to Japanese: every text is the Japanese source as before, none of the English remains.
  void japaneseAgain() {
    QVERIFY(language::install(*qApp, false));
    QVERIFY(!language::english());
    const Windows w = freshStart();
    QCOMPARE(w.panel->windowTitle(), QStringLiteral("集中操作盤"));
    QCOMPARE(w.panel->Check1->text(), QStringLiteral("表示消去"));
    QCOMPARE(w.opt->windowTitle(), QStringLiteral("オプション"));
    QCOMPARE(w.opt->Option1[0]->text(), QStringLiteral("運賃データと　放送用データ"));
    QCOMPARE(frmCtl::VersionText().split(QStringLiteral("\r\n")).value(1), QStringLiteral("バージョン：4.0.0"));
    // The features' windows too.
    QCOMPARE(GtfsImportDialog().windowTitle(), QStringLiteral("GTFSから取り込み"));
    remote::RemoteWindow remoteWindow;
    QCOMPARE(remoteWindow.windowTitle(), QStringLiteral("スマートフォンから操作"));
    QCOMPARE(remoteWindow.lblStatus->text(), QStringLiteral("停止中"));
    QCOMPARE(live::LiveWindow().windowTitle(), QStringLiteral("実車に合わせて運行"));
    QCOMPARE(live::stateText(live::State::Following), QStringLiteral("追従中"));
    QCOMPARE(live::Tracker{live::RouteStops{}}.update(live::Observation{}, 1, 0).reason,
             QStringLiteral("停留所の情報がありません"));
    QCOMPARE(LcdBoard().windowTitle(), QStringLiteral("液晶表示器"));
    // The Japanese panel's fonts are the ones its layout gives, none made smaller to fit: these
    // captions have their own pixel sizes, every other button, label and group the panel's font.
    const int usual = QFontInfo(w.panel->font()).pixelSize();
    QHash<const QWidget*, std::pair<int, bool>> own{{w.panel->Label5, {19, false}},
                                                    {w.panel->CommandButton1[10], {11, false}},
                                                    {w.panel->CommandButton1[11], {11, false}}};
    for (QLabel* l : w.panel->Label2) own[l] = {19, false};
    for (int k = 0; k <= 9; ++k) own[w.panel->CommandButton1[size_t(k)]] = {21, true};
    for (QWidget* c : w.panel->findChildren<QWidget*>()) {
      if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QLabel*>(c) && !qobject_cast<QGroupBox*>(c)) continue;
      const QFontInfo f(c->font());
      const auto want = own.value(c, {usual, w.panel->font().bold()});
      QVERIFY2(
          f.pixelSize() == want.first && f.bold() == want.second,
          qPrintable(
              QStringLiteral("%1 at %2 px").arg(QString::fromLatin1(c->metaObject()->className())).arg(f.pixelSize())));
    }
    language::install(*qApp, true);
  }

  // The choice of language: --lang wins; without it the desktop's language decides.
  void choosing() {
    char prog[] = "584", lang[] = "--lang", en[] = "en", ja[] = "ja", eq[] = "--lang=en";
    char* a1[] = {prog, lang, en};
    QCOMPARE(language::fromArguments(3, a1), QStringLiteral("en"));
    char* a2[] = {prog, eq};
    QCOMPARE(language::fromArguments(2, a2), QStringLiteral("en"));
    char* a3[] = {prog, lang, ja};
    QVERIFY(!language::wantsEnglish(language::fromArguments(3, a3)));
    char* a4[] = {prog, lang};
    QCOMPARE(language::fromArguments(2, a4), QString());
    QVERIFY(language::wantsEnglish(QStringLiteral("en")));
    QVERIFY(!language::wantsEnglish(QStringLiteral("de")));
  }
};

QTEST_MAIN(TestEnglish)
#include "tst_English.moc"
