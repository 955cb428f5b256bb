// The capture view on the real board: at every factor its pixels are the board's own, each as a
// square block; it follows fares, display clear and backlight; the background surrounds the board.
// Picture files: a frame sequence in order, and a full disk that stops it leaving complete frames.
// The LCD board in the view and its pictures, alone or beside the board. On a screen too small for
// the factor chosen, the view shows the largest that fits and says so.
#include <QProcess>
#include <QScreen>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/BoardMirror.h"
#include "capture/CaptureView.h"
#include "capture/FrameExport.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "settings/mdlIniIo.h"

namespace {
// The test's own enlargement: pixel (x, y) of the result is pixel (x / f, y / f) of the source.
QImage enlarge(const QImage& src, int f) {
  const QImage s = src.convertToFormat(QImage::Format_RGB32);
  QImage out(s.size() * f, QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, s.pixel(x / f, y / f));
  return out;
}

const QColor kFrameGrey(0xC0, 0xC0, 0xC0);

// The board as its window shows it on the screen: the pixels its shape (the window's mask) leaves
// out show what lies around it, here the view's background.
QImage asShown(Form1* board, const QColor& around) {
  QImage img = board->grabBoard().convertToFormat(QImage::Format_RGB32);
  const QRegion shape = board->mask();
  if (shape.isEmpty()) return img;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!shape.contains(QPoint(x, y))) img.setPixel(x, y, around.rgb());
  return img;
}

// The first pixel where a and b differ, for a readable failure.
QString firstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("pixel (%1, %2): %3 vs %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 8, 16)
            .arg(b.pixel(x, y), 8, 16);
  return QString();
}

QImage shown(CaptureView& v) {
  auto* area = static_cast<QScrollArea*>(v.centralWidget());
  return area->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const char* kChildDir = "TARVEL_FULL_DISK_DIR";
}  // namespace

class tst_CaptureView : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sameAsBoard_data();
  void sameAsBoard();
  void followsBoard();
  void background();
  void settingsKept();
  void boardsChoice_data();
  void boardsChoice();
  void lcdFollowsItsChanges();
  void lcdTurnsWithItsWindowClosed();
  void sequence();
  void exportLeavesThePictureAlone();
  void closingAsksDuringExport();
  void cleanView();
  void hiddenBoardAtTheExportsRate();
  void fallingBehindSaysSo();
  void fullDisk();
  void fitsTheScreen_data();
  void fitsTheScreen();
  void opensClearOfThePanel_data();
  void opensClearOfThePanel();

 private:
  void setRoute();
  void exportOntoFullDisk(const QString& dir);
  QTemporaryDir dir_;
  Windows w_{};
};

void tst_CaptureView::initTestCase() {
  QVERIFY(dir_.isValid());
  appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
  QFile::remove(mdlIniIo::IniFileName());
  w_ = freshStart();
  // A route of three stops with fares that light many segments.
  QVERIFY(hy3::write(dir_.filePath(QStringLiteral("7.hy3")),
                     hy3::route(
                         3, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                         [](int s, int c) { return c <= 30 ? 100 * s + 10 * c + 8 : 0; })));
  // English names: the LCD turns between two languages.
  QFile side(dir_.filePath(QStringLiteral("7lcd.csv")));
  QVERIFY(side.open(QIODevice::WriteOnly));
  side.write("stop,1,,First Stop\nstop,2,,Second Stop\nstop,3,,Third Stop\n");
  side.close();
  w_.opt->Text2[0]->setText(dir_.path());
  w_.opt->Text2[1]->setText(dir_.path());
  lcd::install();  // the LCD follows the trip from the route setting on
  QVERIFY(lcd::board());
  if (!qEnvironmentVariableIsSet(kChildDir)) setRoute();
}

void tst_CaptureView::setRoute() {
  MsgBoxRecorder boxes;
  for (int k : {10, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
  w_.panel->Command1_Click(1);
  QCOMPARE(boxes.boxes.size(), 0);
  QCOMPARE(operation::trip().stopCount(), int16_t(3));
  QCOMPARE(w_.board->Degit[1]->Value().toInt(), 118);
}

void tst_CaptureView::cleanupTestCase() {
  Forms::destroyAll();
  QFile::remove(mdlIniIo::IniFileName());
  appsettings::setPathForTests(QString());
}

void tst_CaptureView::sameAsBoard_data() {
  QTest::addColumn<int>("factor");
  for (int f : {1, 3, 6}) QTest::addRow("%d", f) << f;
}

void tst_CaptureView::sameAsBoard() {
  QFETCH(int, factor);
  CaptureView v(w_.board);
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(factor);
  v.show();
  QCoreApplication::processEvents();
  const QImage want = enlarge(asShown(w_.board, kFrameGrey), factor);
  const QImage got = shown(v);
  QCOMPARE(firstDifference(got, want), QString());
  QCOMPARE(firstDifference(v.frame(), want), QString());  // what a saved picture holds
  // The window's rounding takes exactly its four corner pixels: those blocks are the background,
  // the pixels beside them the board's own.
  const QImage board = w_.board->grabBoard().convertToFormat(QImage::Format_RGB32);
  const int w = board.width(), h = board.height();
  for (QPoint c : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
    QCOMPARE(QColor(got.pixel(c * factor)), kFrameGrey);
    QCOMPARE(QColor(got.pixel(c * factor + QPoint(factor - 1, factor - 1))), kFrameGrey);
    const QPoint beside(c.x() == 0 ? 1 : w - 2, c.y());
    QCOMPARE(got.pixel(beside * factor), board.pixel(beside));
  }
}

// Fares after a step, the blank of display clear, a backlight picture: each reaches the view
// through the board's own painting.
void tst_CaptureView::followsBoard() {
  CaptureView v(w_.board);
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(3);
  v.show();
  QCoreApplication::processEvents();
  const QImage before = shown(v);

  auto same = [&] {
    QCoreApplication::processEvents();
    return firstDifference(shown(v), enlarge(asShown(w_.board, kFrameGrey), 3));
  };
  w_.panel->Command2_Click(1);
  QCOMPARE(w_.board->Degit[1]->Value().toInt(), 218);
  QTRY_COMPARE(same(), QString());
  QVERIFY(shown(v) != before);

  w_.panel->Check1->setChecked(true);  // 表示消去
  QCOMPARE(w_.board->Degit[1]->Value().toString(), QString());
  QTRY_COMPARE(same(), QString());
  w_.panel->Check1->setChecked(false);
  QTRY_COMPARE(same(), QString());

  QImage red(w_.board->size(), QImage::Format_RGB32);
  red.fill(QColor(200, 0, 0));
  const QImage keep = w_.board->picture();
  w_.board->setPicture(red);
  QTRY_COMPARE(same(), QString());
  QCOMPARE(QColor(shown(v).pixel(1, 100)), QColor(200, 0, 0));
  w_.board->setPicture(keep);
  w_.panel->Command2_Click(0);
  QTRY_COMPARE(same(), QString());

  // The board off the screen paints nothing; the view still follows it. (A grab makes the board
  // paint, which the view follows: what the grabs above left is rendered first, and the view is
  // read before the board is grabbed again.)
  QCoreApplication::processEvents();
  v.mirror().flush();
  w_.board->hide();
  w_.panel->Command2_Click(1);
  QTest::qWait(200);
  const QImage hidden = shown(v);
  QCOMPARE(firstDifference(hidden, enlarge(asShown(w_.board, kFrameGrey), 3)), QString());
  w_.board->show();
  w_.panel->Command2_Click(0);
  QTRY_COMPARE(same(), QString());
}

void tst_CaptureView::background() {
  CaptureView v(w_.board);
  v.setFactor(2);
  v.setBackground(CaptureView::Background::Green);
  v.show();
  QCoreApplication::processEvents();
  const QImage img = shown(v);
  const int m = CaptureView::kMargin * 2;
  QCOMPARE(img.size(), w_.board->size() * 2 + QSize(2 * m, 2 * m));
  for (QPoint p : {QPoint(0, 0), QPoint(m - 1, m - 1), QPoint(img.width() - 1, img.height() / 2),
                   QPoint(img.width() / 2, img.height() - 1)})
    QCOMPARE(QColor(img.pixel(p)), QColor(0, 255, 0));
  QCOMPARE(
      firstDifference(img.copy(m, m, w_.board->width() * 2, w_.board->height() * 2),
                      enlarge(asShown(w_.board, QColor(0, 255, 0)), 2)),
      QString());
  v.setBackground(CaptureView::Background::Blue);
  QCoreApplication::processEvents();
  QCOMPARE(QColor(shown(v).pixel(0, 0)), QColor(0, 0, 255));
}

void tst_CaptureView::settingsKept() {
  {
    CaptureView v(w_.board);
    v.setFactor(5);
    v.setBackground(CaptureView::Background::Blue);
    v.setKeepAbove(true);
  }
  CaptureView again(w_.board);
  QCOMPARE(again.factor(), 5);
  QCOMPARE(again.background(), CaptureView::Background::Blue);
  QVERIFY(again.keepAbove());
  QVERIFY(again.windowFlags() & Qt::WindowStaysOnTopHint);
  QFile ini(appsettings::path());
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QVERIFY(ini.readAll().contains("[capture]"));
  again.setKeepAbove(false);

  // The boards shown, written in the words of the recording's --board.
  for (const auto& [which, word] : {std::pair{CaptureView::Boards::Both, QByteArray("boards=both")},
                                    std::pair{CaptureView::Boards::Lcd, QByteArray("boards=lcd")},
                                    std::pair{CaptureView::Boards::Segment, QByteArray("boards=seg")}}) {
    {
      CaptureView v(w_.board);
      v.setBoards(which);
    }
    QFile file(appsettings::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains(word), word.constData());
    CaptureView restarted(w_.board);
    QCOMPARE(restarted.boards(), which);
    QCOMPARE(capture::savedBoards(), which);
  }
  again.setFactor(3);
  again.setBackground(CaptureView::Background::FrameOnly);
}

void tst_CaptureView::boardsChoice_data() {
  QTest::addColumn<CaptureView::Boards>("which");
  QTest::addColumn<int>("factor");
  QTest::addColumn<CaptureView::Background>("background");
  QTest::addRow("board alone") << CaptureView::Boards::Segment << 2 << CaptureView::Background::Green;
  QTest::addRow("LCD alone") << CaptureView::Boards::Lcd << 1 << CaptureView::Background::Blue;
  QTest::addRow("both, green") << CaptureView::Boards::Both << 2 << CaptureView::Background::Green;
  QTest::addRow("both, frame only") << CaptureView::Boards::Both << 3 << CaptureView::Background::FrameOnly;
}

// The view, a saved picture and a frame of a sequence show the chosen boards: the board's part is
// the board's own picture enlarged, the LCD's part what the LCD draws at 416 × 234 times the
// factor, side by side with a gap of 16 times the factor, each centred in the taller one's height,
// all on the background with its margin of 16 times the factor (none on the frame only).
void tst_CaptureView::boardsChoice() {
  QFETCH(CaptureView::Boards, which);
  QFETCH(int, factor);
  QFETCH(CaptureView::Background, background);
  LcdBoard* lcd = lcd::board();
  // No page, language or minute turns while the test looks.
  lcd->setClock([] { return qint64(0); });
  lcd->setTimeOfDay([] { return QTime(10, 0); });
  qint64 ms = 0;
  QTRY_COMPARE_WITH_TIMEOUT(lcd->screen(), LcdBoard::Screen::Stop, 5000);
  const QColor around = background == CaptureView::Background::Green  ? QColor(0, 255, 0)
                        : background == CaptureView::Background::Blue ? QColor(0, 0, 255)
                                                                      : kFrameGrey;
  const int m = background == CaptureView::Background::FrameOnly ? 0 : 16 * factor;
  const QSize seg = w_.board->size() * factor, lcdSize(416 * factor, 234 * factor);
  QRect segAt, lcdAt;
  if (which == CaptureView::Boards::Segment) {
    segAt = QRect(QPoint(m, m), seg);
  } else if (which == CaptureView::Boards::Lcd) {
    lcdAt = QRect(QPoint(m, m), lcdSize);
  } else {
    const int h = std::max(seg.height(), lcdSize.height());
    segAt = QRect(QPoint(m, m + (h - seg.height()) / 2), seg);
    lcdAt = QRect(QPoint(m + seg.width() + 16 * factor, m + (h - lcdSize.height()) / 2), lcdSize);
  }
  auto expected = [&] {
    const QRect content = segAt | lcdAt;
    QImage want(content.width() + 2 * m, content.height() + 2 * m, QImage::Format_RGB32);
    want.fill(around);
    QPainter p(&want);
    if (!segAt.isEmpty()) p.drawImage(segAt.topLeft(), enlarge(asShown(w_.board, around), factor));
    if (!lcdAt.isEmpty())
      p.drawImage(lcdAt.topLeft(),
                  lcd->renderImage(lcdSize, lcd->language(), lcd->page()).convertToFormat(QImage::Format_RGB32));
    return want;
  };

  CaptureView v(w_.board, nullptr, lcd);
  v.setFactor(factor);
  v.setBackground(background);
  v.setBoards(which);
  v.show();
  QCoreApplication::processEvents();
  const QImage before = expected();
  QCOMPARE(firstDifference(shown(v), before), QString());
  QCOMPARE(firstDifference(v.frame(), before), QString());

  // The view follows both boards to the next stop.
  w_.panel->Command2_Click(1);
  const QImage after = [&] {
    QCoreApplication::processEvents();
    v.mirror().flush();
    return expected();
  }();
  QVERIFY(after != before);
  QTRY_COMPARE(firstDifference(shown(v), expected()), QString());

  QTemporaryDir out;
  const QString saved = out.filePath(QStringLiteral("picture.png"));
  QCOMPARE(frameexport::writePng(v.frame(), saved), QString());
  QCOMPARE(firstDifference(QImage(saved).convertToFormat(QImage::Format_RGB32), expected()), QString());
  v.startSequence(out.path(), 4, 1, [&ms] { return ms; });  // frame 1 now
  v.sequence()->cancel();
  QTRY_VERIFY(!v.sequence()->running());
  QTRY_COMPARE(v.sequence()->written(), 1);
  const QImage frame1 =
      QImage(QDir(out.path()).filePath(frameexport::frameName(1))).convertToFormat(QImage::Format_RGB32);
  QCOMPARE(firstDifference(frame1, expected()), QString());

  w_.panel->Command2_Click(0);
  v.setBoards(CaptureView::Boards::Segment);
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(3);
}

// 4 frames a second for 2 seconds on a clock the test moves: frames before and after a step show
// the fares of their time, and they are numbered in order.
// The LCD's part shows the LCD's new picture as soon as the LCD says it changed: a language turn
// and a phase change are on the view before any event is handled, so nothing polls for them.
void tst_CaptureView::lcdFollowsItsChanges() {
  LcdBoard* lcd = lcd::board();
  qint64 ms = 0;
  lcd->setClock([&ms] { return ms; });
  lcd->setTimeOfDay([] { return QTime(10, 0); });
  QTRY_COMPARE_WITH_TIMEOUT(lcd->screen(), LcdBoard::Screen::Stop, 5000);
  QCOMPARE(lcd->availableLanguages(), (QList<lcd::Lang>{lcd::Ja, lcd::En}));
  CaptureView v(w_.board, nullptr, lcd);
  v.setFactor(1);
  v.setBackground(CaptureView::Background::Blue);
  v.setBoards(CaptureView::Boards::Lcd);
  v.show();
  QCoreApplication::processEvents();
  const QRect at(QPoint(16, 16), QSize(416, 234));
  const auto lcdNow = [&] {
    return lcd->renderImage(at.size(), lcd->language(), lcd->page()).convertToFormat(QImage::Format_RGB32);
  };
  const QImage ja = lcdNow();
  QCOMPARE(firstDifference(shown(v).copy(at), ja), QString());

  ms = lcd->languageMs();
  lcd->tick();
  QCOMPARE(lcd->language(), lcd::En);
  const QImage en = lcdNow();
  QVERIFY(en != ja);
  QCOMPARE(firstDifference(shown(v).copy(at), en), QString());

  operation::trip().setPhase(operation::Phase::Approaching);
  const QImage soon = lcdNow();
  QVERIFY(soon != en);
  QCOMPARE(firstDifference(shown(v).copy(at), soon), QString());
  operation::trip().setPhase(operation::Phase::Next);
  lcd->setClock([] { return qint64(0); });
}

void tst_CaptureView::lcdTurnsWithItsWindowClosed() {
  // Someone filming the LCD from this view alone closes the LCD's own window: the view's picture
  // still turns its languages, on the real clock.
  LcdBoard* lcd = lcd::board();
  QTRY_COMPARE_WITH_TIMEOUT(lcd->screen(), LcdBoard::Screen::Stop, 5000);
  const int langMs = lcd->languageMs(), pageMs = lcd->pageMs();
  lcd->hide();
  QElapsedTimer clock;
  clock.start();
  lcd->setClock([clock] { return clock.elapsed(); });
  lcd->setPeriods(150, pageMs);
  CaptureView v(w_.board, nullptr, lcd);
  v.setFactor(1);
  v.setBoards(CaptureView::Boards::Lcd);
  v.show();
  QVERIFY(QTest::qWaitForWindowExposed(&v));
  const QRect at(QPoint(16, 16), QSize(416, 234));
  const auto picture = [&](lcd::Lang lang) {
    return lcd->renderImage(at.size(), lang, 0).convertToFormat(QImage::Format_RGB32);
  };
  const QImage ja = picture(lcd::Ja), en = picture(lcd::En);
  QVERIFY(ja != en);
  for (const QImage& want : {en, ja, en})
    QTRY_COMPARE_WITH_TIMEOUT(firstDifference(shown(v).copy(at), want), QString(), 3000);

  // Nobody sees it: nothing turns. The view showing the board alone does not see it either.
  v.hide();
  QVERIFY(!lcd->turning());
  v.setBoards(CaptureView::Boards::Segment);
  v.show();
  QVERIFY(!lcd->turning());
  v.setBoards(CaptureView::Boards::Both);
  QVERIFY(lcd->turning());
  v.close();
  QVERIFY(!lcd->turning());
  lcd->setPeriods(langMs, pageMs);
  lcd->setClock([] { return qint64(0); });
}

void tst_CaptureView::sequence() {
  QTemporaryDir out;
  // An earlier, longer take in the folder, and a file of the user's.
  for (int n = 1; n <= 12; ++n) {
    QFile old(QDir(out.path()).filePath(frameexport::frameName(n)));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier frame");
  }
  QVERIFY(QFile(QDir(out.path()).filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly));
  BoardMirror mirror(w_.board);
  SequenceExport e(mirror, {out.path(), 4, 2, 2, CaptureView::Background::FrameOnly});
  qint64 ms = 0;
  e.setTimeSource([&ms] { return ms; });
  QSignalSpy done(&e, &SequenceExport::finished);
  const QImage first = enlarge(asShown(w_.board, kFrameGrey), 2);
  e.start();  // frame 1 at 0 ms
  ms = 600;   // frames 2, 3 (250, 500 ms)
  e.tick();
  w_.panel->Command2_Click(1);
  QCoreApplication::processEvents();
  const QImage second = enlarge(asShown(w_.board, kFrameGrey), 2);
  QVERIFY(second != first);
  ms = 5000;  // the rest at once, from the board as it is now
  e.tick();
  QTRY_COMPARE(done.size(), 1);
  QCOMPARE(done[0][0].toBool(), true);
  QCOMPARE(e.written(), 8);
  const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
  QStringList want;
  for (int n = 1; n <= 8; ++n) want << frameexport::frameName(n);
  QCOMPARE(files, want + QStringList{QStringLiteral("notes.txt")});  // none of the earlier take left
  QCOMPARE(want[0], QStringLiteral("frame_00001.png"));
  for (int n = 1; n <= 8; ++n) {
    const QImage img =
        QImage(QDir(out.path()).filePath(frameexport::frameName(n))).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(firstDifference(img, n <= 3 ? first : second), QString());
  }
  w_.panel->Command2_Click(0);
}

// An export neither adds a status bar nor scroll bars over the picture, and a window larger than
// the picture shows the chroma colour all round it.
void tst_CaptureView::exportLeavesThePictureAlone() {
  CaptureView v(w_.board);
  v.setFactor(1);  // the whole picture fits this platform's small screen
  v.setBackground(CaptureView::Background::Green);
  v.show();
  QCoreApplication::processEvents();
  auto* area = static_cast<QScrollArea*>(v.centralWidget());
  const QSize picture = area->widget()->size();
  QTemporaryDir out;
  qint64 ms = 0;
  v.startSequence(out.path(), 4, 10, [&ms] { return ms; });
  QVERIFY(v.sequence()->running());
  ms = 1000;
  v.sequence()->tick();
  QTRY_VERIFY(v.windowTitle().contains(QStringLiteral("連番画像")));
  QCoreApplication::processEvents();
  QVERIFY(!v.findChild<QStatusBar*>());
  QVERIFY(!area->horizontalScrollBar()->isVisible());
  QVERIFY(!area->verticalScrollBar()->isVisible());
  QCOMPARE(area->viewport()->size(), picture);
  v.sequence()->cancel();
  QTRY_VERIFY(!v.sequence()->running());
  QCOMPARE(v.windowTitle(), QStringLiteral("撮影用表示"));

  v.resize(v.size() + QSize(120, 90));
  QCoreApplication::processEvents();
  const QImage all = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inner(area->widget()->pos(), area->widget()->size());
  QVERIFY(all.width() > inner.width() && all.height() > inner.height());
  for (int y = 0; y < all.height(); ++y)
    for (int x = 0; x < all.width(); ++x)
      if (!inner.contains(x, y) && QColor(all.pixel(x, y)) != QColor(0, 255, 0))
        QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) around the picture is %3").arg(x).arg(y).arg(all.pixel(x, y), 8, 16)));
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(3);
}

// Closing the view or quitting during an export asks first; "no" keeps the export going.
void tst_CaptureView::closingAsksDuringExport() {
  CaptureView v(w_.board);
  v.show();
  QTemporaryDir out;
  qint64 ms = 0;
  v.startSequence(out.path(), 4, 10, [&ms] { return ms; });
  QStringList asked;
  bool stop = false;
  auto previous = setMsgBoxHandler([&](const QString& prompt, int, const QString&) {
    asked << prompt;
    return prompt.contains(QStringLiteral("連番画像")) && stop ? mb::Yes : mb::No;
  });
  v.close();
  QVERIFY(v.isVisible());
  QVERIFY(v.sequence()->running());
  w_.panel->close();  // quitting
  QVERIFY(v.sequence()->running());
  QCOMPARE(asked.size(), 2);
  QVERIFY(asked[0].contains(QStringLiteral("中止して閉じますか")));
  QVERIFY(asked[1].contains(QStringLiteral("中止して終了しますか")));
  stop = true;
  w_.panel->close();  // this time the export stops, and the program asks its own question (answered no)
  QCOMPARE(asked.size(), 4);
  QCOMPARE(asked[3], QStringLiteral("Tarvelを終了しますか？"));
  QTRY_VERIFY(!v.sequence()->running());
  v.startSequence(out.path(), 4, 10, [&ms] { return ms; });
  v.close();
  QVERIFY(!v.isVisible());
  QTRY_VERIFY(!v.sequence()->running());
  setMsgBoxHandler(std::move(previous));
}

// The clean view hides the menu bar; Ctrl+M brings it back, and the choice is kept.
void tst_CaptureView::cleanView() {
  {
    CaptureView v(w_.board);
    v.show();
    QVERIFY(QTest::qWaitForWindowActive(&v));
    QVERIFY(v.menuBar()->isVisible());
    QTest::keyClick(&v, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(v.clean());
    QVERIFY(!v.menuBar()->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(v.centralWidget()->size(), v.size());  // the picture alone
  }
  CaptureView again(w_.board);
  again.show();
  QVERIFY(QTest::qWaitForWindowActive(&again));
  QVERIFY(again.clean());
  QVERIFY(!again.menuBar()->isVisible());
  QTest::keyClick(&again, Qt::Key_M, Qt::ControlModifier);
  QVERIFY(!again.clean());
  QVERIFY(again.menuBar()->isVisible());
}

// With the board off the screen every frame is rendered at the export's own time: a change made
// between two frames is in the second, with no turn of the event loop for the board.
void tst_CaptureView::hiddenBoardAtTheExportsRate() {
  QTemporaryDir out;
  BoardMirror mirror(w_.board);
  w_.board->hide();
  SequenceExport e(mirror, {out.path(), 30, 1, 1, CaptureView::Background::FrameOnly});
  qint64 ms = 0;
  e.setTimeSource([&ms] { return ms; });
  QSignalSpy done(&e, &SequenceExport::finished);
  e.start();
  const QVariant kept = w_.board->Degit[1]->Value();
  w_.board->Degit[1]->setValue(777);
  ms = 34;  // frame 2
  e.tick();
  const QImage want = asShown(w_.board, kFrameGrey);
  w_.board->Degit[1]->setValue(kept);
  e.cancel();
  QTRY_COMPARE(done.size(), 1);
  w_.board->show();
  QCOMPARE(e.written(), 2);
  const QImage second = QImage(QDir(out.path()).filePath(frameexport::frameName(2))).convertToFormat(QImage::Format_RGB32);
  QCOMPARE(firstDifference(second, want), QString());
}

// More frames than this computer encodes: the export stops saying it cannot keep up and what to
// lower, and does not blame the disk.
void tst_CaptureView::fallingBehindSaysSo() {
  MsgBoxRecorder boxes;
  CaptureView v(w_.board);
  v.setFactor(6);
  QTemporaryDir out;
  qint64 ms = 0;
  v.startSequence(out.path(), 60, 60, [&ms] { return ms; });
  ms = 30000;  // 1800 frames due at once
  v.sequence()->tick();
  QTRY_VERIFY_WITH_TIMEOUT(!v.sequence()->running(), 60000);
  QCOMPARE(v.sequence()->stopKind(), SequenceExport::Stop::FellBehind);
  QCOMPARE(boxes.boxes.size(), 1);
  const QString text = boxes.boxes[0].prompt;
  QVERIFY2(text.contains(QStringLiteral("追いつきません")) && text.contains(QStringLiteral("コマ数か倍率を下げてください")) &&
               text.contains(QStringLiteral("60 コマ/秒・6 倍")) && !text.contains(QStringLiteral("ディスク")),
           qPrintable(text));
  // The frames it kept are whole and in order.
  QStringList want;
  for (int n = 1; n <= v.sequence()->written(); ++n) want << frameexport::frameName(n);
  QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), want);
  v.setFactor(3);
}

// The export runs in a child process (this test, run again) on a tmpfs of its own, a few frames large.
void tst_CaptureView::fullDisk() {
  if (qEnvironmentVariableIsSet(kChildDir)) return exportOntoFullDisk(qEnvironmentVariable(kChildDir));
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) QSKIP("unshare is not installed");
  // One frame's size, to make the disk hold about three and a half.
  QTemporaryDir probe;
  QVERIFY(frameexport::writePng(CaptureView::compose(w_.board->grabBoard(), 2, CaptureView::Background::Green),
                                probe.filePath(QStringLiteral("f.png")))
              .isEmpty());
  const qint64 frame = QFileInfo(probe.filePath(QStringLiteral("f.png"))).size();
  QTemporaryDir mount;
  const qint64 size = (frame * 7 / 2 + 4095) / 4096 * 4096;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildDir), mount.path());
  env.insert(QStringLiteral("TARVEL_FRAME_BYTES"), QString::number(frame));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QString script =
      QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" && exec \"$2\" fullDisk").arg(size);
  child.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                        mount.path(), QCoreApplication::applicationFilePath()});
  QVERIFY(child.waitForFinished(120000));
  const QByteArray log = child.readAll();
  if (log.contains("mount:") || log.contains("unshare:"))
    QSKIP(qPrintable(QStringLiteral("no private tmpfs here: ") + QString::fromLocal8Bit(log.trimmed())));
  QVERIFY2(child.exitCode() == 0, log.constData());
  QVERIFY2(log.contains("PASS   : tst_CaptureView::fullDisk()"), log.constData());
}

// The child's part of fullDisk: an export into dir, the small tmpfs, which fills on the way.
void tst_CaptureView::exportOntoFullDisk(const QString& dir) {
  MsgBoxRecorder boxes;
  BoardMirror mirror(w_.board);
  SequenceExport e(mirror, {dir, 10, 10, 2, CaptureView::Background::Green});
  qint64 ms = 0;
  e.setTimeSource([&ms] { return ms; });
  QSignalSpy done(&e, &SequenceExport::finished);
  e.start();
  for (int i = 0; i < 100 && e.running(); ++i) {
    ms += 100;
    e.tick();
    QTest::qWait(5);
  }
  QTRY_COMPARE(done.size(), 1);
  QCOMPARE(done[0][0].toBool(), false);
  QVERIFY2(e.error().contains(QStringLiteral("frame_")), qPrintable(e.error()));
  const int n = e.written();
  QVERIFY2(n >= 2 && n <= 4, qPrintable(QString::number(n)));
  QVERIFY(e.taken() < e.total());  // taking stopped early
  // Only whole frames are left: frame_00001 .. frame_0000n, each a picture of the full size.
  const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QStringList want;
  for (int k = 1; k <= n; ++k) want << frameexport::frameName(k);
  QCOMPARE(files, want);
  for (const QString& f : files) {
    QImage img;
    QVERIFY(img.load(QDir(dir).filePath(f)));
    QCOMPARE(img.size(), w_.board->size() * 2 + QSize(4, 4) * CaptureView::kMargin);
  }
}

// The view on the 1920 × 1080 screen: the largest factor up to 6 whose picture fits is shown, the
// title says so, and a saved picture keeps the factor chosen; on the large screen, more fits.
void tst_CaptureView::fitsTheScreen_data() {
  QTest::addColumn<CaptureView::Boards>("boards");
  QTest::addColumn<CaptureView::Background>("background");
  QTest::addColumn<int>("fits");       // on the 1920 × 1080 screen
  QTest::addColumn<int>("fitsLarge");  // on the 3840 × 2160 one
  // The board is 564 × 234: 3 × 564 = 1692 fits 1920 less the window's frame, 4 × 564 = 2256 does
  // not; with the green margin (16 each side) 3 × 596 = 1788 still fits, and 6 × 596 = 3576 fits
  // 3840. Both boards side by side take 996 at 1×, 1992 at 2×, 2988 at 3×, 3984 at 4×.
  QTest::newRow("board") << CaptureView::Boards::Segment << CaptureView::Background::FrameOnly << 3 << 6;
  QTest::newRow("board, green") << CaptureView::Boards::Segment << CaptureView::Background::Green << 3 << 6;
  QTest::newRow("both") << CaptureView::Boards::Both << CaptureView::Background::FrameOnly << 1 << 3;
}

void tst_CaptureView::fitsTheScreen() {
  QFETCH(CaptureView::Boards, boards);
  QFETCH(CaptureView::Background, background);
  QFETCH(int, fits);
  QFETCH(int, fitsLarge);
  QScreen* fullHd = QGuiApplication::screenAt(QPoint(3840 + 960, 540));
  QScreen* large = QGuiApplication::screenAt(QPoint(960, 540));
  QVERIFY(fullHd && large && fullHd != large);
  QCOMPARE(fullHd->geometry().size(), QSize(1920, 1080));
  QCOMPARE(w_.board->size(), QSize(564, 234));  // the sizes the table was worked out from
  CaptureView v(w_.board);
  v.setBoards(boards);
  v.setBackground(background);
  v.setFactor(6);
  v.move(fullHd->geometry().topLeft() + QPoint(20, 20));
  v.show();
  QVERIFY(QTest::qWaitForWindowExposed(&v));
  QCOMPARE(v.screen(), fullHd);
  QCOMPARE(v.shownFactor(), fits);
  QCOMPARE(v.factor(), 6);
  QCOMPARE(v.windowTitle(),
           QStringLiteral("撮影用表示 — 画面に収まるよう %1 倍で表示しています（保存と書き出しは 6 倍）").arg(fits));
  auto* area = static_cast<QScrollArea*>(v.centralWidget());
  QCoreApplication::processEvents();
  QVERIFY(!area->horizontalScrollBar()->isVisible());
  QVERIFY(!area->verticalScrollBar()->isVisible());
  QVERIFY(fullHd->availableGeometry().contains(v.geometry()));
  QCOMPARE(area->widget()->size(), CaptureView::layout(w_.board->size(), fits, background, boards).size);
  if (boards == CaptureView::Boards::Segment) {
    const QColor around = CaptureView::backgroundColor(background);
    const int m = background == CaptureView::Background::FrameOnly ? 0 : CaptureView::kMargin * fits;
    QCOMPARE(firstDifference(shown(v).copy(m, m, 564 * fits, 234 * fits), enlarge(asShown(w_.board, around), fits)),
             QString());
  }
  QCOMPARE(v.frame().size(), CaptureView::layout(w_.board->size(), 6, background, boards).size);
  // Moved to the large screen, the picture grows to what fits there, the factor chosen if it can.
  v.move(large->geometry().topLeft() + QPoint(20, 20));
  QTRY_COMPARE(v.screen(), large);
  QCOMPARE(v.shownFactor(), fitsLarge);
  QCOMPARE(v.windowTitle(),
           fitsLarge == 6 ? QStringLiteral("撮影用表示")
                          : QStringLiteral("撮影用表示 — 画面に収まるよう %1 倍で表示しています（保存と書き出しは 6 倍）").arg(fitsLarge));
  v.setFactor(3);
  v.setBoards(CaptureView::Boards::Segment);
  v.setBackground(CaptureView::Background::FrameOnly);
}

// Opened from the panel with the board at its screen's top-left corner and the panel at its
// bottom-right one (their places at the program's start), the view covers none of the panel. At 3× on
// the 1920 × 1080 screen it cannot clear both (1692 wide leaves no room beside the panel, and under
// the board it would reach the panel's top rows): it covers the board's lower rows rather, only as
// many as the panel's place and a gap of 8 leave. On the large screen, and at 1×, it covers neither.
// A place the user chose is kept while it covers neither.
void tst_CaptureView::opensClearOfThePanel_data() {
  QTest::addColumn<bool>("onFullHd");
  QTest::addColumn<int>("factor");
  QTest::addColumn<QPoint>("saved");  // in the screen; (-1, -1): no place saved
  QTest::addColumn<bool>("keepsSaved");
  QTest::addColumn<bool>("clearOfBoard");
  const QPoint none(-1, -1);
  QTest::newRow("1920 × 1080, 3×, first open") << true << 3 << none << false << false;
  QTest::newRow("large screen, 3×, first open") << false << 3 << none << false << true;
  QTest::newRow("1920 × 1080, 1×, first open") << true << 1 << none << false << true;
  QTest::newRow("1920 × 1080, 1×, chosen place clear: kept") << true << 1 << QPoint(700, 300) << true << true;
  QTest::newRow("1920 × 1080, 1×, chosen place over the panel") << true << 1 << QPoint(1500, 850) << false << true;
  QTest::newRow("1920 × 1080, 1×, chosen place over the board") << true << 1 << QPoint(100, 100) << false << true;
  QTest::newRow("1920 × 1080, 3×, chosen place over the keypad") << true << 3 << QPoint(0, 242) << false << false;
}

void tst_CaptureView::opensClearOfThePanel() {
  QFETCH(bool, onFullHd);
  QFETCH(int, factor);
  QFETCH(QPoint, saved);
  QFETCH(bool, keepsSaved);
  QFETCH(bool, clearOfBoard);
  QScreen* screen = QGuiApplication::screenAt(onFullHd ? QPoint(3840 + 960, 540) : QPoint(960, 540));
  QVERIFY(screen);
  const QRect g = screen->availableGeometry();
  const QPoint boardWas = w_.board->pos(), panelWas = w_.panel->pos();
  w_.board->move(g.topLeft());
  w_.panel->move(g.bottomRight() + QPoint(1, 1) -
                 QPoint(w_.panel->frameGeometry().width(), w_.panel->frameGeometry().height()));
  QTRY_COMPARE(w_.panel->screen(), screen);
  const QRect panel = w_.panel->frameGeometry(), board = w_.board->frameGeometry();
  QCOMPARE(panel.bottomRight(), g.bottomRight());
  {
    const auto s = appsettings::open();
    s->setValue(QStringLiteral("capture/factor"), factor);
    s->setValue(QStringLiteral("capture/boards"), QStringLiteral("seg"));
    s->remove(QStringLiteral("capture/background"));
    s->remove(QStringLiteral("capture/x"));
    s->remove(QStringLiteral("capture/y"));
    if (saved != QPoint(-1, -1)) {
      s->setValue(QStringLiteral("capture/x"), g.x() + saved.x());
      s->setValue(QStringLiteral("capture/y"), g.y() + saved.y());
    }
  }
  delete capture::view();
  CaptureView& v = capture::showView();
  QVERIFY(QTest::qWaitForWindowExposed(&v));
  const QRect at = v.frameGeometry();
  auto text = [](const QRect& r) {
    return QStringLiteral("%1×%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
  };
  const QString where = QStringLiteral("view %1, panel %2, board %3").arg(text(at), text(panel), text(board));
  QCOMPARE(v.screen(), screen);
  QCOMPARE(v.shownFactor(), factor);
  QVERIFY2(g.contains(at), qPrintable(where));
  QVERIFY2(!at.intersects(panel), qPrintable(where));
  if (keepsSaved) QCOMPARE(at.topLeft(), g.topLeft() + saved);
  if (clearOfBoard) {
    QVERIFY2(!at.intersects(board), qPrintable(where));
  } else {
    // Over the board, down to the rows the panel leaves: its bottom edge 8 above the panel's top.
    QVERIFY2(at.intersects(board), qPrintable(where));
    QVERIFY2(at.top() >= panel.top() - 8 - at.height(), qPrintable(where));
  }
  delete capture::view();
  const auto s = appsettings::open();
  for (const char* key : {"capture/x", "capture/y", "capture/factor", "capture/open"}) s->remove(QLatin1String(key));
  w_.board->move(boardWas);
  w_.panel->move(panelWas);
}

// Two screens side by side, on the offscreen platform: a large one that holds the view at every
// factor the tests choose, and a 1920 × 1080 one to the right of it, where 6× does not fit.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screens.json"));
  if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [
          {"name": "large", "x": 0, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
          {"name": "fullhd", "x": 3840, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
      return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
  }
  QApplication app(argc, argv);
  tst_CaptureView t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "tst_CaptureView.moc"
