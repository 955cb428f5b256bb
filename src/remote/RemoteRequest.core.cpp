// Request heads and the local server's rules for them.
#include "remote/RemoteRequest.h"

#include <QUrl>
#include <QUrlQuery>

#include "remote/RemoteSettings.h"

namespace remote {

// Turns the raw bytes of a connection, or a request the HTTP server has already read, into a
// RequestHead, and decides whether that request goes on or with which status it is refused.
// parseHead and headOf fill the head through the same helpers, so judge meets the same lower-case
// names and joined values either way. judge reads the host through hostOf and the key through
// presentedKey, and the first rule that fails gives the Verdict. Nothing is kept between calls:
// what one step learns reaches the next in the head.
bool RequestHead::isWebSocketUpgrade() const { return header("upgrade").trimmed().toLower() == "websocket"; }

namespace {
void addHeader(RequestHead& h, const QByteArray& name, const QByteArray& value) {
  // Must run before the slot is created below. The repeat has to be noted apart from the value: an
  // empty first header and a filled second one join to a value that looks as if it were sent once.
  if (h.headers.contains(name)) h.repeated.insert(name);
  QByteArray& slot = h.headers[name];
  slot = slot.isEmpty() ? value : slot + ", " + value;
}
void setTarget(RequestHead& h, const QUrl& url) {
  h.path = url.path(QUrl::FullyDecoded);
  for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) h.query.insert(k, v);
}
// Content-Length and Transfer-Encoding, once every header is in; the head is Complete unless its
// length is not a number.
void finish(RequestHead& h) {
  if (h.headers.contains("content-length")) {
    bool ok = false;
    h.contentLength = h.header("content-length").toLongLong(&ok);
    // Returns with the state still Malformed, as both callers set it. Two Content-Length headers
    // end here too, since "5, 5" is not a number.
    if (!ok || h.contentLength < 0) return;
  }
  h.chunked = h.headers.contains("transfer-encoding");
  h.state = RequestHead::State::Complete;
}
}  // namespace

// headBytes stays 0 here, as no raw bytes are seen.
RequestHead headOf(const QByteArray& method, const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers) {
  RequestHead h;
  h.state = RequestHead::State::Malformed;
  h.method = method;
  setTarget(h, url);
  for (const auto& [name, value] : headers) addHeader(h, name.trimmed().toLower(), value.trimmed());
  finish(h);
  return h;
}

RequestHead parseHead(const QByteArray& bytes, int maxHeadBytes) {
  RequestHead h;
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  if (end < 0) {
    // Without a blank line yet, a full buffer can no longer become a head that fits: with a limit
    // of 8192, 8191 bytes still wait and 8192 are too large.
    h.state = bytes.size() >= maxHeadBytes ? RequestHead::State::TooLarge : RequestHead::State::Incomplete;
    return h;
  }
  if (end + 4 > maxHeadBytes) {
    h.state = RequestHead::State::TooLarge;
    return h;
  }
  // The caller adds contentLength to this to know where the request ends, so it counts the four
  // bytes of the blank line.
  h.headBytes = int(end + 4);
  // Each early return below leaves the head Malformed; finish alone makes it Complete.
  h.state = RequestHead::State::Malformed;
  const QList<QByteArray> lines = bytes.left(end).split('\n');
  const QList<QByteArray> first = lines.first().trimmed().split(' ');
  // A doubled space yields an empty fourth part and is refused here.
  if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) return h;
  h.method = first[0];
  const QByteArray target = first[1];
  if (!target.startsWith('/')) return h;
  const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
  if (!url.isValid()) return h;
  setTarget(h, url);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // The split at \n leaves a \r on the lines, except the last, whose \r was cut off with the
    // blank line.
    const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) return h;  // no folded lines
    const QByteArray name = line.left(colon).trimmed().toLower();
    if (name.isEmpty() || name.contains(' ')) return h;
    addHeader(h, name, line.mid(colon + 1).trimmed());
  }
  finish(h);
  return h;
}

// Presence decides, not correctness: a wrong or empty "key" item is returned as it is, and the
// header and cookie are not tried after it.
QString presentedKey(const RequestHead& head, const QByteArray& cookie) {
  if (head.query.contains(QStringLiteral("key"))) return head.query.value(QStringLiteral("key"));
  if (head.headers.contains("x-tarvel-key")) return QString::fromLatin1(head.header("x-tarvel-key"));
  // The '=' keeps a cookie whose name merely begins the same from matching: tarvel_key_80 does not
  // take the value of tarvel_key_8080.
  const QByteArray prefix = cookie + '=';
  for (const QByteArray& part : head.header("cookie").split(';')) {
    const QByteArray c = part.trimmed();
    if (c.startsWith(prefix)) return QString::fromLatin1(c.mid(prefix.size()));
  }
  return QString();
}

// "[::1]:8080" gives "::1" and 8080, "localhost" gives "localhost" and 0. The port is written
// last, so it stays 0 when the result is empty.
QString hostOf(const QByteArray& value, int* portNumber) {
  if (portNumber) *portNumber = 0;
  const QByteArray v = value.toLower();
  QByteArray host = v, port;
  if (v.startsWith('[')) {
    const qsizetype close = v.indexOf(']');
    if (close < 0) return QString();
    host = v.mid(1, close - 1);
    const QByteArray rest = v.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(':')) return QString();
    port = rest.mid(1);
    if (!rest.isEmpty() && port.isEmpty()) return QString();
    // Hex digits, colons and dots only (no zone, no future formats), as a URL takes them.
    for (char c : host)
      if (!((c >= 'a' && c <= 'f') || (c >= '0' && c <= '9') || c == ':' || c == '.')) return QString();
    if (host.isEmpty() || !QUrl(QStringLiteral("http://[%1]/").arg(QString::fromLatin1(host)), QUrl::StrictMode).isValid())
      return QString();
  } else {
    // The first colon splits, so a bare "::1" has an empty host and "a:b:80" a port that is not
    // digits; both are refused.
    const qsizetype colon = v.indexOf(':');
    if (colon >= 0) {
      host = v.left(colon);
      port = v.mid(colon + 1);
      if (port.isEmpty()) return QString();
    }
    if (host.isEmpty() || host.size() > 253) return QString();
    for (char c : host)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return QString();
  }
  if (!port.isEmpty()) {
    // Five digits at most keep toInt from overflowing; 99999 then fails the range check.
    if (port.size() > 5) return QString();
    for (char c : port)
      if (c < '0' || c > '9') return QString();
    const int n = port.toInt();
    if (n < 1 || n > 65535) return QString();
    if (portNumber) *portNumber = n;
  }
  return QString::fromLatin1(host);
}

namespace {

// localhost, ::1 or 127.x.y.z written as four numbers 0..255.
bool isLoopbackHost(const QString& host) {
  if (host == QLatin1String("localhost") || host == QLatin1String("::1")) return true;
  const QStringList parts = host.split(u'.');
  if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
  for (const QString& p : parts) {
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || p.isEmpty() || p.size() > 3 || n < 0 || n > 255 || !p[0].isDigit()) return false;
  }
  return true;
}
}  // namespace

// The order matters: the key is compared after the Host rules, so a 401, which the server counts
// as a failed key, is not given for a request with a bad or misdirected Host.
Verdict judge(const RequestHead& head, const QString& key, qint64 maxBodyBytes, const QByteArray& cookie, int port) {
  using S = RequestHead::State;
  if (head.state == S::TooLarge) return {431, "request header too large"};
  if (head.state != S::Complete) return {400, "malformed request"};
  const QByteArray host = head.header("host");
  if (host.isEmpty()) return {400, "no Host header"};
  if (head.repeated.contains("host")) return {400, "more than one Host header"};
  int hostPort = 0;
  const QString hostName = hostOf(host, &hostPort);
  if (hostName.isEmpty()) return {400, "invalid Host header"};
  if (key.isEmpty() && !isLoopbackHost(hostName))
    return {403, "this server answers on the loopback address only"};
  // A request meant for another port (of this machine or another) is not ours to answer; a Host
  // without a port is taken as meant for us, as scripts write it.
  if (port != 0 && hostPort != 0 && hostPort != port) return {421, "misdirected request: another port"};
  if (!key.isEmpty() && !keyMatches(presentedKey(head, cookie), key)) return {401, "access key required"};
  // A browser names the page that opened the connection; only our own page may drive the board.
  // An empty Origin is no page of ours either. A request without one is let in only when nothing
  // else names another page: the browser's Sec-Fetch-Site, or a Referer (our pages send none).
  const QByteArray self = "http://" + host.toLower();
  if (head.headers.contains("origin")) {
    if (head.repeated.contains("origin") || head.header("origin").toLower() != self) return {403, "foreign origin"};
  } else {
    const QByteArray site = head.header("sec-fetch-site").toLower();
    if (head.headers.contains("sec-fetch-site") && site != "same-origin" && site != "none")
      return {403, "cross-site request"};
    const QByteArray referer = head.header("referer").toLower();
    if (head.headers.contains("referer") && referer != self && !referer.startsWith(self + '/'))
      return {403, "foreign referer"};
  }
  if (head.isWebSocketUpgrade()) {
    if (head.method != "GET") return {400, "malformed request"};
    if (head.path != QLatin1String("/events")) return {404, "no such stream"};
    // A handshake the WebSocket layer would leave unanswered is answered here.
    bool upgrade = false;
    // Connection is a list, as in "keep-alive, Upgrade", so each token is compared by itself.
    for (const QByteArray& token : head.header("connection").split(','))
      upgrade = upgrade || token.trimmed().toLower() == "upgrade";
    // Hides the access key parameter of the same name, which has been judged above.
    const QByteArray key = head.header("sec-websocket-key");
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    // The WebSocket protocol asks for a base64 key of 16 bytes and version 13.
    if (!upgrade || head.repeated.contains("sec-websocket-key") || !decoded || decoded.decoded.size() != 16 ||
        head.header("sec-websocket-version").trimmed() != "13")
      return {400, "bad WebSocket handshake"};
    return {};
  }
  // The server waits for headBytes plus contentLength bytes, and a chunked body does not state its
  // length ahead.
  if (head.chunked) return {411, "length required"};
  // A missing Content-Length counts as 0 and passes; a body of exactly maxBodyBytes passes too.
  if (head.contentLength > maxBodyBytes) return {413, "request body too large"};
  return {};
}
}  // namespace remote
