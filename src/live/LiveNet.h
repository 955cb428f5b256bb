// What live following asks of the network, implemented by the live module (libtarvel_live.so, on
// Qt Network) so the program starts without Qt Network: one HTTP GET at a time, capped in size,
// time and redirects, and the line stream of a gpsd daemon.
#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace live {
struct HttpRequest {
  QUrl url;
  QByteArray keyHeader, keyValue;  // an API key sent as this header (none when keyHeader is empty)
  int timeoutMs = 10000;           // the whole transfer
  qint64 maxBytes = 16 * 1024 * 1024;
  int maxRedirects = 3;
};

struct HttpReply {
  bool ok = false;
  int status = 0;  // the HTTP status; 0 when none came
  QByteArray body;
  QString error;   // Japanese; never holds the URL (it may carry a key)
};

class Net {
 public:
  virtual ~Net() = default;
  // Starts a GET; done is called once, on the UI thread (a GET started meanwhile cancels this one
  // without calling it).
  virtual void get(const HttpRequest& request, std::function<void(const HttpReply&)> done) = 0;
  virtual void cancel() = 0;
  // Connects to gpsd and asks for its reports; line is called with each line it sends (at most
  // 64 KiB each), failed once when the connection cannot be made or ends.
  virtual void openGpsd(const QString& host, quint16 port, std::function<void(const QByteArray&)> line,
                        std::function<void(const QString&)> failed) = 0;
  virtual void closeGpsd() = 0;
};

// The URL as it may be shown or logged: scheme, host, port and path; the query and any user name
// or password are left out (a feed's key often travels in them).
QString shownUrl(const QUrl& url);
// The URL as it may be saved in the settings: parameters whose name says key, token, secret or
// password are left out.
QUrl savedUrl(const QUrl& url);
}  // namespace live
