// The LCD board's settings across a restart, on an X display with two monitors side by side (run by
// lcd_restart.sh, which starts the display and this program twice, then the real 584). Each run is
// a process of its own on the same settings file, started and ended as the program is: the board
// made by lcd::install(), the quit through the control panel's close and its question answered
// 「はい」 (the program then ends at once, as it always does).
//   choose: what a user chooses on the board's menus — two windows, the languages and their
//           periods, the folder of pictures (through its folder dialog) — the board moved on the
//           left monitor, the right window moved onto the right monitor and filling it.
//   check:  all of it back after the restart, slideSeconds as the user wrote it into 584.ini, the
//           right monitor showing the right screen's drawing with the folder's pictures turning;
//           Escape gives the right window its place on that monitor again; it is moved once more,
//           the board fills the left monitor, and the program quits. The real 584 then finds both
//           windows where they were left.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "lcd/LcdBoard.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Window.h"
#include "settings/mdlIniIo.h"

using namespace lcd;

namespace {
// Where the user puts the windows: the board on the left monitor below the seven-segment board
// (a place covering that board would be left for one beside it), the right screen's window on the
// right monitor (the monitors are 1280 x 720, the right one from x = 1280).
const QRect kBoardPlace(360, 300, 640, 360), kRightPlace(1280 + 140, 120, 720, 405);
// Where the user moves the right window at last, for the real program to find.
const QRect kRightAtLast(1280 + 300, 200, 640, 360);
const QColor kRed(0xd0, 0x10, 0x10), kBlue(0x10, 0x40, 0xd0);

QString data() { return qEnvironmentVariable("RESTART_DATA"); }

// The share of pixels of a and b whose colours differ by more than a little.
double differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  qint64 bad = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48) ++bad;
    }
  return double(bad) / (double(x.width()) * x.height());
}
// How many pixels are near colour c.
int pixelsNear(const QImage& picture, QColor c) {
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int j = 0; j < img.height(); ++j)
    for (int i = 0; i < img.width(); ++i) {
      const QColor p = img.pixelColor(i, j);
      n += std::abs(p.red() - c.red()) < 24 && std::abs(p.green() - c.green()) < 24 && std::abs(p.blue() - c.blue()) < 24;
    }
  return n;
}

// Right-clicks the board and triggers the entry at the end of path (submenu titles first).
bool choose(LcdBoard* b, const QStringList& path) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), b->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(b, &e);
  QMenu* menu = b->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  QMenu* top = menu;
  for (int k = 0; menu && k < path.size(); ++k) {
    QAction* found = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == path[k] || (k == path.size() - 1 && a->text().startsWith(path[k]))) found = a;
    if (!found) break;
    if (k + 1 < path.size()) {
      menu = found->menu();
      continue;
    }
    if (top) top->close();
    found->trigger();
    return true;
  }
  if (top) top->close();
  return false;
}

QScreen* monitor(bool right) {
  const QList<QScreen*> s = QGuiApplication::screens();
  if (s.size() != 2) return nullptr;
  const bool firstLeft = s[0]->geometry().x() < s[1]->geometry().x();
  return right == firstLeft ? s[1] : s[0];
}

// Quits as the user does: the control panel's close, 「はい」 to its question after a moment.
void quitThroughThePanel(frmCtl* panel) {
  QTimer::singleShot(700, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
  });
  panel->close();
  // The program has ended inside the close; arriving here means it did not.
  QTest::qWait(3000);
  QFAIL("the program did not end after 「はい」");
}
}  // namespace

class tst_LcdRestart : public QObject {
  Q_OBJECT
  Windows w_{};
  qint64 ms_ = 0;

  LcdBoard* start() {
    appsettings::setPathForTests(data() + QStringLiteral("/584.ini"));
    win::installWidgetMsgBox();
    w_ = freshStart();
    w_.opt->Text2[0]->setText(data());
    lcd::install();
    w_.panel->Option4[1]->setChecked(true);  // backlight ON1: the colours at full strength
    for (int k : {10, 4, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    for (int s = 1; s < 4; ++s) w_.panel->Command2_Click(1);
    return lcd::board();
  }

 private slots:
  void initTestCase() {
    QVERIFY(!data().isEmpty());
    QVERIFY(monitor(false) && monitor(true));
    if (QFile::exists(data() + QStringLiteral("/4.hy3"))) return;
    QVERIFY(hy3::write(data() + QStringLiteral("/4.hy3"),
                       hy3::route(12, [](int s) { return QStringLiteral("西町%1").arg(s); },
                                  [](int s, int c) { return c <= s ? 160 + 20 * (s - c) : 0; })));
    QVERIFY(QDir().mkpath(data() + QStringLiteral("/slides")));
    for (const auto& [name, colour] : {std::pair{"1.png", kRed}, std::pair{"2.png", kBlue}}) {
      QImage img(320, 240, QImage::Format_RGB32);
      img.fill(colour);
      QVERIFY(img.save(data() + QStringLiteral("/slides/") + QLatin1String(name)));
    }
  }

  void cleanupTestCase() { Forms::destroyAll(); }

  void choose() {
    LcdBoard* b = start();
    QVERIFY(!b->isVisible());
    // The panel's menu entry, as the user opens the board.
    for (const panelmenu::Entry& e : panelmenu::entries())
      if (e.text == QStringLiteral("液晶表示器")) e.action();
    QTRY_VERIFY(b->isVisible());
    QVERIFY(::choose(b, {QStringLiteral("画面の数"), QStringLiteral("2画面 (ウィンドウを分ける)")}));
    QVERIFY(::choose(b, {QStringLiteral("表示する言語"), QStringLiteral("中文")}));
    QVERIFY(::choose(b, {QStringLiteral("表示する言語"), QStringLiteral("한국어")}));
    QVERIFY(::choose(b, {QStringLiteral("言語の切り替え間隔"), QStringLiteral("3 秒")}));
    QVERIFY(::choose(b, {QStringLiteral("ページの切り替え間隔"), QStringLiteral("5 秒")}));
    // The folder through its dialog, the path typed and 選択 pressed.
    QTimer::singleShot(500, [] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(data() + QStringLiteral("/slides"));
      QMetaObject::invokeMethod(d, "accept");
    });
    QVERIFY(::choose(b, {QStringLiteral("右画面の画像のフォルダー")}));
    QCOMPARE(b->slideFolder(), data() + QStringLiteral("/slides"));
    QCOMPARE(b->slides(), 2);
    QWidget* r = b->rightWindow();
    QVERIFY(r);
    QTRY_VERIFY(r->isVisible());
    b->setGeometry(kBoardPlace);
    QVERIFY2(!kBoardPlace.intersects(w_.board->frameGeometry()), "the place chosen covers the seven-segment board");
    r->setGeometry(kRightPlace);
    QTRY_COMPARE(r->geometry(), kRightPlace);
    QTest::qWait(200);
    b->enterFullScreenRight(monitor(true));
    QTRY_COMPARE(r->geometry(), monitor(true)->geometry());
    quitThroughThePanel(w_.panel);
  }

  void check() {
    LcdBoard* b = start();
    b->setClock([this] { return ms_; });
    QTRY_VERIFY(b->isVisible());
    QCOMPARE(b->screens(), LcdBoard::Screens::TwoWindows);
    QCOMPARE(b->languages(), (QList<Lang>{Ja, En}));
    QCOMPARE(b->languageMs(), 3000);
    QCOMPARE(b->pageMs(), 5000);
    QCOMPARE(b->slideFolder(), data() + QStringLiteral("/slides"));
    QCOMPARE(b->slides(), 2);
    QCOMPARE(b->slideMs(), 5000);  // as written into 584.ini by hand, as were the phase timings
    QCOMPARE(lcd::phaseTimes().approachMs, 12000);
    QCOMPARE(lcd::phaseTimes().dwellMs, 6000);
    QTRY_COMPARE(b->geometry(), kBoardPlace);
    QWidget* r = b->rightWindow();
    QVERIFY(r);
    QScreen* right = monitor(true);
    QTRY_COMPARE(r->geometry(), right->geometry());

    // The right monitor shows the right screen, with the folder's first picture, then the second.
    for (const auto& [at, colour] : {std::pair{qint64(0), kRed}, std::pair{qint64(5000), kBlue}}) {
      ms_ = at;
      b->tick();
      QTest::qWait(500);
      const QImage shot = right->grabWindow(0, 0, 0, right->geometry().width(), right->geometry().height()).toImage();
      const QImage want = b->renderRightImage(right->geometry().size(), b->language(), 0);
      if (qEnvironmentVariableIsSet("RESTART_SHOTS")) {
        shot.save(qEnvironmentVariable("RESTART_SHOTS") + QStringLiteral("/right-%1.png").arg(at));
        want.save(qEnvironmentVariable("RESTART_SHOTS") + QStringLiteral("/want-%1.png").arg(at));
      }
      QVERIFY2(differing(shot, want) < 0.01, qPrintable(QString::number(differing(shot, want))));
      QVERIFY2(pixelsNear(shot, colour) > 20000, qPrintable(QString::number(pixelsNear(shot, colour))));
    }
    // Escape: the window the user had put on that monitor.
    QTest::keyClick(r, Qt::Key_Escape);
    QTRY_COMPARE(r->geometry(), kRightPlace);
    // A moment later moved once more (nothing else changed), the board put full screen on the left
    // monitor through its menu, and the program closed.
    QTest::qWait(1000);
    r->setGeometry(kRightAtLast);
    QTRY_COMPARE(r->geometry(), kRightAtLast);
    QTest::qWait(1000);
    QVERIFY(::choose(b, {QStringLiteral("全画面表示"), monitor(false)->name() + QStringLiteral(" (")}));
    QTRY_COMPARE(b->geometry(), monitor(false)->geometry());
    quitThroughThePanel(w_.panel);
  }
};

QTEST_MAIN(tst_LcdRestart)
#include "restart_lcd.moc"
