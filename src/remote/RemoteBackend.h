// The local server as the service drives it, made by the remote module (libtarvel_remote.so), which
// holds the HTTP and WebSocket code and is loaded when the server is first started.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace remote {
class Backend {
 public:
  virtual ~Backend() = default;
  // Listens on the loopback address, or on every address when others; port 0 takes any free port;
  // an empty key asks for none. False (and errorString()) when the port cannot be had.
  virtual bool start(bool others, int port, const QString& key) = 0;
  virtual void stop() = 0;
  virtual bool isListening() const = 0;
  virtual int port() const = 0;     // the port listened on
  virtual bool others() const = 0;  // listening for other devices too
  virtual QString key() const = 0;
  virtual QString errorString() const = 0;
  virtual int clientCount() const = 0;
  // The addresses of this machine's running network interfaces (IPv4, loopback excluded).
  virtual QStringList addresses() const = 0;
};
}  // namespace remote
