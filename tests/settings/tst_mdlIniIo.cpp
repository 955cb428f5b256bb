// The settings file against the real windows: a file written from the tables restores every control,
// a save after start-up reads back identically, damaged files stop the restore with the loader's
// message, and a failed save keeps the previous file whole.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <cstring>
#include <functional>

#include "IniBytes.h"
#include "SettingsFixture.h"
#include "board/ChimeiCtl_B.h"
#include "common/MsgBoxRecorder.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"

namespace {
const QString kLoaderModule = QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()");

QString failure(int code) { return QStringLiteral("エラー Code:%1\r\n内容:%2").arg(code).arg(rtDescription(code)); }

// A file with a distinct value in most fields, written field by field from the tables.
QByteArray handWritten() {
  IniBytes w;
  w.text(QStringLiteral("D:\\運賃")).text(QStringLiteral("abc漢字"));
  w.i16(0).i32(0x010203).i32(0x040506).i32(0x070809).i16(5).i16(1);
  // Option3 (0),(1),(7),(6),(3),(2),(4),(5): individual panels, OFF user, ON1 built-in, ON2 neither.
  w.i16(0).i16(-1).i16(0).i16(-1).i16(-1).i16(0).i16(0).i16(0);
  w.text(QStringLiteral("no-such-folder/off.bmp")).text(QString()).text(QStringLiteral("on2.jpg"));
  w.i32(0x111111).i32(0x222222).i32(0x333333);
  // Check3(0), Combo4(0), Check3(4), Check3(1), Combo4(1), Check3(2), Combo4(2), Check3(3), Combo4(4), Combo4(3).
  w.i16(1).i16(2).i16(1).i16(0).i16(3).i16(1).i16(4).i16(0).i16(149).i16(5);
  w.i32(0x444444).i32(0x555555).i16(-1).i16(1);
  w.text(QStringLiteral("s0.wav")).text(QStringLiteral("s1.wav"));
  w.i16(0).i16(-1).i16(0).i16(0);  // Option2 (0),(1); Option6 (0),(1) both cleared
  w.text(QStringLiteral("s7.mp3")).i16(77);
  w.text(QStringLiteral("s8.wav")).text(QStringLiteral("s9.wav")).text(QStringLiteral("s10.wav"));
  w.i16(-1).i16(0).i16(0).i16(-1);  // Option2 (2),(3); Option7 (0),(1)
  w.text(QStringLiteral("s3.wav")).text(QStringLiteral("s4.wav")).text(QStringLiteral("s5.wav"));
  w.text(QStringLiteral("s6.mid"));
  w.i16(0).text(QString()).i16(0).i16(0).i16(-1).text(QStringLiteral("2009/02/05"));
  w.i16(1).i32(1500).i32(2500).i16(1).i16(0).i32(1500).i32(3000);  // panel at 100, 200 px
  w.i32(750).i32(1500);                                            // board at 50, 100 px
  for (int i = 0; i < 17; ++i) w.i32(0x00200000 + i);
  w.i16(30);
  for (int i = 0; i < 30; ++i) w.i16(i % 2).i16(i % 3).i16(i % 3);  // Shift, ZeroMode, FillZero
  return w.b;
}

// A good file with markers: Text2(0) is restored first, txtSeiriPlgDir late and the board's position last.
IniFile marked() {
  IniFile f;
  f.DataDir.FareDir = QStringLiteral("before");
  f.SeirikenPrev.txtSeiriPlgDir = QStringLiteral("after");
  f.SeirikenPrev.Label10 = QStringLiteral("2024/05/06");
  f.CtrlData.Left = 1500;
  f.CtrlData.Top = 1500;
  f.Form = {750, 1500};
  return f;
}
}  // namespace

// Every control of the dialog as the operator sees it: value, text, enabled and shown.
QStringList dialogState(frmOption& o) {
  QStringList out;
  for (QWidget* w : o.findChildren<QWidget*>()) {
    QString line = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                   QString::number(w->isEnabledTo(&o)) + QString::number(w->isVisibleTo(&o));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) line += QLatin1Char(' ') + QString::number(chk(b)) + b->text();
    if (auto* c = qobject_cast<ColorButton*>(w)) line += QStringLiteral(" #%1").arg(c->faceColor(), 6, 16);
    if (auto* e = qobject_cast<QLineEdit*>(w)) line += QLatin1Char(' ') + e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) line += QLatin1Char(' ') + l->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) line += QLatin1Char(' ') + QString::number(c->currentIndex());
    out << line;
  }
  return out;
}

class tst_mdlIniIo : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString file_;

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("board.in4"));
    QFile::remove(file_);
  }
  void cleanupTestCase() {
    mdlIniIo::setIniFileNameForTests(QString());
    Forms::destroyAll();
  }

  void fileNameIsBesideTheExecutable() {
    mdlIniIo::setIniFileNameForTests(QString());
    QCOMPARE(mdlIniIo::IniFileName(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                                          QDir::separator() + QStringLiteral("tst_mdlIniIo.in4"));
  }

  void noFileKeepsTheStartUpValues() {
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QVERIFY(boxes.boxes.isEmpty());
    frmOption& o = Forms::frmOption();
    QCOMPARE(o.Combo3->currentIndex(), -1);
    QCOMPARE(Forms::Form1().ChimeiCtl->FontMode(), int16_t(-1));
    QCOMPARE(chk(o.Check1), 1);
    QVERIFY(o.Frame3->isEnabled());
    QCOMPARE(o.Label10->text(), QStringLiteral("2024/05/06"));
  }

  void handWrittenFileRestoresEveryControl() {
    fixture::writeFile(file_, handWritten());
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QCOMPARE(boxes.boxes.size(), 0);
    frmOption& o = Forms::frmOption();
    frmCtl& c = Forms::frmCtl();
    Form1& b = Forms::Form1();

    QCOMPARE(o.Text2[0]->text(), QStringLiteral("D:\\運賃"));
    QCOMPARE(o.Text2[1]->text(), QStringLiteral("abc漢字"));
    QCOMPARE(chk(o.Check1), 0);
    QVERIFY(!o.Frame3->isEnabledTo(o.Frame1[1]));  // unchecked in the file: the label frame is off
    QCOMPARE(o.Command5[0]->faceColor(), 0x010203u);
    QCOMPARE(o.Command5[2]->faceColor(), 0x070809u);
    QCOMPARE(o.Combo2->currentIndex(), 5);
    QCOMPARE(chk(o.Check2), 1);
    const int opt3[8] = {0, -1, 0, -1, 0, 0, -1, 0};  // by index 0..7
    for (int i = 0; i < 8; ++i) QCOMPARE(opt(o.Option3[i]), opt3[i]);
    QCOMPARE(o.txtSelectPanel[0]->text(), QStringLiteral("no-such-folder/off.bmp"));
    QCOMPARE(o.txtSelectPanel[2]->text(), QStringLiteral("on2.jpg"));

    QCOMPARE(o.Command8[1]->faceColor(), 0x222222u);
    const int check3[5] = {1, 0, 1, 0, 1};
    for (int i = 0; i < 5; ++i) QCOMPARE(chk(o.Check3[i]), check3[i]);
    const int combo4[5] = {2, 3, 4, 5, 149};
    for (int i = 0; i < 5; ++i) QCOMPARE(o.Combo4[i]->currentIndex(), combo4[i]);
    const bool combo4On[5] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i) QCOMPARE(o.Combo4[i]->isEnabledTo(o.Frame5[1]), combo4On[i]);
    QVERIFY(o.Check3[4]->isEnabledTo(o.Frame5[1]));
    QCOMPARE(o.M_Degit1->BackColor(), 0x111111u);
    QCOMPARE(o.M_Degit1->DegitForeColor(), 0x333333u);

    QCOMPARE(o.Command9[0]->faceColor(), 0x444444u);
    QCOMPARE(o.Combo3->currentIndex(), -1);
    QCOMPARE(chk(o.Check4), 1);

    QCOMPARE(o.txtSelectSound[0]->text(), QStringLiteral("s0.wav"));
    QCOMPARE(o.txtSelectSound[7]->text(), QStringLiteral("s7.mp3"));
    QCOMPARE(o.txtSelectSound[10]->text(), QStringLiteral("s10.wav"));
    QCOMPARE(o.txtSelectSound[6]->text(), QStringLiteral("s6.mid"));
    QCOMPARE(o.Combo1->currentIndex(), 77);
    QCOMPARE(opt(o.Option2[0]), 0);
    QCOMPARE(opt(o.Option2[1]), -1);
    QCOMPARE(opt(o.Option6[0]), 0);  // both cleared: no selection
    QCOMPARE(opt(o.Option6[1]), 0);
    QCOMPARE(opt(o.Option2[2]), -1);
    QCOMPARE(opt(o.Option7[0]), 0);
    QCOMPARE(opt(o.Option7[1]), -1);
    QCOMPARE(chk(o.chkUseSeiriPrev), 0);
    QCOMPARE(opt(o.Option4[2]), -1);
    QCOMPARE(opt(o.Option4[0]), 0);
    QCOMPARE(o.Label10->text(), QStringLiteral("2009/02/05"));

    QCOMPARE(c.HiddenFace, int16_t(1));
    QCOMPARE(c.HScroll1[0]->position(), 1500);
    QCOMPARE(c.HScroll1[1]->position(), 2500);
    QCOMPARE(chk(c.Check2), 1);
    QCOMPARE(chk(c.Check4), 0);
    QCOMPARE(c.pos(), QPoint(100, 200));
    QCOMPARE(b.pos(), QPoint(50, 100));
    QCOMPARE(mdlIniIo::Ini.CustColors[16], 0x00200010u);

    for (int i = 1; i <= 30; ++i) {
      QCOMPARE(b.Degit[i]->Shift(), int16_t((i - 1) % 2));
      QCOMPARE(b.Degit[i]->ZeroMode(), int16_t((i - 1) % 3));
      QCOMPARE(b.Degit[i]->FillZero(), int16_t((i - 1) % 3));
      QCOMPARE(b.Degit[i]->BaseForeColor(), 0x222222u);
      QCOMPARE(b.Degit[i]->Value().toString(), QStringLiteral(" "));
    }
    for (M_Degit* clock : b.TimeDegit) QCOMPARE(clock->BackColor(), 0x111111u);
    QCOMPARE(b.ChimeiCtl->BackColor(), 0x444444u);
    QCOMPARE(b.ChimeiCtl->ForeColor(), 0x555555u);
    QCOMPARE(b.ChimeiCtl->FontMode(), int16_t(-1));
    QVERIFY(b.ChimeiCtl->FontBold());
    QVERIFY(b.lblSeiriNum[1]->isHidden());

    // Saved again without a change, the file comes back byte for byte.
    mdlIniIo::SaveIni();
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(fixture::readFile(file_), handWritten());
  }

  // Start-up leaves the options dialog unbuilt; built later it shows what the dialog shows when the
  // same values are keyed into its controls in the file's order, its own reactions running.
  void dialogBuiltAfterTheRestoreShowsTheSame() {
    fixture::writeFile(file_, handWritten());
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QCOMPARE(boxes.boxes.size(), 0);
    QVERIFY(!Forms::frmOptionExists());
    const QStringList lazily = dialogState(Forms::frmOption());

    IniFile f;
    QCOMPARE(ini::parse(handWritten(), f), 0);
    fixture::startUp(QString());
    frmOption& o = Forms::frmOption();
    const PanelInfo& p = f.Panel;
    o.Text2[0]->setText(f.DataDir.FareDir);
    o.Text2[1]->setText(f.DataDir.TapeDir);
    setChk(o.Check1, p.Check1);
    for (int k = 0; k < 3; ++k) o.Command5[k]->setFaceColor(p.Command5[k]);
    o.Combo2->setCurrentIndex(p.Combo2);
    setChk(o.Check2, p.Check2);
    const int16_t opt3[8] = {p.Option3_0, p.Option3_1, p.Option3_7, p.Option3_6,
                             p.Option3_3, p.Option3_2, p.Option3_4, p.Option3_5};
    const int opt3Index[8] = {0, 1, 7, 6, 3, 2, 4, 5};
    for (int i = 0; i < 8; ++i) setOpt(o.Option3[opt3Index[i]], opt3[i]);
    for (int k = 0; k < 3; ++k) o.txtSelectPanel[k]->setText(p.txtSelectPanel[k]);
    const DegitInfo& d = f.Degit;
    for (int k = 0; k < 3; ++k) o.Command8[k]->setFaceColor(d.Command8[k]);
    setChk(o.Check3[0], d.Check3_0);
    o.Combo4[0]->setCurrentIndex(d.Combo4_0);
    setChk(o.Check3[4], d.Check3_4);
    setChk(o.Check3[1], d.Check3_1);
    o.Combo4[1]->setCurrentIndex(d.Combo4_1);
    setChk(o.Check3[2], d.Check3_2);
    o.Combo4[2]->setCurrentIndex(d.Combo4_2);
    setChk(o.Check3[3], d.Check3_3);
    o.Combo4[4]->setCurrentIndex(d.Combo4_4);
    o.Combo4[3]->setCurrentIndex(d.Combo4_3);
    for (int k = 0; k < 2; ++k) o.Command9[k]->setFaceColor(f.Chimei.Command9[k]);
    o.Combo3->setCurrentIndex(f.Chimei.Combo3);
    setChk(o.Check4, f.Chimei.Check4);
    const SoundInfo& s = f.Sound;
    const QString* texts[11] = {&s.txtSelectSound0, &s.txtSelectSound1, nullptr,
                                &s.txtSelectSound3, &s.txtSelectSound4, &s.txtSelectSound5,
                                &s.txtSelectSound6, &s.txtSelectSound7, &s.txtSelectSound8,
                                &s.txtSelectSound9, &s.txtSelectSound10};
    for (int i = 0; i < 11; ++i)
      if (texts[i]) o.txtSelectSound[i]->setText(*texts[i]);
    setOpt(o.Option6[0], s.Option6_0);
    setOpt(o.Option6[1], s.Option6_1);
    setOpt(o.Option2[0], s.Option2_0);
    setOpt(o.Option2[1], s.Option2_1);
    o.Combo1->setCurrentIndex(s.Combo1);
    setOpt(o.Option7[0], s.Option7_0);
    setOpt(o.Option7[1], s.Option7_1);
    setOpt(o.Option2[2], s.Option2_2);
    setOpt(o.Option2[3], s.Option2_3);
    const SeirikenPrevInfo& sp = f.SeirikenPrev;
    setChk(o.chkUseSeiriPrev, sp.chkUseSeiriPrev);
    o.txtSeiriPlgDir->setText(sp.txtSeiriPlgDir);
    setOpt(o.Option4[0], sp.Option4_0);
    setOpt(o.Option4[1], sp.Option4_1);
    setOpt(o.Option4[2], sp.Option4_2);
    o.Label10->setText(sp.Label10);
    QCOMPARE(dialogState(o), lazily);
  }

  void saveAfterStartUpIs428BytesAndReadsBack() {
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    mdlIniIo::SaveIni();
    const QByteArray first = fixture::readFile(file_);
    QCOMPARE(first.size(), 428);
    IniFile f;
    QCOMPARE(ini::parse(first, f), 0);
    QCOMPARE(f.SeirikenPrev.Label10, QStringLiteral("2024/05/06"));
    QCOMPARE(f.Panel.Check1, int16_t(1));
    QCOMPARE(f.Chimei.Combo3, int16_t(-1));
    QCOMPARE(f.CtrlData.HScroll1_0, 1);

    fixture::startUp(file_);
    mdlIniIo::SaveIni();
    QCOMPARE(fixture::readFile(file_), first);
    QVERIFY(boxes.boxes.isEmpty());
  }

  void folderTextCountsShiftJisBytes() {
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    Forms::frmOption().Text2[0]->setText(QStringLiteral("abc漢字"));
    mdlIniIo::SaveIni();
    const QByteArray b = fixture::readFile(file_);
    QCOMPARE(b.left(2), QByteArray("\x07\x00", 2));
    QCOMPARE(b.mid(2, 7), sjis::encode(QStringLiteral("abc漢字")));
    QCOMPARE(b.size(), 435);
  }

  // Positions outside the screen (a monitor that is gone) put the windows on the screen's nearest
  // edge; the records keep the stored values until the next save writes where the windows are.
  void windowsOffTheScreenComeBack() {
    IniFile f = marked();
    f.CtrlData.Left = -300000;  // 20000 px to the left
    f.CtrlData.Top = 1500;
    f.Form = {300000, 150000};  // 20000 px to the right, 10000 px down
    fixture::writeFile(file_, ini::serialize(f));
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QVERIFY(boxes.boxes.isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect panel = Forms::frmCtl().frameGeometry(), board = Forms::Form1().frameGeometry();
    QCOMPARE(panel.topLeft(), QPoint(screen.left(), 100));
    QCOMPARE(board.bottomRight(), screen.bottomRight());
    QCOMPARE(mdlIniIo::Ini.CtrlData.Left, -300000);
    QCOMPARE(mdlIniIo::Ini.Form.Left, 300000);
    mdlIniIo::SaveIni();
    IniFile saved;
    QCOMPARE(ini::parse(fixture::readFile(file_), saved), 0);
    QCOMPARE(saved.CtrlData.Left, 0);
    QCOMPARE(saved.Form.Left, (screen.right() + 1 - board.width()) * 15);
  }

  // The bars' change reaction runs only for a position that differs from the bar's.
  void barsReactOnlyToAChange_data() {
    QTest::addColumn<int>("bar0");
    QTest::addColumn<int>("bar1");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("wait");
    QTest::newRow("both as at start") << 1 << 0 << 5 << 1500;
    QTest::newRow("speed moved") << 1000 << 0 << 1000 << 0;
    QTest::newRow("interval moved") << 1 << 2500 << 1 << 2500;
  }
  void barsReactOnlyToAChange() {
    QFETCH(int, bar0);
    QFETCH(int, bar1);
    QFETCH(int, speed);
    QFETCH(int, wait);
    IniFile f = marked();
    f.CtrlData.HScroll1_0 = bar0;
    f.CtrlData.HScroll1_1 = bar1;
    fixture::writeFile(file_, ini::serialize(f));
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(int(Forms::Form1().ChimeiCtl->Speed()), speed);
    QCOMPARE(int(Forms::Form1().ChimeiCtl->ScrollStartWait()), wait);
  }

  void damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("beforeApplied");
    QTest::addColumn<bool>("dialogDone");
    const IniFile good = marked();
    auto damaged = [&](auto change) {
      IniFile f = good;
      change(f);
      return ini::serialize(f);
    };
    QTest::newRow("cut short") << ini::serialize(good).left(300) << 62 << false << false;
    IniBytes w;
    w.text(QStringLiteral("before")).i16(500).b.append("abc");
    QTest::newRow("text count past the end") << w.b << 62 << false << false;
    QTest::newRow("label style 12") << damaged([](IniFile& f) { f.Panel.Combo2 = 12; }) << 380 << true << false;
    QTest::newRow("check value 3") << damaged([](IniFile& f) { f.Panel.Check2 = 3; }) << 380 << true << false;
    QTest::newRow("check value -1") << damaged([](IniFile& f) { f.Degit.Check3_1 = -1; }) << 380 << true << false;
    QTest::newRow("cell 31") << damaged([](IniFile& f) { f.Degit.Combo4_0 = 30; }) << 380 << true << false;
    QTest::newRow("column 151") << damaged([](IniFile& f) { f.Degit.Combo4_4 = 150; }) << 380 << true << false;
    QTest::newRow("font list -2") << damaged([](IniFile& f) { f.Chimei.Combo3 = -2; }) << 380 << true << false;
    QTest::newRow("step column 151") << damaged([](IniFile& f) { f.Sound.Combo1 = 150; }) << 380 << true << false;
    QTest::newRow("preview check 7") << damaged([](IniFile& f) { f.SeirikenPrev.chkUseSeiriPrev = 7; }) << 380 << true
                                     << false;
    QTest::newRow("speed bar 0") << damaged([](IniFile& f) { f.CtrlData.HScroll1_0 = 0; }) << 380 << true << true;
    QTest::newRow("speed bar 2001") << damaged([](IniFile& f) { f.CtrlData.HScroll1_0 = 2001; }) << 380 << true << true;
    QTest::newRow("interval bar 3001") << damaged([](IniFile& f) { f.CtrlData.HScroll1_1 = 3001; }) << 380 << true
                                       << true;
    QTest::newRow("bar 40000 overflows") << damaged([](IniFile& f) { f.CtrlData.HScroll1_1 = 40000; }) << 6 << true
                                         << true;
    QTest::newRow("bar -40000 overflows")
        << damaged([](IniFile& f) { f.CtrlData.HScroll1_0 = -40000; }) << 6 << true << true;
    QTest::newRow("hidden face 2") << damaged([](IniFile& f) { f.CtrlData.HiddenFace = 2; }) << 380 << true << true;
    QTest::newRow("panel check 3") << damaged([](IniFile& f) { f.CtrlData.Check4 = 3; }) << 380 << true << true;
    QTest::newRow("a folder of that name") << QByteArray() << -1 << false << false;
  }
  void damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(bool, beforeApplied);
    QFETCH(bool, dialogDone);
    if (code == -1) {
      QVERIFY(QDir().mkpath(file_));
    } else {
      fixture::writeFile(file_, bytes);
    }
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    QDir().rmdir(file_);
    QCOMPARE(boxes.boxes.size(), 1);
    const RecordedBox& box = boxes.boxes.first();
    if (code == -1) {
      QVERIFY(box.prompt.startsWith(QStringLiteral("エラー Code:")));
      QVERIFY(box.prompt.endsWith(kLoaderModule));
    } else {
      QCOMPARE(box.prompt, failure(code) + kLoaderModule);
    }
    QCOMPARE(box.buttons, int(mb::OKOnly));
    QCOMPARE(box.title, QStringLiteral("TarvelRiz4"));  // no title of its own
    frmOption& o = Forms::frmOption();
    QCOMPARE(o.Text2[0]->text(), beforeApplied ? QStringLiteral("before") : QString());
    // What follows the failure is skipped: the board's position always, the dialog's late fields
    // unless the failure came after them.
    QCOMPARE(o.txtSeiriPlgDir->text() == QStringLiteral("after"), dialogDone);
    QCOMPARE(Forms::Form1().pos(), QPoint(0, 0));
  }

  void saveUnderAFileFails() {
    MsgBoxRecorder boxes;
    fixture::startUp(file_);
    fixture::writeFile(dir_.filePath(QStringLiteral("plain")), "x");
    mdlIniIo::setIniFileNameForTests(dir_.filePath(QStringLiteral("plain/board.in4")));
    mdlIniIo::SaveIni();
    QCOMPARE(boxes.boxes.size(), 1);
    const QString prompt = boxes.boxes.first().prompt;
    const QRegularExpression shape(QStringLiteral("^エラー Code:(\\d+)\r\n内容:(.+)$"));
    const auto m = shape.match(prompt);
    QVERIFY2(m.hasMatch(), qPrintable(prompt));
    QCOMPARE(m.captured(2), rtDescription(m.captured(1).toInt()));
    QCOMPARE(fixture::readFile(dir_.filePath(QStringLiteral("plain"))), QByteArray("x"));
  }

  // A write that the system refuses half-way (a size limit, as a full disk would) shows the saver's
  // message with failure 61, the process goes on (the limit's signal does not end it), and the
  // previous settings file is still there byte for byte.
  void saveOverASizeLimitKeepsTheOldFile() {
    {
      MsgBoxRecorder boxes;
      fixture::startUp(file_);
      mdlIniIo::SaveIni();
    }
    const QByteArray old = fixture::readFile(file_);
    QCOMPARE(old.size(), 428);
    const Child c = child({QStringLiteral("save"), file_, QString(5000, QChar('a'))}, [] {
      const rlimit limit{2048, 2048};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    QCOMPARE(c.crashed, false);
    QCOMPARE(c.boxes, QStringList({failure(61), QStringLiteral("Text2(0)=") + QString(5000, QChar('a'))}));
    QCOMPARE(fixture::readFile(file_), old);
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("board.in4*")}, QDir::Files),
             QStringList{QStringLiteral("board.in4")});
  }

  // Saving by an ordinary user (the test drops root's rights in the child): the safe save where a file
  // can be made beside the settings, the write in place where only the file itself is writable, and
  // the access failure for a file that is read-only or no regular file at all.
  void saveWhereTheFolderOrFileRefuses_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");  // -1: a pipe of that name, -2: a folder of that name
    QTest::addColumn<QStringList>("boxes");
    const QString loader = failure(75) + kLoaderModule;
    QTest::newRow("writable folder and file") << 0777 << 0666 << QStringList();
    QTest::newRow("folder refuses a new file, the file is writable") << 0555 << 0666 << QStringList();
    QTest::newRow("read-only file") << 0777 << 0444 << QStringList{failure(75)};
    QTest::newRow("read-only file in a read-only folder") << 0555 << 0444 << QStringList{failure(75)};
    QTest::newRow("a pipe") << 0777 << -1 << QStringList{loader, failure(75)};
    QTest::newRow("a folder") << 0777 << -2 << QStringList{loader, failure(75)};
  }
  void saveWhereTheFolderOrFileRefuses() {
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QStringList, boxes);
    QTemporaryDir base;
    QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString folder = base.filePath(QStringLiteral("settings"));
    const QString file = folder + QStringLiteral("/board.in4");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray old = ini::serialize(marked());
    if (fileMode == -1) {
      QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
    } else if (fileMode == -2) {
      QVERIFY(QDir().mkpath(file));
    } else {
      fixture::writeFile(file, old);
      QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const QString fareDir = QStringLiteral("新しい運賃フォルダ");
    const Child c = child({QStringLiteral("save"), file, fareDir}, dropRoot);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    QCOMPARE(c.crashed, false);
    QCOMPARE(c.boxes, boxes + QStringList{QStringLiteral("Text2(0)=") + fareDir});
    if (boxes.isEmpty()) {
      IniFile saved;
      QCOMPARE(ini::parse(fixture::readFile(file), saved), 0);
      QCOMPARE(saved.DataDir.FareDir, fareDir);
    } else if (fileMode >= 0) {
      QCOMPARE(fixture::readFile(file), old);
    } else {
      QVERIFY(QFileInfo::exists(file) && !QFileInfo(file).isFile());  // still the pipe or folder
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("board.in4")});
  }

  // On a file system mounted read-only the save shows failure 70 (the system refuses the write, whatever
  // the file's own rights say), and the settings file and its folder stay as they were. The child runs
  // in a user and mount namespace of its own: it mounts a tmpfs, puts the settings file there, remounts
  // it read-only, and then starts up and saves as an ordinary user of that namespace.
  void saveOnAReadOnlyFileSystem_data() {
    QTest::addColumn<int>("fileMode");  // -1: no settings file yet
    QTest::newRow("writable file") << 0644;
    QTest::newRow("read-only file") << 0444;
    QTest::newRow("no file yet") << -1;
  }
  void saveOnAReadOnlyFileSystem() {
    QFETCH(int, fileMode);
    QTemporaryDir base;
    const QString mountPoint = base.filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(mountPoint));
    const QString file = mountPoint + QStringLiteral("/board.in4");
    const QByteArray old = ini::serialize(marked());
    // Everything the child needs is made before the fork: between fork and exec only system calls.
    const QByteArray mnt = QFile::encodeName(mountPoint), name = QFile::encodeName(file);
    const QByteArray uidMap = "1000 " + QByteArray::number(::geteuid()) + " 1";
    const QByteArray gidMap = "1000 " + QByteArray::number(::getegid()) + " 1";
    const Child c = child({QStringLiteral("save-and-look"), file, QStringLiteral("新しい運賃フォルダ")}, [&, fileMode] {
      auto fail = [](const char* step) {  // names the step and its errno, then ends the child
        char digits[12];
        int n = sizeof digits;
        for (int e = errno; n == sizeof digits || e > 0; e /= 10) digits[--n] = char('0' + e % 10);
        (void)!::write(2, step, std::strlen(step));
        (void)!::write(2, ": errno ", 8);
        (void)!::write(2, digits + n, sizeof digits - size_t(n));
        ::_exit(kNoReadOnlyMount);
      };
      auto put = [&fail](const char* path, const QByteArray& text) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size()) fail(path);
        ::close(fd);
      };
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fail("unshare");
      put("/proc/self/setgroups", "deny");
      put("/proc/self/uid_map", uidMap);
      put("/proc/self/gid_map", gidMap);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("mount --make-rprivate /");
      if (::mount("tmpfs", mnt.constData(), "tmpfs", 0, "mode=0755") != 0) fail("mount tmpfs");
      if (fileMode >= 0) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, old.constData(), size_t(old.size())) != old.size() ||
            ::fchmod(fd, mode_t(fileMode)) != 0 || ::close(fd) != 0)
          fail("settings file");
      }
      if (::mount(nullptr, mnt.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) fail("mount -o remount,ro");
    });
    if (c.exitCode == kNoReadOnlyMount)
      QSKIP(qPrintable(QStringLiteral("no read-only mount of our own here: ") + QString::fromLocal8Bit(c.errors)));
    QVERIFY2(!c.crashed, c.errors.constData());
    QCOMPARE(c.boxes, QStringList({failure(70), QStringLiteral("Text2(0)=新しい運賃フォルダ")}));
    // What the child saw on its read-only file system after the save: the old file, nothing beside it.
    QCOMPARE(c.folder, fileMode >= 0 ? QStringList{QStringLiteral("board.in4")} : QStringList());
    QCOMPARE(c.settings, fileMode >= 0 ? old : QByteArray());
  }

  // A settings "file" that is no regular file is never read: the start-up neither hangs on a pipe nor
  // reads a device, and shows the access failure. A huge file is read only as far as settings go.
  void loadReadsOnlyRegularFilesAndOnlyAsFarAsSettingsGo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("fareDir");
    QTest::newRow("a pipe") << "pipe" << failure(75) + kLoaderModule << QString();
    QTest::newRow("a device") << "device" << failure(75) + kLoaderModule << QString();
    QTest::newRow("8 GB, good settings at the start") << "huge" << QString() << "before";
  }
  void loadReadsOnlyRegularFilesAndOnlyAsFarAsSettingsGo() {
    QFETCH(QString, kind);
    QFETCH(QString, box);
    QFETCH(QString, fareDir);
    if (kind == "pipe") {
      QCOMPARE(::mkfifo(QFile::encodeName(file_).constData(), 0666), 0);
    } else if (kind == "device") {
      QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file_));
    } else {
      fixture::writeFile(file_, ini::serialize(marked()));
      QFile f(file_);
      QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(qint64(8) << 30));  // sparse: takes no room
    }
    // Under a 4 GB address-space limit a read of the whole file cannot succeed.
    const Child c = child({QStringLiteral("load"), file_, QString()}, [] {
      const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
      setrlimit(RLIMIT_AS, &limit);
    });
    QFile::remove(file_);
    QCOMPARE(c.crashed, false);
    QCOMPARE(c.boxes.mid(0, c.boxes.size() - 1), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(c.boxes.last(), QStringLiteral("Text2(0)=") + fareDir);
  }

 private:
  // The exit of a child that could not make its read-only mount (no user namespaces here).
  static constexpr int kNoReadOnlyMount = 97;
  struct Child {
    bool crashed = true;
    int exitCode = -1;
    QStringList boxes;    // every message box the child got, then its closing line
    QStringList folder;   // what the settings file's folder held at the end, as the child saw it
    QByteArray settings;  // the settings file's bytes at the end, as the child saw them
    QByteArray errors;    // what the child wrote to its standard error
  };
  // Runs this test program as a child that starts up on a settings file and then loads or saves
  // (see childMain); the child must end within 60 s.
  static Child child(const QStringList& args, std::function<void()> modifier) {
    QProcess p;
    p.setChildProcessModifier(std::move(modifier));
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    Child c;
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      return c;
    }
    c.crashed = p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
    c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.errors = p.readAllStandardError();
    c.boxes = QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
    if (c.boxes.size() >= 2 && c.boxes.last().startsWith(QStringLiteral("settings="))) {
      c.settings = QByteArray::fromBase64(c.boxes.takeLast().mid(9).toLatin1());
      c.folder = c.boxes.takeLast().mid(7).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    return c;
  }
  // Root may write anywhere: the child runs as the unprivileged user, as the program's users do.
  static void dropRoot() {
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
  }
};

// The child of the tests above: starts up on the settings file argv[3]; "save" then sets the fare
// folder to argv[4] and saves. It prints each message box it got, then "Text2(0)=" and the fare folder,
// each followed by a "--" line. "save-and-look" also prints what the settings file's folder holds
// ("folder=", names joined by "/") and the settings file's bytes ("settings=", base64): what a child in a
// mount namespace of its own sees there.
static int childMain(int argc, char** argv) {
  QApplication app(argc, argv);
  MsgBoxRecorder boxes;
  const QFileInfo settings(QString::fromLocal8Bit(argv[3]));
  fixture::startUp(settings.filePath());
  const bool look = std::strcmp(argv[2], "save-and-look") == 0;
  if (look || std::strcmp(argv[2], "save") == 0) {
    Forms::frmOption().Text2[0]->setText(QString::fromLocal8Bit(argv[4]));
    mdlIniIo::SaveIni();
  }
  QTextStream out(stdout);
  for (const RecordedBox& b : boxes.boxes) out << b.prompt << "\n--\n";
  out << "Text2(0)=" << Forms::frmOption().Text2[0]->text() << "\n--\n";
  if (look) {
    out << "folder="
        << settings.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).join('/')
        << "\n--\n";
    out << "settings=" << QString::fromLatin1(fixture::readFile(settings.filePath()).toBase64()) << "\n--\n";
  }
  out.flush();
  Forms::destroyAll();
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return childMain(argc, argv);
  QApplication app(argc, argv);
  tst_mdlIniIo t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_mdlIniIo.moc"
