// The LCD board's web page (/lcd of the local server) in headless Chromium against the desktop
// board: the same route, stop and phase, the page's drawn texts (each with its ticket and box) read
// from the page and the desktop's read from its drawing must be the same, and so must the colours at
// the route box and the fare cells in the two pictures; then an IC route in English.
#include <unistd.h>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/FreshStart.h"
#include "common/HeadlessChromium.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "settings/mdlIniIo.h"

using namespace lcd;

namespace {

const char* const kItems[] = {"RouteLabel", "RouteNumber", "Destination", "LateMark", "NextLabel", "LastStop",
                              "Reading",    "Name",        "FareTitle",   "Legend",   "PageMark",  "TicketNumber",
                              "Fare",       "IcFare",      "CashLabel",   "IcLabel",  "Message",   "AdultLabel",
                              "AdultFare",  "ChildLabel",  "ChildFare",   "Clock",    "PhaseNote"};

// "Item ticket text @x,y" for each text, sorted: the page's names for the desktop's items (the last
// stop's second line is PhaseNote on the page), places rounded to 2 px.
QStringList desktopTexts(LcdBoard* b, Lang lang, QImage* picture) {
  *picture = b->renderImage(QSize(960, 540), lang, 0);
  QStringList out;
  for (const LcdBoard::DrawnText& d : b->drawnTexts()) {
    if (int(d.item) >= int(std::size(kItems))) continue;  // the right screen's and the IC key's
    const QString item = d.item == LcdBoard::Item::LastStop ? QStringLiteral("PhaseNote") : QLatin1String(kItems[int(d.item)]);
    out << QStringLiteral("%1 %2 %3 @%4,%5").arg(item).arg(d.ticket).arg(d.text).arg(qRound(d.box.x() / 2) * 2).arg(qRound(d.box.y() / 2) * 2);
  }
  out.sort();
  return out;
}
}  // namespace

class TestLcdWeb : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  chromium::Browser browser;
  Windows w{};
  remote::RemoteServer server;
  chromium::DevTools page;
  LcdBoard* lcd_ = nullptr;

  QStringList pageTexts() {
    QStringList out;
    for (const QJsonValue& v :
         page.eval(QStringLiteral("(window.lcdDrawn || []).filter(d => d.item !== 'FareKey').map(d => "
                                  "`${d.item} ${d.ticket} ${d.text} @${Math.round(d.box.x / 2) * 2},${Math.round(d.box.y / 2) * 2}`)"))
             .toArray())
      out << v.toString();
    out.sort();
    return out;
  }
  void keyRoute(int route, int stop) {
    w.panel->CommandButton1_Click(10);
    for (QChar c : QString::number(route)) w.panel->CommandButton1_Click(c.digitValue());
    w.panel->CommandButton1_Click(11);
    w.panel->CommandButton1_Click(1);
    w.panel->Command1_Click(1);
    for (int s = 1; s < stop; ++s) w.panel->Command2_Click(1);
  }
  // The page and the desktop show the same texts in the same places, and the same colours at points.
  void compare(Lang lang, const QList<QPoint>& probes) {
    QImage desk;
    const QStringList want = desktopTexts(lcd_, lang, &desk);
    QVERIFY(want.size() > 10);
    QTRY_COMPARE_WITH_TIMEOUT(pageTexts(), want, 10000);
    const QImage shot = page.screenshot().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(960, 540));
    for (const QPoint& p : probes) {
      const QColor a = desk.pixelColor(p), b = shot.pixelColor(p);
      QVERIFY2(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12,
               qPrintable(QStringLiteral("at %1,%2: desktop %3, page %4").arg(p.x()).arg(p.y()).arg(a.name(), b.name())));
    }
  }

 private slots:
  void initTestCase() {
    if (chromium::program().isEmpty()) QSKIP("chromium is not installed");
    QVERIFY(dir.isValid());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    QFile::remove(mdlIniIo::IniFileName());
    w = freshStart();
    w.opt->Text2[0]->setText(QStringLiteral(TARVEL_BINARY_DIR "/samples"));
    lcd::install();
    lcd_ = lcd::board();
    lcd_->setLanguages({Ja});
    w.panel->Option4[1]->setChecked(true);
    keyRoute(12, 4);
    operation::trip().setPhase(operation::Phase::Approaching);

    remote::RemoteServer::Config c;
    c.key = remote::makeKey();
    QVERIFY(server.start(c));
    QString why;
    QVERIFY2(browser.start(QStringLiteral("http://127.0.0.1:%1/lcd?key=%2").arg(server.port()).arg(c.key),
                           dir.filePath(QStringLiteral("profile")), QSize(960, 540),
                           {QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=1")}, &why),
             qPrintable(why));
    QVERIFY(page.connectTo(browser.page()));
    // The viewport exactly the desktop picture's size.
    page.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
              {{QStringLiteral("width"), 960}, {QStringLiteral("height"), 540}, {QStringLiteral("deviceScaleFactor"), 1},
               {QStringLiteral("mobile"), false}});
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
    QVERIFY(pageTexts().contains(QStringLiteral("NextLabel 0 まもなく @24,114")));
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
  }
};

QTEST_MAIN(TestLcdWeb)
#include "tst_LcdWeb.moc"
