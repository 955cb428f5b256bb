// The English user interface: with --lang en's texts installed, no caption, title, tip or menu
// entry of the control panel and the options dialog is left in Japanese, nor the messages the panel
// shows; with the Japanese (the default) every text is the Japanese source again. The texts are
// read from the widgets themselves, so a caption that never went through the translation is found
// even though the translation file knows nothing of it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "capture/CaptureView.h"
#include "common/FreshStart.h"
#include "common/MsgBoxRecorder.h"
#include "common/VisibleTexts.h"
#include "forms.h"
#include "import/GtfsImportDialog.h"
#include "lcd/LcdBoard.h"
#include "live/Follower.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "platform/Language.h"
#include "record/Recorder.h"
#include "remote/Remote.h"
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
