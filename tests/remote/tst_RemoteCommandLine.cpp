// The real executable with "--remote-port N": the server on 127.0.0.1 without a key for that run,
// driven over HTTP to key route 12 and step it (the fares checked against the route's CSV), nothing
// saved beside the executable, and the refusals of a bad port and of a port already taken.
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "common/FreePort.h"
#include "remote/RemoteClient.h"

using namespace remotetest;

namespace {
// The 30 cells as shown at stop s (1-based) of a route CSV: "" for 0.
QJsonArray csvCells(const QString& path, int s) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  int row = 0;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#') || ++row != s) continue;
    const QStringList fields = line.split(u',');
    QJsonArray a;
    for (int c = 1; c <= 30; ++c) {
      const QString v = 1 + c < fields.size() ? fields[1 + c].trimmed() : QStringLiteral("0");
      a.append(v == QLatin1String("0") ? QString() : v);
    }
    return a;
  }
  return {};
}

QByteArray post(const QByteArray& button) {
  const QByteArray body = "{\"button\":\"" + button + "\"}";
  return "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n\r\n" + body;
}
QJsonObject state(quint16 port) {
  return QJsonDocument::fromJson(rawHttp(port, "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").body).object();
}
}  // namespace

class TestRemoteCommandLine : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString exe;

  void startProgram(QProcess& p, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());  // an empty fare folder setting means the current folder
    p.start(exe, args);
    QVERIFY(p.waitForStarted(10000));
  }
  static void end(QProcess& p) {
    p.kill();
    p.waitForFinished(10000);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    // A copy of the program, so the settings beside it are this test's own.
    exe = dir.filePath(QStringLiteral("584"));
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), exe));
    for (const char* lib : {"libTZP4Res.so", "libtarvel_remote.so"})
      QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/") + QLatin1String(lib),
                          dir.filePath(QLatin1String(lib))));
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/12.hy3"), dir.filePath(QStringLiteral("12.hy3"))));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  }

  void serverForOneRun() {
    const quint16 port = testport::freePort();
    QVERIFY(port > 0);
    QProcess p;
    startProgram(p, {QStringLiteral("--remote-port"), QString::number(port)});
    QTRY_COMPARE_WITH_TIMEOUT(rawHttp(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200, 20000);
    for (const char* b : {"route", "key1", "key2", "section", "key1", "reset"})
      QCOMPARE(rawHttp(port, post(b)).status, 202);
    const QString csv = QStringLiteral(TARVEL_SOURCE_DIR "/samples/12.csv");
    QTRY_COMPARE_WITH_TIMEOUT(state(port)[QStringLiteral("stop")][QStringLiteral("index")].toInt(), 1, 10000);
    QCOMPARE(state(port)[QStringLiteral("cells")].toArray(), csvCells(csv, 1));
    QCOMPARE(rawHttp(port, post("next")).status, 202);
    QTRY_COMPARE_WITH_TIMEOUT(state(port)[QStringLiteral("stop")][QStringLiteral("index")].toInt(), 2, 10000);
    QCOMPARE(state(port)[QStringLiteral("cells")].toArray(), csvCells(csv, 2));
    // Loopback only: a Host other than the loopback's is refused.
    QCOMPARE(rawHttp(port, "GET / HTTP/1.1\r\nHost: 192.168.1.20\r\n\r\n").status, 403);
    end(p);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("584.ini"))));
  }

  void refusals_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("taken");
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("too large") << QStringLiteral("65536") << false;
    QTest::newRow("not a number") << QStringLiteral("http") << false;
    QTest::newRow("taken") << QString() << true;
  }
  void refusals() {
    QFETCH(QString, port);
    QFETCH(bool, taken);
    QTcpServer holder;
    if (taken) {
      QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
      port = QString::number(holder.serverPort());
    }
    QProcess p;
    startProgram(p, {QStringLiteral("--remote-port"), port});
    if (!taken) {
      QVERIFY(p.waitForFinished(20000));
      QCOMPARE(p.exitCode(), 2);
      QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("--remote-port")));
      return;
    }
    // A port in use: the program says so and runs on without the server.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("--remote-port"), 20000);
    QVERIFY(QString::fromUtf8(err).contains(port));
    QCOMPARE(p.state(), QProcess::Running);
    end(p);
  }
};

QTEST_MAIN(TestRemoteCommandLine)
#include "tst_RemoteCommandLine.moc"
