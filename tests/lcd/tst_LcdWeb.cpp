// The LCD board's web page (/lcd of the local server) in headless Chromium against the desktop
// board: the same route, stop and phase, the page's drawn texts (each with its ticket, box and size)
// read from the page and the desktop's read from its drawing must be the same, and so must the
// colours at points of the two pictures. One screen (route 12, then an IC route in English), two
// screens side by side and the right one alone (the fare table's continuation, the connections and
// a picture from the slide folder), a flat-fare route with its clock; and the pictures' address,
// which takes a number and nothing else.
#include <unistd.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/FreshStart.h"
#include "common/HeadlessChromium.h"
#include "common/Hy3Writer.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "settings/mdlIniIo.h"

using namespace lcd;

namespace {

// The desktop's items by the names the page gives them (LcdBoard::Item, in order).
const char* const kItems[] = {"RouteLabel",   "RouteNumber", "Destination", "LateMark",      "NextLabel",
                              "LastStop",     "Reading",     "Name",        "FareTitle",     "Legend",
                              "PageMark",     "TicketNumber", "Fare",       "IcFare",        "CashLabel",
                              "IcLabel",      "Message",     "AdultLabel",  "AdultFare",     "ChildLabel",
                              "ChildFare",    "Clock",       "PhaseNote",   "UpcomingTitle", "Upcoming",
                              "TransferTitle", "TransferLine", "TransferText", "FareKey"};

// One text as drawn: "item ticket text @x,y" (the box's corner rounded to 2 px), the face's pixel
// size and where its first glyph starts (the browser's and Qt's measures of a face differ a little,
// so the size chosen to fit a box may differ by a pixel).
struct Drawn {
  QString key;
  double x;
  int px;
};

// Route 80: 80 stops, stop s issues ticket s, fares grow with the ride: 70 tickets at stop 70, more
// than one screen's 60 cells, so the right screen continues the table.
int fare80(int s, int c) { return c <= s ? 150 + 10 * (s - c) : 0; }
QString name80(int s) { return QStringLiteral("東通り%1").arg(s); }
// Route 21: flat 230 yen on 8 stops.
int fare21(int s, int c) { return c <= s ? 230 : 0; }

// A picture of two halves, red and blue, for the right screen: where each half lands is read off
// both drawings.
QImage twoHalves(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, size.width() / 2, size.height(), QColor(0xd0, 0x10, 0x10));
  p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), QColor(0x10, 0x40, 0xd0));
  return img;
}

// The smallest rectangle holding every pixel near colour c (within tol of each channel).
QRect inkOf(const QImage& picture, QColor c, int tol = 40) {
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) <= tol && std::abs(p.green() - c.green()) <= tol &&
          std::abs(p.blue() - c.blue()) <= tol)
        r |= QRect(x, y, 1, 1);
    }
  return r;
}
}  // namespace

class TestLcdWeb : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  chromium::Browser browser;
  Windows w{};
  remote::RemoteServer server;
  remote::RemoteServer::Config config;
  chromium::DevTools page;
  LcdBoard* lcd_ = nullptr;
  qint64 ms_ = 0;

  // The desktop's texts of one screen as drawn at 960 x 540.
  QList<Drawn> desktopTexts(bool right, Lang lang, QImage* picture) {
    *picture = right ? lcd_->renderRightImage(QSize(960, 540), lang, 0) : lcd_->renderImage(QSize(960, 540), lang, 0);
    QList<Drawn> out;
    for (const LcdBoard::DrawnText& d : lcd_->drawnTexts()) {
      // The last stop's second line is the label's second line on the page.
      const QString item =
          d.item == LcdBoard::Item::LastStop ? QStringLiteral("PhaseNote") : QLatin1String(kItems[int(d.item)]);
      out.append({QStringLiteral("%1 %2 %3 @%4,%5")
                      .arg(item)
                      .arg(d.ticket)
                      .arg(d.text)
                      .arg(qRound(d.box.x() / 2) * 2)
                      .arg(qRound(d.box.y() / 2) * 2),
                  d.baseline.x(), d.font.pixelSize()});
    }
    return out;
  }
  // The page's texts of one screen ("left" or "right"), its boxes from that screen's corner.
  QList<Drawn> pageTexts(const QString& screen) {
    QList<Drawn> out;
    const QJsonArray a = page.eval(QStringLiteral("(window.lcdDrawn || []).filter(d => d.screen === '%1' && d.item !== 'Slide')"
                                                  ".map(d => [`${d.item} ${d.ticket} ${d.text} @${Math.round(d.box.x / 2) * 2},"
                                                  "${Math.round(d.box.y / 2) * 2}`, d.x, d.px])")
                                       .arg(screen))
                             .toArray();
    for (const QJsonValue& v : a) out.append({v[0].toString(), v[1].toDouble(), v[2].toInt()});
    return out;
  }
  static QStringList keys(QList<Drawn> l) {
    QStringList k;
    for (const Drawn& d : l) k << d.key;
    k.sort();
    return k;
  }
  void keyRoute(int route, int stop) {
    w.panel->CommandButton1_Click(10);
    for (QChar c : QString::number(route)) w.panel->CommandButton1_Click(c.digitValue());
    w.panel->CommandButton1_Click(11);
    w.panel->CommandButton1_Click(1);
    w.panel->Command1_Click(1);
    for (int s = 1; s < stop; ++s) w.panel->Command2_Click(1);
  }
  void viewport(int width, int height) {
    page.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
              {{QStringLiteral("width"), width}, {QStringLiteral("height"), height},
               {QStringLiteral("deviceScaleFactor"), 1}, {QStringLiteral("mobile"), false}});
  }
  void open(const QString& query) {
    page.call(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"),
                QStringLiteral("http://127.0.0.1:%1/lcd?key=%2%3").arg(server.port()).arg(config.key, query)}});
    QTRY_VERIFY_WITH_TIMEOUT(server.clientCount() >= 1 && page.eval(QStringLiteral("location.search")).toString().endsWith(query), 15000);
  }
  // One screen of the page (left at 0, right at offset) against the desktop's drawing of it: the
  // same texts in the same boxes, each in its size within a pixel and starting within 2 px, and the same colours at the
  // probes (points of that screen).
  void compareScreen(const QString& screen, int offset, Lang lang, const QList<QPoint>& probes, QImage* shotOut = nullptr) {
    QImage desk;
    const QList<Drawn> want = desktopTexts(screen == QLatin1String("right"), lang, &desk);
    QVERIFY(want.size() > 5);
    QTRY_COMPARE_WITH_TIMEOUT(keys(pageTexts(screen)), keys(want), 10000);
    QList<Drawn> got = pageTexts(screen);
    for (const Drawn& d : want) {
      const auto it = std::find_if(got.begin(), got.end(), [&](const Drawn& g) { return g.key == d.key; });
      QVERIFY(it != got.end());
      // A pixel more or less of size moves a centred or right-aligned text by up to a pixel a glyph.
      const double slack = 2 + std::abs(it->px - d.px) * double(d.key.section(u' ', 2, -2).size());
      QVERIFY2(std::abs(it->x - d.x) <= slack && std::abs(it->px - d.px) <= 1,
               qPrintable(QStringLiteral("%1: desktop %2 px at %3, page %4 px at %5").arg(d.key).arg(d.px).arg(d.x).arg(it->px).arg(it->x)));
      got.erase(it);
    }
    const QImage shot = page.screenshot().convertToFormat(QImage::Format_RGB32);
    const QImage mine = shot.copy(offset, 0, 960, 540);
    if (qEnvironmentVariableIsSet("LCDWEB_SHOTS")) {
      static int shots = 0;
      const QString name = QStringLiteral("%1-%2-%3").arg(++shots).arg(QLatin1String(QTest::currentTestFunction()), screen);
      shot.save(name + QStringLiteral("-page.png"));
      desk.save(name + QStringLiteral("-desktop.png"));
    }
    for (const QPoint& p : probes) {
      const QColor a = desk.pixelColor(p), b = mine.pixelColor(p);
      QVERIFY2(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12,
               qPrintable(QStringLiteral("%1 at %2,%3: desktop %4, page %5").arg(screen).arg(p.x()).arg(p.y()).arg(a.name(), b.name())));
    }
    if (shotOut) *shotOut = mine;
  }
  void compare(Lang lang, const QList<QPoint>& probes) {
    compareScreen(QStringLiteral("left"), 0, lang, probes);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(page.screenshot().size(), QSize(960, 540));
  }
  QString folder(const QString& name) { return dir.filePath(name); }

 private slots:
  void initTestCase() {
    if (chromium::program().isEmpty()) QSKIP("chromium is not installed");
    QVERIFY(dir.isValid());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    QFile::remove(mdlIniIo::IniFileName());
    // The samples, and two routes of the test's own beside them.
    QVERIFY(QDir().mkpath(folder(QStringLiteral("routes"))));
    for (const char* f : {"12.hy3", "12lcd.csv", "51.hy3", "51lcd.csv"})
      QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/") + QLatin1String(f),
                          folder(QStringLiteral("routes/")) + QLatin1String(f)));
    QVERIFY(hy3::write(folder(QStringLiteral("routes/80.hy3")), hy3::route(80, name80, fare80)));
    QVERIFY(hy3::write(folder(QStringLiteral("routes/21.hy3")),
                       hy3::route(8, [](int s) { return QStringLiteral("均一%1").arg(s); }, fare21)));
    {
      QFile side(folder(QStringLiteral("routes/80lcd.csv")));
      QVERIFY(side.open(QIODevice::WriteOnly));
      side.write("transfer,71,7,#E4007F,東通り71から7系統\n");
    }
    // The right screen's pictures: one of two halves, one larger than a tablet needs, and files
    // that are no picture or too large to be read at all.
    QVERIFY(QDir().mkpath(folder(QStringLiteral("slides"))));
    QVERIFY(twoHalves(QSize(400, 300)).save(folder(QStringLiteral("slides/a.png"))));
    QVERIFY(twoHalves(QSize(2600, 1200)).save(folder(QStringLiteral("slides/b.jpg")), nullptr, 95));
    {
      QFile notAPicture(folder(QStringLiteral("slides/c.png")));
      QVERIFY(notAPicture.open(QIODevice::WriteOnly));
      notAPicture.write("not a picture\n");
      QFile huge(folder(QStringLiteral("slides/d.png")));
      QVERIFY(QFile::copy(folder(QStringLiteral("slides/a.png")), huge.fileName()));
      QVERIFY(huge.open(QIODevice::ReadWrite) && huge.resize(65 << 20));
    }
    w = freshStart();
    w.opt->Text2[0]->setText(folder(QStringLiteral("routes")));
    lcd::install();
    lcd_ = lcd::board();
    lcd_->resize(960, 540);  // the size of the pictures compared
    lcd_->setClock([this] { return ms_; });
    lcd_->setTimeOfDay([] { return QTime(9, 41, 30); });
    lcd_->setLanguages({Ja});
    w.panel->Option4[1]->setChecked(true);
    keyRoute(12, 4);
    operation::trip().setPhase(operation::Phase::Approaching);

    config.key = remote::makeKey();
    QVERIFY(server.start(config));
    QString why;
    QVERIFY2(browser.start(QStringLiteral("http://127.0.0.1:%1/lcd?key=%2").arg(server.port()).arg(config.key),
                           dir.filePath(QStringLiteral("profile")), QSize(960, 540),
                           {QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=1")}, &why),
             qPrintable(why));
    QVERIFY(page.connectTo(browser.page()));
    viewport(960, 540);  // exactly the desktop picture's size
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 1, 15000);
  }

  void cleanupTestCase() {
    browser.stop();
    server.stop();
    Forms::destroyAll();
  }

  // Route 12 at stop 4, まもなく, in its colour (the snapshot on connecting carries it); then a step
  // (次は) and ただいま, each sent over the stream.
  void sameAsTheDesktop() {
    const Layout L = layoutFor(QSizeF(960, 540), false, 4);
    const QPoint routeBox = L.routeBox.topLeft().toPoint() + QPoint(6, 24), band = L.grid.cellRect(0).topLeft().toPoint() + QPoint(8, 8);
    compare(Ja, {routeBox, band, QPoint(5, 300), QPoint(900, 30)});
    if (QTest::currentTestFailed()) return;
    QVERIFY(keys(pageTexts(QStringLiteral("left"))).contains(QStringLiteral("NextLabel 0 まもなく @24,114")));
    w.panel->Command2_Click(1);
    compare(Ja, {routeBox, band});
    if (QTest::currentTestFailed()) return;
    operation::trip().setPhase(operation::Phase::AtStop);
    compare(Ja, {routeBox});
  }

  // Route 51: 36 tickets with cash and IC fares, in English.
  void icRouteInEnglish() {
    lcd_->setLanguages({En});
    keyRoute(51, 33);
    compare(En, {QPoint(5, 300)});
    lcd_->setLanguages({Ja});
  }

  // A flat-fare route: おとな and こども in their bands, both fares, the clock of the desktop; at the
  // next minute the page's clock turns with it.
  void flatFareWithClock() {
    keyRoute(21, 5);
    QVERIFY(lcd_->flat());
    const Layout L = layoutFor(QSizeF(960, 540), false, 5);
    const QPoint band = L.adultLabel.topLeft().toPoint() + QPoint(-4, 2), childBand = L.childLabel.topLeft().toPoint() + QPoint(-4, 2);
    compare(Ja, {band, childBand, L.flatBox.center().toPoint()});
    if (QTest::currentTestFailed()) return;
    const QStringList got = keys(pageTexts(QStringLiteral("left")));
    QVERIFY2(got.filter(QRegularExpression(QStringLiteral("^Clock 0 09:41 "))).size() == 1, qPrintable(got.join(u'\n')));
    QVERIFY(got.filter(QRegularExpression(QStringLiteral("^AdultFare 0 230 "))).size() == 1);
    QVERIFY(got.filter(QRegularExpression(QStringLiteral("^ChildFare 0 120 "))).size() == 1);
    lcd_->setTimeOfDay([] { return QTime(9, 42, 0); });
    lcd_->tick();
    compare(Ja, {});
    QVERIFY(keys(pageTexts(QStringLiteral("left"))).filter(QRegularExpression(QStringLiteral("^Clock 0 09:42 "))).size() == 1);
  }

  // Two screens in one window: the page shows both side by side. Route 12 at stop 4: the right one
  // has the next three stops with their lines, the connections and the picture of the slide folder
  // (its halves where the desktop draws them); route 80 at stop 70: the fare table's second page.
  void twoScreens() {
    lcd_->setSlideFolder(folder(QStringLiteral("slides")));
    QCOMPARE(lcd_->slides(), 2);  // no text posing as a picture, no file too large to be one
    lcd_->setScreens(LcdBoard::Screens::TwoInOne);
    lcd_->resize(1920, 540);
    QCOMPARE(lcd_->screenSize(), QSizeF(960, 540));
    viewport(1920, 540);
    keyRoute(12, 4);
    ms_ = 0;
    lcd_->tick();
    QCOMPARE(lcd_->slide(), 0);
    compareScreen(QStringLiteral("left"), 0, Ja, {QPoint(5, 300)});
    if (QTest::currentTestFailed()) return;
    QImage desk = lcd_->renderRightImage(QSize(960, 540), Ja, 0), shot;
    // The connections' line boxes in their colours: 25 (#D7003A) at stop 4 and BRT at stop 7.
    QList<QPoint> chips;
    for (const LcdBoard::DrawnText& d : lcd_->drawnTexts())
      if (d.item == LcdBoard::Item::TransferLine) chips << QPoint(int(d.box.left()) - 2, int(d.box.center().y()));
    QCOMPARE(chips.size(), 3);  // BRT under stop 7, then 25 and BRT in the list
    // The picture drawn once it has come from the server.
    QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("(window.lcdDrawn || []).filter(d => d.item === 'Slide').map(d => d.ticket)")).toArray(),
                              QJsonArray{0}, 10000);
    compareScreen(QStringLiteral("right"), 960, Ja, chips, &shot);
    if (QTest::currentTestFailed()) return;
    const QStringList right = keys(pageTexts(QStringLiteral("right")));
    for (const char* want : {"Upcoming 5 大手町", "Upcoming 6 文化会館前", "Upcoming 7 中央公園", "TransferText 4 県庁前から25系統 港方面"})
      QVERIFY2(right.filter(QString::fromUtf8(want)).size() >= 1, want);
    // The picture's halves, found in both pictures by their colours.
    for (const QColor c : {QColor(0xd0, 0x10, 0x10), QColor(0x10, 0x40, 0xd0)}) {
      const QRect a = inkOf(desk, c), b = inkOf(shot, c);
      QVERIFY2(a.width() > 50 && std::abs(a.left() - b.left()) <= 2 && std::abs(a.right() - b.right()) <= 2 &&
                   std::abs(a.top() - b.top()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2,
               qPrintable(QStringLiteral("%1: desktop %2,%3 %4x%5, page %6,%7 %8x%9")
                              .arg(c.name()).arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                              .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    }
    // The next picture at its time, the larger one (sent at most 1920 wide).
    ms_ = lcd_->slideMs();
    lcd_->tick();
    QCOMPARE(lcd_->slide(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("(window.lcdDrawn || []).filter(d => d.item === 'Slide').map(d => d.ticket)")).toArray(),
                              QJsonArray{1}, 10000);
    shot = page.screenshot().convertToFormat(QImage::Format_RGB32).copy(960, 0, 960, 540);
    desk = lcd_->renderRightImage(QSize(960, 540), Ja, 0);
    for (const QColor c : {QColor(0xd0, 0x10, 0x10), QColor(0x10, 0x40, 0xd0)}) {
      const QRect a = inkOf(desk, c), b = inkOf(shot, c);
      QVERIFY2(a.width() > 50 && std::abs(a.left() - b.left()) <= 2 && std::abs(a.right() - b.right()) <= 2,
               qPrintable(QStringLiteral("%1: desktop %2 wide at %3, page %4 at %5").arg(c.name()).arg(a.width()).arg(a.x()).arg(b.width()).arg(b.x())));
    }

    // Route 80 at stop 70: 70 tickets, 60 on the left, the other 10 on the right.
    keyRoute(80, 70);
    compareScreen(QStringLiteral("left"), 0, Ja, {QPoint(5, 300)});
    if (QTest::currentTestFailed()) return;
    compareScreen(QStringLiteral("right"), 960, Ja, {QPoint(5, 300)});
    const QStringList fares = keys(pageTexts(QStringLiteral("right"))).filter(QRegularExpression(QStringLiteral("^Fare ")));
    QCOMPARE(fares.size(), 10);
    QVERIFY(fares.filter(QRegularExpression(QStringLiteral("^Fare 61 240 "))).size() == 1);
    QVERIFY(keys(pageTexts(QStringLiteral("right"))).filter(QRegularExpression(QStringLiteral("^PageMark 0 2/2 "))).size() == 1);
  }

  // ?screen=right: the right screen alone in the whole window, for a second tablet.
  void rightScreenAlone() {
    viewport(960, 540);
    open(QStringLiteral("&screen=right"));
    if (QTest::currentTestFailed()) return;
    compareScreen(QStringLiteral("right"), 0, Ja, {QPoint(5, 300)});
    if (QTest::currentTestFailed()) return;
    QVERIFY(pageTexts(QStringLiteral("left")).isEmpty());
    // With one screen on the board, the right one's page stays dark.
    lcd_->setScreens(LcdBoard::Screens::One);
    QTRY_VERIFY_WITH_TIMEOUT(page.eval(QStringLiteral("(window.lcdDrawn || []).length")).toInt() == 0, 10000);
    lcd_->setScreens(LcdBoard::Screens::TwoInOne);
    lcd_->resize(1920, 540);
  }

  // /lcd/slide takes one number of the pictures the board holds and answers with the picture as
  // the program encoded it, no larger than 1920 x 1080; anything else is not found, without the
  // key it is refused.
  void slideAddress_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QSize>("size");
    QTest::newRow("first") << QByteArray("n=0") << 200 << QByteArray("image/jpeg") << QSize(400, 300);
    QTest::newRow("larger, scaled") << QByteArray("n=1") << 200 << QByteArray("image/jpeg") << QSize(1920, 886);
    QTest::newRow("no such picture") << QByteArray("n=2") << 404 << QByteArray() << QSize();
    QTest::newRow("beyond any folder") << QByteArray("n=99") << 404 << QByteArray() << QSize();
    QTest::newRow("three digits") << QByteArray("n=000") << 404 << QByteArray() << QSize();
    QTest::newRow("negative") << QByteArray("n=-1") << 404 << QByteArray() << QSize();
    QTest::newRow("a file name") << QByteArray("n=a.png") << 404 << QByteArray() << QSize();
    QTest::newRow("a path") << QByteArray("n=..%2F..%2Fetc%2Fpasswd") << 404 << QByteArray() << QSize();
    QTest::newRow("two numbers") << QByteArray("n=0&n=1") << 404 << QByteArray() << QSize();
    QTest::newRow("another name") << QByteArray("file=0") << 404 << QByteArray() << QSize();
    QTest::newRow("nothing") << QByteArray() << 404 << QByteArray() << QSize();
    QTest::newRow("no key") << QByteArray("n=0") << 401 << QByteArray() << QSize();
  }
  void slideAddress() {
    QFETCH(QByteArray, query);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QSize, size);
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const QByteArray key = status == 401 ? QByteArray() : "X-Tarvel-Key: " + config.key.toLatin1() + "\r\n";
    const remotetest::HttpReply r =
        remotetest::rawHttp(server.port(), "GET /lcd/slide" + (query.isEmpty() ? QByteArray() : "?" + query) +
                                               " HTTP/1.1\r\nHost: " + host + "\r\n" + key + "\r\n");
    QCOMPARE(r.status, status);
    if (status != 200) return;
    QVERIFY2(r.head.toLower().contains("content-type: " + type), r.head.constData());
    QVERIFY(r.head.toLower().contains("x-content-type-options: nosniff"));
    const QImage img = QImage::fromData(r.body);
    QCOMPARE(img.size(), size);
    // The halves come through (the colours of the picture, within JPEG's loss).
    const QColor left = img.pixelColor(size.width() / 4, size.height() / 2), right = img.pixelColor(3 * size.width() / 4, size.height() / 2);
    QVERIFY2(left.red() > 180 && left.blue() < 60 && right.blue() > 180 && right.red() < 60,
             qPrintable(left.name() + QLatin1Char(' ') + right.name()));
  }
};

QTEST_MAIN(TestLcdWeb)
#include "tst_LcdWeb.moc"
