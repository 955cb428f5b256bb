// The local server under load: the caps on connections (in all and per peer address), the time a
// silent connection is kept, the descriptors always left free for the program's own files. The
// limits are written here as docs/remote.md states them, not read from the server's constants.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "common/FreshStart.h"
#include "common/MsgBoxRecorder.h"
#include "platform/AppSettings.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteServer.h"

using namespace remotetest;

namespace {
// The documented limits.
constexpr int kConnections = 64;
constexpr int kPerPeer = 16;
constexpr int kHeadSeconds = 3;
constexpr int kReserve = 64;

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
    // ... past which a peer with no connection at all is refused too.
    auto fresh = connectFrom(QStringLiteral("127.0.0.100"), port);
    QVERIFY(fresh);
    QCOMPARE(fate(*fresh, 1000), QByteArray("HTTP/1.1 503 Service Unavailable"));
    // Connections that end give their places back.
    held.erase(held.begin(), held.begin() + kPerPeer);  // the ones of 127.0.0.2
    QTest::qWait(100);
    auto again = connectFrom(QStringLiteral("127.0.0.2"), port);
    QVERIFY(again);
    QCOMPARE(fate(*again, 300), QByteArray("open"));
    // So do answered requests, one after another well past the cap of a peer.
    for (int i = 0; i < 2 * kPerPeer; ++i)
      QCOMPARE(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200);
  }

  // A connection that sends no complete head is answered 408 and closed within the documented time.
  void silentConnections_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a head") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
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
      QTest::qWait(500);
      base = descriptorsOf(p.processId());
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
