// The head of an HTTP request as the local server screens it (request line and headers), and the
// rules that decide whether it may go on: the access key, Host, Origin and the size of the body.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <QMap>
#include <QString>

namespace remote {
inline constexpr int kMaxHeadBytes = 8 * 1024;  // request line and headers
inline constexpr int kMaxBodyBytes = 4 * 1024;  // a request body (POST /api/press)

// The key's cookie, without the server's port; the server's cookie is "tarvel_key_<port>", so that
// two servers on one machine do not overwrite each other's key.
inline constexpr const char* kKeyCookie = "tarvel_key";

struct RequestHead {
  enum class State { Incomplete, Complete, Malformed, TooLarge } state = State::Incomplete;
  QByteArray method;
  QString path;                          // decoded, without the query
  QMap<QString, QString> query;          // decoded query items (the last of a repeated name wins)
  QMap<QByteArray, QByteArray> headers;  // names in lower case; repeated headers joined with ", "
  QSet<QByteArray> repeated;             // the names sent more than once
  qint64 contentLength = 0;
  bool chunked = false;  // a Transfer-Encoding header was sent
  int headBytes = 0;     // bytes up to and including the blank line

  QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
  bool isWebSocketUpgrade() const;
};

// Reads a request head from the first bytes of a connection; Incomplete until the blank line has
// arrived, TooLarge when it has not within maxHeadBytes.
RequestHead parseHead(const QByteArray& bytes, int maxHeadBytes);
// The same head from a request the HTTP server has read (the target as its URL, the headers as
// sent), to judge again whatever came after the first request of a connection.
RequestHead headOf(const QByteArray& method, const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers);

struct Verdict {
  int status = 0;     // 0: let it through; else the HTTP status to answer with
  QByteArray reason;  // a short English reason for the response body and the log
};

// The rules. key empty: no key is asked, and then only a loopback Host is accepted (a page of
// another site reached through a name that resolves to this machine must not get in).
// cookie: the name of the cookie that may carry the key (the server names it by its port).
// port: the server's port; a Host naming another one is misdirected (421). 0: any port.
Verdict judge(const RequestHead& head, const QString& key, qint64 maxBodyBytes, const QByteArray& cookie = kKeyCookie,
              int port = 0);

// A Host header's value as the rules read it: host[:port], the host a name (letters, digits, dots
// and hyphens), an IPv4 address or an IPv6 address in brackets, the port 1..65535. Empty when the
// value is anything else. *port is set to the port named (0 when none is).
QString hostOf(const QByteArray& value, int* port = nullptr);

// The key a request presents: the "key" query item, an "X-Tarvel-Key" header, or the cookie the
// page was given.
QString presentedKey(const RequestHead& head, const QByteArray& cookie = kKeyCookie);
}  // namespace remote
