// The LCD board's two screens on an X display with two monitors side by side (run by
// lcd_two_screens.sh, which starts that display): the board fills the left monitor and its right
// screen, in a window of its own, the right one; what each monitor shows, grabbed from the display,
// is the board's own drawing of that screen, and the texts of that drawing are the route's.
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "lcd/LcdBoard.h"
#include "platform/AppSettings.h"
#include "settings/mdlIniIo.h"

using namespace lcd;

namespace {
// The share of pixels of a and b whose colours differ by more than a little (antialiasing, scaling).
double differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  qint64 bad = 0;
  for (int j = 0; j < x.height(); ++j) {
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
    const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
    for (int i = 0; i < x.width(); ++i)
      if (std::abs(qRed(p[i]) - qRed(q[i])) + std::abs(qGreen(p[i]) - qGreen(q[i])) +
              std::abs(qBlue(p[i]) - qBlue(q[i])) >
          48)
        ++bad;
  }
  return double(bad) / (double(x.width()) * x.height());
}
}  // namespace

class tst_LcdScreens : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  Windows w_{};

 private slots:
  void initTestCase() {
    appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
    QFile::remove(mdlIniIo::IniFileName());
    QVERIFY(hy3::write(dir_.filePath(QStringLiteral("4.hy3")),
                       hy3::route(12, [](int s) { return QStringLiteral("南町%1丁目").arg(s); },
                                  [](int s, int c) { return c <= s ? 150 + 20 * (s - c) : 0; })));
    QFile side(dir_.filePath(QStringLiteral("4lcd.csv")));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write("colour,#00873C\ntransfer,5,JR線,#1E50A2,南町駅 JR線のりかえ\n");
    side.close();
    w_ = freshStart();
    w_.opt->Text2[0]->setText(dir_.path());
  }

  void twoMonitors() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QScreen* left = screens[0]->geometry().x() < screens[1]->geometry().x() ? screens[0] : screens[1];
    QScreen* right = left == screens[0] ? screens[1] : screens[0];
    lcd::install();
    LcdBoard* b = lcd::board();
    for (int k : {10, 4, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    for (int s = 1; s < 4; ++s) w_.panel->Command2_Click(1);
    b->setLanguages({Ja});
    b->show();
    b->setScreens(LcdBoard::Screens::TwoWindows);
    QWidget* r = b->rightWindow();
    QVERIFY(r);
    QTRY_VERIFY(r->isVisible());
    b->enterFullScreen(left);
    b->enterFullScreenRight(right);
    QTRY_COMPARE(b->geometry(), left->geometry());
    QTRY_COMPARE(r->geometry(), right->geometry());
    QTest::qWait(500);  // both painted

    // Each monitor shows its screen's drawing, pixel for pixel but for a sliver of edges.
    const QImage shotLeft = left->grabWindow(0, 0, 0, left->geometry().width(), left->geometry().height()).toImage();
    const QImage wantLeft = b->renderImage(left->geometry().size(), Ja, 0);
    const QStringList leftTexts = [&] {
      QStringList t;
      for (const LcdBoard::DrawnText& d : b->drawnTexts()) t << d.text;
      return t;
    }();
    const QImage shotRight =
        right->grabWindow(0, 0, 0, right->geometry().width(), right->geometry().height()).toImage();
    const QImage wantRight = b->renderRightImage(right->geometry().size(), Ja, 0);
    QStringList rightTexts;
    for (const LcdBoard::DrawnText& d : b->drawnTexts()) rightTexts << d.text;
    QVERIFY2(differing(shotLeft, wantLeft) < 0.01, qPrintable(QString::number(differing(shotLeft, wantLeft))));
    if (qEnvironmentVariableIsSet("SCREENS_LCD_SHOTS")) {
      shotLeft.save(QStringLiteral("left.png"));
      shotRight.save(QStringLiteral("right.png"));
    }
    QVERIFY2(differing(shotRight, wantRight) < 0.01, qPrintable(QString::number(differing(shotRight, wantRight))));
    // The left: the stop shown and its fares; the right: the three stops after it and the connection.
    QVERIFY(leftTexts.contains(QStringLiteral("南町4丁目")));
    for (const char* fare : {"210", "190", "170", "150"}) QVERIFY(leftTexts.contains(QString::fromLatin1(fare)));
    for (int s = 5; s <= 7; ++s) QVERIFY(rightTexts.contains(QStringLiteral("南町%1丁目").arg(s)));
    QVERIFY(rightTexts.contains(QStringLiteral("南町駅 JR線のりかえ")));
    QVERIFY(!rightTexts.contains(QStringLiteral("南町4丁目")));

    // Escape on the right window gives it its window back; the board stays on its monitor.
    QTest::keyClick(r, Qt::Key_Escape);
    QTRY_VERIFY(r->geometry() != right->geometry());
    QCOMPARE(b->geometry(), left->geometry());
    b->leaveFullScreen();
    b->hide();
  }

  void cleanupTestCase() {
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
  }
};

QTEST_MAIN(tst_LcdScreens)
#include "screens_lcd.moc"
