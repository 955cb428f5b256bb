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
inline constexpr int kMaxStreamClients = 48;         // of the connections, stream clients at most: requests keep room
inline constexpr int kKeyFailures = 10;              // different wrong keys from one peer address within ...
inline constexpr int kKeyFailureWindowMs = 60000;    // ... this time, and the peer is refused for ...
inline constexpr int kKeyBanMs = 60000;              // ... this long

// Whether a peer address is on this machine or a network of its own site: loopback, the private
// IPv4 ranges (10/8, 172.16/12, 192.168/16), IPv4 link-local (169.254/16), IPv6 unique local
// (fc00::/7) and link-local (fe80::/10); IPv4 addresses written in IPv6 (::ffff:a.b.c.d) count as
// IPv4. The carriers' shared range 100.64/10 does not count: many customers share it.
bool onLocalNetwork(const QHostAddress& a);

class RemoteServer : public QObject {
  Q_OBJECT
 public:
  struct Config {
    // The addresses listened on, all on one port.
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    quint16 port = 0;  // 0: any free port (tests)
    QString key;       // empty: no key asked (loopback only)
    bool anyPeer = false;  // let in peers from outside the local networks too
    int keyBanMs = kKeyBanMs;  // how long a peer that guessed keys is refused (tests shorten it)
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
  void admit(Gate* gate, qintptr handle);
  bool evictSilent();
  void keyFailed(const QString& peer, const QString& presented);
  int bannedFor(const QString& peer);  // ms a peer is still refused, 0 when it is not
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
  QHttpServerResponse refusal(const QHttpServerRequest& req);

  Config config_;
  QString error_;
  std::vector<Gate*> gates_;  // one listener per address; owned by the HTTP server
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
    bool stream = false;  // handed to the event stream (its handshake under way or done)
  };
  std::vector<Connection> connections_;
  // Wrong keys per peer address: each different one (by its hash) and when it last came, and until
  // when the peer is refused.
  struct KeyFailures {
    std::vector<std::pair<size_t, qint64>> keys;
    qint64 bannedUntil = 0;
  };
  QHash<QString, KeyFailures> keyFailures_;
  QElapsedTimer clock_;
};
}  // namespace remote
