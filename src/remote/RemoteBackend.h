// The local server as the service drives it, made by the remote module (libtarvel_remote.so), which
// holds the HTTP and WebSocket code and is loaded when the server is first started.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace remote {
// A network interface of this machine the server may listen on, as the settings window offers it.
struct NetworkInterface {
  QString name;         // the system's name ("eth0"), as kept in the settings
  QString label;        // the name a person knows it by
  QStringList addresses;  // its addresses a device of the local network can reach
};

struct Listen {
  bool others = false;  // other devices too (on the interface's addresses), else the loopback only
  QString interfaceName;  // others: the interface listened on; empty: every one
  bool anyPeer = false;   // let in devices outside the local networks too
  int port = 0;           // 0: any free port
  QString key;            // empty: no key asked
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Listens as `l` says. False (and errorString()) when the port or the interface cannot be had.
  virtual bool start(const Listen& l) = 0;
  virtual void stop() = 0;
  virtual bool isListening() const = 0;
  virtual int port() const = 0;     // the port listened on
  virtual bool others() const = 0;  // listening for other devices too
  virtual QString key() const = 0;
  virtual QString errorString() const = 0;
  virtual int clientCount() const = 0;
  // Every address listened on other than the loopback, as a URL writes its host ("192.168.1.5",
  // "[fd00::5]"), IPv4 first.
  virtual QStringList addresses() const = 0;
  // The running interfaces with addresses of a local network (loopback excluded).
  virtual QList<NetworkInterface> interfaces() const = 0;
};
}  // namespace remote
