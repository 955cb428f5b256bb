// The local server: screening of connections, the HTTP routes, the event stream and its clients.
#include "remote/RemoteServer.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <deque>

#include "remote/RemoteBoard.h"
#include "remote/RemoteExtras.h"
#include "remote/RemoteRequest.h"

namespace remote {

namespace {
const char* statusText(int status) {
  switch (status) {
    case 202:
      return "Accepted";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 421:
      return "Misdirected Request";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// The descriptors this process has open now, and how many it may have.
int openDescriptors() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return 0;
  int n = 0;
  while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n - 1;  // the directory's own descriptor
}
int descriptorLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return int(qMin<rlim_t>(r.rlim_cur, 1 << 20));
}

// A peer address as the limits count it: IPv4 addresses written as such also when they come
// through an IPv6 socket.
QString peerKey(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : a.toString();
}
// The whole of a short answer that closes the connection.
QByteArray answer(int status, const QByteArray& reason, int retryAfter = 0) {
  const QByteArray body = reason + "\n";
  QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
  r += "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
  if (retryAfter > 0) r += "Retry-After: " + QByteArray::number(retryAfter) + "\r\n";
  return r + "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}
QByteArray fullAnswer() { return answer(503, "too many connections", 5); }

// A connection refused before any of it is read is answered at once, without a socket object, and
// closed.
void turnAway(qintptr handle, int status, const QByteArray& reason, int retryAfter = 0) {
  const QByteArray r = answer(status, reason, retryAfter);
  (void)!::send(int(handle), r.constData(), size_t(r.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(int(handle), SHUT_WR);
  ::close(int(handle));
}
void turnAwayFull(qintptr handle) { turnAway(handle, 503, "too many connections", 5); }

}  // namespace

bool onLocalNetwork(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  if (v4) {
    const auto in = [ip](quint32 net, int bits) { return (ip >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x7f000000, 8) || in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) ||
           in(0xa9fe0000, 16);
  }
  if (a.protocol() != QAbstractSocket::IPv6Protocol) return false;
  const Q_IPV6ADDR b = a.toIPv6Address();
  static const Q_IPV6ADDR loopback{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  if (std::equal(b.c, b.c + 16, loopback.c)) return true;
  return (b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
}

namespace {
// The page's files, from the program's resources.
QByteArray resource(const QString& name) {
  QFile f(QStringLiteral(":/remote/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What every answer of ours carries: nothing is cached, nothing framed, no address passed on, and the
// page may load nothing from outside.
void secure(QHttpServerResponse& r) {
  r.setHeader("Cache-Control", "no-store");
  r.setHeader("X-Frame-Options", "DENY");
  r.setHeader("X-Content-Type-Options", "nosniff");
  r.setHeader("Referrer-Policy", "no-referrer");
  r.setHeader("Content-Security-Policy",
              "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
  r.setHeader("Connection", "close");
}

QHttpServerResponse jsonResponse(const QJsonObject& o, QHttpServerResponse::StatusCode code) {
  QHttpServerResponse r("application/json", toJson(o), code);
  secure(r);
  return r;
}

QJsonObject errorObject(const QString& error, const QString& message) {
  QJsonObject o;
  o[QStringLiteral("type")] = QStringLiteral("error");
  o[QStringLiteral("error")] = error;
  o[QStringLiteral("message")] = message;
  return o;
}

QString pressMessage(RemoteBoard::Press p) {
  switch (p) {
    case RemoteBoard::Press::UnknownButton:
      return QStringLiteral("そのボタンはありません");
    case RemoteBoard::Press::Disabled:
      return QStringLiteral("このボタンは今は押せません");
    case RemoteBoard::Press::Busy:
      return QStringLiteral("押されたボタンの処理が追いついていません。少し待ってください");
    default:
      return QString();
  }
}
QString pressError(RemoteBoard::Press p) {
  switch (p) {
    case RemoteBoard::Press::UnknownButton:
      return QStringLiteral("unknown-button");
    case RemoteBoard::Press::Busy:
      return QStringLiteral("busy");
    default:
      return QStringLiteral("disabled");
  }
}
QJsonObject rateLimitError() {
  return errorObject(QStringLiteral("rate-limit"), QStringLiteral("送信が多すぎます。少し待ってください"));
}
}  // namespace

// The listening socket: a new connection is held back until its request head has been screened.
class RemoteServer::Gate : public QTcpServer {
 public:
  explicit Gate(RemoteServer* owner) : QTcpServer(owner), owner_(owner) {
    // Out of descriptors the listener pauses for a moment instead of trying again and again.
    connect(this, &QTcpServer::acceptError, this, [this] { pause(); });
  }
  // Stops accepting for a moment: new connections wait in the kernel's queue meanwhile.
  void pause() {
    if (paused_) return;
    paused_ = true;
    pauseAccepting();
    QTimer::singleShot(250, this, [this] {
      paused_ = false;
      resumeAccepting();
    });
  }
  void hand(QTcpSocket* s) {
    addPendingConnection(s);
    emit newConnection();
  }

 protected:
  void incomingConnection(qintptr handle) override { owner_->admit(this, handle); }

 private:
  RemoteServer* owner_;
  bool paused_ = false;
};

struct RemoteServer::Client {
  std::unique_ptr<QWebSocket> socket;
  QString peer;  // as the press budget counts it
  // Events held back while the socket has more than kSlowClientBytes unsent, oldest first.
  std::deque<QByteArray> held;
  qint64 heldBytes = 0;
  bool dropped = false;  // over its budget: being cut off
  qint64 backlog() const { return socket->bytesToWrite() + heldBytes; }
  int drops = 0;
  qint64 lastRateError = -1;
};

RemoteServer::RemoteServer(QObject* parent) : QObject(parent) {}

RemoteServer::~RemoteServer() { stop(); }

bool RemoteServer::start(const Config& config) {
  stop();
  config_ = config;
  error_.clear();
  board_ = std::make_unique<RemoteBoard>();
  connect(board_.get(), &RemoteBoard::message, this, &RemoteServer::broadcast);
  clock_.start();
  // Every address on one port: the first listener takes the port (any free one for port 0), the
  // others the same.
  quint16 port = config.port;
  for (const QHostAddress& a : config.addresses) {
    auto* g = new Gate(this);
    if (!g->listen(a, port)) {
      error_ = a.toString() + QStringLiteral(": ") + g->errorString();
      delete g;
      qDeleteAll(gates_);
      gates_.clear();
      board_.reset();
      return false;
    }
    port = g->serverPort();
    gates_.push_back(g);
  }
  if (gates_.empty()) {
    error_ = QCoreApplication::translate("remote", "待ち受けるアドレスがありません");
    board_.reset();
    return false;
  }
  http_ = std::make_unique<QHttpServer>();
  setUpRoutes();
  for (Gate* g : gates_) http_->bind(g);  // the gates are owned by the HTTP server from here on
  ws_ = std::make_unique<QWebSocketServer>(QStringLiteral("Tarvel"), QWebSocketServer::NonSecureMode);
  connect(ws_.get(), &QWebSocketServer::newConnection, this, &RemoteServer::acceptWebSockets);
  return true;
}

void RemoteServer::stop() {
  std::vector<std::unique_ptr<Client>> gone;
  gone.swap(clients_);
  for (auto& c : gone) {
    disconnect(c->socket.get(), nullptr, this, nullptr);
    c->socket->abort();
  }
  gone.clear();
  ws_.reset();
  http_.reset();  // takes the gates and their sockets with it
  gates_.clear();
  connections_.clear();
  buckets_.clear();
  keyFailures_.clear();
  board_.reset();
  emit clientsChanged();
}

QByteArray RemoteServer::keyCookie() const { return QByteArray(kKeyCookie) + '_' + QByteArray::number(port()); }

bool RemoteServer::isListening() const { return !gates_.empty() && gates_.front()->isListening(); }
quint16 RemoteServer::port() const { return gates_.empty() ? 0 : gates_.front()->serverPort(); }

void RemoteServer::admit(Gate* gate, qintptr handle) {
  // Connections are capped well below the descriptors the process may have, and a reserve of
  // descriptors stays free whatever else the program has open: the panel's own files always open.
  if (openDescriptors() + kDescriptorReserve > descriptorLimit()) {
    turnAwayFull(handle);
    gate->pause();
    return;
  }
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  const QHostAddress from = getpeername(int(handle), reinterpret_cast<sockaddr*>(&ss), &len) == 0
                                ? QHostAddress(reinterpret_cast<const sockaddr*>(&ss))
                                : QHostAddress();
  // Only devices of the networks of this site, unless the operator lets in any.
  if (!config_.anyPeer && !onLocalNetwork(from)) {
    turnAway(handle, 403, "this server answers devices on the local network only");
    return;
  }
  const QString peer = peerKey(from);
  if (const int ms = bannedFor(peer); ms > 0) {
    turnAway(handle, 429, "too many wrong access keys", (ms + 999) / 1000);
    return;
  }
  std::erase_if(connections_, [](const Connection& c) {
    return !c.socket || c.socket->state() == QAbstractSocket::UnconnectedState;
  });
  const auto fromPeer = std::count_if(connections_.begin(), connections_.end(),
                                      [&peer](const Connection& c) { return c.peer == peer; });
  if (fromPeer >= kMaxConnectionsPerPeer || (int(connections_.size()) >= kMaxConnections && !evictSilent())) {
    turnAwayFull(handle);
    return;
  }
  auto* s = new QTcpSocket(gate);
  if (!s->setSocketDescriptor(handle)) {
    delete s;
    ::close(int(handle));
    return;
  }
  connections_.push_back({s, peer});
  screen(s);
}

bool RemoteServer::evictSilent() {
  // All places taken: the connection that has waited longest without sending its request gives its
  // place to the new one, so that connections that send nothing cannot shut out one that does.
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (it->socket && it->socket->property("tarvelScreening").toBool()) {
      QPointer<QTcpSocket> s = it->socket;
      connections_.erase(it);
      s->setProperty("tarvelScreening", false);
      disconnect(s, nullptr, this, nullptr);
      const QByteArray r = fullAnswer();
      (void)!::send(int(s->socketDescriptor()), r.constData(), size_t(r.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
      s->abort();
      return true;
    }
  return false;
}

void RemoteServer::keyFailed(const QString& peer, const QString& presented) {
  // A key guessed counts once however often it is sent: a device that still holds a renewed key
  // (a page trying again) is not shut out, one that tries key after key is.
  const qint64 now = clock_.elapsed();
  const auto stale = [now](const std::pair<size_t, qint64>& k) { return now - k.second >= kKeyFailureWindowMs; };
  // Peers that have not failed for a while are forgotten, so that many peers cost little.
  if (keyFailures_.size() > 1024)
    keyFailures_.removeIf([&](const auto& it) {
      return it.value().bannedUntil <= now && std::all_of(it.value().keys.begin(), it.value().keys.end(), stale);
    });
  KeyFailures& f = keyFailures_[peer];
  std::erase_if(f.keys, stale);
  const size_t h = qHash(presented, size_t(this));
  const auto same = std::find_if(f.keys.begin(), f.keys.end(), [h](const auto& k) { return k.first == h; });
  if (same != f.keys.end()) {
    same->second = now;
    return;
  }
  f.keys.emplace_back(h, now);
  if (int(f.keys.size()) >= kKeyFailures) {
    f.bannedUntil = now + config_.keyBanMs;
    f.keys.clear();
  }
}

int RemoteServer::bannedFor(const QString& peer) {
  const auto it = keyFailures_.constFind(peer);
  if (it == keyFailures_.constEnd()) return 0;
  return int(qMax<qint64>(0, it->bannedUntil - clock_.elapsed()));
}

void RemoteServer::screen(QTcpSocket* socket) {
  // A connection that sends no complete head in time is closed.
  auto* timeout = new QTimer(socket);
  timeout->setSingleShot(true);
  connect(timeout, &QTimer::timeout, socket, [this, socket] { refuse(socket, 408, "request timeout"); });
  timeout->start(kHeadTimeoutMs);
  socket->setProperty("tarvelScreening", true);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHead(socket); });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  if (socket->bytesAvailable() > 0) onHead(socket);
}

void RemoteServer::onHead(QTcpSocket* socket) {
  if (!socket->property("tarvelScreening").toBool()) return;
  const RequestHead head = parseHead(socket->peek(kMaxHeadBytes + 1), kMaxHeadBytes);
  if (head.state == RequestHead::State::Incomplete) return;
  const Verdict v = judge(head, config_.key, kMaxBodyBytes, keyCookie(), port());
  if (v.status != 0) {
    if (v.status == 401) keyFailed(peerKey(socket->peerAddress()), presentedKey(head, keyCookie()));
    refuse(socket, v.status, v.reason);
    return;
  }
  // One request per connection, and all of it before it goes on (within the head's time): a
  // request sent behind it would reach the HTTP server without being screened.
  if (!head.isWebSocketUpgrade()) {
    const qint64 whole = head.headBytes + head.contentLength;
    if (socket->bytesAvailable() < whole) return;
    if (socket->bytesAvailable() > whole) {
      refuse(socket, 400, "one request per connection");
      return;
    }
  }
  // Stream clients stay connected: they may hold only part of the places, so that requests (a
  // press, the page itself) always find one.
  if (head.isWebSocketUpgrade()) {
    // Counted from the handshake on: many handshakes at once must not pass the cap before any is done.
    int streams = 0;
    Connection* self = nullptr;
    for (Connection& c : connections_) {
      if (c.socket == socket) self = &c;
      streams += c.stream && c.socket && c.socket->state() != QAbstractSocket::UnconnectedState;
    }
    if (streams >= kMaxStreamClients) {
      refuse(socket, 503, "too many stream clients");
      return;
    }
    if (self) self->stream = true;
  }
  socket->setProperty("tarvelScreening", false);
  disconnect(socket, nullptr, this, nullptr);
  qDeleteAll(socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
  if (head.isWebSocketUpgrade()) {
    // What a client leaves unread stays mostly here, within its budget, rather than in the system.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kStreamSendBuffer);
    socket->setParent(nullptr);
    ws_->handleConnection(socket);
    QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    return;
  }
  passToHttp(socket);
}

void RemoteServer::refuse(QTcpSocket* socket, int status, const QByteArray& reason) {
  socket->setProperty("tarvelScreening", false);
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  for (QTimer* t : socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) t->stop();
  const QByteArray body = reason + "\n";
  QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
  r += "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
  r += "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
  socket->write(r);
  socket->disconnectFromHost();  // after what was written has gone out ...
  QTimer::singleShot(1000, socket, &QTcpSocket::abort);  // ... or a moment later, read or not
}

void RemoteServer::passToHttp(QTcpSocket* socket) {
  // One request per connection: after the answer has gone out the connection is closed, so every
  // request is screened like the first.
  connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
    if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
  });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A body that does not arrive (or an answer that is never read) does not hold the connection.
  auto* deadline = new QTimer(socket);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
  deadline->start(10000);
  static_cast<Gate*>(socket->parent())->hand(socket);
  QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
}

QHttpServerResponse RemoteServer::refusal(const QHttpServerRequest& req) {
  // Every request the HTTP server reads is judged again as the connection's first one was: one
  // that came behind it in the same bytes, or later, meets the same rules.
  using M = QHttpServerRequest::Method;
  const QByteArray method = req.method() == M::Get ? "GET" : req.method() == M::Post ? "POST" : "OTHER";
  const RequestHead head = headOf(method, req.url(), req.headers());
  const Verdict v = judge(head, config_.key, kMaxBodyBytes, keyCookie(), port());
  if (v.status == 0) return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
  if (v.status == 401) keyFailed(peerKey(req.remoteAddress()), presentedKey(head, keyCookie()));
  QHttpServerResponse r("text/plain; charset=utf-8", v.reason + "\n", QHttpServerResponse::StatusCode(v.status));
  secure(r);
  return r;
}

void RemoteServer::setUpRoutes() {
  auto page = [this](const QString& file, const QByteArray& type) {
    return [this, file, type](const QHttpServerRequest& req) {
      if (QHttpServerResponse no = refusal(req); no.statusCode() != QHttpServerResponse::StatusCode::Ok) return no;
      QHttpServerResponse r(type, resource(file));
      secure(r);
      // The page's own files and its stream carry the key as a cookie from here on. The request was
      // let in with this very key: the cookie is ours, never text taken from the request.
      if (!config_.key.isEmpty())
        r.setHeader("Set-Cookie",
                    keyCookie() + '=' + config_.key.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict");
      return r;
    };
  };
  http_->route(QStringLiteral("/"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("page.html"), "text/html; charset=utf-8"));
  http_->route(QStringLiteral("/page.css"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("page.css"), "text/css; charset=utf-8"));
  http_->route(QStringLiteral("/page.js"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("page.js"), "text/javascript; charset=utf-8"));
  http_->route(QStringLiteral("/overlay"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("overlay.html"), "text/html; charset=utf-8"));
  http_->route(QStringLiteral("/overlay.css"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("overlay.css"), "text/css; charset=utf-8"));
  http_->route(QStringLiteral("/overlay.js"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("overlay.js"), "text/javascript; charset=utf-8"));
  http_->route(QStringLiteral("/lcd"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("lcd.html"), "text/html; charset=utf-8"));
  http_->route(QStringLiteral("/lcd.js"), QHttpServerRequest::Method::Get,
               page(QStringLiteral("lcd.js"), "text/javascript; charset=utf-8"));
  // The LCD board's right-screen pictures: by number only, from the list the board read from its
  // folder and encoded again itself (no file name or path of the request reaches the disk).
  http_->route(QStringLiteral("/lcd/slide"), QHttpServerRequest::Method::Get, [this](const QHttpServerRequest& req) {
    if (QHttpServerResponse no = refusal(req); no.statusCode() != QHttpServerResponse::StatusCode::Ok) return no;
    // The number alone (beside the key, which the screening has judged): one item "n" of one or two digits.
    QList<QPair<QString, QString>> items = req.query().queryItems(QUrl::FullyDecoded);
    items.removeIf([](const QPair<QString, QString>& item) { return item.first == QLatin1String("key"); });
    const QString n = items.size() == 1 && items[0].first == QLatin1String("n") ? items[0].second : QString();
    const bool number = n.size() >= 1 && n.size() <= 2 && std::all_of(n.begin(), n.end(), [](QChar c) {
      return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    QByteArray type;
    const QByteArray bytes = number ? Extras::instance().picture(QStringLiteral("lcd"), n.toInt(), &type) : QByteArray();
    if (bytes.isEmpty() || !type.startsWith("image/")) {
      QHttpServerResponse r("text/plain; charset=utf-8", "no such picture\n", QHttpServerResponse::StatusCode::NotFound);
      secure(r);
      return r;
    }
    QHttpServerResponse r(type, bytes);
    secure(r);
    return r;
  });
  http_->route(QStringLiteral("/api/state"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest& req) {
                 if (QHttpServerResponse no = refusal(req); no.statusCode() != QHttpServerResponse::StatusCode::Ok)
                   return no;
                 return jsonResponse(board_->snapshot(), QHttpServerResponse::StatusCode::Ok);
               });
  // For scripts: {"button": "next"}; the answer says whether the press was taken.
  http_->route(QStringLiteral("/api/press"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
    using SC = QHttpServerResponse::StatusCode;
    if (QHttpServerResponse no = refusal(req); no.statusCode() != SC::Ok) return no;
    if (!takePress(peerKey(req.remoteAddress()))) {
      QHttpServerResponse r = jsonResponse(rateLimitError(), SC::TooManyRequests);
      r.setHeader("Retry-After", "1");
      return r;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(req.body(), &pe);
    const QString name = doc.object().value(QStringLiteral("button")).toString();
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || name.isEmpty())
      return jsonResponse(
          errorObject(QStringLiteral("malformed"), QStringLiteral("{\"button\": 名前} の形で送ってください")),
          SC::BadRequest);
    if (!RemoteBoard::buttonNames().contains(name))
      return jsonResponse(
          errorObject(pressError(RemoteBoard::Press::UnknownButton), pressMessage(RemoteBoard::Press::UnknownButton)),
          SC::NotFound);
    const bool enabled = board_->panelState()[QStringLiteral("enabled")].toObject()[name].toBool();
    if (!enabled)
      return jsonResponse(
          errorObject(pressError(RemoteBoard::Press::Disabled), pressMessage(RemoteBoard::Press::Disabled)),
          SC::Conflict);
    // The press runs after this answer, in its turn (a wait of the board first ends).
    if (!board_->press(name, nullptr)) {
      QHttpServerResponse r = jsonResponse(
          errorObject(pressError(RemoteBoard::Press::Busy), pressMessage(RemoteBoard::Press::Busy)),
          SC::ServiceUnavailable);
      r.setHeader("Retry-After", "1");
      return r;
    }
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("result");
    o[QStringLiteral("button")] = name;
    o[QStringLiteral("ok")] = true;
    return jsonResponse(o, SC::Accepted);
  });
}

void RemoteServer::acceptWebSockets() {
  while (QWebSocket* s = ws_->nextPendingConnection()) {
    auto c = std::make_unique<Client>();
    c->socket.reset(s);
    s->setParent(nullptr);
    s->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    s->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    c->peer = peerKey(s->peerAddress());
    Client* raw = c.get();
    connect(s, &QWebSocket::textMessageReceived, this, [this, raw](const QString& t) { onMessage(raw, t); });
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, raw] {
      send(raw, toJson(errorObject(QStringLiteral("malformed"), QStringLiteral("JSON のテキストで送ってください"))));
    });
    connect(s, &QWebSocket::disconnected, this, [this, raw] { dropClient(raw); });
    connect(s, &QWebSocket::bytesWritten, this, [this, raw] { flush(raw); });
    clients_.push_back(std::move(c));
    send(raw, toJson(board_->snapshot()));
    emit clientsChanged();
  }
}

void RemoteServer::dropClient(Client* c) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it)
    if (it->get() == c) {
      // The socket may be inside its own signal: delete it later.
      (*it)->socket.release()->deleteLater();
      clients_.erase(it);
      emit clientsChanged();
      return;
    }
}

namespace {
// The events of which only the latest matters to a client that lags behind: each carries the whole
// state of its part (keys are sorted, so "type" comes last).
bool supersedes(const QByteArray& a, const QByteArray& b) {
  for (const char* end : {",\"type\":\"stop\"}", ",\"type\":\"panel\"}"})
    if (a.endsWith(end) && b.endsWith(end)) return true;
  return false;
}
}  // namespace

qint64 RemoteServer::totalBacklog() const {
  qint64 n = 0;
  for (const auto& c : clients_) n += c->backlog();
  return n;
}

void RemoteServer::send(Client* c, const QByteArray& json) {
  if (c->dropped) return;
  QWebSocket* s = c->socket.get();
  if (c->held.empty() && s->bytesToWrite() < kSlowClientBytes) {
    s->sendTextMessage(QString::fromUtf8(json));
    return;
  }
  // A slow client: its events wait here, a newer stop or panel replacing the one not yet sent.
  for (auto it = c->held.begin(); it != c->held.end(); ++it)
    if (supersedes(*it, json)) {
      c->heldBytes -= it->size();
      c->held.erase(it);
      break;
    }
  c->held.push_back(json);
  c->heldBytes += json.size();
  // A client that does not read what it is sent is cut off rather than kept in memory; it leaves
  // the list once the loop that sends is over.
  if (c->backlog() > kClientBacklogBytes || totalBacklog() > kTotalBacklogBytes) {
    c->dropped = true;
    c->held.clear();
    c->heldBytes = 0;
    QTimer::singleShot(0, s, &QWebSocket::abort);
  }
}

void RemoteServer::flush(Client* c) {
  QWebSocket* s = c->socket.get();
  while (!c->dropped && !c->held.empty() && s->bytesToWrite() < kSlowClientBytes) {
    const QByteArray json = std::move(c->held.front());
    c->held.pop_front();
    c->heldBytes -= json.size();
    s->sendTextMessage(QString::fromUtf8(json));
  }
}

void RemoteServer::broadcast(const QByteArray& json) {
  for (auto& c : clients_) send(c.get(), json);
}

bool RemoteServer::takePress(const QString& peer) {
  // Buckets that have filled up again are forgotten now and then, so that many peers cost nothing.
  if (buckets_.size() > 4 * kMaxConnections)
    buckets_.removeIf([](const auto& it) { return it.value().refill.elapsed() > 1000 * kBurstMessages / kMessagesPerSecond; });
  Bucket& b = buckets_[peer];
  if (!b.refill.isValid()) b.refill.start();
  b.tokens = qMin<double>(kBurstMessages, b.tokens + b.refill.restart() * kMessagesPerSecond / 1000.0);
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void RemoteServer::onMessage(Client* c, const QString& text) {
  // The flood limit, shared with the HTTP presses of the same peer.
  if (!takePress(c->peer)) {
    if (++c->drops >= kDropsBeforeClose) {
      c->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many messages"));
      return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (c->lastRateError < 0 || now - c->lastRateError >= 1000) {
      c->lastRateError = now;
      send(c, toJson(rateLimitError()));
    }
    return;
  }
  c->drops = 0;

  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
    send(c, toJson(errorObject(QStringLiteral("malformed"), QStringLiteral("JSON のオブジェクトではありません"))));
    return;
  }
  const QJsonObject m = doc.object();
  const QString type = m.value(QStringLiteral("type")).toString();
  const QJsonValue id = m.value(QStringLiteral("id"));
  auto withId = [id](QJsonObject o) {  // by value: it is also used after this message is gone
    if (!id.isUndefined()) o[QStringLiteral("id")] = id;
    return o;
  };
  if (type == QLatin1String("press")) {
    const QJsonValue b = m.value(QStringLiteral("button"));
    if (!b.isString()) {
      send(c, toJson(withId(errorObject(QStringLiteral("malformed"), QStringLiteral("button がありません")))));
      return;
    }
    const QString name = b.toString();
    QPointer<QWebSocket> socket = c->socket.get();
    board_->press(name, [this, socket, name, withId](RemoteBoard::Press p) {
      if (!socket) return;
      Client* client = nullptr;
      for (auto& cl : clients_)
        if (cl->socket.get() == socket) client = cl.get();
      if (!client) return;
      QJsonObject o;
      if (p == RemoteBoard::Press::Done) {
        o[QStringLiteral("type")] = QStringLiteral("result");
        o[QStringLiteral("ok")] = true;
      } else {
        o = errorObject(pressError(p), pressMessage(p));
      }
      o[QStringLiteral("button")] = name;
      send(client, toJson(withId(o)));
    });
  } else if (type == QLatin1String("snapshot")) {
    send(c, toJson(withId(board_->snapshot())));
  } else if (type == QLatin1String("ping")) {
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("pong");
    send(c, toJson(withId(o)));
  } else {
    send(c,
         toJson(withId(errorObject(QStringLiteral("unknown-type"), QStringLiteral("知らない種類のメッセージです")))));
  }
}
}  // namespace remote
