// The local server: the web control panel (/) and the event stream (/events, WebSocket) on one port.
// Every connection is screened before Qt's HTTP server or WebSocket handshake sees it: the access
// key (when one is set), the Host and Origin headers (no other web page may drive the board), the
// size of the request; refused connections get their status and are closed with nothing done.
#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>
#include <memory>

#include "remote/RemoteRequest.h"

class QTcpSocket;
class QWebSocket;

namespace remote {
class RemoteBoard;

// The limits the server enforces (tests read them to go just past them).
inline constexpr int kMaxMessageBytes = 4 * 1024;    // one WebSocket message from a client
inline constexpr int kBurstMessages = 20;            // messages a connection may send at once ...
inline constexpr int kMessagesPerSecond = 10;        // ... and steadily
inline constexpr int kDropsBeforeClose = 200;        // a flood that goes on this long is cut off
inline constexpr qint64 kSlowClientBytes = 16 * 1024;    // unsent past this: a slow client, whose events wait here
inline constexpr qint64 kClientBacklogBytes = 64 * 1024;  // unsent events before a client that reads nothing is cut off
inline constexpr qint64 kTotalBacklogBytes = 2 << 20;     // the same for all clients together
inline constexpr int kStreamSendBuffer = 16 * 1024;       // the system's send buffer of a stream connection
inline constexpr int kMaxConnections = 64;           // connections open at once, all peers together ...
inline constexpr int kMaxConnectionsPerPeer = 16;    // ... and from one peer address
inline constexpr int kHeadTimeoutMs = 3000;          // a request head (and its body) must arrive within this
inline constexpr int kDescriptorReserve = 64;        // descriptors always left free for the program's own files

class RemoteServer : public QObject {
  Q_OBJECT
 public:
  struct Config {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;  // 0: any free port (tests)
    QString key;       // empty: no key asked (loopback only)
  };

  explicit RemoteServer(QObject* parent = nullptr);
  ~RemoteServer() override;

  // Starts listening; false (and errorString()) when the port cannot be had.
  bool start(const Config& config);
  void stop();
  bool isListening() const;
  quint16 port() const;
  const Config& config() const { return config_; }
  QString errorString() const { return error_; }
  // The clients of the event stream connected now.
  int clientCount() const { return int(clients_.size()); }
  // The bytes of events not yet sent to the stream's clients, all together.
  qint64 unsentBytes() const { return totalBacklog(); }

 signals:
  void clientsChanged();

 private:
  class Gate;
  struct Client;
  void admit(qintptr handle);
  void screen(QTcpSocket* socket);
  void onHead(QTcpSocket* socket);
  void refuse(QTcpSocket* socket, int status, const QByteArray& reason);
  void passToHttp(QTcpSocket* socket);
  void acceptWebSockets();
  void onMessage(Client* c, const QString& text);
  void send(Client* c, const QByteArray& json);
  void flush(Client* c);
  qint64 totalBacklog() const;
  void broadcast(const QByteArray& json);
  void dropClient(Client* c);
  void setUpRoutes();
  QByteArray keyCookie() const;  // the name of the cookie that carries the key to this server
  // The answer to a request the rules refuse; status 200 when they let it through.
  QHttpServerResponse refusal(const QHttpServerRequest& req) const;

  Config config_;
  QString error_;
  Gate* gate_ = nullptr;
  std::unique_ptr<QHttpServer> http_;
  std::unique_ptr<QWebSocketServer> ws_;
  std::unique_ptr<RemoteBoard> board_;
  std::vector<std::unique_ptr<Client>> clients_;
  // The presses a peer address may make, over HTTP and the stream together: a bucket of
  // kBurstMessages refilled at kMessagesPerSecond.
  struct Bucket {
    double tokens = kBurstMessages;
    QElapsedTimer refill;
  };
  bool takePress(const QString& peer);
  QHash<QString, Bucket> buckets_;
  // The TCP connections open now (screened, HTTP or stream) and their peers. A connection counts
  // while its socket is connected, whoever holds the socket by then.
  struct Connection {
    QPointer<QTcpSocket> socket;
    QString peer;
  };
  std::vector<Connection> connections_;
};
}  // namespace remote
