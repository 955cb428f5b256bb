// The English user interface: with --lang en's texts installed, no caption, title, tip or menu
// entry of the control panel and the options dialog is left in Japanese, nor the messages the panel
// shows; with the Japanese (the default) every text is the Japanese source again. The texts are
// read from the widgets themselves, so a caption that never went through the translation is found
// even though the translation file knows nothing of it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QDoubleSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "capture/CaptureView.h"
#include "common/FreshStart.h"
#include "common/MsgBoxRecorder.h"
#include "forms.h"
#include "import/GtfsImportDialog.h"
#include "lcd/LcdBoard.h"
#include "live/Follower.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "platform/AudioDevice.h"
#include "platform/Language.h"
#include "record/Recorder.h"
#include "remote/Remote.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceDialog.h"
#include "sound/VoiceJTalk.h"

namespace {
// Kana, kanji, Japanese punctuation and the full- and half-width forms. The ideographic space
// (U+3000) is left out: the dialogs use it only as a blank to make room for a list over it.
bool japanese(const QString& s) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if ((u >= 0x3001 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF01 && u <= 0xFF9F))
      return true;
  }
  return false;
}

// Every text a user can read on the window and its children: window titles, captions of buttons,
// labels and groups, tab texts, tool tips and the entries of the widgets' menus.
QStringList visibleTexts(QWidget* window) {
  QStringList out;
  auto add = [&out](const QObject* o, const QString& what, const QString& text) {
    if (!text.isEmpty()) out << QStringLiteral("%1 %2: %3").arg(o->objectName(), what, text);
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (w->isWindow()) add(w, QStringLiteral("title"), w->windowTitle());
    add(w, QStringLiteral("tip"), w->toolTip());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, QString::fromLatin1(w->metaObject()->className()), b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) add(w, QStringLiteral("QLabel"), l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, QStringLiteral("QGroupBox"), g->title());
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(w, QStringLiteral("tab"), t->tabText(i));
    if (auto* sp = qobject_cast<QDoubleSpinBox*>(w)) add(w, QStringLiteral("suffix"), sp->suffix());
    if (auto* t = qobject_cast<QTableWidget*>(w))
      for (int i = 0; i < t->columnCount(); ++i)
        if (t->horizontalHeaderItem(i)) add(w, QStringLiteral("column"), t->horizontalHeaderItem(i)->text());
    for (QAction* a : w->actions()) add(a, QStringLiteral("action"), a->text());
  }
  return out;
}

QStringList japaneseOnes(const QStringList& texts) {
  QStringList left;
  for (const QString& t : texts)
    if (japanese(t.section(QStringLiteral(": "), 1))) left << t;
  return left;
}
}  // namespace

class TestEnglish : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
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
