// The local server under load: the caps on connections (in all and per peer address), the time a
// silent connection is kept, the descriptors always left free for the program's own files. The
// limits are written here as docs/remote.md states them, not read from the server's constants.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QNetworkInterface>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "common/FreshStart.h"
#include "operation/Trip.h"
#include "common/MsgBoxRecorder.h"
#include "platform/AppSettings.h"
#include "remote/RemoteBoard.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

using namespace remotetest;

namespace {
// The documented limits.
constexpr int kConnections = 64;
constexpr int kPerPeer = 16;
constexpr int kHeadSeconds = 3;
constexpr int kReserve = 64;
constexpr int kClientBudget = 64 * 1024;
constexpr qint64 kTotalBudget = 2 << 20;
constexpr int kPressBurst = 20;   // presses of one peer at once ...
constexpr int kPressesPerSecond = 10;  // ... and steadily
constexpr int kPendingPresses = 32;
constexpr int kStreamClients = 48;  // of the connections, stream clients at most
constexpr int kKeyFailures = 10;    // wrong keys from one address in a minute ...
constexpr int kBanSeconds = 60;     // ... and it is refused this long

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A TCP connection to the server from a loopback address of its own (127.0.0.x: one peer each).
std::unique_ptr<QTcpSocket> connectFrom(const QString& from, quint16 port) {
  auto s = std::make_unique<QTcpSocket>();
  if (!s->bind(QHostAddress(from), 0)) return nullptr;
  s->connectToHost(QHostAddress::LocalHost, port);
  if (!s->waitForConnected(3000)) return nullptr;
  return s;
}

// The answer (its head) to a request sent from a loopback address of its own.
QByteArray answerFrom(const QString& from, quint16 port, const QByteArray& request) {
  auto s = connectFrom(from, port);
  if (!s) return QByteArray();
  s->write(request);
  QByteArray got;
  (void)QTest::qWaitFor(
      [&] {
        got += s->readAll();
        return s->state() != QAbstractSocket::ConnectedState;
      },
      5000);
  got += s->readAll();
  return got.left(got.indexOf("\r\n\r\n"));
}
// Its status (0: none).
int httpFrom(const QString& from, quint16 port, const QByteArray& request) {
  const QByteArray got = answerFrom(from, port, request);
  return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
}
QByteArray stateRequest(const QString& key) {
  return "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarvel-Key: " + key.toLatin1() + "\r\n\r\n";
}
QByteArray streamRequest(const QString& key) {
  return "GET /events?key=" + key.toLatin1() +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}
QByteArray pressRequest(const QByteArray& button) {
  const QByteArray body = "{\"button\":\"" + button + "\"}";
  return "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n\r\n" + body;
}

// What became of a connection that sent nothing: "open" while the server holds it, else the
// status line it was answered with before being closed ("closed" with no answer).
QByteArray fate(QTcpSocket& s, int ms) {
  QByteArray got;
  (void)QTest::qWaitFor(
      [&] {
        got += s.readAll();
        return s.state() != QAbstractSocket::ConnectedState;
      },
      ms);
  got += s.readAll();
  if (s.state() == QAbstractSocket::ConnectedState && got.isEmpty()) return "open";
  return got.isEmpty() ? QByteArray("closed") : got.left(got.indexOf("\r\n"));
}

// A stream client that reads nothing until asked to: a plain socket with a small receive buffer.
struct RawStream {
  int fd = -1;
  explicit RawStream(quint16 port, const QString& from = QStringLiteral("127.0.0.1")) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from.toLatin1().constData(), &src.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    const QByteArray req =
        "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    (void)!::send(fd, req.constData(), size_t(req.size()), 0);
  }
  ~RawStream() { ::close(fd); }
  // Reads what has come until the server has sent nothing for a while; the text messages in it.
  QList<QJsonObject> drain() {
    QByteArray got;
    QElapsedTimer quiet;
    quiet.start();
    char buf[65536];
    while (quiet.elapsed() < 500) {
      QTest::qWait(5);
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        got.append(buf, n);
        quiet.restart();
      } else if (n == 0) {
        break;
      }
    }
    QList<QJsonObject> out;
    qsizetype at = got.indexOf("\r\n\r\n");
    if (at < 0) return out;
    at += 4;
    while (at + 2 <= got.size()) {
      const auto op = quint8(got[at]) & 0x0f;
      qint64 len = quint8(got[at + 1]) & 0x7f;
      qsizetype p = at + 2;
      if (len == 126) {
        len = (quint8(got[p]) << 8) | quint8(got[p + 1]);
        p += 2;
      } else if (len == 127) {
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | quint8(got[p + i]);
        p += 8;
      }
      if (p + len > got.size()) break;
      if (op == 1) out.append(QJsonDocument::fromJson(got.mid(p, len)).object());
      at = p + len;
    }
    return out;
  }
};

QStringList typesOf(const QList<QJsonObject>& messages) {
  QStringList t;
  for (const QJsonObject& m : messages) t << m[QStringLiteral("type")].toString();
  return t;
}

int descriptorsOf(qint64 pid) {
  return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}
}  // namespace

class TestRemoteLimits : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  Windows w{};
  std::unique_ptr<remote::RemoteServer> server;
  MsgBoxRecorder boxes{mb::OK};

  void startServer(const QString& key = QString()) {
    server = std::make_unique<remote::RemoteServer>();
    remote::RemoteServer::Config c;
    c.key = key;
    QVERIFY(server->start(c));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
  }
  void init() { w = freshStart(); }
  void cleanup() { server.reset(); }
  void cleanupTestCase() { Forms::destroyAll(); }

  // Past the cap of one peer address, or of all of them, a connection is answered 503 and closed at
  // once; a peer under its cap still gets in, and a connection that ends frees its place.
  void connectionCaps() {
    startServer();
    const quint16 port = server->port();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < kPerPeer; ++i) {
      held.push_back(connectFrom(QStringLiteral("127.0.0.2"), port));
      QVERIFY(held.back());
    }
    QCOMPARE(fate(*held.back(), 200), QByteArray("open"));
    auto over = connectFrom(QStringLiteral("127.0.0.2"), port);
    QVERIFY(over);
    QCOMPARE(fate(*over, 1000), QByteArray("HTTP/1.1 503 Service Unavailable"));
    // Other peers fill the cap of all connections ...
    for (int p = 3; int(held.size()) < kConnections; ++p)
      for (int i = 0; i < kPerPeer && int(held.size()) < kConnections; ++i) {
        held.push_back(connectFrom(QStringLiteral("127.0.0.%1").arg(p), port));
        QVERIFY(held.back());
      }
    QCOMPARE(fate(*held.back(), 200), QByteArray("open"));
    for (const auto& s : held) QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
    // ... past which a new connection takes the place of the one that has waited longest without
    // sending a request, and a request on it is answered.
    QCOMPARE(httpFrom(QStringLiteral("127.0.0.100"), port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
             200);
    QCOMPARE(fate(*held.front(), 1000), QByteArray("HTTP/1.1 503 Service Unavailable"));
    for (size_t i = 1; i < held.size(); ++i) QCOMPARE(held[i]->state(), QAbstractSocket::ConnectedState);
    held.erase(held.begin());
    // Connections that end give their places back.
    held.erase(held.begin(), held.begin() + kPerPeer - 1);  // the rest of 127.0.0.2
    QTest::qWait(100);
    auto again = connectFrom(QStringLiteral("127.0.0.2"), port);
    QVERIFY(again);
    QCOMPARE(fate(*again, 300), QByteArray("open"));
    // So do answered requests, one after another well past the cap of a peer.
    for (int i = 0; i < 2 * kPerPeer; ++i)
      QCOMPARE(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200);
  }

  // Stream clients count while connected: once gone, as many can connect again, over and over.
  void streamClientsGiveTheirPlacesBack() {
    startServer();
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/events").arg(server->port()));
    for (int round = 0; round < 3; ++round) {
      std::vector<std::unique_ptr<EventClient>> clients;
      for (int i = 0; i < kPerPeer; ++i) {
        clients.push_back(std::make_unique<EventClient>());
        QVERIFY2(clients.back()->open(url), qPrintable(QStringLiteral("round %1, client %2").arg(round).arg(i)));
      }
      QTRY_COMPARE(server->clientCount(), kPerPeer);
      clients.clear();
      QTRY_COMPARE(server->clientCount(), 0);
    }
  }

  // A connection that sends no complete head, or not the body it announced, is answered 408 and
  // closed within the documented time.
  void silentConnections_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a head") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    QTest::newRow("a head without its body")
        << QByteArray("POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 23\r\n\r\n{\"button\"");
  }
  void silentConnections() {
    QFETCH(QByteArray, sent);
    startServer();
    auto s = connectFrom(QStringLiteral("127.0.0.2"), server->port());
    QVERIFY(s);
    s->write(sent);
    QVERIFY(s->waitForBytesWritten(1000) || sent.isEmpty());
    QCOMPARE(fate(*s, kHeadSeconds * 1000 - 500), QByteArray("open"));
    QCOMPARE(fate(*s, 1500), QByteArray("HTTP/1.1 408 Request Timeout"));
  }

  // A client that reads nothing is cut off once its unsent events pass its budget; one that reads
  // gets every event, and the server is not held up.
  void unreadClientIsCutOff() {
    startServer();
    EventClient reader;
    QVERIFY(reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(server->port()))));
    RawStream idle(server->port());
    QTRY_COMPARE(server->clientCount(), 2);
    const QString text(500, u'あ');  // 1.5 KB of UTF-8
    const int events = 4 * kClientBudget / 1500;
    for (int i = 1; i <= events; ++i) {
      emit operation::trip().announcementStarted(i, text);
      if (i % 10 == 0) QTest::qWait(1);
    }
    QTRY_COMPARE(server->clientCount(), 1);
    QTRY_COMPARE(int(reader.messages.size()), 1 + events);
    QCOMPARE(reader.messages.last()[QStringLiteral("position")].toInt(), events);
    QCOMPARE(reader.ws.state(), QAbstractSocket::ConnectedState);
  }

  // Many clients that read nothing, each within its own budget, are held to the budget of all
  // together: the unsent bytes never pass it, clients are cut off instead.
  void totalBudget() {
    startServer();
    std::vector<std::unique_ptr<RawStream>> idle;
    for (int i = 0; i < kStreamClients; ++i) {
      idle.push_back(std::make_unique<RawStream>(server->port(), QStringLiteral("127.0.0.%1").arg(2 + i / kPerPeer)));
      QTest::qWait(2);  // the server takes each from the listen queue before the queue fills
    }
    QTRY_COMPARE(server->clientCount(), kStreamClients);
    const QString text(500, u'\u3042');
    qint64 most = 0;
    for (int i = 1; i <= 2 * kClientBudget / 1500; ++i) {
      emit operation::trip().announcementStarted(i, text);
      most = qMax(most, server->unsentBytes());
      QTest::qWait(1);
    }
    QVERIFY2(most <= kTotalBudget, qPrintable(QString::number(most)));
    QVERIFY(most > kTotalBudget / 2);  // the budget was reached, not just stayed clear of
    QTRY_VERIFY(server->clientCount() < kStreamClients);
  }

  // A client that lags behind, within its budget, gets every event in order, but of many stops
  // only the latest one.
  void slowClientGetsTheLatestStop() {
    startServer();
    RawStream slow(server->port());
    QTRY_COMPARE(server->clientCount(), 1);
    const QString text(500, u'あ');
    const int events = kClientBudget / 1500;
    for (int i = 1; i <= events; ++i) {
      emit operation::trip().announcementStarted(i, text);
      QTest::qWait(1);
    }
    operation::StopView v;
    for (int row = 1; row <= 30; ++row) {
      v.row = row;
      v.name = QStringLiteral("停留所%1").arg(row);
      emit operation::trip().stopShown(v);
    }
    emit operation::trip().announcementEnded(events);
    const QList<QJsonObject> got = slow.drain();
    QStringList expected{QStringLiteral("snapshot")};
    for (int i = 1; i <= events; ++i) expected << QStringLiteral("announcement");
    expected << QStringLiteral("stop") << QStringLiteral("announcement");
    QCOMPARE(typesOf(got), expected);
    for (int i = 1; i <= events; ++i) QCOMPARE(got[i][QStringLiteral("position")].toInt(), i);
    QCOMPARE(got[events + 1][QStringLiteral("name")].toString(), QStringLiteral("停留所30"));
    QCOMPARE(server->clientCount(), 1);
  }

  // One budget of presses per peer address, over HTTP and the stream together: a burst, then the
  // steady rate; beyond it HTTP answers 429 and the stream a rate-limit error. Another peer is not
  // held back.
  void pressBudget_data() {
    QTest::addColumn<int>("overHttp");
    QTest::addColumn<int>("overStream");
    QTest::newRow("HTTP") << 2 * kPressBurst << 0;
    QTest::newRow("stream") << 0 << 2 * kPressBurst;
    QTest::newRow("HTTP, then the stream") << kPressBurst << kPressBurst;
  }
  void pressBudget() {
    QFETCH(int, overHttp);
    QFETCH(int, overStream);
    startServer();
    const quint16 port = server->port();
    QElapsedTimer t;
    t.start();
    int taken = 0, refused = 0;
    // Sent ten at a time (a peer may hold no more than 16 connections).
    for (int i = 0; i < overHttp; i += 10) {
      std::vector<std::unique_ptr<QTcpSocket>> batch;
      for (int k = i; k < qMin(overHttp, i + 10); ++k) {
        batch.push_back(connectFrom(QStringLiteral("127.0.0.1"), port));
        QVERIFY(batch.back());
        batch.back()->write(pressRequest("backlight1"));
      }
      for (auto& s : batch) {
        const QByteArray status = fate(*s, 5000);
        QVERIFY2(status.startsWith("HTTP/1.1 202") || status.startsWith("HTTP/1.1 429"), status.constData());
        (status.startsWith("HTTP/1.1 202") ? taken : refused) += 1;
      }
    }
    EventClient c;
    if (overStream > 0) {
      QVERIFY(c.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port))));
      for (int i = 0; i < overStream; ++i) c.send(press(QStringLiteral("backlight1")));
      QVERIFY(!c.waitFor(QStringLiteral("error")).isEmpty());
    }
    const double seconds = t.elapsed() / 1000.0;
    QTest::qWait(300);
    for (const QJsonObject& m : c.messages) {
      taken += m[QStringLiteral("type")] == QStringLiteral("result");
      if (m[QStringLiteral("error")] == QStringLiteral("rate-limit")) ++refused;
    }
    const int most = kPressBurst + int(seconds * kPressesPerSecond) + 1;
    QVERIFY2(taken >= kPressBurst && taken <= most, qPrintable(QStringLiteral("%1 taken in %2 s").arg(taken).arg(seconds)));
    QVERIFY(refused >= 1);
    // Another address has a budget of its own.
    QCOMPARE(httpFrom(QStringLiteral("127.0.0.2"), port, pressRequest("backlight1")), 202);
  }

  // Stream clients hold part of the places only: past their cap a new one is refused 503, and a
  // request still gets in.
  void streamClientsLeaveRoom() {
    startServer();
    const quint16 port = server->port();
    std::vector<std::unique_ptr<RawStream>> streams;
    for (int i = 0; i < kStreamClients; ++i) {
      streams.push_back(std::make_unique<RawStream>(port, QStringLiteral("127.0.0.%1").arg(2 + i / kPerPeer)));
      QTest::qWait(2);
    }
    QTRY_COMPARE(server->clientCount(), kStreamClients);
    QVERIFY(httpFrom(QStringLiteral("127.0.0.20"), port, streamRequest(QString())) == 503);
    QCOMPARE(server->clientCount(), kStreamClients);
    for (int i = 0; i < 2 * kPerPeer; ++i)
      QCOMPARE(httpFrom(QStringLiteral("127.0.0.%1").arg(21 + i % 2), port,
                        "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
               200);
    streams.pop_back();
    QTRY_COMPARE(server->clientCount(), kStreamClients - 1);
    RawStream again(port, QStringLiteral("127.0.0.20"));
    QTRY_COMPARE(server->clientCount(), kStreamClients);
  }

  // Where a peer may connect from: loopback, the private and link-local networks of IPv4 and IPv6;
  // not the carriers' shared range, public addresses, or addresses that are no peer at all.
  void localNetworks_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("local");
    const std::pair<const char*, bool> table[] = {
        {"127.0.0.1", true},        {"127.255.255.254", true},  {"126.255.255.255", false},
        {"10.0.0.1", true},         {"10.255.255.255", true},   {"9.255.255.255", false},
        {"11.0.0.0", false},        {"172.16.0.1", true},       {"172.31.255.255", true},
        {"172.15.255.255", false},  {"172.32.0.0", false},      {"192.168.0.1", true},
        {"192.168.255.255", true},  {"192.167.255.255", false}, {"192.169.0.0", false},
        {"169.254.0.1", true},      {"169.254.255.255", true},  {"169.253.255.255", false},
        {"169.255.0.0", false},     {"100.64.0.1", false},      {"100.127.255.254", false},
        {"192.0.2.2", false},       {"8.8.8.8", false},         {"0.0.0.0", false},
        {"255.255.255.255", false}, {"224.0.0.1", false},       {"::1", true},
        {"::", false},              {"fc00::1", true},          {"fd00::2", true},
        {"fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},      {"fbff:ffff::1", false},
        {"fe80::1", true},          {"fe80::fc:ff:fe00:1%1", true},  {"febf:ffff::1", true},
        {"fec0::1", false},         {"fe7f::1", false},         {"ff02::1", false},
        {"2001:db8::1", false},     {"2400:4050::1", false},    {"64:ff9b::c0a8:105", false},
        {"::ffff:192.168.1.5", true}, {"::ffff:127.0.0.1", true}, {"::ffff:8.8.8.8", false},
        {"::ffff:100.64.0.1", false}, {"", false},
    };
    for (const auto& [a, local] : table) QTest::newRow(*a ? a : "(none)") << QString::fromLatin1(a) << local;
  }
  void localNetworks() {
    QFETCH(QString, address);
    QFETCH(bool, local);
    const QHostAddress a(address);
    QCOMPARE(a.isNull(), address.isEmpty());
    QCOMPARE(remote::onLocalNetwork(a), local);
  }

  // The server listens on the addresses it is given and no other: a connection to another address of
  // this machine finds nothing there.
  void listensOnItsAddressesOnly() {
    server = std::make_unique<remote::RemoteServer>();
    remote::RemoteServer::Config c;
    c.addresses = {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.3"))};
    QVERIFY(server->start(c));
    const quint16 port = server->port();
    for (const char* to : {"127.0.0.2", "127.0.0.3"}) {
      QTcpSocket s;
      s.connectToHost(QHostAddress(QString::fromLatin1(to)), port);
      QVERIFY2(s.waitForConnected(3000), to);
      s.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      QCOMPARE(fate(s, 3000), QByteArray("HTTP/1.1 200 OK"));
    }
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!other.waitForConnected(3000));
    QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);
  }

  // A device from outside the local networks is refused before anything is read, unless the server
  // lets any in. Needs an address of this machine outside them (say, a documentation address on a
  // test machine) to connect from and to.
  void outsidePeersRefused() {
    QHostAddress outside;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
      for (const QNetworkAddressEntry& e : i.addressEntries())
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback() && !e.ip().isLinkLocal()) {
          const quint32 a = e.ip().toIPv4Address();  // 10/8, 172.16/12, 192.168/16 are private
          const bool isPrivate = (a >> 24) == 10 || (a >> 20) == 0xac1 || (a >> 16) == 0xc0a8;
          if (!isPrivate) outside = e.ip();
        }
    if (outside.isNull()) QSKIP("this machine has no address outside the local networks to connect from");
    for (const bool anyPeer : {false, true}) {
      server = std::make_unique<remote::RemoteServer>();
      remote::RemoteServer::Config c;
      c.addresses = {outside};
      c.key = remote::makeKey();
      c.anyPeer = anyPeer;
      QVERIFY(server->start(c));
      QTcpSocket from;
      QVERIFY(from.bind(outside, 0));
      from.connectToHost(outside, server->port());
      QVERIFY(from.waitForConnected(3000));
      from.write("GET /api/state HTTP/1.1\r\nHost: x\r\nX-Tarvel-Key: " + c.key.toLatin1() + "\r\n\r\n");
      QCOMPARE(fate(from, 3000), anyPeer ? QByteArray("HTTP/1.1 200 OK") : QByteArray("HTTP/1.1 403 Forbidden"));
    }
  }

  // Different wrong keys from one address, over HTTP and the stream alike: past the documented
  // number in a minute the address is refused for a while, also with the right key, whatever it
  // asks for; other addresses are not, nor one that sends the same wrong key again and again.
  void keyGuessesAreBanned() {
    const QString key = remote::makeKey();
    startServer(key);
    const quint16 port = server->port();
    const auto wrong = [&key](int i) { return key.chopped(2) + QString::number(10 + i); };
    const QString guesser = QStringLiteral("127.0.0.2"), other = QStringLiteral("127.0.0.3");
    const QString stale = QStringLiteral("127.0.0.5");
    // One key short of the ban from the other address, and one old key sent again and again (a
    // device holding a renewed key): nothing happens to them.
    for (int i = 0; i < kKeyFailures - 1; ++i) QCOMPARE(httpFrom(other, port, stateRequest(wrong(i))), 401);
    for (int i = 0; i < 2 * kKeyFailures; ++i)
      QCOMPARE(httpFrom(stale, port, i % 2 ? streamRequest(wrong(0)) : stateRequest(wrong(0))), 401);
    for (int i = 0; i < kKeyFailures; ++i)
      QCOMPARE(httpFrom(guesser, port, i % 2 ? streamRequest(wrong(i)) : stateRequest(wrong(i))), 401);
    const QByteArray banned = answerFrom(guesser, port, stateRequest(key));
    QVERIFY2(banned.startsWith("HTTP/1.1 429 "), banned.constData());
    QVERIFY2(banned.contains("\r\nRetry-After: " + QByteArray::number(kBanSeconds) + "\r\n"), banned.constData());
    QCOMPARE(httpFrom(guesser, port, streamRequest(key)), 429);
    QCOMPARE(httpFrom(other, port, stateRequest(key)), 200);
    QCOMPARE(httpFrom(stale, port, stateRequest(key)), 200);
    EventClient stream;
    QVERIFY(stream.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events?key=%2").arg(port).arg(key))));
    // The ban ends (a short one here), and the right key gets in again.
    server = std::make_unique<remote::RemoteServer>();
    remote::RemoteServer::Config c;
    c.key = key;
    c.keyBanMs = 500;
    QVERIFY(server->start(c));
    for (int i = 0; i < kKeyFailures; ++i) QCOMPARE(httpFrom(guesser, server->port(), stateRequest(wrong(i))), 401);
    QCOMPARE(httpFrom(guesser, server->port(), stateRequest(key)), 429);
    QTest::qWait(600);
    QCOMPARE(httpFrom(guesser, server->port(), stateRequest(key)), 200);
  }

  // Presses waiting their turn are bounded: beyond the bound a press is refused as busy at once.
  void pendingPresses() {
    remote::RemoteBoard board;
    QList<remote::RemoteBoard::Press> answers;
    int refusedAtOnce = 0;
    for (int i = 0; i < kPendingPresses + 8; ++i)
      refusedAtOnce += !board.press(QStringLiteral("backlight1"), [&](remote::RemoteBoard::Press p) { answers << p; });
    QCOMPARE(refusedAtOnce, 8);
    QTRY_COMPARE(int(answers.size()), kPendingPresses + 8);
    QCOMPARE(int(answers.count(remote::RemoteBoard::Press::Busy)), 8);
    QCOMPARE(int(answers.count(remote::RemoteBoard::Press::Done)), kPendingPresses);
  }

  // The real program with few descriptors: however many connections come, the server leaves the
  // documented reserve free, and answers again once the idle connections are gone.
  void descriptorReserve() {
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QString exe = run.filePath(QStringLiteral("584"));
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), exe));
    for (const char* lib : {"libTZP4Res.so", "libtarvel_remote.so"})
      QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/") + QLatin1String(lib),
                          run.filePath(QLatin1String(lib))));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    auto launch = [&](QProcess& p, quint16 port, rlim_t limit) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(run.path());
      p.setChildProcessModifier([limit] {
        if (limit == 0) return;
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_NOFILE, &r);
      });
      p.start(exe, {QStringLiteral("--remote-port"), QString::number(port)});
      QVERIFY(p.waitForStarted(10000));
      QTRY_COMPARE_WITH_TIMEOUT(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200, 20000);
    };
    // What the program has open by itself, then a limit that leaves room for a few connections only.
    int base = 0;
    {
      QProcess p;
      launch(p, freePort(), 0);
      // The most it holds while it settles: the sound module, the voice search and the file
      // watchers open theirs in the first second or so, at moments that vary from run to run.
      for (int i = 0; i < 20; ++i) {
        QTest::qWait(100);
        base = qMax(base, descriptorsOf(p.processId()));
      }
      p.kill();
      p.waitForFinished(10000);
    }
    QVERIFY(base > 0);
    const rlim_t limit = rlim_t(base + kReserve + 10);
    QProcess p;
    const quint16 port = freePort();
    launch(p, port, limit);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int most = 0;
    for (int i = 0; i < kConnections; ++i) {
      held.push_back(connectFrom(QStringLiteral("127.0.0.%1").arg(2 + i / kPerPeer), port));
      QVERIFY(held.back());
      QTest::qWait(5);
      most = qMax(most, descriptorsOf(p.processId()));
    }
    QTest::qWait(300);
    most = qMax(most, descriptorsOf(p.processId()));
    QVERIFY2(most <= int(limit) - kReserve + 1,
             qPrintable(QStringLiteral("%1 descriptors open, limit %2").arg(most).arg(limit)));
    int open = 0;
    for (const auto& s : held) open += s->state() == QAbstractSocket::ConnectedState && s->bytesAvailable() == 0;
    QVERIFY2(open > 0 && open < kConnections, qPrintable(QString::number(open)));
    // The idle ones time out, and the server answers again.
    QTRY_COMPARE_WITH_TIMEOUT(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200,
                              (kHeadSeconds + 3) * 1000);
    p.kill();
    p.waitForFinished(10000);
  }
};

QTEST_MAIN(TestRemoteLimits)
#include "tst_RemoteLimits.moc"
