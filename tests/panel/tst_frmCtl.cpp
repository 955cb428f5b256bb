// The control panel on a real board: start-up state, keypad and wheels, route setting and its
// refusals, stepping, the refresh, display clear, the scroll bars, the version text, the close
// question, keyboard operation and the board's own reactions (labels, drag, per-cell settings).
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/mdl584_000.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"
#include "forms.h"
#include "operation/Trip.h"
#include "operation/DataIo.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "audio/Mci.h"
#include "platform/Window.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/SoundFiles.h"
#include "sound/mdlSndAPI.h"

namespace {
QString fullWidth(int n) {
  QString s;
  for (QChar c : QString::number(n)) s += QChar(0xFF10 + c.digitValue());
  return s;
}

// Fares of a small route: Col(i) at stop s is 100 + 10 * (s - i) for tickets already issued, else 0.
int demoCol(int s, int c) {
  if (c <= 30) return c <= s ? 100 + 10 * (s - c) : 0;
  if (c == 31) return s % 5;  // step-sound selector 0..4
  return 0;
}
QString demoName(int s) { return QStringLiteral("停留所%1").arg(s); }
// Names whose dots differ from stop to stop (a half-width digit after three full-width characters
// falls outside the display's cells).
QString wideName(int s) { return QStringLiteral("第") + fullWidth(s); }
}  // namespace

class TestFrmCtl : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;  // a dialog left open fails the test instead of hanging it
  QTemporaryDir dir;
  Form1* board = nullptr;
  frmCtl* panel = nullptr;
  frmOption* opt = nullptr;

  void key(int k) { panel->CommandButton1_Click(k); }
  void keys(const QString& seq) {
    for (QChar c : seq) {
      if (c == 'R') key(10);
      else if (c == 'S') key(11);
      else key(c.digitValue());
    }
  }
  QVariant cell(int i) const { return board->Degit[i]->Value(); }

  // The dots the stop-name display shows for name, drawn by a control of its own with the same settings.
  QImage dotsOf(const QString& name) const {
    ChimeiCtl_B c;
    c.ReadProperties(board->ChimeiCtl->WriteProperties());
    c.resize(board->ChimeiCtl->size());
    c.SetChimei(name);
    return c.canvas();
  }
  // Keys as the window system delivers them: queued, taken when the event loop next looks at input.
  void postKeys(Qt::Key k, int count) {
    for (int i = 0; i < count; ++i) {
      QCoreApplication::postEvent(panel, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
      QCoreApplication::postEvent(panel, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
    }
  }
  // Without a window manager a popup becomes the active window, at once or at the next wait; on a
  // desktop the panel stays active under it, as the key filter expects.
  void keepPanelActive() {
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(panel);
    QCOMPARE(QApplication::activeWindow(), panel);
  }
  void activatePanel() {
    panel->show();
    QApplication::setActiveWindow(panel);
    QVERIFY(QTest::qWaitForWindowActive(panel));
  }
  // The board shows the name and the fares of row (Col(1) = 100 + 10 * (row - 1) in the fixture).
  void verifyBoardShowsRow(int row) {
    QCOMPARE(operation::trip().curStop() + 1, row);
    QCOMPARE(cell(1).toInt(), 100 + 10 * (row - 1));
    QCOMPARE(board->ChimeiCtl->canvas(), dotsOf(wideName(row)));
    QVERIFY(board->ChimeiCtl->canvas() != dotsOf(wideName(row == 1 ? 2 : 1)));
  }

 private slots:
  void initTestCase() {
    QFile::remove(mdlIniIo::IniFileName());
    frmCtl::endProcess() = [] {};
    QVERIFY(hy3::write(dir.filePath("12.hy3"), hy3::route(5, demoName, demoCol)));
    QVERIFY(hy3::write(dir.filePath("7.hy3"), hy3::route(12, demoName, demoCol)));
  }

  void init() {
    QFile::remove(mdlIniIo::IniFileName());
    const Windows w = freshStart();
    board = w.board, panel = w.panel, opt = w.opt;
    opt->Text2[0]->setText(dir.path());
  }

  void cleanupTestCase() {
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
  }

  void startupState() {
    for (int i = 1; i <= 30; ++i) {
      QCOMPARE(board->Degit[i]->DegitStyle(), int16_t(1));
      QCOMPARE(cell(i), QVariant(QString()));
      QCOMPARE(board->lblSeiriNum[i]->text(), fullWidth(i));
    }
    QCOMPARE(board->Degit[0]->DegitStyle(), int16_t(0));
    QCOMPARE(board->pos(), QPoint(0, 0));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(panel->frameGeometry().bottomRight(), screen.bottomRight());
    QVERIFY(!panel->Command2[0]->isEnabled());
    QVERIFY(!panel->Command2[1]->isEnabled());
    QVERIFY(!panel->Check1->isEnabled());
    QCOMPARE(board->windowTitle(), QStringLiteral("Tarvel - 型番:tst_frmCtl"));
    QCOMPARE(panel->HScroll1[0]->position(), 1);
    QCOMPARE(panel->HScroll1[1]->position(), 0);
    QCOMPARE(panel->HScroll1[0]->value(), panel->HScroll1[0]->maximum());  // both start at the right end
  }

  void keypad_data() {
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("section");
    QTest::newRow("digits before 系統 go to the section") << "12" << "" << "12";
    QTest::newRow("fourth section digit ignored") << "S1234" << "" << "123";
    QTest::newRow("sixth route digit ignored") << "R123456" << "12345" << "";
    QTest::newRow("系統 empties the route display") << "R12R3" << "3" << "";
    QTest::newRow("区間 empties the section display") << "R12S45S6" << "12" << "6";
    QTest::newRow("leading zeros kept") << "R00012S003" << "00012" << "003";
  }
  void keypad() {
    QFETCH(QString, sequence);
    keys(sequence);
    QFETCH(QString, route);
    QCOMPARE(panel->Label2[0]->text(), route);
    QFETCH(QString, section);
    QCOMPARE(panel->Label2[2]->text(), section);
    QCOMPARE(panel->Label2[1]->text(), QStringLiteral("-"));
  }

  void routeSettingFromKeypadAndWheels() {
    MsgBoxRecorder boxes;
    keys("R00012S2");
    panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(operation::trip().routeText(), QStringLiteral("00012"));
    QCOMPARE(operation::trip().section(), int16_t(2));
    QCOMPARE(operation::trip().curStop(), int16_t(1));
    QCOMPARE(operation::trip().stopCount(), int16_t(5));
    QVERIFY(panel->Command2[0]->isEnabled() && panel->Command2[1]->isEnabled() && panel->Check1->isEnabled());
    QCOMPARE(cell(1), QVariant(0));                                   // below the section: the lamp test's 0
    QCOMPARE(cell(2).toInt(), 100);                                   // row 2, ticket 2
    QCOMPARE(operation::trip().ticketDate(), clk::todayMdy());
    QCOMPARE(panel->Label2[0]->text(), QStringLiteral("00012"));      // the displays keep their digits

    // The same route from the wheels: 0 0 0 1 2 and 0 0 3; an untouched wheel adds nothing.
    for (int w = 0; w < 5; ++w) panel->List2[w]->item(QStringLiteral("00012")[w].digitValue())->setSelected(true);
    panel->List3[1]->item(0)->setSelected(true);
    panel->List3[2]->item(3)->setSelected(true);
    panel->Command1_Click(0);
    QCOMPARE(operation::trip().routeText(), QStringLiteral("00012"));
    QCOMPARE(operation::trip().section(), int16_t(3));
    QCOMPARE(operation::trip().curStop(), int16_t(2));
  }

  void refusals_data() {
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("section");
    // The refusal's own text, then on a line of its own what was looked for and where, or the
    // sections the route has (route 12 of the fixture has 5 stops: sections 1 to 4).
    const QString sec = QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
    QTest::newRow("missing file") << "R99S1"
                                  << QStringLiteral("指定した系統のデータがありません...\r\n99.hy3 がありません（フォルダー: %1）")
                                         .arg(dir.path())
                                  << 1;
    QTest::newRow("section beyond the route") << "R12S5" << sec + QStringLiteral("\r\n区間は 1〜4") << 5;
    QTest::newRow("section 999 limited to 300") << "R12S999" << sec + QStringLiteral("\r\n区間は 1〜4") << 300;
  }
  void refusals() {
    MsgBoxRecorder boxes;
    keys("R7S3");
    panel->Command1_Click(1);
    QCOMPARE(operation::trip().stopCount(), int16_t(12));
    const QVariant before = cell(5);
    QFETCH(QString, sequence);
    keys(sequence);
    panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 1);
    QFETCH(QString, message);
    QCOMPARE(boxes.boxes[0].prompt, message);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("TarvelRiz4"));
    // The new entry is kept; the old route goes on.
    QFETCH(int, section);
    QCOMPARE(int(operation::trip().section()), section);
    QCOMPARE(operation::trip().stopCount(), int16_t(12));
    QCOMPARE(operation::trip().curStop(), int16_t(2));
    QCOMPARE(cell(5), before);
  }

  void stepping() {
    keys("R12S1");
    panel->Command1_Click(1);
    QCOMPARE(operation::trip().curStop(), int16_t(0));
    board->Degit[1]->setValue(QStringLiteral("x"));
    panel->Command2_Click(0);  // back at row 1: nothing at all
    QCOMPARE(operation::trip().curStop(), int16_t(0));
    QCOMPARE(cell(1), QVariant(QStringLiteral("x")));
    for (int i = 0; i < 10; ++i) panel->Command2_Click(1);
    QCOMPARE(operation::trip().curStop(), int16_t(4));  // stops at the last of five
    QCOMPARE(cell(1).toInt(), 140);
    QCOMPARE(cell(5).toInt(), 100);
    panel->Command2_Click(0);
    QCOMPARE(operation::trip().curStop(), int16_t(3));
    QCOMPARE(cell(5).toInt(), 0);
  }

  void refresh_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("lateNight");
    QTest::addColumn<int>("lowCell");
    QTest::addColumn<QVariant>("lowValue");
    QTest::addColumn<int>("highCell");
    QTest::addColumn<QVariant>("highValue");
    QTest::newRow("section 1, day fares") << 1 << false << 1 << QVariant(120) << 3 << QVariant(100);
    QTest::newRow("section 2 keeps cell 1") << 2 << false << 1 << QVariant(0) << 2 << QVariant(110);
    QTest::newRow("late night doubles") << 1 << true << 1 << QVariant(240) << 3 << QVariant(200);
  }
  void refresh() {
    QFETCH(int, section);
    keys(QStringLiteral("R12S%1").arg(section));
    panel->Command1_Click(1);
    QFETCH(bool, lateNight);
    setChk(panel->Check2, lateNight ? 1 : 0);
    while (operation::trip().curStop() < 2) panel->Command2_Click(1);
    QFETCH(int, lowCell);
    QFETCH(QVariant, lowValue);
    QCOMPARE(cell(lowCell), lowValue);
    QFETCH(int, highCell);
    QFETCH(QVariant, highValue);
    QCOMPARE(cell(highCell), highValue);
  }

  void refreshMarkersAndInformationDigits() {
    keys("R00012S1");
    panel->Command1_Click(1);
    operation::trip().routeForTests().FareData[2].Col[4] = -1;
    operation::trip().routeForTests().FareData[2].Col[5] = 20000;
    setChk(panel->Check2, 1);
    setChk(opt->Check3[0], 1);
    setChk(opt->Check3[4], 1);
    opt->Combo4[0]->setCurrentIndex(9);  // stop order in cell 10, counted from 0
    setChk(opt->Check3[2], 1);
    opt->Combo4[2]->setCurrentIndex(10);  // route number in cell 11
    setChk(opt->Check3[1], 1);
    opt->Combo4[1]->setCurrentIndex(11);  // ticket number in cell 12 ...
    setChk(opt->Check3[3], 1);
    opt->Combo4[3]->setCurrentIndex(11);  // ... and the data column in the same cell: the later wins
    opt->Combo4[4]->setCurrentIndex(30);  // column 31
    board->Degit[5]->setKeta(5);
    panel->picSeirikenPrev->image().fill(Qt::red);
    panel->DispData(2);
    QCOMPARE(cell(4), QVariant(-1));
    QCOMPARE(cell(5), QVariant(40000));  // the true doubled fare, no 16-bit wrap
    QCOMPARE(cell(10), QVariant(1));
    QCOMPARE(cell(11), QVariant(QStringLiteral("00012")));
    QCOMPARE(cell(12), QVariant(2));  // Col(31) of row 2
    QCOMPARE(panel->picSeirikenPrev->image().pixelColor(1, 1), QColor(Qt::white));
  }

  void displayClear() {
    keys("R12S1");
    panel->Command1_Click(1);
    panel->Command2_Click(1);
    const QVariant shown = cell(1);
    setChk(panel->Check1, 1);
    QCOMPARE(cell(1), QVariant(QString()));
    for (QWidget* w : {static_cast<QWidget*>(panel->Frame1[0]), static_cast<QWidget*>(panel->Frame1[1]),
                       static_cast<QWidget*>(panel->Command2[0]), static_cast<QWidget*>(panel->Frame6),
                       static_cast<QWidget*>(panel->grpM_Tape)})
      QVERIFY(!w->isEnabled());
    QVERIFY(panel->Option4[1]->isEnabled() && panel->Command4->isEnabled());
    setChk(panel->Check1, 0);
    QCOMPARE(cell(1), shown);
    QVERIFY(panel->Command2[1]->isEnabled() && panel->Frame6->isEnabled());
  }

  void scrollBarEnds() {
    panel->HScroll1[1]->setPosition(1500);
    panel->HScroll1[1]->triggerAction(QAbstractSlider::SliderToMaximum);  // the right end
    QCOMPARE(panel->Label1[1]->text(), QStringLiteral("0"));
    QCOMPARE(board->ChimeiCtl->ScrollStartWait(), 0);
    panel->HScroll1[0]->triggerAction(QAbstractSlider::SliderToMinimum);  // the left end
    QCOMPARE(panel->Label1[0]->text(), QStringLiteral("2000"));
    QCOMPARE(board->ChimeiCtl->Speed(), int16_t(2000));
    // The right arrow moves towards the right end: a smaller setting.
    panel->HScroll1[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(panel->HScroll1[0]->position(), 1999);
    QCOMPARE(board->ChimeiCtl->Speed(), int16_t(1999));
  }

  void versionText() {
    clk::setNow([] { return QDateTime(QDate(2031, 5, 1), QTime(9, 0)); });
    const QString t = frmCtl::VersionText();
    clk::setNow({});
    QVERIFY(t.endsWith("\r\n"));
    const QStringList lines = t.split("\r\n");
    QCOMPARE(lines.size(), 6);  // five lines, each ended
    QCOMPARE(lines[0], QStringLiteral("型番：tst_frmCtl"));
    QCOMPARE(lines[1], QStringLiteral("バージョン：4.0.0"));
    QCOMPARE(lines[2], QString());
    QVERIFY(lines[4].endsWith("-2031"));
  }

  void closeQuestion() {
    MsgBoxRecorder boxes(mb::No);
    int ended = 0;
    frmCtl::endProcess() = [&] { ++ended; };
    panel->close();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].prompt, QStringLiteral("Tarvelを終了しますか？"));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Tarvelの終了確認"));
    QCOMPARE(boxes.boxes[0].buttons, mb::YesNo | mb::Question);
    QCOMPARE(ended, 0);
    QVERIFY(!QFile::exists(mdlIniIo::IniFileName()));
    boxes.setAnswer(mb::Yes);
    board->ChimeiCtl->SetChimei(QStringLiteral("停留所"));
    panel->close();
    QCOMPARE(ended, 1);
    QVERIFY(QFile::exists(mdlIniIo::IniFileName()));
    frmCtl::endProcess() = [] {};
  }

  void keyboard() {
    activatePanel();
    QWidget* focus = panel->Check2;  // whatever button or box has the focus
    focus->setFocus();
    QTest::keyClicks(focus, "12");
    QCOMPARE(panel->Label2[2]->text(), QStringLiteral("12"));
    QTest::keyClick(focus, Qt::Key_Right);  // データ送り is disabled: nothing
    QCOMPARE(operation::trip().curStop(), int16_t(0));
  }

  // A whole trip without the mouse, as a button box sends it: 系統 and 区間 by R and S, リセット by
  // Enter, the steps by the arrows, then 表示消去 (C), 深夜料金 (N) and the backlight (F5 F6 F7).
  void tripFromTheKeyboard() {
    activatePanel();
    QWidget* focus = panel->Command4;  // 設定... has the focus: no key goes to it
    focus->setFocus();
    QTest::keyClicks(focus, "r7s2");
    QCOMPARE(panel->Label2[0]->text(), QStringLiteral("7"));
    QCOMPARE(panel->Label2[2]->text(), QStringLiteral("2"));
    QTest::keyClick(focus, Qt::Key_Return);
    QCOMPARE(operation::trip().stopCount(), int16_t(12));
    QCOMPARE(operation::trip().curStop(), int16_t(1));
    QTRY_VERIFY_WITH_TIMEOUT(panel->Command2[1]->isEnabled(), 10000);  // after the lamp test
    QTest::keyClick(focus, Qt::Key_PageDown);
    QCOMPARE(operation::trip().curStop(), int16_t(2));
    QTest::keyClick(focus, Qt::Key_N);
    QVERIFY(operation::trip().lateNight());
    QTest::keyClick(focus, Qt::Key_F7);
    QCOMPARE(operation::trip().backlight(), 2);
    QTest::keyClick(focus, Qt::Key_F6);
    QCOMPARE(operation::trip().backlight(), 1);
    QTest::keyClick(focus, Qt::Key_C);
    QVERIFY(operation::trip().cleared());
    QTest::keyClick(focus, Qt::Key_Right);  // held by 表示消去
    QCOMPARE(operation::trip().curStop(), int16_t(2));
    QTest::keyClick(focus, Qt::Key_C);
    QVERIFY(!operation::trip().cleared());
    QTest::keyClick(focus, Qt::Key_N);
    QVERIFY(!operation::trip().lateNight());
    QTest::keyClick(focus, Qt::Key_F5);
    QCOMPARE(operation::trip().backlight(), 0);
  }

  // The desk names the line being spoken on its buttons' tip, and the last one once it ends.
  void deskShowsTheLineSpoken() {
    emit operation::trip().announcementStarted(3, QStringLiteral("次は 市役所前です"));
    QCOMPARE(panel->cmdTapeNext->toolTip(), QStringLiteral("放送中: 3 行目「次は 市役所前です」"));
    QVERIFY(panel->grpM_Tape->toolTip().contains(QStringLiteral("放送中: 3 行目")));
    emit operation::trip().announcementEnded(3);
    QCOMPARE(panel->cmdTapeStop->toolTip(), QStringLiteral("最後の放送: 3 行目"));
  }

  // With nowhere to play sound, the run's first sound (here a wheel's click) says so once on the
  // panel, above it, in a note that takes no focus and blocks nothing; no later sound says it again.
  void noSoundDeviceSaidOnceOnThePanel() {
    const QString wav = dir.filePath("select.wav");
    QVERIFY(QFile::exists(wav) || testsounds::tone(wav, 50));
    opt->txtSelectSound[1]->setText(wav);
    mci::setAudioSink(QString());  // the desktop's own output
    audiodevice::setPlacesForTests(audiodevice::Places{});
    activatePanel();
    const QRect screen = panel->screen()->availableGeometry();
    panel->move(screen.center() - panel->rect().center());
    QTest::mouseClick(panel->List2[2]->viewport(), Qt::LeftButton, {},
                      panel->List2[2]->visualItemRect(panel->List2[2]->item(3)).center());
    QTRY_VERIFY(panel->lblNoSound && panel->lblNoSound->isVisible());
    QLabel* note = panel->lblNoSound;
    QVERIFY(note->text().startsWith(QStringLiteral("音声出力装置が見つかりません\n")));
    QVERIFY(note->isWindow() && note->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::activeWindow(), panel);
    QVERIFY(!note->geometry().intersects(panel->frameGeometry()));
    QVERIFY(screen.contains(note->geometry()));
    QVERIFY(note->geometry().bottom() < panel->frameGeometry().top() + 8);  // just above the panel
    QTest::mouseClick(note, Qt::LeftButton);
    QVERIFY(!note->isVisible());
    // Other sounds later in the run: another channel, the wheel again; the desk's tip keeps it.
    mdlSndAPI::PlaySnd(wav, QStringLiteral("S3"), 0, 0);
    QTest::mouseClick(panel->List2[2]->viewport(), Qt::LeftButton, {},
                      panel->List2[2]->visualItemRect(panel->List2[2]->item(5)).center());
    QTest::qWait(50);
    QVERIFY(!note->isVisible());
    QCOMPARE(panel->findChildren<QLabel*>().count(note), 1);
    emit operation::trip().announcementStarted(1, QStringLiteral("次は 市役所前です"));
    QVERIFY(panel->grpM_Tape->toolTip().startsWith(QStringLiteral("音声出力装置が見つかりません")));
    mdlSndAPI::CloseAllSnd();
    audiodevice::setPlacesForTests(std::nullopt);
  }

  // Each entry of the right-click menu gets a key of its own: a letter of its caption, else the next free one.
  void menuAccelerators() {
    QString used;
    const QStringList in = {"撮影用表示", "自動運行...", "GTFSから取り込み...", "メニュー(&A)", "研修モード..."};
    const QStringList want = {"撮影用表示(&A)", "自動運行(&B)...", "&GTFSから取り込み...", "メニュー(&A)",
                              "研修モード(&C)..."};
    for (int i = 0; i < in.size(); ++i) QCOMPARE(panelmenu::withAccelerator(in[i], used), want[i]);
  }

  // The focus moved with Tab shows a frame around the button; a click shows none.
  void focusFrame() {
    activatePanel();
    QWidget* ring = nullptr;
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && !qobject_cast<QAbstractButton*>(w)) ring = w;
    QVERIFY(ring);
    panel->Command4->setFocus(Qt::TabFocusReason);
    QVERIFY(ring->isVisible());
    QVERIFY(ring->geometry().contains(panel->Command4->geometry()));
    QVERIFY(ring->geometry().width() < panel->Command4->width() + 8);
    panel->Command8->setFocus(Qt::MouseFocusReason);
    QVERIFY(!ring->isVisible());
  }

  // An open popup and a focused scroll bar keep their keys: the panel neither sets a route nor steps.
  void keysStayWithPopupsAndScrollBars() {
    keys("R12S1");
    panel->Command1_Click(1);
    keys("R7S2");  // what Enter on the panel would set
    activatePanel();

    panel->Combo1->addItems({QStringLiteral("甲交通"), QStringLiteral("乙交通")});
    panel->Combo1->setCurrentIndex(0);
    panel->Combo1->showPopup();
    QTRY_VERIFY(QApplication::activePopupWidget());
    keepPanelActive();
    QWidget* list = panel->Combo1->view();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(panel->Combo1->currentIndex(), 1);
    QCOMPARE(operation::trip().stopCount(), int16_t(5));  // route 12 still set
    QCOMPARE(operation::trip().curStop(), int16_t(0));

    // The thumb moves the way the arrow points; the left end of the bars is the larger setting.
    ReversedScrollBar* bar = panel->HScroll1[0];
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(bar->position(), 2);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->position(), 1);
    QTest::keyClick(bar, Qt::Key_PageUp);
    QVERIFY(bar->position() > 2);
    QTest::keyClick(bar, Qt::Key_PageDown);
    QCOMPARE(bar->position(), 1);
    QCOMPARE(operation::trip().curStop(), int16_t(0));
    QCOMPARE(operation::trip().stopCount(), int16_t(5));
    // A key the bar has no use for still operates the panel: Enter sets route 7 from section 2.
    QTest::keyClick(bar, Qt::Key_Return);
    QCOMPARE(operation::trip().stopCount(), int16_t(12));
    QCOMPARE(operation::trip().curStop(), int16_t(1));

    // With the focus back on a button, the arrows step again.
    keepPanelActive();
    panel->Check2->setFocus();
    QTest::keyClick(panel->Check2, Qt::Key_PageDown);
    QCOMPARE(operation::trip().curStop(), int16_t(2));

    // The preview's right-click menu keeps the step keys too.
    panel->MnuHide->popup(panel->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(QApplication::activePopupWidget() == panel->MnuHide);
    keepPanelActive();
    QTest::keyClick(panel->MnuHide, Qt::Key_PageDown);
    QTest::keyClick(panel->MnuHide, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(operation::trip().curStop(), int16_t(2));
  }

  // A wheel takes its keys (digits choose, ↑ ↓ turn it) and sounds as a click on it does.
  void wheelsFromTheKeyboard_data() {
    QTest::addColumn<int>("wheel");  // 0..4 route wheels, 5..7 section wheels
    QTest::addColumn<int>("sound");  // the selection sound each kind of wheel plays
    QTest::newRow("route wheel") << 2 << 1;
    QTest::newRow("section wheel") << 6 << 0;
  }
  void wheelsFromTheKeyboard() {
    QFETCH(int, wheel);
    QFETCH(int, sound);
    const QString wav = dir.filePath("select.wav");
    QVERIFY(QFile::exists(wav) || testsounds::tone(wav, 50));
    opt->txtSelectSound[sound]->setText(wav);
    opt->txtSelectSound[1 - sound]->clear();
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    mci::setRecording(true);
    mci::clearRecorded();
    auto plays = [] {
      int n = 0;
      for (const QByteArray& c : mci::recorded()) n += c.startsWith("play ");
      return n;
    };
    activatePanel();
    QListWidget* w = wheel < 5 ? panel->List2[size_t(wheel)] : panel->List3[size_t(wheel - 5)];
    w->setFocus();
    QTest::keyClick(w, Qt::Key_3);
    QCOMPARE(w->currentRow(), 3);
    QCOMPARE(plays(), 1);
    QTest::keyClick(w, Qt::Key_Down);
    QCOMPARE(w->currentRow(), 4);
    QCOMPARE(plays(), 2);
    QTest::keyClick(w, Qt::Key_Right);  // moves nothing: no sound, and the panel does not take it
    QCOMPARE(w->currentRow(), 4);
    QCOMPARE(plays(), 2);
    QCOMPARE(panel->Label2[2]->text(), QString());  // the digit went to the wheel, not the keypad
    // A click sounds once, as it always did.
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(1)).center());
    QCOMPARE(w->currentRow(), 1);
    QCOMPARE(plays(), 3);
    mci::setRecording(false);
    mdlSndAPI::CloseAllSnd();
  }

  // The lamp test lights every segment of all 30 cells (each segment's pixels are found in a blank
  // cell of the same design, where every segment shows dim) and shows 系統選別中.
  void lampTestLightsEverySegment() {
    keys("R12S1");
    QList<QImage> faces;
    QImage name;
    auto c = connect(&operation::trip(), &operation::Trip::lampTest, this, [&](bool on) {
      if (!on) return;
      for (int i = 1; i <= 30; ++i) faces << board->Degit[i]->face();
      name = board->ChimeiCtl->canvas();
    });
    panel->Command1_Click(1);
    disconnect(c);
    QCOMPARE(faces.size(), 30);
    QCOMPARE(name, dotsOf(QStringLiteral("系統選別中")));
    for (int i = 1; i <= 30; ++i) {
      const M_Degit* cell = board->Degit[i];
      M_Degit blank;
      blank.ReadProperties(cell->WriteProperties());
      blank.setKeta(cell->Keta());
      blank.setDegitStyle(cell->DegitStyle());
      blank.setDegitSize(cell->DegitSize());
      blank.ResetDegit(false);
      const QRgb lit = colorRef(cell->DegitForeColor()).rgb(), dim = colorRef(cell->BaseForeColor()).rgb();
      const QImage& face = faces[i - 1];
      int segmentPixels = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
          const bool segment = blank.face().pixel(x, y) == dim;
          segmentPixels += segment;
          if (segment != (face.pixel(x, y) == lit))
            QFAIL(qPrintable(QStringLiteral("cell %1 at %2,%3").arg(i).arg(x).arg(y)));
        }
      QVERIFY(segmentPixels > 7 * cell->Keta());
    }
  }

  // Steps keyed during the lamp test reach the panel only at the refresh that follows it.
  void stepsKeyedDuringTheLampTest() {
    activatePanel();
    QVERIFY(hy3::write(dir.filePath("8.hy3"), hy3::route(12, wideName, demoCol)));
    keys("R8S1");
    auto c = connect(&operation::trip(), &operation::Trip::lampTest, this, [this](bool on) {
      if (!on) postKeys(Qt::Key_Right, 3);
    });
    panel->Command1_Click(1);
    disconnect(c);
    QCoreApplication::processEvents();
    verifyBoardShowsRow(4);
  }

  // A button box sends 300 steps with no delay: the board ends on the last stop, name and fares alike.
  void burstOfSteps() {
    QVERIFY(hy3::write(dir.filePath("301.hy3"), hy3::route(301, wideName, demoCol)));
    keys("R301S1");
    panel->Command1_Click(1);
    activatePanel();
    postKeys(Qt::Key_PageDown, 300);
    QCoreApplication::processEvents();
    verifyBoardShowsRow(301);
    postKeys(Qt::Key_Left, 150);
    QCoreApplication::processEvents();
    verifyBoardShowsRow(151);
  }

  void boardLabels_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("pad");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("firstPx");
    QTest::newRow("0") << 0 << 0 << "１" << "２" << "３０" << 15;
    QTest::newRow("1 padded") << 1 << 1 << "００" << "０１" << "２９" << 15;
    QTest::newRow("2") << 2 << 0 << "な し" << "１" << "２９" << 13;
    QTest::newRow("3") << 3 << 0 << "な し" << "２" << "３０" << 13;
    QTest::newRow("4") << 4 << 0 << "無 券" << "１" << "２９" << 13;
    QTest::newRow("7") << 7 << 0 << "券なし" << "２" << "３０" << 13;
    QTest::newRow("8 padded") << 8 << 1 << "券無し" << "０１" << "２９" << 13;
    QTest::newRow("10") << 10 << 0 << "" << "１" << "２９" << 13;
    QTest::newRow("11") << 11 << 0 << "" << "２" << "３０" << 13;
  }
  void boardLabels() {
    mdl584_000::SeirikenNumSet(*board, 5, 0);
    QFETCH(int, style);
    QFETCH(int, pad);
    mdl584_000::SeirikenNumSet(*board, int16_t(style), int16_t(pad));
    QFETCH(QString, first);
    QCOMPARE(board->lblSeiriNum[1]->text(), first);
    QFETCH(QString, second);
    QCOMPARE(board->lblSeiriNum[2]->text(), second);
    QFETCH(QString, last);
    QCOMPARE(board->lblSeiriNum[30]->text(), last);
    QFETCH(int, firstPx);
    QCOMPARE(board->lblSeiriNum[1]->font().pixelSize(), firstPx);
  }

  void dragOnlyOnTheSurface() {
    board->show();
    const int before = win::systemMoveRequests();
    QTest::mousePress(board, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(win::systemMoveRequests(), before);
    QTest::mousePress(board->lblSeiriNum[1], Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mousePress(board->Degit[1], Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(win::systemMoveRequests(), before);
    QTest::mousePress(board, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(win::systemMoveRequests(), before + 1);
  }

  void perCellDialogNotForUserSetFalse() {
    board->Degit[3]->setUserSet(false);
    board->Degit_DblClick(3);  // would open a modal dialog otherwise
    QVERIFY(panel->isEnabled());
  }
};

QTEST_MAIN(TestFrmCtl)
#include "tst_frmCtl.moc"
