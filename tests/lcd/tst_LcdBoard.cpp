// The LCD board on the real board and panel: after route setting and each step it shows the fares
// the seven-segment board shows (read off the board's segments) and the stop's name; the lamp test,
// late night, display clear and backlight; the route box and the last stop's label; pages of the
// tickets with a fare, turning with the languages on an injected clock; IC rows where the side file
// gives them; the side file in UTF-8 or code page 932 and its faults reported; its settings kept;
// and no text clipped in any language at any size.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "common/BoardReader.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "lcd/LcdBoard.h"
#include "lcd/LcdLayout.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "settings/mdlIniIo.h"

using namespace lcd;

namespace {
// Route 7: 40 stops, stop s issues ticket s; the fare of ticket c at stop s grows with the ride and
// differs per ticket; tickets 7, 14, ... are "no alighting" (-1) at the stops right after them.
int fare7(int s, int c) {
  if (c > 40 || c > s) return 0;
  if (c % 7 == 0 && s - c <= 2 && c != s) return -1;
  return 100 + 10 * (s - c) + c % 3;
}
QString name7(int s) { return QStringLiteral("停留所%1").arg(s); }
// Route 8: route 7's fares on 70 stops, for more tickets than one screen's 60 cells.
int fare8(int s, int c) {
  if (c > s) return 0;
  if (c % 7 == 0 && s - c <= 2 && c != s) return -1;
  return 100 + 10 * (s - c) + c % 3;
}

// The four languages of the board (docs/lcd-format.md): Japanese, English, Chinese and Korean.
constexpr Lang kLanguages[] = {Ja, En, Zh, Ko};

// Route 9: the longest texts the board meets, five-digit fares and IC fares.
const QString kLongJa = QStringLiteral("市立総合医療センター前北口第二バスターミナル");
int fare9(int s, int c) { return c <= s && c <= 40 ? 12000 + 37 * (s - c) : 0; }
QString name9(int s) { return s == 40 ? kLongJa : QStringLiteral("北%1").arg(s); }

// The fares the LCD drew, by ticket, over all its pages (in Japanese, at the default size).
QMap<int, QString> drawnFares(LcdBoard* b, LcdBoard::Item item = LcdBoard::Item::Fare) {
  QMap<int, QString> out;
  const int pages = pageCount(b->tickets(), layoutFor(QSizeF(960, 540), b->hasIc()).grid.perPage());
  for (int p = 0; p < pages; ++p) {
    b->renderImage(QSize(960, 540), Ja, p);
    for (const LcdBoard::DrawnText& d : b->drawnTexts())
      if (d.item == item) out.insert(d.ticket, d.text);
  }
  return out;
}

// Route 21: flat 210 yen, a "no alighting" dash at stop 2 for ticket 1; route 22: flat 250 yen
// whose side file gives the child fare (120, not the 130 of the rule); route 23: flat but for one
// cell (260 at the last stop), so graded.
int fare21(int s, int c) { return c > s ? 0 : s == 2 && c == 1 ? -1 : 210; }
int fare22(int s, int c) { return c <= s ? 250 : 0; }
int fare23(int s, int c) { return c > s ? 0 : s == 6 && c == 1 ? 260 : 210; }

QString drawn(LcdBoard* b, LcdBoard::Item item) {
  for (const LcdBoard::DrawnText& d : b->drawnTexts())
    if (d.item == item) return d.text;
  return QString();
}
}  // namespace

class TestLcdBoard : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  Windows w{};
  LcdBoard* lcdb = nullptr;
  qint64 ms = 0;
  QString clippedRoute_;

  void setRoute(const QString& keys) {
    for (QChar c : keys) w.panel->CommandButton1_Click(c == 'R' ? 10 : c == 'S' ? 11 : c.digitValue());
    w.panel->Command1_Click(1);
  }

  // The board's 30 cells as read off its segments, next to what the LCD drew for the same tickets;
  // the tickets above 30 against the route's own fares.
  void compareWithBoard(int row, bool late, int section) {
    const QImage shot = w.board->grab().toImage();
    const QMap<int, QString> lcdFares = drawnFares(lcdb);
    for (int t = 1; t <= 30; ++t) {
      const QString onBoard = boardreader::readCell(shot, QPoint(0, 0), *w.board, t);
      const QString want = onBoard == QLatin1String("-1") ? QStringLiteral("—") : onBoard;
      QVERIFY2(lcdFares.value(t) == want, qPrintable(QStringLiteral("row %1 ticket %2: board \"%3\", LCD \"%4\"")
                                                         .arg(row)
                                                         .arg(t)
                                                         .arg(onBoard, lcdFares.value(t))));
    }
    for (int t = 31; t <= 40; ++t) {
      const int v = t < section ? 0 : fare7(row, t) == -1 ? -1 : fare7(row, t) * (late ? 2 : 1);
      const QString want = v == 0 ? QString() : v == -1 ? QStringLiteral("—") : QString::number(v);
      QCOMPARE(lcdFares.value(t), want);
    }
    lcdb->renderImage(QSize(960, 540), Ja, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::Name), name7(row));
    QCOMPARE(drawn(lcdb, LcdBoard::Item::LateMark), late ? QStringLiteral("深夜") : QString());
  }

 private slots:
  void initTestCase() {
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    frmCtl::endProcess() = [] {};
    QVERIFY(hy3::write(dir.filePath("7.hy3"), hy3::route(40, name7, fare7)));
    QVERIFY(hy3::write(dir.filePath("9.hy3"), hy3::route(40, name9, fare9)));
    QVERIFY(hy3::write(dir.filePath("8.hy3"), hy3::route(70, name7, fare8)));
    QFile side8(dir.filePath("8lcd.csv"));
    QVERIFY(side8.open(QIODevice::WriteOnly));
    side8.write(
        "stop,63,ていりゅうじょろくじゅうさん,Stop Sixty-three,,정류장 63\n"
        "stop,64,ていりゅうじょろくじゅうよん,Stop Sixty-four,车站六十四,\n");
    side8.close();
    QFile side7(dir.filePath("7lcd.csv"));
    QVERIFY(side7.open(QIODevice::WriteOnly));
    side7.write(
        "destination,終点,Terminus,,\n"
        "stop,3,ていりゅうじょさん,Stop Three,,정류장 3\n"
        "stop,4,ていりゅうじょよん,Stop Four,车站四,\n"
        "stop,33,ていりゅうじょさんじゅうさん,Stop Thirty-three,,정류장 33\n"
        "stop,34,ていりゅうじょさんじゅうよん,Stop Thirty-four,车站三十四,\n");
    side7.close();
    QFile side9(dir.filePath("9lcd.csv"));
    QVERIFY(side9.open(QIODevice::WriteOnly));
    QByteArray ic = "ic,40";
    for (int t = 1; t <= 40; ++t) ic += ',' + QByteArray::number(fare9(40, t) - 120);
    side9.write("destination," + kLongJa.toUtf8() +
                ",City General Medical Center North Entrance Bus Terminal 2,市立综合医疗中心北口第二公交总站,"
                "시립 종합 의료 센터 북쪽 입구 제2 버스 터미널\n"
                "stop,40,しりつそうごういりょうせんたーまえきたぐちだいにばすたーみなる,"
                "City General Medical Center North Entrance Bus Terminal 2,市立综合医疗中心北口第二公交总站,"
                "시립 종합 의료 센터 북쪽 입구 제2 버스 터미널\n" +
                ic + "\n");
    side9.close();
    w = freshStart();
    w.opt->Text2[0]->setText(dir.path());
    lcd::install();
    lcdb = lcd::board();
    QVERIFY(lcdb);
  }

  void init() {
    // The picture rows of one route share one route setting (each costs the 3 s lamp test).
    if (QByteArray(QTest::currentTestFunction()) == "noTextClipped" &&
        QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0) == clippedRoute_)
      return;
    clippedRoute_.clear();
    w = freshStart();
    w.opt->Text2[0]->setText(dir.path());
    lcdb->setClock([this] { return ms; });
    lcdb->setLanguages({Ja, En, Zh, Ko});
    lcdb->setPeriods(4000, 6000);
    ms = 0;
  }

  void cleanupTestCase() {
    lcdb->hide();
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
  }

  void followsTheBoard() {
    // During the lamp test the LCD shows its route-setting screen.
    LcdBoard::Screen during = LcdBoard::Screen::Idle;
    QString message;
    QTimer::singleShot(1000, lcdb, [&] {
      during = lcdb->screen();
      lcdb->renderImage(QSize(960, 540), Ja, 0);
      message = drawn(lcdb, LcdBoard::Item::Message);
    });
    setRoute(QStringLiteral("R7S3"));
    QCOMPARE(during, LcdBoard::Screen::RouteSetting);
    QCOMPARE(message, QStringLiteral("系統設定中"));
    QCOMPARE(lcdb->screen(), LcdBoard::Screen::Stop);
    QCOMPARE(lcdb->tickets(), 40);
    compareWithBoard(3, false, 3);
    for (int row = 4; row <= 9; ++row) {
      w.panel->Command2_Click(1);
      compareWithBoard(row, false, 3);
    }
    // 深夜料金 doubles from the next refresh on, as on the board.
    w.panel->Check2->setChecked(true);
    compareWithBoard(9, false, 3);
    w.panel->Command2_Click(1);
    compareWithBoard(10, true, 3);
    w.panel->Command2_Click(0);
    compareWithBoard(9, true, 3);
    w.panel->Check2->setChecked(false);
    // Display clear: nothing drawn; released: the stop again.
    w.panel->Check1->setChecked(true);
    lcdb->renderImage(QSize(960, 540), Ja, 0);
    QCOMPARE(lcdb->screen(), LcdBoard::Screen::Blank);
    QVERIFY(lcdb->drawnTexts().isEmpty());
    w.panel->Check1->setChecked(false);
    compareWithBoard(9, false, 3);
  }

  // A grid kept from an earlier paint is the picture drawing it again gives, pixel for pixel, and
  // names the same texts: at the window's sizes and the capture view's, moved by half a pixel as
  // the right half of an odd-width window is, in each language, with IC labels, on a stop drawn
  // ahead while the stop before was shown.
  void keptGridIsTheFreshDrawing() {
    setRoute(QStringLiteral("R9S1"));
    lcdb->resize(960, 540);
    lcdb->show();
    for (int row = 2; row <= 40; ++row) w.panel->Command2_Click(1);
    QVERIFY(lcdb->hasIc());
    const auto draw = [this](QSize size, Lang lang, double dx) {
      QImage img(size, QImage::Format_RGB32);
      img.fill(Qt::black);  // the column the half pixel leaves
      QPainter p(&img);
      p.translate(dx, 0);
      lcdb->render(p, QSizeF(size), lang, 0);
      return img;
    };
    const auto texts = [this] {
      QStringList out;
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts())
        out << QStringLiteral("%1 %2 %3 %4,%5").arg(int(d.item)).arg(d.ticket).arg(d.text).arg(d.baseline.x()).arg(d.baseline.y());
      return out;
    };
    for (const QSize size : {QSize(960, 540), QSize(1248, 702), QSize(1920, 1080)})
      for (const double dx : {0.0, 0.5})
        for (int l = 0; l < kLangCount; ++l) {
          lcdb->setKeepGrids(false);
          const QImage fresh = draw(size, Lang(l), dx);
          const QStringList freshTexts = texts();
          lcdb->setKeepGrids(true);
          draw(size, Lang(l), dx);
          const QImage kept = draw(size, Lang(l), dx);
          const QString where = QStringLiteral("%1×%2 +%3 in %4").arg(size.width()).arg(size.height()).arg(dx).arg(l);
          // The fare table, where the kept grid goes, pixel for pixel. The stop's name and the header
          // above it come from the text sprites either way; once the sprite cache has been emptied,
          // Qt may rasterise their glyphs at a neighbouring sub-pixel phase, so their edges are not
          // compared here (their texts and places are, below).
          const int top = int(std::floor(lcd::layoutFor(QSizeF(size), lcdb->hasIc()).fareBar.top()));
          QVERIFY2(kept.copy(0, top, size.width(), size.height() - top) == fresh.copy(0, top, size.width(), size.height() - top),
                   qPrintable(where));
          QVERIFY2(texts() == freshTexts, qPrintable(where));
        }
    lcdb->hide();
  }

  // Each change paints only its part of the window: what the window holds after page turns and a
  // phase change, one screen and two (the right half on half a pixel), is the whole picture drawn
  // afresh.
  void partialRepaintsAddUp() {
    setRoute(QStringLiteral("R8S1"));
    for (int row = 2; row <= 70; ++row) w.panel->Command2_Click(1);
    lcdb->resize(960, 540);
    lcdb->show();
    QVERIFY(QTest::qWaitForWindowExposed(lcdb));
    const auto held = [this] {
      QCoreApplication::processEvents();
      return lcdb->QWidget::screen()->grabWindow(lcdb->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [this] {
      lcdb->setKeepGrids(false);
      const QImage img = lcdb->grab().toImage().convertToFormat(QImage::Format_RGB32);
      lcdb->setKeepGrids(true);
      return img;
    };
    QCOMPARE(lcdb->pages(), 2);
    held();
    QSet<int> pages;
    for (ms = 1000; ms <= 14000; ms += 1000) {
      lcdb->tick();
      pages.insert(lcdb->page());
      QVERIFY2(held() == fresh(), qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }
    QCOMPARE(pages.size(), 2);
    operation::trip().setPhase(operation::Phase::Approaching);
    QVERIFY(held() == fresh());
    lcdb->setScreens(LcdBoard::Screens::TwoInOne);
    lcdb->resize(1921, 540);
    held();
    operation::trip().setPhase(operation::Phase::AtStop);
    QVERIFY(held() == fresh());
    lcdb->setScreens(LcdBoard::Screens::One);
    lcdb->hide();
  }

  // The white route box shows with the route only: not before a route is set, not during the
  // lamp test.
  // A flat-fare route shows おとな and こども with the time instead of the grid; a graded one, and
  // one that is flat but for a single cell, keep the grid. Expected fares worked out by hand:
  // 210 → child 105 rounded up to 110; late night 420 and 220; route 22's child from its side file.
  void flatFareBox() {
    QVERIFY(hy3::write(dir.filePath("21.hy3"), hy3::route(6, name7, fare21)));
    QVERIFY(hy3::write(dir.filePath("22.hy3"), hy3::route(6, name7, fare22)));
    QVERIFY(hy3::write(dir.filePath("23.hy3"), hy3::route(6, name7, fare23)));
    QFile side(dir.filePath("22lcd.csv"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write("child,120\n");
    side.close();
    QFile side23(dir.filePath("23lcd.csv"));
    QVERIFY(side23.open(QIODevice::WriteOnly));
    side23.write("stop,1,いち,One\nchild,100\n");
    side23.close();
    QTime now(7, 5, 42);
    lcdb->setTimeOfDay([&now] { return now; });
    auto texts = [this](Lang lang) {
      lcdb->renderImage(QSize(960, 540), lang, 0);
      QMap<LcdBoard::Item, QString> out;
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts()) out.insert(d.item, d.text);
      return out;
    };
    using I = LcdBoard::Item;
    setRoute(QStringLiteral("R21S1"));
    QVERIFY(lcdb->flat());
    QCOMPARE(lcdb->pages(), 1);
    for (int row = 1; row <= 3; ++row) {  // stop 2 holds the dash: still the same box
      if (row > 1) w.panel->Command2_Click(1);
      const auto t = texts(Ja);
      QCOMPARE(t.value(I::AdultLabel), QStringLiteral("おとな"));
      QCOMPARE(t.value(I::ChildLabel), QStringLiteral("こども"));
      QCOMPARE(t.value(I::AdultFare), QStringLiteral("210"));
      QCOMPARE(t.value(I::ChildFare), QStringLiteral("110"));
      QCOMPARE(t.value(I::Clock), QStringLiteral("07:05"));
      QVERIFY(!t.contains(I::Fare) && !t.contains(I::TicketNumber) && !t.contains(I::Legend));
    }
    const auto en = texts(En);
    QCOMPARE(en.value(I::AdultLabel), QStringLiteral("Adult"));
    QCOMPARE(en.value(I::ChildLabel), QStringLiteral("Child"));
    // Late night doubles both from the next refresh on; the clock follows the time of day.
    w.panel->Check2->setChecked(true);
    w.panel->Command2_Click(1);
    now = QTime(23, 59, 0);
    auto late = texts(Ja);
    QCOMPARE(late.value(I::AdultFare), QStringLiteral("420"));
    QCOMPARE(late.value(I::ChildFare), QStringLiteral("220"));
    QCOMPARE(late.value(I::Clock), QStringLiteral("23:59"));
    QCOMPARE(late.value(I::LateMark), QStringLiteral("深夜"));
    w.panel->Check2->setChecked(false);

    setRoute(QStringLiteral("R22S1"));
    QVERIFY(lcdb->sideFile().problems.isEmpty());
    const auto t22 = texts(Ja);
    QCOMPARE(t22.value(I::AdultFare), QStringLiteral("250"));
    QCOMPARE(t22.value(I::ChildFare), QStringLiteral("120"));

    // One cell off the flat fare: the grid as before, and the child record named as a fault.
    setRoute(QStringLiteral("R23S1"));
    QVERIFY(!lcdb->flat());
    for (int row = 2; row <= 6; ++row) w.panel->Command2_Click(1);
    QCOMPARE(drawnFares(lcdb), (QMap<int, QString>{{1, "260"}, {2, "210"}, {3, "210"}, {4, "210"}, {5, "210"}, {6, "210"}}));
    const auto t23 = texts(Ja);
    QVERIFY(!t23.contains(I::AdultFare) && !t23.contains(I::ChildFare) && !t23.contains(I::Clock));
    QCOMPARE(lcdb->sideFile().problems.size(), 1);
    QVERIFY2(lcdb->sideFile().problems[0].message().startsWith(QStringLiteral("2行目: child は均一運賃")),
             qPrintable(lcdb->sideFile().problems[0].message()));
    // The graded route 7 too.
    setRoute(QStringLiteral("R7S1"));
    QVERIFY(!lcdb->flat());
    QVERIFY(!texts(Ja).contains(I::AdultFare));
    lcdb->setTimeOfDay([] { return QTime::currentTime(); });
  }

  void routeBoxOnlyWithRoute() {
    const QRect box = layoutFor(QSizeF(960, 540), false).routeBox.toAlignedRect();
    auto brightest = [&](const QImage& img) {
      int most = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) most = std::max(most, qGray(img.pixel(x, y)));
      return most;
    };
    LcdBoard fresh;
    QVERIFY(brightest(fresh.renderImage(QSize(960, 540), Ja, 0)) < 150);
    QImage during;
    QTimer::singleShot(1000, lcdb, [&] { during = lcdb->renderImage(QSize(960, 540), Ja, 0); });
    w.panel->Option4[1]->setChecked(true);  // backlight on: the box in full white
    setRoute(QStringLiteral("R7S1"));
    QVERIFY(!during.isNull());
    QVERIFY(brightest(during) < 150);
    QVERIFY(brightest(lcdb->renderImage(QSize(960, 540), Ja, 0)) > 230);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::RouteNumber), QStringLiteral("7"));
  }

  // The side file's colour fills the route box (its number in white on a dark colour, black on a
  // light one); style,white draws the board light with dark fares. Colours read off the picture.
  void routeColourAndWhiteStyle_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QColor>("box");
    QTest::addColumn<bool>("lightBack");
    QTest::newRow("dark green, dark style") << QByteArray("colour,#00873C\n") << QColor(0x00, 0x87, 0x3C) << false;
    QTest::newRow("yellow without #, white style") << QByteArray("colour,FFD400\nstyle,white\n") << QColor(0xFF, 0xD4, 0x00)
                                                  << true;
  }
  void routeColourAndWhiteStyle() {
    QFETCH(QByteArray, csv);
    QFETCH(QColor, box);
    QFETCH(bool, lightBack);
    QFile side(dir.filePath("14lcd.csv"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write(csv);
    side.close();
    QVERIFY(hy3::write(dir.filePath("14.hy3"), hy3::route(5, name7, fare7)));
    w.panel->Option4[1]->setChecked(true);
    setRoute(QStringLiteral("R14S1"));
    QVERIFY(lcdb->sideFile().problems.isEmpty());
    const QImage img = lcdb->renderImage(QSize(960, 540), Ja, 0);
    const Layout L = layoutFor(QSizeF(960, 540), false, 1);
    QCOMPARE(img.pixelColor(L.routeBox.topLeft().toPoint() + QPoint(4, 24)), box);
    // The number's ink: the darkest or lightest pixel in its box, against the fill.
    int darkest = 255, lightest = 0;
    const QRect number = L.routeNumber.toAlignedRect();
    for (int y = number.top(); y <= number.bottom(); ++y)
      for (int x = number.left(); x <= number.right(); ++x) {
        darkest = std::min(darkest, qGray(img.pixel(x, y)));
        lightest = std::max(lightest, qGray(img.pixel(x, y)));
      }
    if (qGray(box.rgb()) > 140)
      QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
    else
      QVERIFY2(lightest > 230, qPrintable(QString::number(lightest)));
    const int back = qGray(img.pixel(4, 530));
    QVERIFY2(lightBack ? back > 230 : back < 30, qPrintable(QString::number(back)));
    // The fare's ink is dark on the white style and amber on the dark one.
    for (const LcdBoard::DrawnText& d : lcdb->drawnTexts())
      if (d.item == LcdBoard::Item::Fare) {
        int ink = lightBack ? 255 : 0;
        const QRect r = d.box.toAlignedRect() & img.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x)
            ink = lightBack ? std::min(ink, qGray(img.pixel(x, y))) : std::max(ink, qRed(img.pixel(x, y)));
        QVERIFY2(lightBack ? ink < 60 : ink > 230, qPrintable(QString::number(ink)));
      }
  }

  void followsToTheLastStop() {
    setRoute(QStringLiteral("R7S1"));
    compareWithBoard(1, false, 1);
    for (int row = 2; row <= 39; ++row) w.panel->Command2_Click(1);
    lcdb->renderImage(QSize(960, 540), Ja, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::LastStop), QString());
    w.panel->Command2_Click(1);
    compareWithBoard(40, false, 1);
    // At the last stop the label says so, in each language: "次は 終点".
    const char* const label[kLangCount][2] = {
        {"次は", "終点"}, {"Next", "the last stop"}, {"下一站", "终点站"}, {"다음 정류장", "종점"}};
    for (int l = 0; l < kLangCount; ++l) {
      lcdb->renderImage(QSize(960, 540), Lang(l), 0);
      QCOMPARE(drawn(lcdb, LcdBoard::Item::NextLabel), QString::fromUtf8(label[l][0]));
      QCOMPARE(drawn(lcdb, LcdBoard::Item::LastStop), QString::fromUtf8(label[l][1]));
    }
  }

  void backlightDims() {
    setRoute(QStringLiteral("R7S1"));
    w.panel->Option4[0]->setChecked(true);
    QVERIFY(lcdb->dimmed());
    const QImage off = lcdb->renderImage(QSize(960, 540), Ja, 0);
    w.panel->Option4[1]->setChecked(true);
    QVERIFY(!lcdb->dimmed());
    const QImage on = lcdb->renderImage(QSize(960, 540), Ja, 0);
    // The stop's name is white when lit and clearly darker when off.
    const QRectF box = layoutFor(QSizeF(960, 540), false).name;
    auto brightest = [&](const QImage& img) {
      int most = 0;
      for (int y = int(box.top()); y < int(box.bottom()); ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x) most = std::max(most, qGray(img.pixel(x, y)));
      return most;
    };
    QVERIFY(brightest(on) > 230);
    QVERIFY2(brightest(off) < 160, qPrintable(QString::number(brightest(off))));
  }

  // The grid pages over the tickets with a fare at the stop (route 8's fare8, tickets below the
  // section blank): no page of blank cells, no page mark when one screen of 60 cells holds them,
  // and the grid grows with the tickets shown (1 ticket: one cell; 12: 4 × 3; 60: 10 × 6).
  void pagesHoldOnlyFares_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("first stop: one ticket, one cell") << "R8S1" << 1 << 1 << 1 << 1;
    QTest::newRow("12 tickets: 4 x 3") << "R8S1" << 1 << 12 << 4 << 3;
    QTest::newRow("61 tickets: two pages of 60") << "R8S1" << 1 << 61 << 10 << 6;
    QTest::newRow("section 3, stop 62: 60 tickets, one page") << "R8S3" << 3 << 62 << 10 << 6;
  }
  void pagesHoldOnlyFares() {
    QFETCH(QString, keys);
    QFETCH(int, section);
    QFETCH(int, row);
    QFETCH(int, cols);
    QFETCH(int, rows);
    lcdb->resize(960, 540);
    setRoute(keys);
    for (int r = section; r < row; ++r) w.panel->Command2_Click(1);
    QList<int> want;
    for (int t = section; t <= 70; ++t)
      if (fare8(row, t) != 0) want.append(t);
    const int pages = int((want.size() + 59) / 60);
    QCOMPARE(lcdb->pages(), pages);
    for (int p = 0; p < pages; ++p) {
      lcdb->renderImage(QSize(960, 540), Ja, p);
      QList<int> numbers;
      QSet<int> lefts, tops;
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts())
        if (d.item == LcdBoard::Item::TicketNumber) {
          numbers.append(d.text.toInt());
          lefts.insert(int(d.box.left()));
          tops.insert(int(d.box.top()));
        }
      QCOMPARE(numbers, want.mid(p * 60, 60));
      if (p == 0) {
        // The cells' places read back from the drawing: as many columns and rows as the grid has.
        QCOMPARE(int(lefts.size()), std::min<int>(cols, int(numbers.size())));
        QCOMPARE(int(tops.size()), rows);
      }
      QCOMPARE(drawn(lcdb, LcdBoard::Item::PageMark), pages > 1 ? QStringLiteral("%1/%2").arg(p + 1).arg(pages) : QString());
    }
  }

  void pagesAndLanguagesTurn() {
    lcdb->resize(960, 540);
    lcdb->show();
    setRoute(QStringLiteral("R8S1"));
    for (int row = 2; row <= 63; ++row) w.panel->Command2_Click(1);  // row 63: Japanese, English, Korean
    QCOMPARE(lcdb->availableLanguages(), (QList<Lang>{Ja, En, Ko}));
    QCOMPARE(lcdb->pages(), 2);
    struct Step {
      qint64 at;
      int page;
      Lang lang;
      QString name;
    };
    // Each page stays for a whole round of the languages: a reader of any one sees every page.
    const Step steps[] = {{0, 0, Ja, name7(63)},
                          {3999, 0, Ja, name7(63)},
                          {4000, 0, En, QStringLiteral("Stop Sixty-three")},
                          {8000, 0, Ko, QStringLiteral("정류장 63")},
                          {12000, 1, Ja, name7(63)},
                          {16000, 1, En, QStringLiteral("Stop Sixty-three")},
                          {23999, 1, Ko, QStringLiteral("정류장 63")},
                          {24000, 0, Ja, name7(63)}};
    for (const Step& s : steps) {
      ms = s.at;
      lcdb->tick();
      QCOMPARE(lcdb->page(), s.page);
      QCOMPARE(lcdb->language(), s.lang);
      lcdb->renderImage(QSize(960, 540), lcdb->language(), lcdb->page());
      QCOMPARE(drawn(lcdb, LcdBoard::Item::Name), s.name);
      QCOMPARE(drawn(lcdb, LcdBoard::Item::PageMark), QStringLiteral("%1/2").arg(s.page + 1));
      QCOMPARE(drawn(lcdb, LcdBoard::Item::NextLabel), fixedText(Fixed::Next, s.lang));
    }
    // A new stop starts again at page 1 in Japanese; a stop with no other names stays Japanese.
    w.panel->Command2_Click(1);
    QCOMPARE(lcdb->page(), 0);
    QCOMPARE(lcdb->language(), Ja);
    QCOMPARE(lcdb->availableLanguages(), (QList<Lang>{Ja, En, Zh}));
    w.panel->Command2_Click(1);
    QCOMPARE(lcdb->availableLanguages(), (QList<Lang>{Ja}));
    // Only the chosen languages rotate.
    w.panel->Command2_Click(0);
    lcdb->setLanguages({Ja, Zh});
    QCOMPARE(lcdb->availableLanguages(), (QList<Lang>{Ja, Zh}));
    lcdb->hide();
  }

  void icRows() {
    setRoute(QStringLiteral("R9S1"));
    for (int row = 2; row <= 40; ++row) w.panel->Command2_Click(1);
    QVERIFY(lcdb->hasIc());
    const QMap<int, QString> cash = drawnFares(lcdb, LcdBoard::Item::Fare);
    const QMap<int, QString> ic = drawnFares(lcdb, LcdBoard::Item::IcFare);
    for (int t = 1; t <= 40; ++t) {
      QCOMPARE(cash.value(t), QString::number(fare9(40, t)));
      QCOMPARE(ic.value(t), QString::number(fare9(40, t) - 120));
    }
    lcdb->renderImage(QSize(960, 540), Ja, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::CashLabel), QStringLiteral("現金"));
    QCOMPARE(drawn(lcdb, LcdBoard::Item::IcLabel), QStringLiteral("IC"));
  }

  // The IC line only at the stops whose ic line gives IC fares; an ic line short of its stop's
  // tickets is a fault named by its line and both counts, and that stop shows its cash fares only.
  void icOnlyWhereGiven() {
    QFile side(dir.filePath("11lcd.csv"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write("stop,2,に,Two\nic,2,95,96\nic,4,90\n");
    side.close();
    QVERIFY(hy3::write(dir.filePath("11.hy3"), hy3::route(5, name7, fare7)));
    setRoute(QStringLiteral("R11S1"));
    const QMap<int, QStringList> icAt{{2, {QStringLiteral("95"), QStringLiteral("96")}}};
    for (int row = 1; row <= 5; ++row) {
      if (row > 1) w.panel->Command2_Click(1);
      lcdb->renderImage(QSize(960, 540), Ja, 0);
      QStringList ic, cash;
      int icLabels = 0;
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts()) {
        if (d.item == LcdBoard::Item::IcFare) ic << d.text;
        if (d.item == LcdBoard::Item::Fare) cash << d.text;
        if (d.item == LcdBoard::Item::IcLabel) ++icLabels;
      }
      QStringList wantCash;
      for (int t = 1; t <= row; ++t) wantCash << QString::number(fare7(row, t));
      QCOMPARE(cash, wantCash);
      QCOMPARE(ic, icAt.value(row));
      QCOMPARE(icLabels, int(icAt.value(row).size()));
    }
    const QList<SideProblem>& problems = lcdb->sideFile().problems;
    QCOMPARE(problems.size(), 1);
    const QString message = problems[0].message();
    QVERIFY2(message.startsWith(QStringLiteral("3行目: ")) && message.contains(QStringLiteral("IC 運賃が 1 個")) &&
                 message.contains(QStringLiteral("4 個")),
             qPrintable(message));
  }

  // The side file as a spreadsheet saves it: UTF-8 with or without a byte-order mark, or code
  // page 932 (written out byte by byte here); each gives the same board.
  void sideFileEncodings_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("UTF-8") << QByteArray("destination,中央駅前,Chuo Station\r\nstop,1,いち,One\r\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" "destination,中央駅前,Chuo Station\r\nstop,1,いち,One\r\n");
    QTest::newRow("code page 932") << QByteArray(
        "destination,\x92\x86\x89\x9B\x89\x77\x91\x4F,Chuo Station\r\nstop,1,\x82\xA2\x82\xBF,One\r\n");
  }
  void sideFileEncodings() {
    QFETCH(QByteArray, csv);
    QFile side(dir.filePath("13lcd.csv"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write(csv);
    side.close();
    QVERIFY(hy3::write(dir.filePath("13.hy3"), hy3::route(5, name7, fare7)));
    setRoute(QStringLiteral("R13S1"));
    QCOMPARE(lcdb->sideFile().problems.size(), 0);
    lcdb->renderImage(QSize(960, 540), Ja, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::Destination), QStringLiteral("中央駅前 行"));
    QCOMPARE(drawn(lcdb, LcdBoard::Item::Reading), QStringLiteral("いち"));
    lcdb->renderImage(QSize(960, 540), En, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::Name), QStringLiteral("One"));
  }

  void sideFileFaultsReported() {
    QFile bad(dir.filePath("12lcd.csv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("stop,1,いち,One\nstop,zwei,に,Two\n");
    bad.close();
    QVERIFY(hy3::write(dir.filePath("12.hy3"), hy3::route(5, name7, fare7)));
    MsgBoxRecorder boxes;
    lcdb->show();
    setRoute(QStringLiteral("R12S1"));
    QTRY_COMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].prompt.contains(QStringLiteral("2行目 2列目")), qPrintable(boxes.boxes[0].prompt));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("液晶表示器"));
    // What is valid still shows.
    lcdb->setLanguages({En});
    lcdb->renderImage(QSize(960, 540), En, 0);
    QCOMPARE(drawn(lcdb, LcdBoard::Item::Name), QStringLiteral("One"));
    // Reported once per route setting, not at every step.
    w.panel->Command2_Click(1);
    QTest::qWait(50);
    QCOMPARE(boxes.boxes.size(), 1);
    lcdb->hide();
  }

  void panelMenuShowsAndHides() {
    const auto& entries = panelmenu::entries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const panelmenu::Entry& e) { return e.text == QStringLiteral("液晶表示器"); });
    QVERIFY(it != entries.end());
    QVERIFY(!lcdb->isVisible());
    it->action();
    QVERIFY(lcdb->isVisible());
    QVERIFY(it->checked());
    it->action();
    QVERIFY(!lcdb->isVisible());
  }

  void settingsKept() {
    QTest::qWait(600);  // the shared board's own pending save goes first
    {
      QSettings s(appsettings::path(), QSettings::IniFormat);
      s.setValue(QStringLiteral("lcd/geometry"), QRect(40, 50, 800, 450));
      s.setValue(QStringLiteral("lcd/languages"), QStringLiteral("ko,ja"));
      s.setValue(QStringLiteral("lcd/languageSeconds"), 2.5);
      s.setValue(QStringLiteral("lcd/pageSeconds"), 3);
    }
    {
      LcdBoard b;
      QCOMPARE(b.geometry(), QRect(40, 50, 800, 450));
      QCOMPARE(b.languages(), (QList<Lang>{Ja, Ko}));
      QCOMPARE(b.languageMs(), 2500);
      QCOMPARE(b.pageMs(), 3000);
      b.show();
      b.setGeometry(60, 70, 640, 360);
      b.setPeriods(5000, 8000);
      QTRY_COMPARE(QSettings(appsettings::path(), QSettings::IniFormat).value(QStringLiteral("lcd/geometry")).toRect(),
                   QRect(60, 70, 640, 360));
      QSettings s(appsettings::path(), QSettings::IniFormat);
      QCOMPARE(s.value(QStringLiteral("lcd/visible")).toBool(), true);
      QCOMPARE(s.value(QStringLiteral("lcd/languageSeconds")).toDouble(), 5.0);
      QCOMPARE(s.value(QStringLiteral("lcd/pageSeconds")).toDouble(), 8.0);
      b.hide();
      QTRY_COMPARE(QSettings(appsettings::path(), QSettings::IniFormat).value(QStringLiteral("lcd/visible")).toBool(),
                   false);
    }
    QFile::remove(appsettings::path());
  }

  // 全画面表示 on a screen of the platform's: the board covers the screen's geometry without a frame
  // or a cursor; Escape or the same entry again gives the old geometry back; the screen chosen is
  // kept in [lcd] and filled again at the next start, while the window's own geometry stays kept.
  void fullScreenOnAScreen() {
    QTest::qWait(600);  // the shared board's own pending save goes first
    QScreen* screen = QGuiApplication::screens().value(0);
    QVERIFY(screen);
    // The offscreen platform's screen has no name: it is kept by its size and place.
    const QString key = screen->name().isEmpty() ? QStringLiteral("%1x%2+%3+%4")
                                                       .arg(screen->geometry().width())
                                                       .arg(screen->geometry().height())
                                                       .arg(screen->geometry().x())
                                                       .arg(screen->geometry().y())
                                                 : screen->name();
    const QRect before(50, 60, 640, 360);
    auto ini = [](const char* key) { return QSettings(appsettings::path(), QSettings::IniFormat).value(QLatin1String(key)); };
    auto screenEntry = [&](LcdBoard& b) -> QAction* {
      QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), b.mapToGlobal(QPoint(10, 10)));
      QApplication::sendEvent(&b, &ev);
      QMenu* menu = b.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
      if (!menu) return nullptr;
      menu->hide();
      for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("全画面表示") && a->menu())
          for (QAction* s : a->menu()->actions())
            if (s->text() == QStringLiteral("%1 (%2×%3)")
                                 .arg(screen->name().isEmpty() ? QStringLiteral("画面") : screen->name())
                                 .arg(screen->geometry().width())
                                 .arg(screen->geometry().height()))
              return s;
      return nullptr;
    };
    {
      LcdBoard b;
      b.setGeometry(before);
      b.show();
      QVERIFY(QTest::qWaitForWindowExposed(&b));
      QAction* entry = screenEntry(b);
      QVERIFY(entry);
      QVERIFY(!entry->isChecked());
      entry->trigger();
      QTRY_COMPARE(b.geometry(), screen->geometry());
      QVERIFY(b.isVisible());
      QVERIFY(b.windowFlags() & Qt::FramelessWindowHint);
      QCOMPARE(b.cursor().shape(), Qt::BlankCursor);
      QTRY_COMPARE(ini("lcd/fullScreen").toString(), key);
      QCOMPARE(ini("lcd/geometry").toRect(), before);
      QTest::keyClick(&b, Qt::Key_Escape);
      QTRY_COMPARE(b.geometry(), before);
      QVERIFY(!b.fullScreenOn());
      QVERIFY(!(b.windowFlags() & Qt::FramelessWindowHint));
      QCOMPARE(b.cursor().shape(), Qt::ArrowCursor);
      QTRY_COMPARE(ini("lcd/fullScreen").toString(), QString());
      // The same entry, checked now, leaves as Escape does.
      screenEntry(b)->trigger();
      QTRY_VERIFY(b.fullScreenOn() && b.geometry() == screen->geometry());
      entry = screenEntry(b);
      QVERIFY(entry->isChecked());
      entry->trigger();
      QTRY_COMPARE(b.geometry(), before);
      // Full screen when the program ends.
      b.enterFullScreen(screen);
      QTRY_COMPARE(b.geometry(), screen->geometry());
      b.hide();
    }
    QCOMPARE(ini("lcd/fullScreen").toString(), key);
    {
      LcdBoard b;
      QCOMPARE(b.geometry(), before);
      b.show();
      QTRY_VERIFY(b.fullScreenOn());
      QTRY_COMPARE(b.geometry(), screen->geometry());
      QTest::keyClick(&b, Qt::Key_Escape);
      QTRY_COMPARE(b.geometry(), before);
      b.hide();
    }
    // A screen that is not there: the board stays a window and the choice stays kept.
    QSettings(appsettings::path(), QSettings::IniFormat).setValue(QStringLiteral("lcd/fullScreen"), "NO-SUCH-SCREEN");
    {
      LcdBoard b;
      b.show();
      QTest::qWait(50);
      QVERIFY(!b.fullScreenOn());
      QCOMPARE(b.geometry(), before);
      b.hide();
    }
    QCOMPARE(ini("lcd/fullScreen").toString(), QStringLiteral("NO-SUCH-SCREEN"));
    QFile::remove(appsettings::path());
  }

  // Every text the board draws, drawn alone with its face at its place: its ink stays inside its
  // box and the window, in every language, at the smallest, the default and a large size.
  void noTextClipped_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QSize>("size");
    for (const char* route : {"R9S1", "R7S3", "R8S1"})
      for (int l : kLanguages)
        for (QSize s : {QSize(640, 360), QSize(960, 540), QSize(1920, 1080)})
          QTest::addRow("%s %s %dx%d", route, qPrintable(langCode(Lang(l))), s.width(), s.height())
              << QString::fromLatin1(route) << l << s;
  }
  void noTextClipped() {
    QFETCH(QString, route);
    QFETCH(int, lang);
    QFETCH(QSize, size);
    if (clippedRoute_ != route) {
      setRoute(route);
      const int lastRow = route == QLatin1String("R8S1") ? 70 : 40;
      for (int row = 2; row <= lastRow; ++row) w.panel->Command2_Click(1);
      w.panel->Check2->setChecked(true);
      w.panel->Command2_Click(0);
      w.panel->Command2_Click(1);  // the last stop, late night: the widest fares
      w.panel->Check2->setChecked(false);
      w.panel->Option4[1]->setChecked(true);  // backlight on: the name in full white
      clippedRoute_ = route;
    }
    const QImage frame = lcdb->renderImage(size, Lang(lang), 1);
    const QList<LcdBoard::DrawnText> texts = lcdb->drawnTexts();
    QSet<LcdBoard::Item> items;
    for (const LcdBoard::DrawnText& d : texts) items.insert(d.item);
    for (LcdBoard::Item must : {LcdBoard::Item::Name, LcdBoard::Item::NextLabel, LcdBoard::Item::Destination,
                                LcdBoard::Item::Fare, LcdBoard::Item::TicketNumber, LcdBoard::Item::LateMark,
                                LcdBoard::Item::FareTitle, LcdBoard::Item::Legend})
      QVERIFY2(items.contains(must), qPrintable(QStringLiteral("item %1 not drawn").arg(int(must))));
    // Route 8's 70 tickets take two pages: the page mark too.
    QCOMPARE(items.contains(LcdBoard::Item::PageMark), route == QLatin1String("R8S1"));
    const QRectF window(QPointF(0, 0), QSizeF(size));
    for (const LcdBoard::DrawnText& d : texts) {
      // The strip of the window around the box, wide enough to catch ink running out of it.
      const QRect strip =
          QRectF(0, d.box.top() - d.box.height(), size.width() + 200, d.box.height() * 3).toAlignedRect();
      QImage img(strip.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.setRenderHint(QPainter::TextAntialiasing);
      p.setFont(d.font);
      p.setPen(Qt::black);
      p.drawText(d.baseline - QPointF(strip.topLeft()), d.text);
      p.end();
      QRect ink;
      for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
          if (qAlpha(line[x]) > 0) ink |= QRect(x, y, 1, 1);
      }
      QVERIFY2(!ink.isNull(), qPrintable(d.text));
      const QRectF inkF = QRectF(ink.translated(strip.topLeft()));
      if (d.item == LcdBoard::Item::Name) {
        // The board's own picture carries the whole name where it was measured: the white of the
        // name in the frame spans the ink of the name drawn alone.
        QRect white;
        const QRect area = d.box.toAlignedRect().adjusted(-4, -4, 4, 4) & frame.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
          for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(frame.pixel(x, y)) > 200) white |= QRect(x, y, 1, 1);
        QVERIFY2(std::abs(white.left() - inkF.left()) <= 2 && std::abs(white.right() - inkF.right()) <= 2 &&
                     std::abs(white.top() - inkF.top()) <= 2 && std::abs(white.bottom() - inkF.bottom()) <= 2,
                 qPrintable(QStringLiteral("\"%1\": painted %2,%3 %4x%5")
                                .arg(d.text)
                                .arg(white.x())
                                .arg(white.y())
                                .arg(white.width())
                                .arg(white.height())));
      }
      const QRectF allowed = d.box.adjusted(-1, -1, 1, 1);
      QVERIFY2(allowed.contains(inkF) && window.contains(inkF),
               qPrintable(QStringLiteral("\"%1\" ink %2,%3 %4x%5 outside its box %6,%7 %8x%9")
                              .arg(d.text)
                              .arg(inkF.x())
                              .arg(inkF.y())
                              .arg(inkF.width())
                              .arg(inkF.height())
                              .arg(d.box.x())
                              .arg(d.box.y())
                              .arg(d.box.width())
                              .arg(d.box.height())));
    }
  }

  // The faces really are the CJK faces of each language, not a fallback that lacks the glyphs.
  void facesFound() {
    setRoute(QStringLiteral("R9S1"));
    for (int row = 2; row <= 40; ++row) w.panel->Command2_Click(1);
    const char* const want[] = {"Noto Sans CJK JP", "Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Sans CJK KR"};
    for (int l : kLanguages) {
      lcdb->renderImage(QSize(960, 540), Lang(l), 0);
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts())
        if (d.item == LcdBoard::Item::Name) QCOMPARE(QFontInfo(d.font).family(), QString::fromLatin1(want[l]));
    }
  }
};

QTEST_MAIN(TestLcdBoard)
#include "tst_LcdBoard.moc"
