// The remote control panel in a real browser: headless Chromium opens the page with the access key,
// driven through its DevTools protocol with real pointer events; it keys sample route 12 and steps
// it, and the fares read off the board's pixels and the page's mirror both match the route's CSV;
// the overlay page then shows the same stop and the stop after it.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/BoardReader.h"
#include "common/FreshStart.h"
#include "common/HeadlessChromium.h"
#include "common/MsgBoxRecorder.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

namespace {
// The stops of a route CSV: name and the 30 fares as the board shows them (0: a dark cell).
struct Stop {
  QString name;
  QStringList cells;
};
QList<Stop> readCsv(const QString& path) {
  QList<Stop> stops;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return stops;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u',');
    Stop s{f[0].trimmed(), {}};
    for (int c = 1; c <= 30; ++c) {
      const QString v = 1 + c < f.size() ? f[1 + c].trimmed() : QStringLiteral("0");
      s.cells << (v == QLatin1String("0") ? QString() : v);
    }
    stops << s;
  }
  return stops;
}

// The fare cells read off the board's picture: the lit segments of each digit, as characters.
QStringList readBoard(Form1& board) {
  const QImage shot = board.grabBoard();
  QStringList out;
  for (int i = 1; i <= 30; ++i) out << boardreader::readCell(shot, QPoint(0, 0), board, i);
  return out;
}

// The web panel in Chromium: its buttons pressed with real pointer events, its mirror of the board read.
class Page : public chromium::DevTools {
 public:
  // A real click: the pointer pressed and released at the middle of the page's button.
  bool click(const QString& button) {
    const QJsonObject r =
        eval(QStringLiteral(
                 "(() => { const b = document.querySelector('[data-b=%1]'); if (!b) return null;"
                 " const r = b.getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()")
                 .arg(button))
            .toObject();
    if (r.isEmpty()) return false;
    for (const char* type : {"mousePressed", "mouseReleased"})
      call(QStringLiteral("Input.dispatchMouseEvent"), {{QStringLiteral("type"), QLatin1String(type)},
                                                        {QStringLiteral("x"), r[QStringLiteral("x")]},
                                                        {QStringLiteral("y"), r[QStringLiteral("y")]},
                                                        {QStringLiteral("button"), QStringLiteral("left")},
                                                        {QStringLiteral("clickCount"), 1}});
    return true;
  }
  bool disabled(const QString& button) {
    return eval(QStringLiteral("document.querySelector('[data-b=%1]').disabled").arg(button)).toBool();
  }
  QStringList mirror() {
    QStringList out;
    for (const QJsonValue& v : eval(QStringLiteral("Array.from(document.querySelectorAll('#cells .fare')).map(e => "
                                                   "e.classList.contains('dark') ? '' : e.textContent)"))
                                   .toArray())
      out << v.toString();
    return out;
  }
};
}  // namespace

class TestRemoteBrowser : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  chromium::Browser browser;
  Windows w{};
  remote::RemoteServer server;
  MsgBoxRecorder boxes{mb::OK};
  Page page;
  QList<Stop> route12;

  // Board and page show stop s (1-based) of route 12, within a deadline.
  void expectStop(int s) {
    const Stop& want = route12[s - 1];
    QTRY_COMPARE_WITH_TIMEOUT(readBoard(*w.board), want.cells, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(page.mirror(), want.cells, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("document.getElementById('stopName').textContent")).toString(),
                              want.name, 8000);
  }

 private slots:
  void initTestCase() {
    if (chromium::program().isEmpty()) QSKIP("chromium is not installed");
    QVERIFY(dir.isValid());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    route12 = readCsv(QStringLiteral(TARVEL_SOURCE_DIR "/samples/12.csv"));
    QCOMPARE(route12.size(), 12);
    QVERIFY(QFile::exists(QStringLiteral(TARVEL_BINARY_DIR "/samples/12.hy3")));
    w = freshStart();
    w.opt->Text2[0]->setText(QStringLiteral(TARVEL_BINARY_DIR "/samples"));

    remote::RemoteServer::Config c;
    c.key = remote::makeKey();
    QVERIFY(server.start(c));
    const QString url = QStringLiteral("http://127.0.0.1:%1/?key=%2").arg(server.port()).arg(c.key);

    QString why;
    QVERIFY2(browser.start(url, dir.filePath(QStringLiteral("profile")), QSize(412, 900), {}, &why), qPrintable(why));
    QVERIFY(page.connectTo(browser.page()));
    // The page connects its event stream with the key (its files came with the key's cookie).
    QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("document.getElementById('conn').textContent")).toString(),
                              QStringLiteral("接続中"), 15000);
    QTRY_COMPARE(server.clientCount(), 1);
    // The key has left the address (and so the history); the tab keeps it for its own requests.
    QCOMPARE(page.eval(QStringLiteral("location.href")).toString(),
             QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));
    QCOMPARE(page.eval(QStringLiteral("sessionStorage.getItem('tarvelKey')")).toString(), c.key);
  }

  void cleanupTestCase() {
    browser.stop();
    server.stop();
    Forms::destroyAll();
  }

  void keysRouteAndStepsIt() {
    // No route yet: the page shows the step buttons disabled, as the panel has them.
    QVERIFY(page.disabled(QStringLiteral("next")));
    QVERIFY(!page.disabled(QStringLiteral("key1")));
    for (const char* b : {"route", "key1", "key2", "section", "key1"}) QVERIFY(page.click(QString::fromLatin1(b)));
    // What the phone keyed is on the panel itself, and mirrored back to the page.
    QTRY_COMPARE(w.panel->Label2[0]->text(), QStringLiteral("12"));
    QTRY_COMPARE(w.panel->Label2[2]->text(), QStringLiteral("1"));
    QTRY_COMPARE(page.eval(QStringLiteral("document.getElementById('entryRoute').textContent")).toString(),
                 QStringLiteral("12"));
    QVERIFY(page.click(QStringLiteral("reset")));
    QTRY_COMPARE_WITH_TIMEOUT(operation::trip().stopCount(), int16_t(12), 8000);
    expectStop(1);
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY(!page.disabled(QStringLiteral("next")));

    QVERIFY(page.click(QStringLiteral("next")));
    expectStop(2);
    if (QTest::currentTestFailed()) return;
    QVERIFY(page.click(QStringLiteral("next")));
    expectStop(3);
    if (QTest::currentTestFailed()) return;
    QVERIFY(page.click(QStringLiteral("back")));
    expectStop(2);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(operation::trip().curStop(), int16_t(1));

    // 表示消去 from the page blanks the board, and the page greys out what the panel disables.
    QVERIFY(page.click(QStringLiteral("clear")));
    QTRY_VERIFY(w.panel->Check1->isChecked());
    QTRY_VERIFY(page.disabled(QStringLiteral("next")));
    QTRY_COMPARE(readBoard(*w.board), QStringList(30, QString()));
    QTRY_COMPARE(page.mirror(), QStringList(30, QString()));
    // A click on the greyed button does nothing.
    QVERIFY(page.click(QStringLiteral("next")));
    QTest::qWait(300);
    QCOMPARE(operation::trip().curStop(), int16_t(1));
    QVERIFY(page.click(QStringLiteral("clear")));
    expectStop(2);
    if (QTest::currentTestFailed()) return;

    // The overlay page, opened with the key in its address as a streaming program is given it, shows
    // the same stop; the key leaves the address at once and no stream address carries it (the
    // page's streams are noted as they are opened).
    page.call(QStringLiteral("Page.enable"));
    page.call(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
              {{QStringLiteral("source"),
                QStringLiteral("window.streamsOpened = []; const Ws = WebSocket; window.WebSocket = function (u, p) {"
                               " streamsOpened.push(String(u)); return new Ws(u, p); };")}});
    page.call(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"),
                QStringLiteral("http://127.0.0.1:%1/overlay?key=%2").arg(server.port()).arg(server.config().key)}});
    const Stop& want = route12[1];
    QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("document.getElementById('name').textContent")).toString(),
                              want.name, 8000);
    // Its line for the stop after next names the third stop of the fare table.
    QCOMPARE(page.eval(QStringLiteral("document.getElementById('next').textContent")).toString(),
             QStringLiteral("その次 ") + route12[2].name);
    QCOMPARE(page.eval(QStringLiteral("location.href")).toString(),
             QStringLiteral("http://127.0.0.1:%1/overlay").arg(server.port()));
    const QStringList opened = page.eval(QStringLiteral("streamsOpened")).toVariant().toStringList();
    QCOMPARE(opened, QStringList{QStringLiteral("ws://127.0.0.1:%1/events").arg(server.port())});
    QStringList lit;
    for (int i = 0; i < 30; ++i)
      if (!want.cells[i].isEmpty()) lit << QStringLiteral("%1%2").arg(i + 1).arg(want.cells[i]);
    QCOMPARE(page.eval(QStringLiteral("Array.from(document.querySelectorAll('#fares .fare')).map(e => e.textContent)"))
                 .toVariant()
                 .toStringList(),
             lit);

    // Stepped on from the panel, the overlay follows; at the last stop there is no stop after next.
    for (int s = 3; s <= route12.size(); ++s) {
      w.panel->Command2[1]->click();
      QTRY_COMPARE_WITH_TIMEOUT(page.eval(QStringLiteral("document.getElementById('name').textContent")).toString(),
                                route12[s - 1].name, 8000);
      QCOMPARE(page.eval(QStringLiteral("document.getElementById('next').textContent")).toString(),
               s < route12.size() ? QStringLiteral("その次 ") + route12[s].name : QString());
    }
  }
};

QTEST_MAIN(TestRemoteBrowser)
#include "tst_RemoteBrowser.moc"
