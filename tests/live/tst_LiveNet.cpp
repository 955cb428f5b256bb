// The live module's HTTP client against a small server of the test's own, whose answers are the
// hostile ones: too large (by its header, and without one), too slow, redirected to another host
// while a key is sent, redirected in a loop. Every request ends with a message and no body, and
// no message names the URL (which may carry a key).
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "common/FreePort.h"
#include "live/LiveNet.h"
#include "platform/LiveModule.h"

class tst_LiveNet : public QObject {
  Q_OBJECT
  QTcpServer server_;
  quint16 port_ = 0;
  QList<QByteArray> requests_;  // the request heads as they came
  std::unique_ptr<live::Net> net_;

  void answer(QTcpSocket* s, const QByteArray& head) {
    const QByteArray path = head.split(' ').value(1);
    auto send = [s](const QByteArray& bytes) { s->write(bytes); };
    if (path.startsWith("/ok")) {
      send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    } else if (path.startsWith("/big-declared")) {
      send("HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\nConnection: close\r\n\r\n");
      send(QByteArray(64 * 1024, 'x'));
    } else if (path.startsWith("/big-chunked")) {
      send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      for (int i = 0; i < 40; ++i) send(QByteArray(64 * 1024, 'x'));
    } else if (path.startsWith("/slow")) {
      // Says nothing: the request's time limit has to end it.
    } else if (path.startsWith("/elsewhere")) {
      // Another host name for the same server, without a name lookup (a bare machine may have no
      // hosts file): the loopback network's second address.
      send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:" + QByteArray::number(port_) +
           "/ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path.startsWith("/loop")) {  // on and on: /loop1, /loop2 ...
      send("HTTP/1.1 302 Found\r\nLocation: /loop" + QByteArray::number(path.mid(5).toInt() + 1) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
      send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    s->flush();
    if (!path.startsWith("/slow")) s->disconnectFromHost();
  }

  live::HttpReply fetch(const QString& path, bool key, int timeoutMs = 5000) {
    live::HttpRequest r;
    r.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
    if (key) {
      r.keyHeader = "X-Api-Key";
      r.keyValue = "SECRET";
    }
    r.timeoutMs = timeoutMs;
    r.maxBytes = 1024 * 1024;
    live::HttpReply out;
    bool done = false;
    QEventLoop loop;
    net_->get(r, [&](const live::HttpReply& rep) {
      out = rep;
      done = true;
      loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    if (!done) out.error = "never ended";
    return out;
  }

 private slots:
  void initTestCase() {
    port_ = testport::freePort();
    // On every IPv4 address, so that 127.0.0.2 reaches it too.
    QVERIFY(server_.listen(QHostAddress::AnyIPv4, port_));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        auto buf = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
          buf->append(s->readAll());
          if (s->property("answered").toBool()) return;  // one answer a connection, then it closes
          if (const qsizetype end = buf->indexOf("\r\n\r\n"); end >= 0) {
            s->setProperty("answered", true);
            requests_ << buf->left(end);
            answer(s, buf->left(end));
            buf->clear();
          }
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    net_.reset(tarvel_live_create_v1());
  }

  void answers() {
    const live::HttpReply ok = fetch("/ok?key=SECRET", true);
    QVERIFY2(ok.ok, qPrintable(ok.error));
    QCOMPARE(ok.body, QByteArray("hello"));
    QVERIFY(requests_.last().contains("X-Api-Key: SECRET"));
  }

  void refuses_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("declared too large") << "/big-declared" << false << "応答が大きすぎます (1048576 バイトまで)";
    QTest::newRow("too large as it comes") << "/big-chunked" << false << "応答が大きすぎます (1048576 バイトまで)";
    QTest::newRow("too slow") << "/slow" << false << "時間内に応答がありません";
    QTest::newRow("key to another host") << "/elsewhere?token=SECRET" << true << "API キーを付けたまま別のサーバーへ転送されるため中止しました";
    QTest::newRow("redirect loop") << "/loop1" << false << "転送 (リダイレクト) が多すぎます";
    QTest::newRow("not found") << "/nothing?key=SECRET" << false << "サーバーの応答が HTTP 404 でした";
  }
  void refuses() {
    QFETCH(QString, path);
    QFETCH(bool, key);
    QFETCH(QString, message);
    const int before = int(requests_.size());
    const live::HttpReply r = fetch(path, key, 1500);
    QVERIFY(!r.ok);
    QVERIFY(r.body.isEmpty());
    if (QTest::currentDataTag() == QByteArray("key to another host")) {
      // Refused before the key reached the other host: only the first request came in.
      QCOMPARE(int(requests_.size()), before + 1);
    }
    // A loop is cut after the first request and its three redirects (Qt may send a request twice
    // when the server closes the connection under it).
    if (QTest::currentDataTag() == QByteArray("redirect loop")) QVERIFY(int(requests_.size()) <= before + 8);
    QCOMPARE(r.error, message);
    QVERIFY(!r.error.contains("SECRET") && !r.error.contains("127.0.0.1"));
  }

  void withoutKeyARedirectIsFollowed() {
    const live::HttpReply r = fetch("/elsewhere", false);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.body, QByteArray("hello"));
  }

  void shownAndSavedUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::newRow("key in the query") << "https://rt.example/vp.pb?acl:consumerKey=abc&agency=3"
                                      << "https://rt.example/vp.pb?…" << "https://rt.example/vp.pb?agency=3";
    QTest::newRow("user and password") << "https://me:pw@rt.example/vp" << "https://rt.example/vp" << "https://rt.example/vp";
    QTest::newRow("token only") << "http://rt.example/vp?token=zz" << "http://rt.example/vp?…" << "http://rt.example/vp";
    QTest::newRow("plain") << "http://rt.example:8080/a/vp.pb" << "http://rt.example:8080/a/vp.pb"
                           << "http://rt.example:8080/a/vp.pb";
  }
  void shownAndSavedUrls() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QCOMPARE(live::shownUrl(QUrl(url)), shown);
    QCOMPARE(live::savedUrl(QUrl(url)).toString(), saved);
  }
};

QTEST_MAIN(tst_LiveNet)
#include "tst_LiveNet.moc"
