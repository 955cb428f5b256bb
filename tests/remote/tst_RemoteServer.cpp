// The local server on a real board and panel: where it listens, the rules every request and
// connection is screened by, malformed and oversized messages, the flood limit, the event stream
// as the panel is operated, presses through the panel's own buttons, the key's renewal, the QR code.
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/FreePort.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "remote/Remote.h"
#include "remote/RemoteBoard.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteWindow.h"
#include "sound/mdlM_Tape.h"

using namespace remotetest;

namespace {
// The limits docs/remote.md gives: a request head of 8 KiB, a body of 4 KiB, a stream message of
// 4 KiB, 20 messages at once.
constexpr int kMaxHeadBytes = 8 * 1024, kMaxBodyBytes = 4 * 1024, kMaxMessageBytes = 4 * 1024;
// floodLimit uses this as the least number of presses that must succeed. The check there is a
// range and not an equality, because more presses may be let through while the burst is still
// arriving.
constexpr int kBurstMessages = 20;

// Fares of the test route (7 stops): Col(c) at stop s is 100 + 10 * (s - c) for c <= s, else 0.
int fare(int s, int c) { return c <= 30 && c <= s ? 100 + 10 * (s - c) : 0; }
// Stops are numbered from 1, as in fare. The name holds characters outside ASCII, so each
// comparison with a name from the stream also checks that the text comes through JSON unharmed.
QString stopName(int s) { return QStringLiteral("停留所%1").arg(s); }
// The cells as the board shows stop s of a route set at section 1: 0 is a dark cell.
QJsonArray expectedCells(int s, int factor = 1) {
  // Cells are numbered from 1, so element 0 of the array is cell 1. For stop 3 the array begins
  // "120", "110", "100" and its other 27 elements are empty; with factor 2 it begins "240", "220",
  // "200".
  QJsonArray a;
  // A dark cell is an empty string and a lit one is the number as text. A JSON number or a "0" in
  // the stream would therefore not compare equal.
  for (int c = 1; c <= 30; ++c) a.append(fare(s, c) == 0 ? QString() : QString::number(fare(s, c) * factor));
  return a;
}

// The addresses listening on a port, from the kernel's own tables: "127.0.0.1", "0.0.0.0", "::",
// "fd00::2" ... (each table writes an address as 32-bit words in the machine's byte order).
QStringList listeners(quint16 port) {
  // Going to the kernel instead of asking the server gives the listening tests a second opinion: a
  // server that reports the wrong state about itself is still caught.
  QStringList out;
  // IPv4 and IPv6 sockets are listed in separate tables. A table that cannot be opened is skipped,
  // so a kernel without IPv6 yields just the IPv4 listeners.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile f(QString::fromLatin1(table));
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n')) {
      // The columns are padded with varying numbers of spaces, which simplified() reduces to one.
      // After the split, column 1 is the local address and column 3 the state. The heading line
      // has "st" in column 3 and the empty last line has too few columns, so both drop out at the
      // next test.
      const QList<QByteArray> col = line.simplified().split(' ');
      if (col.size() < 4 || col[3] != "0A") continue;  // LISTEN
      // The field reads ADDRESS:PORT in hexadecimal. Unlike the address, the port is written as an
      // ordinary number: port 584 appears as 0248.
      const QList<QByteArray> local = col[1].split(':');
      if (local.size() != 2 || local[1].toUInt(nullptr, 16) != port) continue;
      const QByteArray hex = local[0];
      QByteArray bytes;
      // Eight digits make one word, so an IPv4 address gives 4 bytes and an IPv6 address, with 32
      // digits, gives 16. For example 0100007F is taken apart from its low end into 7F 00 00 01,
      // which is 127.0.0.1.
      for (int w = 0; w + 8 <= hex.size(); w += 8) {
        const quint32 word = hex.mid(w, 8).toUInt(nullptr, 16);
        for (int b = 0; b < 4; ++b) bytes.append(char((word >> (8 * b)) & 0xff));  // little-endian words
      }
      QHostAddress a;
      // The integer constructor of QHostAddress wants the first byte of the address in the highest
      // place. The casts to uchar matter for bytes from 0x80 up: a signed char holding 192 would
      // be widened to a negative number and spoil the other bytes.
      if (bytes.size() == 4)
        a = QHostAddress(quint32((uchar(bytes[0]) << 24) | (uchar(bytes[1]) << 16) | (uchar(bytes[2]) << 8) | uchar(bytes[3])));
      else
        a = QHostAddress(reinterpret_cast<const quint8*>(bytes.constData()));
      // The address is rebuilt from bare bytes, so a link-local one comes out without its zone.
      out << a.toString();
    }
  }
  // The order is that of the tables, IPv4 first, and nothing is sorted or merged. Callers that
  // compare several addresses have to sort first.
  return out;
}

using testport::freePort;

// The data rows are written before a server exists, so port and key stand in them as placeholders
// until the test runs. Keep the placeholders in the request line and the headers: a Content-Length
// has already been counted by then, and a replacement inside the body would make it wrong.
QByteArray fill(QByteArray r, quint16 port, const QString& key) {
  r.replace("%PORT%", QByteArray::number(port));
  r.replace("%KEY%", key.toLatin1());
  return r;
}
}  // namespace

// Qt Test runs init before each data row and cleanup after it, so each row begins with fresh
// windows and no server of its own. Tests of the rules and the stream make a RemoteServer directly
// through startServer; tests of settings, key renewal and the window go through the single
// remote::Service, whose state outlasts a row, and therefore turn it off themselves.
class TestRemoteServer : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  // Filled anew by init for each row. Tests operate the panel through it and read the panel's
  // labels and buttons to see what a request really did.
  Windows w{};
  // Empty until a test calls startServer, and emptied again by cleanup. Tests that work through
  // remote::Service leave it alone.
  std::unique_ptr<remote::RemoteServer> server;
  MsgBoxRecorder boxes{mb::OK};

  // An empty key starts a server that asks for none. No port is set here, so tests must read it
  // from server->port() after the start. A failed QVERIFY leaves this helper only, not the test
  // that called it.
  void startServer(const QString& key) {
    // On a second call within a test the assignment destroys the earlier server before the new one
    // is started, while the panel and the trip stay as they are. eventsFollowTheBoard relies on
    // this to start a server in mid-trip.
    server = std::make_unique<remote::RemoteServer>();
    remote::RemoteServer::Config c;
    c.key = key;
    QVERIFY(server->start(c));
  }
  // The port is read at the moment of the call, so the URL belongs to the server running now and
  // has to be built again after another startServer.
  QUrl events(const QString& query = QString()) const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/events%2").arg(server->port()).arg(query));
  }
  // Button 10 begins the route entry and button 11 the section entry; buttons 0 to 9 are the
  // digits. Pass decimal digits only, since digitValue() gives -1 for other characters and that
  // would index far outside the array. The route is merely keyed in here: the caller still has to
  // click Command1[1] to set it on the board.
  void keyRoute(const QString& route, const QString& section) {
    w.panel->CommandButton1[10]->click();
    for (QChar c : route) w.panel->CommandButton1[size_t(c.digitValue())]->click();
    w.panel->CommandButton1[11]->click();
    for (QChar c : section) w.panel->CommandButton1[size_t(c.digitValue())]->click();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    // From here on the settings are read from and written to the temporary folder. This has to
    // come before any test touches the service, or the settings of the user running the tests
    // would be used and overwritten.
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    // The route is generated from the same stopName and fare functions that the expectations use,
    // so what the board should show can be calculated rather than copied from a file.
    QVERIFY(hy3::write(dir.filePath(QStringLiteral("7.hy3")), hy3::route(7, stopName, fare)));
  }
  void init() {
    w = freshStart();
    // Points the options at the folder holding 7.hy3, so that keying in route 7 finds the
    // generated file.
    w.opt->Text2[0]->setText(dir.path());
  }
  // Qt Test calls this after a failed row too, so a server left running by an early return does
  // not meet the next row's new windows.
  void cleanup() { server.reset(); }
  void cleanupTestCase() {
    // The service is a singleton and is not owned by this class, so no destructor here would stop
    // it. Its server is stopped first, while the windows still exist.
    remote::Service::instance().server()->stop();
    Forms::destroyAll();
  }

  // Off by default; on, loopback only unless other devices are allowed, and then with a key.
  void listening_data() {
    // The ini text is appended below a [remote] heading and a port line. Of the expectations,
    // everyAddress means the local networks beside the loopback, and keyed means that a key has to
    // be presented.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("everyAddress");
    QTest::addColumn<bool>("keyed");
    // An empty text leaves the settings file completely empty, without even the port line, which
    // is the state before anything has been chosen.
    QTest::newRow("no settings") << QString() << false << false << false;
    QTest::newRow("off") << QStringLiteral("enabled=false\n") << false << false << false;
    QTest::newRow("on") << QStringLiteral("enabled=true\n") << true << false << false;
    QTest::newRow("on, other devices") << QStringLiteral("enabled=true\nallowOtherDevices=true\n") << true << true
                                       << true;
    QTest::newRow("on, key on loopback") << QStringLiteral("enabled=true\nkeyOnLoopback=true\n") << true << false
                                         << true;
    // Nothing should listen here although other devices are allowed. With running false, the keyed
    // flag serves another purpose: it selects the check that the status names the missing
    // interface.
    QTest::newRow("other devices, an interface that is not there")
        << QStringLiteral("enabled=true\nallowOtherDevices=true\ninterface=nosuch0\n") << false << false << true;
  }
  void listening() {
    QFETCH(QString, ini);
    QFETCH(bool, running);
    QFETCH(bool, everyAddress);
    QFETCH(bool, keyed);
    // The port has to be known beforehand, because it is written into the settings and then looked
    // up in the kernel's tables.
    const quint16 port = freePort();
    QFile f(appsettings::path());
    // Truncating drops the settings of the previous row, including a key the service may have
    // saved there.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!ini.isEmpty()) f.write("[remote]\nport=" + QByteArray::number(port) + "\n" + ini.toUtf8());
    // Closing flushes the text to disk before the service reads the file.
    f.close();
    remote::Service& svc = remote::Service::instance();
    svc.startFromSettings();
    if (everyAddress && svc.interfaces().isEmpty()) {
      // A machine on no local network at all: other devices cannot be served, and the window says why.
      QVERIFY(!svc.running());
      QVERIFY2(svc.status().contains(QStringLiteral("ローカルネットワーク")), qPrintable(svc.status()));
      return;
    }
    QCOMPARE(svc.running(), running);
    QStringList l = listeners(port);
    // Both the flag and the kernel's tables must say that nothing listens, so a server that
    // reports itself stopped while its socket is still open fails here.
    if (!running) {
      QVERIFY2(l.isEmpty(), qPrintable(l.join(u' ')));
      if (keyed) QVERIFY2(svc.status().contains(QStringLiteral("nosuch0")), qPrintable(svc.status()));
      return;
    }
    if (everyAddress) {
      // The addresses of the local networks and the loopback, each by itself, never every address;
      // the window lists each one that listens.
      QVERIFY2(!l.contains(QStringLiteral("::")) && !l.contains(QStringLiteral("0.0.0.0")), qPrintable(l.join(u' ')));
      QVERIFY(l.contains(QStringLiteral("127.0.0.1")));
      QStringList listed;
      for (const QString& u : svc.urls()) {  // http://HOST:PORT/?key=...
        QString host = u.mid(7, u.indexOf(u'/', 7) - 7);
        host = host.left(host.lastIndexOf(u':')).remove(u'[').remove(u']');
        listed << host.left(host.indexOf(u'%'));  // without a link-local address's zone
      }
      // Without a '%' indexOf gives -1, and left(-1) returns the whole string, so addresses
      // without a zone pass through unchanged.
      for (QString& a : l) a = a.left(a.indexOf(u'%'));
      std::sort(l.begin(), l.end());
      std::sort(listed.begin(), listed.end());
      // Equality works in both directions: an address that listens but is not listed fails, and so
      // does one that is listed but does not listen. The loopback address is part of both lists.
      QCOMPARE(listed, l);
      QVERIFY(!svc.key().isEmpty());
      // Once other devices are allowed the key is asked for on the loopback address as well.
      QCOMPARE(rawHttp(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 401);
    } else {
      // The whole list is compared, so a second listener on ::1 would fail the row too.
      QCOMPARE(l, QStringList{QStringLiteral("127.0.0.1")});
      QCOMPARE(svc.key().isEmpty(), !keyed);
      QCOMPARE(rawHttp(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, keyed ? 401 : 200);
      // The 401 above shows that a key is wanted; this shows that the key reported by the service
      // is the one that opens the page.
      if (keyed)
        QCOMPARE(rawHttp(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarvel-Key: " + svc.key().toLatin1() +
                                   "\r\n\r\n")
                     .status,
                 200);
    }
    // The service outlives the row, so it has to be switched off here, or the next row would begin
    // with a running server.
    remote::Settings off;
    off.enabled = false;
    svc.apply(off);
    QVERIFY(!svc.running());
    QVERIFY(listeners(port).isEmpty());
  }

  // A network that is not there when the server should start for other devices is tried again
  // every few seconds: here the interface chosen in the file becomes one that exists.
  void waitsForTheNetwork() {
    remote::Service& svc = remote::Service::instance();
    // The test needs the name of an interface that really exists, which it puts into the settings
    // further down.
    if (svc.interfaces().isEmpty()) QSKIP("this machine is on no local network");
    remote::Settings s;
    s.enabled = true;
    s.port = freePort();
    s.allowOthers = true;
    s.interfaceName = QStringLiteral("nosuch0");
    svc.apply(s);
    QVERIFY(!svc.running());
    // The new name is only saved, not applied. The service has to read the settings again on its
    // own retry; calling apply() here would start the server at once and prove nothing about the
    // waiting.
    s.interfaceName = svc.interfaces().first().name;
    remote::save(s);  // as if the missing adapter had been plugged in under that name
    // The time allowed is longer than the few seconds between two tries, so at least one try
    // should fall within it.
    QTRY_VERIFY_WITH_TIMEOUT(svc.running(), 8000);
    // The loopback address is served along with the interface that was chosen by name.
    QVERIFY(listeners(quint16(s.port)).contains(QStringLiteral("127.0.0.1")));
    remote::Settings off;
    svc.apply(off);
  }

  // The command line's server: loopback, no key, and nothing written to the settings file.
  void forOneRun() {
    // The file is removed first, so that its absence after the run shows that startForRun did not
    // write it.
    QFile::remove(appsettings::path());
    const quint16 port = freePort();
    remote::Service& svc = remote::Service::instance();
    QVERIFY(svc.startForRun(port));
    QCOMPARE(listeners(port), QStringList{QStringLiteral("127.0.0.1")});
    QCOMPARE(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200);
    QVERIFY(!QFile::exists(appsettings::path()));
    // Reading the settings again replaces the server started for one run. There is still no file,
    // so the service ends up off.
    svc.startFromSettings();  // no settings: off
    QVERIFY(!svc.running());
  }

  // Every request is screened before anything is done; a press that gets through selects ON1.
  void httpRules_data() {
    // The pressed column is judged on the panel and not by the reply: it says whether the
    // backlight choice must have moved to Option4[1] after the request.
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("pressed");
    // This body is 23 bytes long. The requests written out by hand below state that number as
    // their Content-Length, and the chunked ones as 17 in hexadecimal, so changing the text means
    // changing them too.
    const QByteArray body = "{\"button\":\"backlight1\"}";
    // Builds a request that passes the Host check, to which a row adds the one thing it is about.
    // The extra headers must each bring their own line end, and the length is taken from the body
    // actually given.
    auto post = [&](const QByteArray& target, const QByteArray& headers, const QByteArray& b) {
      return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:%PORT%\r\n" + headers +
             "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(b.size()) + "\r\n\r\n" + b;
    };
    QTest::newRow("loopback press") << false << post("/api/press", "", body) << 202 << true;
    QTest::newRow("localhost by name")
        << false << ("POST /api/press HTTP/1.1\r\nHost: localhost:%PORT%\r\nContent-Length: 23\r\n\r\n" + body) << 202
        << true;
    // The Host header carries the name the browser was given, even when that name resolves to
    // 127.0.0.1. The connection alone would look like a local one, so the name has to be judged.
    QTest::newRow("another host name (rebinding)")
        << false << ("POST /api/press HTTP/1.1\r\nHost: bus.example:%PORT%\r\nContent-Length: 23\r\n\r\n" + body) << 403
        << false;
    // A missing Host makes the request malformed, hence 400; a well-formed but foreign one is
    // refused with 403.
    QTest::newRow("no Host") << false << ("POST /api/press HTTP/1.1\r\nContent-Length: 23\r\n\r\n" + body) << 400
                             << false;
    // The Host is right in this row, so the 403 can come from the Origin alone.
    QTest::newRow("foreign origin") << false << post("/api/press", "Origin: http://bus.example\r\n", body) << 403
                                    << false;
    QTest::newRow("own origin") << false << post("/api/press", "Origin: http://127.0.0.1:%PORT%\r\n", body) << 202
                                << true;
    // A header that is present but empty must not be treated like an absent one, which the first
    // row shows is accepted.
    QTest::newRow("empty origin") << false << post("/api/press", "Origin:\r\n", body) << 403 << false;
    // Browsers send the word null as origin for pages that have none of their own, such as a
    // sandboxed frame.
    QTest::newRow("origin null") << false << post("/api/press", "Origin: null\r\n", body) << 403 << false;
    // The server's own origin comes first, so a check that looked only at the first header would
    // let this press through.
    QTest::newRow("two origins") << false
                                 << post("/api/press", "Origin: http://127.0.0.1:%PORT%\r\nOrigin: http://bus.example\r\n", body)
                                 << 403 << false;
    // Without an Origin, the browser's Sec-Fetch-Site header decides. Only same-origin and none,
    // the latter for something the user opened directly, are accepted below.
    QTest::newRow("no origin, cross-site fetch") << false << post("/api/press", "Sec-Fetch-Site: cross-site\r\n", body)
                                                 << 403 << false;
    // The notion of a site leaves out the port, so a page from another server on the same host
    // counts as same-site. That is why same-site is refused as well.
    QTest::newRow("no origin, same-site fetch") << false << post("/api/press", "Sec-Fetch-Site: same-site\r\n", body)
                                                << 403 << false;
    QTest::newRow("no origin, same-origin fetch")
        << false << post("/api/press", "Sec-Fetch-Site: same-origin\r\n", body) << 202 << true;
    QTest::newRow("no origin, typed address") << false << post("/api/press", "Sec-Fetch-Site: none\r\n", body) << 202
                                              << true;
    QTest::newRow("no origin, foreign referer")
        << false << post("/api/press", "Referer: http://bus.example/page\r\n", body) << 403 << false;
    // Host and scheme match here and only the port differs, so the referer has to be compared as a
    // whole origin.
    QTest::newRow("no origin, referer on another port")
        << false << post("/api/press", "Referer: http://127.0.0.1:1/page\r\n", body) << 403 << false;
    QTest::newRow("no origin, own referer")
        << false << post("/api/press", "Referer: http://127.0.0.1:%PORT%/\r\n", body) << 202 << true;
    QTest::newRow("key: none") << true << post("/api/press", "", body) << 401 << false;
    QTest::newRow("key: wrong") << true << post("/api/press?key=AAAAAAAAAAAAAAAAAAAAAA", "", body) << 401 << false;
    // An empty value is a key that was presented and is wrong. It must not be mistaken for the
    // setting in which no key is needed.
    QTest::newRow("key: empty") << true << post("/api/press?key=", "", body) << 401 << false;
    QTest::newRow("key: in the query") << true << post("/api/press?key=%KEY%", "", body) << 202 << true;
    QTest::newRow("key: as a header") << true << post("/api/press", "X-Tarvel-Key: %KEY%\r\n", body) << 202 << true;
    QTest::newRow("key: as the cookie") << true << post("/api/press", "Cookie: a=b; tarvel_key_%PORT%=%KEY%\r\n", body)
                                        << 202 << true;
    // Browsers do not separate cookies by port, so the cookie of another server on the same host
    // arrives here too. The port in the cookie's name is what tells them apart, and the right
    // value under the wrong name does not count.
    QTest::newRow("key: the cookie of another port")
        << true << post("/api/press", "Cookie: tarvel_key_1=%KEY%\r\n", body) << 401 << false;
    QTest::newRow("key: the cookie without a port")
        << true << post("/api/press", "Cookie: tarvel_key=%KEY%\r\n", body) << 401 << false;
    // The right key does not make up for a foreign origin: the answer is 403 although the key
    // matches.
    QTest::newRow("key: right key, foreign origin")
        << true << post("/api/press?key=%KEY%", "Origin: http://bus.example\r\n", body) << 403 << false;
    QTest::newRow("key: the page without it")
        << true << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 401 << false;
    QTest::newRow("key: the state without it")
        << true << QByteArray("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 401 << false;
    // A malformed Host is refused even with the right key: 99999 is beyond 65535, the highest port
    // there is.
    QTest::newRow("key: an invalid Host")
        << true << QByteArray("GET /api/state?key=%KEY% HTTP/1.1\r\nHost: 192.168.1.20:99999\r\n\r\n") << 400 << false;
    // With a key the Host may be an address of the local network, as a phone would send it. The
    // same kind of value without a key is limited to the loopback names, which hostHeader tests.
    QTest::newRow("key: no loopback needed")
        << true
        << ("POST /api/press?key=%KEY% HTTP/1.1\r\nHost: 192.168.1.20:%PORT%\r\nContent-Length: 23\r\n\r\n" + body)
        << 202 << true;
    // The pad value is empty at first, making 32 bytes. Index size - 2, which is 30, lies between
    // its two quotes, so the 4064 characters inserted there bring the body to exactly 4096 bytes
    // and leave it valid JSON.
    const QByteArray padded = "{\"button\":\"backlight1\",\"pad\":\"\"}";
    const QByteArray atLimit =
        QByteArray(padded).insert(padded.size() - 2, QByteArray(kMaxBodyBytes - padded.size(), 'x'));
    QTest::newRow("body at the limit") << false << post("/api/press", "", atLimit) << 202 << true;
    // Index 30 is still inside the pad value, so the 4097 bytes are valid JSON and the size is the
    // only reason left for refusing them.
    QTest::newRow("body a byte past the limit") << false << post("/api/press", "", QByteArray(atLimit).insert(30, 'x'))
                                                << 413 << false;
    QByteArray big = "{\"button\":\"backlight1\",\"pad\":\"" + QByteArray(kMaxBodyBytes, 'x') + "\"}";
    QTest::newRow("body too large") << false << post("/api/press", "", big) << 413 << false;
    // A chunked body states no length in advance, so it is answered with 411 although its content
    // would be a valid press.
    QTest::newRow("chunked body") << false
                                  << QByteArray(
                                         "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
                                         "chunked\r\n\r\n17\r\n" +
                                         body + "\r\n0\r\n\r\n")
                                  << 411 << false;
    // Sent by itself this request gives 200. In the rows below the expected 400 shows that bytes
    // behind a request spoil it, and that the press behind it is not carried out.
    const QByteArray state = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QTest::newRow("pipelined: a foreign press behind")
        << false
        << (state + "POST /api/press HTTP/1.1\r\nHost: bus.example\r\nOrigin: http://bus.example\r\n"
                    "Content-Length: 23\r\n\r\n" + body)
        << 400 << false;
    QTest::newRow("pipelined: a chunked press behind")
        << false
        << (state + "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n17\r\n" +
            body + "\r\n0\r\n\r\n")
        << 400 << false;
    // The first press names backlight0, which is already selected, so a change on the panel could
    // only come from the second one.
    QTest::newRow("pipelined: a press behind a press")
        << false << (post("/api/press", "", "{\"button\":\"backlight0\"}") + post("/api/press", "", body)) << 400
        << false;
    // The head counted up to and including its blank line.
    const QByteArray state0 = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    // The 4 bytes taken off are the two line ends that close the head, so the whole comes to 8192
    // bytes.
    const QByteArray headAtLimit = state0 + QByteArray(kMaxHeadBytes - state0.size() - 4, 'x') + "\r\n\r\n";
    QTest::newRow("head at the limit") << false << headAtLimit << 200 << false;
    // The extra character goes into the value of X-Pad, so the head stays well formed and only its
    // size is wrong.
    QTest::newRow("head a byte past the limit") << false << QByteArray(headAtLimit).insert(state0.size(), 'x') << 431
                                                << false;
    QTest::newRow("head too large") << false
                                    << ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " +
                                        QByteArray(kMaxHeadBytes, 'x') + "\r\n\r\n")
                                    << 431 << false;
    QTest::newRow("not HTTP") << false << QByteArray("HELLO\r\n\r\n") << 400 << false;
    QTest::newRow("not JSON") << false << post("/api/press", "", "backlight1") << 400 << false;
    // A missing button is a malformed request and gets 400; a button name that does not exist gets
    // 404, as in the next row.
    QTest::newRow("no button") << false << post("/api/press", "", "{\"press\":\"backlight1\"}") << 400 << false;
    QTest::newRow("unknown button") << false << post("/api/press", "", "{\"button\":\"horn\"}") << 404 << false;
    QTest::newRow("unknown path") << false << QByteArray("GET /etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 404
                                  << false;
  }
  void httpRules() {
    QFETCH(bool, withKey);
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, pressed);
    const QString key = withKey ? remote::makeKey() : QString();
    startServer(key);
    // The press selects Option4[1], so the other choice must be active beforehand for the change
    // to mean anything.
    QVERIFY(w.panel->Option4[0]->isChecked());
    const HttpReply r = rawHttp(server->port(), fill(request, server->port(), key));
    QCOMPARE(r.status, status);
    if (pressed) {
      // Status 202 says that the press was accepted, not that it is done, so the click may land
      // after the reply and has to be waited for.
      QTRY_VERIFY(w.panel->Option4[1]->isChecked());
    } else {
      // There is no event to wait for when nothing should happen. The pause gives a press that
      // slipped through the time to show itself.
      QTest::qWait(150);
      QVERIFY(w.panel->Option4[0]->isChecked());
    }
  }

  // The key is compared exactly wherever it comes: in the query, the header or the page's cookie,
  // over HTTP and in the stream's handshake alike. Near misses of the real key are refused.
  void keyIsExact_data() {
    QTest::addColumn<QString>("presented");
    QTest::addColumn<bool>("accepted");
    // A fixed key instead of one from makeKey(), so that each near miss can be written out beside
    // it. It has 22 characters, and the half key below has 11.
    const QString key = QStringLiteral("Kq3vT9xZpL2mN8wR4yB7cD");
    QTest::newRow("the key") << key << true;
    QTest::newRow("less its last character") << QStringLiteral("Kq3vT9xZpL2mN8wR4yB7c") << false;
    QTest::newRow("less its first character") << QStringLiteral("q3vT9xZpL2mN8wR4yB7cD") << false;
    QTest::newRow("its first half") << QStringLiteral("Kq3vT9xZpL2") << false;
    QTest::newRow("its first character") << QStringLiteral("K") << false;
    QTest::newRow("and one character more") << QStringLiteral("Kq3vT9xZpL2mN8wR4yB7cDA") << false;
    QTest::newRow("twice") << key + key << false;
    QTest::newRow("its last character changed") << QStringLiteral("Kq3vT9xZpL2mN8wR4yB7cE") << false;
    QTest::newRow("its first character changed") << QStringLiteral("Lq3vT9xZpL2mN8wR4yB7cD") << false;
    // Only the N in the middle is written as n, which a comparison without regard to case would
    // accept.
    QTest::newRow("one letter in the other case") << QStringLiteral("Kq3vT9xZpL2mn8wR4yB7cD") << false;
  }
  void keyIsExact() {
    QFETCH(QString, presented);
    QFETCH(bool, accepted);
    startServer(QStringLiteral("Kq3vT9xZpL2mN8wR4yB7cD"));
    const quint16 port = server->port();
    const QByteArray k = presented.toLatin1(), cookie = "tarvel_key_" + QByteArray::number(port);
    // Each pair is a query and a header line, one of them empty, so a request carries the key in
    // just one place. The cookie comes second in its header, so that the server has to find it
    // among others.
    const QList<QPair<QByteArray, QByteArray>> carriers{
        {"?key=" + k, {}}, {{}, "X-Tarvel-Key: " + k}, {{}, "Cookie: a=b; " + cookie + '=' + k}};
    QStringList wrong;  // every carrier that judged otherwise
    for (const auto& [query, header] : carriers) {
      const QByteArray lines = header.isEmpty() ? QByteArray() : header + "\r\n";
      const HttpReply r = rawHttp(port, "GET /api/state" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + lines + "\r\n");
      // The same carrier is tried over HTTP and then on the stream. Differences are collected
      // rather than ending the test, so that one failure message shows which of the ways disagree.
      if (r.status != (accepted ? 200 : 401))
        wrong << QString::fromLatin1(query + header + " over HTTP: " + QByteArray::number(r.status));
      QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port) + QString::fromLatin1(query)));
      if (!header.isEmpty()) {
        // The line is split at its first colon, and the 2 skips the colon and the space after it,
        // because setRawHeader wants name and value separately.
        const qsizetype colon = header.indexOf(':');
        req.setRawHeader(header.left(colon), header.mid(colon + 2));
      }
      EventClient c;
      if (c.open(req) != accepted) wrong << QString::fromLatin1(query + header + " on the stream");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
  }

  // The Host header read strictly as host[:port]: only a loopback host in a well-formed value, once.
  void hostHeader_data() {
    // The lines come without their last line end, which hostHeader adds. The statuses form a
    // scheme: 400 for a value that is not well formed, 403 for another host, and 421 for this host
    // with another port.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("status");
    // The port may be left out, although the server does not listen on the default port of HTTP.
    QTest::newRow("address") << QByteArray("Host: 127.0.0.1") << 200;
    QTest::newRow("address and port") << QByteArray("Host: 127.0.0.1:%PORT%") << 200;
    QTest::newRow("name in capitals") << QByteArray("Host: LOCALHOST:%PORT%") << 200;
    QTest::newRow("IPv6") << QByteArray("Host: [::1]") << 200;
    QTest::newRow("IPv6 and port") << QByteArray("Host: [::1]:%PORT%") << 200;
    QTest::newRow("another name") << QByteArray("Host: bus.example:%PORT%") << 403;
    // Names that only begin or end like a loopback host are names of other machines.
    QTest::newRow("a name beginning with the address") << QByteArray("Host: 127.0.0.1.attacker.example") << 403;
    QTest::newRow("the same, and port") << QByteArray("Host: 127.0.0.1.attacker.example:%PORT%") << 403;
    QTest::newRow("a name beginning with localhost") << QByteArray("Host: localhost.attacker.example") << 403;
    QTest::newRow("a name ending with the address") << QByteArray("Host: attacker.example.127.0.0.1") << 403;
    QTest::newRow("the address and a letter") << QByteArray("Host: 127.0.0.1a") << 403;
    QTest::newRow("five numbers") << QByteArray("Host: 127.0.0.1.1") << 403;
    // Meant for another server of this machine: misdirected.
    QTest::newRow("another port") << QByteArray("Host: 127.0.0.1:%OTHER%") << 421;
    QTest::newRow("IPv6, another port") << QByteArray("Host: [::1]:%OTHER%") << 421;
    QTest::newRow("name, another port") << QByteArray("Host: localhost:%OTHER%") << 421;
    QTest::newRow("text after the bracket") << QByteArray("Host: [::1]evil.example") << 400;
    QTest::newRow("no closing bracket") << QByteArray("Host: [::1") << 400;
    QTest::newRow("not an IPv6 address") << QByteArray("Host: [::1x]") << 400;
    QTest::newRow("IPv6 zone") << QByteArray("Host: [fe80::1%25lo]") << 400;
    // Read as part of a URL, the text before the @ would be a user name and the host would be the
    // one after it. The strict reading refuses the value instead of choosing between the two.
    QTest::newRow("user part") << QByteArray("Host: 127.0.0.1:1@evil.example") << 400;
    QTest::newRow("comma") << QByteArray("Host: 127.0.0.1:80,evil.example") << 400;
    QTest::newRow("comma and space") << QByteArray("Host: 127.0.0.1:80, evil.example") << 400;
    QTest::newRow("space") << QByteArray("Host: 127.0.0.1 evil.example") << 400;
    QTest::newRow("port too large") << QByteArray("Host: 127.0.0.1:99999") << 400;
    QTest::newRow("port zero") << QByteArray("Host: 127.0.0.1:0") << 400;
    QTest::newRow("empty port") << QByteArray("Host: 127.0.0.1:") << 400;
    QTest::newRow("port not a number") << QByteArray("Host: 127.0.0.1:8o") << 400;
    // Two headers are refused even when they agree, so it does not matter which of them a reader
    // would have picked.
    QTest::newRow("two Host headers") << QByteArray("Host: 127.0.0.1\r\nHost: 127.0.0.1") << 400;
    QTest::newRow("two Host headers, the second foreign")
        << QByteArray("Host: 127.0.0.1:80\r\nHost: evil.example") << 400;
  }
  void hostHeader() {
    QFETCH(QByteArray, lines);
    QFETCH(int, status);
    startServer(QString());
    const quint16 port = server->port();
    // The other port is the next one up. At 65535 it becomes 1, because 65536 is not a valid port
    // and would give 400 instead of the expected 421.
    lines.replace("%PORT%", QByteArray::number(port)).replace("%OTHER%", QByteArray::number(port == 65535 ? 1 : port + 1));
    QCOMPARE(rawHttp(port, "GET /api/state HTTP/1.1\r\n" + lines + "\r\n\r\n").status, status);
  }

  // A WebSocket handshake is answered in every case: 101 when complete, 400 when a part is missing.
  void webSocketHandshake_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("status");
    // Each piece brings its own line end. A row puts the pieces together with one left out,
    // doubled or replaced, so that one fault at a time is tested.
    const QByteArray up = "Upgrade: websocket\r\n", conn = "Connection: Upgrade\r\n",
                     key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n", ver = "Sec-WebSocket-Version: 13\r\n";
    QTest::newRow("complete") << up + conn + key + ver << 101;
    // Connection is a list of tokens, so Upgrade has to be found among others and not compared
    // with the whole value.
    QTest::newRow("Connection with more tokens") << up + "Connection: keep-alive, Upgrade\r\n" + key + ver << 101;
    QTest::newRow("no key") << up + conn + ver << 400;
    QTest::newRow("a key not of 16 bytes") << up + conn + "Sec-WebSocket-Key: c2hvcnQ=\r\n" + ver << 400;
    QTest::newRow("a key not base64") << up + conn + "Sec-WebSocket-Key: ****************????????\r\n" + ver << 400;
    QTest::newRow("two keys") << up + conn + key + key + ver << 400;
    QTest::newRow("no Connection") << up + key + ver << 400;
    QTest::newRow("Connection: keep-alive") << up + "Connection: keep-alive\r\n" + key + ver << 400;
    QTest::newRow("no version") << up + conn + key << 400;
    QTest::newRow("version 8") << up + conn + key + "Sec-WebSocket-Version: 8\r\n" << 400;
  }
  void webSocketHandshake() {
    QFETCH(QByteArray, lines);
    QFETCH(int, status);
    startServer(QString());
    // A bare socket is used because a WebSocket client would write a complete handshake by itself
    // and could not send the faulty ones.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server->port());
    QVERIFY(s.waitForConnected(3000));
    s.write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n" + lines + "\r\n");
    // Filled piece by piece while waiting. The wait ends at the blank line that closes the reply's
    // head, or when the server hangs up.
    QByteArray got;
    (void)QTest::qWaitFor([&] { return (got += s.readAll()).contains("\r\n\r\n") || s.state() != QAbstractSocket::ConnectedState; },
                    3000);
    got += s.readAll();
    // In "HTTP/1.1 101 ..." the status begins at index 9. No reply at all counts as 0, so a
    // handshake left unanswered fails every row.
    QCOMPARE(got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0, status);
    // The socket is still open here, so a completed handshake counts as one client, while a
    // refused one must not be counted.
    QTRY_COMPARE(server->clientCount(), status == 101 ? 1 : 0);
  }

  // A button is named exactly as the protocol writes it, over HTTP and the stream alike.
  void buttonNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("key3") << QStringLiteral("key3") << true;
    // QChar::isDigit() accepts this character and the fullwidth one below as digits. The rows make
    // sure that a key's number is recognised by its ASCII form only.
    QTest::newRow("Arabic-Indic three") << QStringLiteral("key\u0663") << false;
    QTest::newRow("fullwidth three") << QStringLiteral("key\uff13") << false;
    QTest::newRow("capitals") << QStringLiteral("KEY3") << false;
    QTest::newRow("leading zero") << QStringLiteral("key03") << false;
    QTest::newRow("trailing space") << QStringLiteral("key3 ") << false;
    QTest::newRow("a key past 9") << QStringLiteral("key10") << false;
  }
  void buttonNames() {
    QFETCH(QString, name);
    QFETCH(bool, known);
    startServer(QString());
    QJsonObject o;
    o[QStringLiteral("button")] = name;
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The length is counted on the encoded body: the digits outside ASCII take more than one byte
    // each in UTF-8, so the number of characters would be too small.
    const HttpReply r = rawHttp(server->port(), "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QCOMPARE(r.status, known ? 202 : 404);
    EventClient c;
    QVERIFY(c.open(events()));
    c.send(press(name));
    if (known) {
      QCOMPARE(c.waitFor(QStringLiteral("result"))[QStringLiteral("ok")].toBool(), true);
      // One 3 comes from the HTTP press and the other from the stream, so the text shows that each
      // of them clicked the key exactly once.
      QCOMPARE(w.panel->Label2[2]->text(), QStringLiteral("33"));
    } else {
      QCOMPARE(c.waitFor(QStringLiteral("error"))[QStringLiteral("error")].toString(), QStringLiteral("unknown-button"));
      QTest::qWait(100);
      QCOMPARE(w.panel->Label2[2]->text(), QString());
    }
  }

  // A disabled button is refused as such, and nothing happens.
  void httpDisabledButton() {
    startServer(QString());
    // No route has been set, so the button for the next stop is disabled on the panel. If this did
    // not hold, the 409 below would have nothing to refuse.
    QVERIFY(!w.panel->Command2[1]->isEnabled());
    const QByteArray body = "{\"button\":\"next\"}";
    const HttpReply r = rawHttp(server->port(), "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QCOMPARE(r.status, 409);
    QCOMPARE(QJsonDocument::fromJson(r.body).object()[QStringLiteral("error")].toString(), QStringLiteral("disabled"));
  }

  // The page's cookie carries the server's own key, never text from the request.
  void pageCookie() {
    const QString key = remote::makeKey();
    startServer(key);
    // The request contains no port placeholder, so the 0 given for it goes nowhere.
    HttpReply r = rawHttp(server->port(), fill("GET /?key=%KEY% HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0, key));
    QCOMPARE(r.status, 200);
    // Named by the port: two servers on one machine keep their keys apart.
    QVERIFY(r.head.contains("Set-Cookie: tarvel_key_" + QByteArray::number(server->port()) + "=" + key.toLatin1() +
                            "; Path=/; HttpOnly; SameSite=Strict"));
    startServer(QString());
    // Decoded, %0D%0A is a line end. If the text of the query were copied into a Set-Cookie
    // header, the rest would become a header line of its own. This server has no key, so there
    // must be no cookie either.
    r = rawHttp(server->port(), "GET /?key=x%0D%0AX-Injected:%201 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(r.status, 200);
    QVERIFY(!r.head.contains("X-Injected"));
    QVERIFY(!r.head.contains("Set-Cookie"));
  }

  void webSocketRules_data() {
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    // Programs other than browsers send no Origin, so its absence is accepted; the rows below show
    // that a foreign one is not.
    QTest::newRow("a program (no origin)") << false << QString() << QStringLiteral("/events") << true;
    QTest::newRow("the page's own origin")
        << false << QStringLiteral("http://127.0.0.1:%PORT%") << QStringLiteral("/events") << true;
    QTest::newRow("another site") << false << QStringLiteral("http://bus.example") << QStringLiteral("/events")
                                  << false;
    QTest::newRow("a file page") << false << QStringLiteral("null") << QStringLiteral("/events") << false;
    QTest::newRow("another path") << false << QString() << QStringLiteral("/stream") << false;
    QTest::newRow("key: none") << true << QString() << QStringLiteral("/events") << false;
    QTest::newRow("key: wrong") << true << QString() << QStringLiteral("/events?key=AAAAAAAAAAAAAAAAAAAAAA") << false;
    QTest::newRow("key: right") << true << QString() << QStringLiteral("/events?key=%KEY%") << true;
    QTest::newRow("key: right, another site")
        << true << QStringLiteral("http://bus.example") << QStringLiteral("/events?key=%KEY%") << false;
  }
  void webSocketRules() {
    QFETCH(bool, withKey);
    QFETCH(QString, origin);
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    const QString key = withKey ? remote::makeKey() : QString();
    startServer(key);
    const QString port = QString::number(server->port());
    EventClient c(QString(origin).replace(QStringLiteral("%PORT%"), port));
    // The arg() call with two values fills both places in one pass, so a percent sign in the path
    // cannot be taken for a place marker.
    const QUrl url(
        QStringLiteral("ws://127.0.0.1:%1%2").arg(port, QString(path).replace(QStringLiteral("%KEY%"), key)));
    QCOMPARE(c.open(url), accepted);
    if (accepted) {
      QCOMPARE(c.waitFor(QStringLiteral("snapshot"))[QStringLiteral("type")].toString(), QStringLiteral("snapshot"));
      QCOMPARE(server->clientCount(), 1);
    } else {
      // A client that was refused must not receive anything, the snapshot included, so the test
      // waits a moment before it looks.
      QTest::qWait(100);
      QVERIFY(c.messages.isEmpty());
      QCOMPARE(server->clientCount(), 0);
    }
  }

  // Each bad message gets an error back and changes nothing on the panel or the route.
  void malformedMessages_data() {
    // Rows that cannot be read as a press give malformed. A message that is a readable object but
    // has a missing or strange type gives unknown-type instead.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QStringLiteral("next") << QStringLiteral("malformed");
    // The closing brace is missing. The button is named in full, so a reader that made do with
    // what it had would press key5.
    QTest::newRow("cut JSON") << QStringLiteral("{\"type\":\"press\",\"button\":\"key5\"")
                              << QStringLiteral("malformed");
    // This is valid JSON, but an array, while the protocol's messages are objects.
    QTest::newRow("an array") << QStringLiteral("[\"press\",\"key5\"]") << QStringLiteral("malformed");
    QTest::newRow("press without button") << QStringLiteral("{\"type\":\"press\"}") << QStringLiteral("malformed");
    QTest::newRow("button not a text") << QStringLiteral("{\"type\":\"press\",\"button\":5}")
                                       << QStringLiteral("malformed");
    QTest::newRow("unknown button") << QStringLiteral("{\"type\":\"press\",\"button\":\"horn\"}")
                                    << QStringLiteral("unknown-button");
    QTest::newRow("unknown type") << QStringLiteral("{\"type\":\"reboot\"}") << QStringLiteral("unknown-type");
    QTest::newRow("no type") << QStringLiteral("{\"button\":\"key5\"}") << QStringLiteral("unknown-type");
  }
  void malformedMessages() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    startServer(QString());
    EventClient c;
    QVERIFY(c.open(events()));
    QVERIFY(!c.waitFor(QStringLiteral("snapshot")).isEmpty());
    // A second reader of the same panel, independent of the server under test. Its state before
    // and after the message must be equal.
    remote::RemoteBoard probe;
    const QJsonObject before = probe.panelState();
    // Replies are looked for from this position on, so that a message already received is not
    // taken for the answer.
    const int n = int(c.messages.size());
    c.ws.sendTextMessage(text);
    const QJsonObject e = c.waitFor(QStringLiteral("error"), n);
    QCOMPARE(e[QStringLiteral("error")].toString(), error);
    QVERIFY(!e[QStringLiteral("message")].toString().isEmpty());
    QTest::qWait(100);
    QCOMPARE(probe.panelState(), before);
    QCOMPARE(w.panel->Label2[2]->text(), QString());
  }

  void binaryAndOversizedMessages() {
    startServer(QString());
    EventClient c;
    QVERIFY(c.open(events()));
    QVERIFY(!c.waitFor(QStringLiteral("snapshot")).isEmpty());
    // The content would be a valid press if it came as text, so the error is about the kind of
    // message alone.
    c.ws.sendBinaryMessage("{\"type\":\"press\",\"button\":\"key5\"}");
    QCOMPARE(c.waitFor(QStringLiteral("error"))[QStringLiteral("error")].toString(), QStringLiteral("malformed"));
    // A message of exactly the limit is taken.
    QJsonObject atLimit = press(QStringLiteral("backlight1"));
    // The empty pad is put in before measuring, so the measured size includes its name and quotes.
    // After that each x adds exactly one byte.
    atLimit[QStringLiteral("pad")] = QString();
    const qsizetype bare = QJsonDocument(atLimit).toJson(QJsonDocument::Compact).size();
    atLimit[QStringLiteral("pad")] = QString(kMaxMessageBytes - bare, u'x');
    QCOMPARE(QJsonDocument(atLimit).toJson(QJsonDocument::Compact).size(), kMaxMessageBytes);
    const int before = int(c.messages.size());
    c.send(atLimit);
    QVERIFY(!c.waitFor(QStringLiteral("result"), before).isEmpty());
    QTRY_VERIFY(w.panel->Option4[1]->isChecked());
    // A byte past the limit the connection is closed as too large, before the message is read.
    QJsonObject big = press(QStringLiteral("key5"));
    big[QStringLiteral("pad")] = QString();
    const qsizetype bareBig = QJsonDocument(big).toJson(QJsonDocument::Compact).size();
    big[QStringLiteral("pad")] = QString(kMaxMessageBytes + 1 - bareBig, u'x');
    QCOMPARE(QJsonDocument(big).toJson(QJsonDocument::Compact).size(), kMaxMessageBytes + 1);
    c.send(big);
    QTRY_COMPARE(c.ws.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(c.ws.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QTest::qWait(100);
    // The panel's entry is still empty, so neither the binary key5 nor the oversized one reached a
    // button.
    QCOMPARE(w.panel->Label2[2]->text(), QString());
    QTRY_COMPARE(server->clientCount(), 0);
  }

  // A burst past the limit: the first presses are taken, the rest refused with one error a second,
  // and a flood that goes on is cut off.
  void floodLimit() {
    startServer(QString());
    EventClient c;
    QVERIFY(c.open(events()));
    QVERIFY(!c.waitFor(QStringLiteral("snapshot")).isEmpty());
    // Five times the burst, sent without a pause, so that most of the messages are over the limit.
    const int sent = 100;
    for (int i = 0; i < sent; ++i) c.send(press(QStringLiteral("key1")));
    QVERIFY(!c.waitFor(QStringLiteral("error")).isEmpty());
    // The first error arrives while answers are still on their way. The pause lets the others come
    // in before they are counted.
    QTest::qWait(300);
    int results = 0, rateErrors = 0;
    for (const QJsonObject& m : c.messages) {
      results += m[QStringLiteral("type")] == QStringLiteral("result");
      rateErrors += m[QStringLiteral("error")] == QStringLiteral("rate-limit");
    }
    // At least the burst must be accepted. The upper bound of half the messages leaves room for
    // presses allowed while the burst was arriving, and still shows that the limit took hold.
    QVERIFY2(results >= kBurstMessages && results < sent / 2, qPrintable(QString::number(results)));
    // More than one error is allowed for, as the answers may be spread over more than one second,
    // but there must not be one for each refused press.
    QVERIFY(rateErrors >= 1 && rateErrors <= 3);
    // The section entry takes three digits whatever was pressed: the presses were real clicks.
    QCOMPARE(w.panel->Label2[2]->text(), QStringLiteral("111"));
    // docs/remote.md names no length for the flood that is closed: flood on until the server closes,
    // within a bound far past any that a flood limit would use.
    for (int i = 0; i < 5000 && c.ws.state() == QAbstractSocket::ConnectedState; ++i) {
      c.send(press(QStringLiteral("key1")));
      // The loop has to let events run now and then, or the server's closing would not be noticed
      // and the state would stay connected to the last turn.
      if (i % 100 == 99) QTest::qWait(5);
    }
    QTRY_COMPARE(c.ws.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(c.ws.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  }

  // The stream as the operator uses the panel: route, lamp test, each stop's fares, clear,
  // backlight, late night, announcements, and the panel's enabled state.
  void eventsFollowTheBoard() {
    startServer(QString());
    EventClient c;
    QVERIFY(c.open(events()));
    const QJsonObject snap = c.waitFor(QStringLiteral("snapshot"));
    // A default QJsonValue is null, which differs from undefined, the result for a missing name.
    // The snapshot must therefore contain the stop, with null as its value, while none is shown.
    QCOMPARE(snap[QStringLiteral("stop")], QJsonValue());
    QCOMPARE(snap[QStringLiteral("panel")][QStringLiteral("enabled")][QStringLiteral("next")].toBool(), false);
    // The desk's state is a protocol value, whatever the panel's caption says.
    QCOMPARE(snap[QStringLiteral("panel")][QStringLiteral("desk")].toString(),
             mdlM_Tape::VoiceUsable() ? QStringLiteral("usable") : QStringLiteral("unusable"));

    keyRoute(QStringLiteral("7"), QStringLiteral("1"));
    // From here on the position in the message list is noted before each action, and the waiting
    // starts there. Without it, a message from an earlier step could satisfy a later check.
    int from = int(c.messages.size());
    w.panel->Command1[1]->click();  // returns after the lamp test
    const QJsonObject route = c.waitFor(QStringLiteral("route"), from);
    QCOMPARE(route[QStringLiteral("route")].toString(), QStringLiteral("7"));
    QCOMPARE(route[QStringLiteral("section")].toInt(), 1);
    QCOMPARE(route[QStringLiteral("stopCount")].toInt(), 7);
    QJsonObject stop = c.waitFor(QStringLiteral("stop"), from);
    QCOMPARE(stop[QStringLiteral("index")].toInt(), 1);
    QCOMPARE(stop[QStringLiteral("name")].toString(), stopName(1));
    QCOMPARE(stop[QStringLiteral("next")].toString(), stopName(2));
    QCOMPARE(stop[QStringLiteral("cells")].toArray(), expectedCells(1));
    QCOMPARE(stop[QStringLiteral("lateNight")].toBool(), false);
    QStringList order;
    for (int i = from; i < c.messages.size(); ++i) {
      const QJsonObject& m = c.messages[i];
      const QString t = m[QStringLiteral("type")].toString();
      order << (t == QLatin1String("lampTest") ? t + (m[QStringLiteral("running")].toBool() ? "+" : "-") : t);
    }
    // Messages about the panel's state can come at several points in between, so they are left out
    // of the comparison. The order of the others is fixed: the stop with its fares follows the end
    // of the lamp test.
    order.removeAll(QStringLiteral("panel"));
    QCOMPARE(order, (QStringList{"route", "lampTest+", "lampTest-", "stop"}));
    // Several panel messages may arrive, the first ones with the button still disabled. The
    // condition waits for one that reports it enabled.
    QVERIFY(!c.waitFor(QStringLiteral("panel"), from, 8000, [](const QJsonObject& m) {
                return m[QStringLiteral("enabled")][QStringLiteral("next")].toBool();
              }).isEmpty());

    for (int s = 2; s <= 7; ++s) {
      from = int(c.messages.size());
      w.panel->Command2[1]->click();
      stop = c.waitFor(QStringLiteral("stop"), from);
      QCOMPARE(stop[QStringLiteral("index")].toInt(), s);
      QCOMPARE(stop[QStringLiteral("cells")].toArray(), expectedCells(s));
      // At the last stop there is no following one, and the field is an empty text.
      QCOMPARE(stop[QStringLiteral("next")].toString(), s < 7 ? stopName(s + 1) : QString());
    }

    from = int(c.messages.size());
    w.panel->Check1->click();
    QCOMPARE(c.waitFor(QStringLiteral("clear"), from)[QStringLiteral("on")].toBool(), true);
    const QJsonObject panel = c.waitFor(QStringLiteral("panel"), from, 8000,
                                        [](const QJsonObject& m) { return m[QStringLiteral("clear")].toBool(); });
    QCOMPARE(panel[QStringLiteral("enabled")][QStringLiteral("next")].toBool(), false);
    QCOMPARE(panel[QStringLiteral("enabled")][QStringLiteral("key5")].toBool(), false);
    QCOMPARE(panel[QStringLiteral("clear")].toBool(), true);

    from = int(c.messages.size());
    // The backlight is changed while the board is cleared, which shows that this control keeps
    // working when the digit keys and the next button do not.
    w.panel->Option4[2]->click();
    QCOMPARE(c.waitFor(QStringLiteral("backlight"), from)[QStringLiteral("state")].toInt(), 2);
    // 深夜料金 lies in a frame that clearing disables: it is pressed once the board is back.
    w.panel->Check1->click();
    QCOMPARE(c.waitFor(QStringLiteral("clear"), from)[QStringLiteral("on")].toBool(), false);
    // Bringing the board back sends the stop again, so a client need not remember what was shown
    // before the clearing.
    stop = c.waitFor(QStringLiteral("stop"), from);
    QCOMPARE(stop[QStringLiteral("index")].toInt(), 7);
    QCOMPARE(stop[QStringLiteral("lateNight")].toBool(), false);
    w.panel->Check2->click();
    QCOMPARE(c.waitFor(QStringLiteral("lateNight"), from)[QStringLiteral("on")].toBool(), true);
    from = int(c.messages.size());
    // One step back makes the board show fares again, now at the late-night rate. At stop 6 cell 1
    // goes from 150 to 300.
    w.panel->Command2[0]->click();
    stop = c.waitFor(QStringLiteral("stop"), from);
    QCOMPARE(stop[QStringLiteral("index")].toInt(), 6);
    QCOMPARE(stop[QStringLiteral("lateNight")].toBool(), true);
    QCOMPARE(stop[QStringLiteral("cells")].toArray(), expectedCells(6, 2));

    from = int(c.messages.size());
    // The signal is emitted by the test itself, so the check does not depend on sound being
    // available.
    emit operation::trip().announcementStarted(3, QStringLiteral("次は、停留所3です"));
    QCOMPARE(c.waitFor(QStringLiteral("announcement"), from)[QStringLiteral("text")].toString(),
             QStringLiteral("次は、停留所3です"));
    // A client that connects now learns all of it from its snapshot.
    EventClient late;
    QVERIFY(late.open(events()));
    const QJsonObject s2 = late.waitFor(QStringLiteral("snapshot"));
    QCOMPARE(s2[QStringLiteral("route")].toString(), QStringLiteral("7"));
    QCOMPARE(s2[QStringLiteral("stop")][QStringLiteral("index")].toInt(), 6);
    // In the snapshot the cells and the name stand at the top level, beside the stop and not
    // inside it as its index does.
    QCOMPARE(s2[QStringLiteral("cells")].toArray(), expectedCells(6, 2));
    QCOMPARE(s2[QStringLiteral("name")].toString(), stopName(6));
    QCOMPARE(s2[QStringLiteral("lateNight")].toBool(), true);
    QCOMPARE(s2[QStringLiteral("backlight")].toInt(), 2);
    QCOMPARE(s2[QStringLiteral("announcement")][QStringLiteral("position")].toInt(), 3);
    emit operation::trip().announcementEnded(3);
    // The announcement in progress was part of the snapshot, so the first message of this type
    // that the client gets is the one for the end.
    QCOMPARE(late.waitFor(QStringLiteral("announcement"))[QStringLiteral("state")].toString(), QStringLiteral("ended"));

    // A server started in the middle of the trip knows the stop on the board too.
    startServer(QString());
    EventClient fresh;
    QVERIFY(fresh.open(events()));
    const QJsonObject s3 = fresh.waitFor(QStringLiteral("snapshot"));
    QCOMPARE(s3[QStringLiteral("stop")][QStringLiteral("index")].toInt(), 6);
    QCOMPARE(s3[QStringLiteral("name")].toString(), stopName(6));
  }

  // Presses from the stream click the panel's own buttons: a press sent during the lamp test runs
  // after it, as a click would; a disabled button is refused and nothing moves.
  void pressesGoThroughThePanel() {
    startServer(QString());
    EventClient c;
    QVERIFY(c.open(events()));
    // The presses are sent in one go without waiting for answers, so reset begins the lamp test
    // while the next message may already be on its way.
    for (const char* b : {"route", "key7", "section", "key1", "reset"}) c.send(press(QString::fromLatin1(b)));
    // Sent during the lamp test, answered after it: the answer still names the request.
    QJsonObject next = press(QStringLiteral("next"));
    next[QStringLiteral("id")] = QStringLiteral("step-1");
    c.send(next);
    // The limit is generous because the lamp test has to finish before the step is carried out.
    QTRY_COMPARE_WITH_TIMEOUT(operation::trip().curStop(), int16_t(1), 10000);
    QCOMPARE(operation::trip().routeText(), QStringLiteral("7"));
    QJsonObject stop = c.waitFor(QStringLiteral("stop"));
    QCOMPARE(stop[QStringLiteral("index")].toInt(), 1);  // the first stop was shown before the step
    QStringList results;
    for (const QJsonObject& m : c.messages)
      if (m[QStringLiteral("type")] == QStringLiteral("result")) results << m[QStringLiteral("button")].toString();
    // The results come in the order in which the presses were sent, although the last one had to
    // wait for the lamp test.
    QCOMPARE(results, (QStringList{"route", "key7", "section", "key1", "reset", "next"}));
    QCOMPARE(c.waitFor(QStringLiteral("result"), 0, 8000,
                       [](const QJsonObject& m) {
                         return m[QStringLiteral("button")] == QStringLiteral("next");
                       })[QStringLiteral("id")]
                 .toString(),
             QStringLiteral("step-1"));

    int from = int(c.messages.size());
    c.send(press(QStringLiteral("clear")));
    // The board must be seen to be cleared before next is sent, since it is the clearing that
    // disables the button.
    QCOMPARE(c.waitFor(QStringLiteral("clear"), from)[QStringLiteral("on")].toBool(), true);
    from = int(c.messages.size());
    c.send(press(QStringLiteral("next")));
    const QJsonObject e = c.waitFor(QStringLiteral("error"), from);
    QCOMPARE(e[QStringLiteral("error")].toString(), QStringLiteral("disabled"));
    QCOMPARE(e[QStringLiteral("button")].toString(), QStringLiteral("next"));
    // The position is unchanged, so the refused press did not move the trip.
    QCOMPARE(operation::trip().curStop(), int16_t(1));
  }

  // A renewed key shuts out whoever holds the old one.
  void keyRenewal() {
    const quint16 port = freePort();
    remote::Settings s;
    s.enabled = true;
    s.port = port;
    // Allowing other devices is what makes the service use a key.
    s.allowOthers = true;
    remote::Service& svc = remote::Service::instance();
    svc.apply(s);
    const QString oldKey = svc.key();
    QVERIFY(!oldKey.isEmpty());
    const QByteArray get = "GET /api/state?key=%KEY% HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QCOMPARE(rawHttp(port, fill(get, port, oldKey)).status, 200);
    svc.renewKey();
    QVERIFY(svc.key() != oldKey);
    // The port is the same as before, so the running server itself must have taken over the new
    // key; no restart is asked for by the test.
    QCOMPARE(rawHttp(port, fill(get, port, oldKey)).status, 401);
    QCOMPARE(rawHttp(port, fill(get, port, svc.key())).status, 200);
    // The key is kept: the next start asks for the same one.
    const QString kept = svc.key();
    svc.startFromSettings();
    QCOMPARE(svc.key(), kept);
    s.enabled = false;
    // Turns the service off again, as it would otherwise keep running into the next test.
    svc.apply(s);
  }

  // The panel's menu opens the window; the key and its QR code stay hidden until asked for.
  void settingsWindow() {
    const quint16 port = freePort();
    remote::Settings s;
    s.enabled = true;
    s.port = port;
    s.allowOthers = true;
    remote::Service& svc = remote::Service::instance();
    svc.apply(s);
    remote::install();  // the program's own call: the menu entry, then the server as the settings say
    const panelmenu::Entry* entry = nullptr;
    // The pointer refers to an element of the list and is used after the loop, so entries() has to
    // give access to a lasting list and not to a temporary copy.
    for (const panelmenu::Entry& e : panelmenu::entries())
      if (e.text == QStringLiteral("スマートフォンから操作...")) entry = &e;
    QVERIFY(entry);
    entry->action();
    remote::RemoteWindow* win = nullptr;
    // The menu action returns nothing, so the window it opened is searched for among the program's
    // visible top-level windows.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<remote::RemoteWindow*>(t); r && r->isVisible()) win = r;
    QVERIFY(win);
    const QString key = svc.key();
    QVERIFY(win->lblStatus->text().contains(QString::number(port)));
    // Both the key line and the address must hide the key, as the address contains it in its
    // query.
    QVERIFY(!win->lblKey->text().contains(key));
    QVERIFY(!win->lblAddress->text().contains(key));
    QVERIFY(win->picQr->pixmap().isNull());
    win->cmdReveal->click();
    QCOMPARE(win->lblKey->text(), key);
    QVERIFY(win->lblAddress->text().contains(QStringLiteral(":%1/?key=%2").arg(port).arg(key)));
    QVERIFY(!win->picQr->pixmap().isNull());
    // The interface and the rule for devices outside the local networks, chosen in the window, are
    // kept and applied; the combo lists every interface the service offers, after "every one".
    const QList<remote::NetworkInterface> nets = svc.interfaces();
    QCOMPARE(win->cboInterface->count(), 1 + nets.size());
    QCOMPARE(win->cboInterface->itemData(0).toString(), QString());
    // The last entry is the last interface, or the entry for every one when the machine has none.
    // The check after Apply allows for both cases.
    win->cboInterface->setCurrentIndex(win->cboInterface->count() - 1);
    win->chkAnyPeer->setChecked(true);
    win->cmdApply->click();
    // The settings are loaded afresh, which shows that Apply has saved them and not merely changed
    // the running server.
    QCOMPARE(remote::load().interfaceName, nets.isEmpty() ? QString() : nets.last().name);
    QVERIFY(remote::load().anyPeer);
    if (svc.running()) QVERIFY2(win->lblStatus->text().contains(QStringLiteral("ローカルネットワーク外")), qPrintable(win->lblStatus->text()));
    // This takes effect only with the next Apply, together with the box below.
    win->chkAnyPeer->setChecked(false);
    // Other devices off, applied from the window: loopback only, no key, nothing to show.
    win->chkOthers->setChecked(false);
    win->cmdApply->click();
    // The kernel's list shows that the listeners on the local networks are gone and that the same
    // port is kept on the loopback address.
    QCOMPARE(listeners(port), QStringList{QStringLiteral("127.0.0.1")});
    QCOMPARE(win->lblKey->text().contains(key), false);
    QVERIFY(win->picQr->pixmap().isNull());
    win->chkEnabled->setChecked(false);
    win->cmdApply->click();
    QVERIFY(!svc.running());
    QCOMPARE(remote::load().enabled, false);
    win->close();
  }

  // The QR code a phone scans carries the address and key exactly (read back by zbarimg).
  void qrCode() {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) QSKIP("zbarimg is not installed");
    // Only the encoding is tested and nothing is contacted, so any address will do. The random key
    // gives each run different text to encode.
    const QString url = QStringLiteral("http://192.168.10.23:58400/?key=") + remote::makeKey();
    const QImage qr = remote::RemoteWindow::qrCode(url, 4);
    QVERIFY(!qr.isNull());
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(qr.save(png));
    QProcess p;
    // With --raw the program prints the content alone, without the kind of code in front of it,
    // and -q suppresses its summary.
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    QVERIFY(p.waitForFinished(10000));
    // The program ends its output with a line break, which has to be removed before the
    // comparison.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), url);
  }
};

// The tests create real windows, so the main function made here has to set up a QApplication. The
// include below it is needed because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestRemoteServer)
#include "tst_RemoteServer.moc"
