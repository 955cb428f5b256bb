// The backlight buttons on a real board: built-in and user panel pictures in every format, the
// failures that keep the picture and the ones that report, the label colours, and the options
// dialog's panel-picture reactions with its real file dialog.
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "board/Form1.h"
#include "common/FreshStart.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"
#include "forms.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "platform/RtError.h"
#include "preview/Backlight.h"
#include "preview/ModalDriver.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"

namespace {
// The QImage constructor leaves the pixels uninitialised, so the fill is what makes the content
// defined.
QImage solid(QSize size, QColor c) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(c);
  return img;
}
// A 2 x 1 GIF: red then blue (Qt reads GIF but does not write it).
const QByteArray kGif =
    QByteArray::fromHex("47494638396102000100f00000ff00000000ff21f90400000000002c0000000002000100000202440a003b");
// Gives the colour in the same number form as faceColor(), so the two can be compared directly.
uint32_t labelColour(const QLabel* l) { return toColorRef(l->palette().color(QPalette::WindowText)); }
}  // namespace

// Drives the backlight through the real forms. Picture files are written once in initTestCase();
// init() then gives each test fresh windows with a different built-in picture and label colour per
// state. A test sets its choice in the options dialog, usually with chooseUser(), triggers the
// panel's Option4 for state 0 (OFF), 1 (ON1) or 2 (ON2), and reads the result from the board's
// picture and labels. MsgBoxRecorder shows whether a failure was reported or passed over silently.
class TestBacklight : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;  // a dialog left open fails the test instead of hanging it
  QTemporaryDir dir;
  // These three are set anew by init() before each test and are not owned here;
  // Forms::destroyAll() ends the windows after the last test.
  Form1* board = nullptr;
  frmCtl* panel = nullptr;
  frmOption* opt = nullptr;
  static constexpr const int* kUser = frmOption::kUserPanel;  // the "ユーザーパネル" button of OFF, ON1, ON2
  // Indexes into Option3 in the same state order as kUser: for ON1 the built-in choice is
  // Option3[3].
  static constexpr int kBuiltIn[3] = {7, 3, 4};

  // Per-state choice: the user panel at path for state k.
  void chooseUser(int k, const QString& path) {
    // Option3[1] turns on the choice per state. Without it the user button and the path below have
    // no effect, as automaticChoiceIgnoresPerStateButtons() shows.
    opt->Option3[1]->setChecked(true);
    opt->Option3[kUser[k]]->setChecked(true);
    opt->txtSelectPanel[k]->setText(path);
  }
  void expectLabels(uint32_t c) {
    // Starts at 1 because element 0 keeps its own colour. A mismatch marks the test as failed but
    // returns only from this helper, not from the calling test.
    for (int i = 1; i <= 30; ++i) QCOMPARE(labelColour(board->lblSeiriNum[i]), c);
  }

 private slots:
  void initTestCase() {
    // Settings left by an earlier run would otherwise decide which options the forms start with.
    QFile::remove(mdlIniIo::IniFileName());
    // Each picture has its own size, so the size alone tells which file was loaded.
    QVERIFY(solid({40, 30}, Qt::red).save(dir.filePath("red.bmp")));
    QVERIFY(solid({41, 31}, Qt::green).save(dir.filePath("green.jpg"), nullptr, 100));
    QVERIFY(solid({600, 300}, Qt::blue).save(dir.filePath("big.png")));
    QFile gif(dir.filePath("tiny.gif"));
    QVERIFY(gif.open(QIODevice::WriteOnly) && gif.write(kGif) == kGif.size());
    gif.close();
    // Named like a bitmap but holding text, to reach the failure for bad content and not the one
    // for a missing file.
    QFile text(dir.filePath("notes.bmp"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("this is no picture\r\n") > 0);
  }
  void init() {
    const Windows w = freshStart();
    board = w.board, panel = w.panel, opt = w.opt;
    // Distinct built-in pictures, so a test sees which state's picture is shown.
    board->imgRes[0] = solid({20, 20}, QColor(10, 10, 10));
    board->imgRes[1] = solid({21, 21}, QColor(20, 200, 20));
    board->imgRes[2] = solid({22, 22}, QColor(200, 120, 20));
    // These are the colours that the labels must take on when the state is chosen.
    opt->Command5[0]->setFaceColor(0x0000FF);
    opt->Command5[1]->setFaceColor(0x00FF00);
    opt->Command5[2]->setFaceColor(0xFF0000);
  }
  void cleanupTestCase() { Forms::destroyAll(); }

  void userPanelInEveryFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<int>("state");
    QTest::newRow("BMP for OFF") << "red.bmp" << QSize(40, 30) << QColor(Qt::red) << 0;
    QTest::newRow("JPEG for ON1") << "green.jpg" << QSize(41, 31) << QColor(Qt::green) << 1;
    QTest::newRow("PNG for ON2") << "big.png" << QSize(600, 300) << QColor(Qt::blue) << 2;
    QTest::newRow("GIF for OFF") << "tiny.gif" << QSize(2, 1) << QColor(Qt::red) << 0;
  }
  void userPanelInEveryFormat() {
    QFETCH(QString, file);
    QFETCH(int, state);
    MsgBoxRecorder boxes;
    chooseUser(state, dir.filePath(file));
    panel->Option4_Click(state);
    QCOMPARE(boxes.boxes.size(), 0);
    QTEST(board->picture().size(), "size");
    QFETCH(QColor, topLeft);
    const QColor got = board->picture().pixelColor(0, 0);
    // JPEG is lossy even at quality 100, so the three channel differences may add up to 11. Red
    // against blue would give 510, which still tells the GIF's two pixels apart.
    QVERIFY2(
        qAbs(got.red() - topLeft.red()) + qAbs(got.green() - topLeft.green()) + qAbs(got.blue() - topLeft.blue()) < 12,
        qPrintable(got.name()));
    expectLabels(opt->Command5[state]->faceColor());
  }

  // Unscaled from the top-left: the window's grey around a small picture.
  void smallPictureLeavesGrey() {
    chooseUser(0, dir.filePath("red.bmp"));
    panel->Option4_Click(0);
    const QImage shown = board->grabBoard();
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
    // The picture is 40 pixels wide, so x = 45 lies just outside it and would be red if the
    // picture were stretched.
    QCOMPARE(shown.pixelColor(45, 5), QColor(0xC0, 0xC0, 0xC0));
  }

  void missingUserPanelKeepsPicture_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << QString();
    QTest::newRow("no such file") << dir.filePath("gone.bmp");
    QTest::newRow("a folder") << dir.path();
  }
  void missingUserPanelKeepsPicture() {
    QFETCH(QString, path);
    // Shows ON1's built-in picture first. If the missing file made the board fall back to ON2's
    // built-in picture, the comparison with before would notice.
    panel->Option4_Click(1);
    const QImage before = board->picture();
    MsgBoxRecorder boxes;
    chooseUser(2, path);
    panel->Option4_Click(2);
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(board->picture(), before);
    // Only the picture is kept; the labels still change to the colour of ON2.
    expectLabels(0xFF0000);
  }

  void nonPictureReports481AndStillRecolours() {
    panel->Option4_Click(0);
    const QImage before = board->picture();
    MsgBoxRecorder boxes;
    chooseUser(1, dir.filePath("notes.bmp"));
    panel->Option4_Click(1);
    // Unlike a missing file, which is passed over in silence, a file with bad content is reported,
    // and just once.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].prompt,
             QStringLiteral(
                 "エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。この部分では扱えません。"));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("エラー"));
    QCOMPARE(boxes.boxes[0].buttons, mb::OKOnly | mb::Critical);
    QCOMPARE(board->picture(), before);
    expectLabels(0x00FF00);
  }

  void automaticChoiceIgnoresPerStateButtons() {
    chooseUser(0, dir.filePath("red.bmp"));
    opt->Option3[0]->setChecked(true);  // "内蔵しているパネルを自動で割り当てる"; the user button stays selected
    // Makes sure that both choices really are set at the same time; otherwise the click below
    // would not show which one wins.
    QVERIFY(opt->Option3[6]->isChecked());
    panel->Option4_Click(0);
    QCOMPARE(board->picture(), board->imgRes[0]);
  }

  void builtInChoiceOfOneState() {
    // Leaves the user path filled in, so the test shows that the selected button decides and not
    // the presence of a path.
    chooseUser(1, dir.filePath("red.bmp"));
    opt->Option3[kBuiltIn[1]]->setChecked(true);
    panel->Option4_Click(1);
    QCOMPARE(board->picture(), board->imgRes[1]);
  }

  // Through the buttons themselves, as the operator presses them.
  void offOn1OffRestoresEachTime() {
    // Visits both states twice, so the second round shows that the first switch did not use up or
    // alter the stored pictures.
    for (int k : {1, 0, 1, 0}) {
      panel->Option4[k]->click();
      QVERIFY(panel->Option4[k]->isChecked());
      QCOMPARE(board->picture(), board->imgRes[k]);
      expectLabels(opt->Command5[k]->faceColor());
    }
    QCOMPARE(labelColour(board->lblSeiriNum[0]), uint32_t(0xFFFFFF));  // element 0 is left alone
  }

  void errorTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("tail");
    const QString internal =
        QStringLiteral("　内部的なエラーです。Halvickへ報告してください。エラー場所：frmCtl.Option4_Click()");
    const QString file = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
    const QString device = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
    for (int n : {7, 28, 51}) QTest::addRow("%d", n) << n << internal;
    for (int n : {53, 75, 76}) QTest::addRow("%d", n) << n << file;
    for (int n : {57, 68}) QTest::addRow("%d", n) << n << device;
    QTest::newRow("481") << 481 << QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
    // A number without a text of its own ends the message right after the digits.
    QTest::newRow("other") << 9 << QString();
  }
  void errorTexts() {
    QFETCH(int, number);
    QFETCH(QString, tail);
    QCOMPARE(backlight::ErrorText(number),
             QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(number) + tail);
  }

  void loaderFailureNumbers() {
    // Turns the outcome into a number: that of the exception, or 0 when the picture loads.
    auto number = [](const QString& path) {
      try {
        backlight::LoadPanelPicture(path);
      } catch (const RtException& e) {
        return e.number();
      }
      return 0;
    };
    // Called directly, the loader does raise 53 for a missing file; the silence in
    // missingUserPanelKeepsPicture() belongs to the click.
    QCOMPARE(number(dir.filePath("gone.bmp")), 53);
    QCOMPARE(number(dir.filePath("notes.bmp")), 481);
    QCOMPARE(number(dir.filePath("red.bmp")), 0);
    QFile locked(dir.filePath("locked.bmp"));
    QVERIFY(solid({4, 4}, Qt::red).save(locked.fileName()));
    QVERIFY(locked.setPermissions(QFileDevice::WriteOwner));
    // Some accounts, such as root, can read the file even without read permission, and then the
    // failure cannot be produced.
    if (locked.open(QIODevice::ReadOnly)) QSKIP("this account reads files whatever their permissions");
    QCOMPARE(number(locked.fileName()), 75);
  }

  void fileExist() {
    QVERIFY(FileExist(dir.filePath("red.bmp")));
    QVERIFY(!FileExist(QString()));
    // A folder does not count as a file, which is why choosing one as user panel keeps the
    // picture.
    QVERIFY(!FileExist(dir.path()));
    QVERIFY(!FileExist(dir.filePath("gone.bmp")));
  }

  void perStateGroupsFollowTheChoice() {
    opt->Option3[1]->setChecked(true);
    // isVisibleTo() tells whether the frame would show if the dialog were open, so the dialog need
    // not be on screen.
    for (QGroupBox* f : opt->Frame6) QVERIFY(f->isVisibleTo(opt) && f->isEnabled());
    opt->Option3[0]->setChecked(true);
    for (QGroupBox* f : opt->Frame6) QVERIFY(!f->isVisibleTo(opt) && !f->isEnabled());
  }

  void panelFileDialog() {
    opt->txtSelectPanel[2]->setText(QStringLiteral("before.bmp"));
    bool seen = false;
    QString title;
    QStringList filters;
    // Must be set up before Command6_Click(), which does not return until the dialog closes; the
    // polling timer runs in the dialog's own event loop.
    onNextModal<QFileDialog>(
        [&](QFileDialog* d) {
          title = d->windowTitle();
          filters = d->nameFilters();
          d->reject();
        },
        &seen);
    opt->Command6_Click(2);
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("パネル画像の選択"));
    QCOMPARE(filters, (QStringList{QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("GIF画像(*.gif)"),
                                   QStringLiteral("JPEG画像(*.jpg)")}));
    QCOMPARE(opt->txtSelectPanel[2]->text(), QStringLiteral("before.bmp"));  // cancel changes nothing

    const QString chosen = dir.filePath("red.bmp");
    onNextModal<QFileDialog>(
        [&](QFileDialog* d) {
          d->selectFile(chosen);
          // accept() is protected in QFileDialog, so it is called by name through the meta-object.
          QMetaObject::invokeMethod(d, "accept");
        },
        &seen);
    opt->Command6_Click(2);
    // onNextModal() reset the flag to false, so this proves that a second dialog appeared and is
    // not left over from the first.
    QVERIFY(seen);
    QCOMPARE(opt->txtSelectPanel[2]->text(), chosen);
  }
};

QTEST_MAIN(TestBacklight)
#include "tst_Backlight.moc"
