// Test helpers for the local server: a raw HTTP exchange over one TCP connection to 127.0.0.1, and
// an event-stream client that keeps every JSON message it receives.
#pragma once
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <functional>

namespace remotetest {
struct HttpReply {
  int status = 0;  // 0: no answer
  QByteArray head, body;
};

// Sends request bytes as they are and reads until the server closes the connection.
inline HttpReply rawHttp(quint16 port, const QByteArray& request) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  if (!s.waitForConnected(3000)) return {};
  s.write(request);
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
    QTest::qWait(5);
    got += s.readAll();
  }
  got += s.readAll();
  HttpReply r;
  const qsizetype end = got.indexOf("\r\n\r\n");
  if (!got.startsWith("HTTP/1.1 ") || end < 0) return r;
  r.status = got.mid(9, 3).toInt();
  r.head = got.left(end);
  r.body = got.mid(end + 4);
  return r;
}

class EventClient {
 public:
  explicit EventClient(const QString& origin = QString()) : ws(origin) {
    QObject::connect(&ws, &QWebSocket::textMessageReceived,
                     [this](const QString& t) { messages.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
  }
  bool open(const QUrl& url) { return open(QNetworkRequest(url)); }
  // The same with headers of the caller's own (a key in a header or a cookie).
  bool open(const QNetworkRequest& request) {
    ws.open(request);
    return QTest::qWaitFor([this] { return ws.state() == QAbstractSocket::ConnectedState || refused(); }, 5000) &&
           ws.state() == QAbstractSocket::ConnectedState;
  }
  bool refused() const { return ws.error() != QAbstractSocket::UnknownSocketError; }
  void send(const QJsonObject& o) {
    ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  }
  // Waits for the first message of a type (and matching `match`, when given) from index `from` on;
  // returns it (empty when none came).
  QJsonObject waitFor(const QString& type, int from = 0, int ms = 8000,
                      const std::function<bool(const QJsonObject&)>& match = nullptr) {
    QJsonObject found;
    QTest::qWaitFor(
        [&] {
          for (int i = from; i < messages.size(); ++i)
            if (messages[i][QStringLiteral("type")].toString() == type && (!match || match(messages[i]))) {
              found = messages[i];
              return true;
            }
          return false;
        },
        ms);
    return found;
  }
  QWebSocket ws;
  QList<QJsonObject> messages;
};

inline QJsonObject press(const QString& button) {
  QJsonObject o;
  o[QStringLiteral("type")] = QStringLiteral("press");
  o[QStringLiteral("button")] = button;
  return o;
}
}  // namespace remotetest
