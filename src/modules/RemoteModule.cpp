// The remote module: the service's server on top of RemoteServer, built as its own library.
#include "platform/RemoteModule.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QObject>
#include <QUrl>

#include "remote/RemoteBackend.h"
#include "remote/RemoteServer.h"

namespace {
// The addresses of a running interface the server may listen on: those of the local networks (every
// one when any peer is let in), IPv4 first.
QList<QHostAddress> usable(const QNetworkInterface& i, bool anyPeer) {
  // Two lists keep IPv4 ahead of IPv6 whatever order the interface reports them in.
  QList<QHostAddress> v4, v6;
  // An interface that is down, not running or loopback yields an empty list, which callers treat
  // as having no usable address.
  const auto f = i.flags();
  if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
    return {};
  for (const QNetworkAddressEntry& e : i.addressEntries()) {
    const QHostAddress ip = e.ip();
    if (ip.isLoopback() || ip.isMulticast() || !(anyPeer || remote::onLocalNetwork(ip))) continue;
    (ip.protocol() == QAbstractSocket::IPv4Protocol ? v4 : v6) << ip;
  }
  return v4 + v6;
}

// An address as the host of a URL: IPv6 in brackets, its zone (of a link-local address) escaped.
QString urlHost(const QHostAddress& a) {
  if (a.protocol() != QAbstractSocket::IPv6Protocol) return a.toString();
  QString s = a.toString();
  s.replace(QLatin1Char('%'), QLatin1String("%25"));
  return QLatin1Char('[') + s + QLatin1Char(']');
}

// Turns the listen settings into a RemoteServer configuration by choosing the addresses, and
// passes the other calls on to that server. Failures found while choosing are kept in error_,
// apart from the server's own.
class ServerBackend : public remote::Backend {
 public:
  explicit ServerBackend(std::function<void()> clientsChanged) {
    QObject::connect(&server_, &remote::RemoteServer::clientsChanged, &server_, std::move(clientsChanged));
  }
  bool start(const remote::Listen& l) override {
    error_.clear();
    remote::RemoteServer::Config c;
    c.port = quint16(l.port);
    c.key = l.key;
    c.anyPeer = l.anyPeer;
    others_ = l.others;
    // Without others, the configuration keeps its default addresses; with it, they are replaced by
    // those of the matching interfaces.
    if (l.others) {
      c.addresses.clear();
      // An empty name selects all interfaces, so it can't end as not found.
      bool found = l.interfaceName.isEmpty();
      for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (l.interfaceName.isEmpty() || i.name() == l.interfaceName) {
          found = true;
          c.addresses += usable(i, l.anyPeer);
        }
      if (!found) {
        error_ = QCoreApplication::translate("remote", "ネットワーク「%1」が見つかりません。設定で選び直してください")
                     .arg(l.interfaceName);
        // A server still running from an earlier start is stopped, so a failed start doesn't leave
        // it listening with the old settings.
        server_.stop();
        return false;
      }
      if (c.addresses.isEmpty()) {
        error_ = QCoreApplication::translate(
            "remote", "ローカルネットワークのアドレスがありません（ネットワークに接続してください）");
        server_.stop();
        return false;
      }
      // Added after the empty check, as otherwise loopback alone would hide that no network
      // address was found.
      c.addresses << QHostAddress(QHostAddress::LocalHost);  // programs on this PC, as in loopback mode
    }
    return server_.start(c);
  }
  void stop() override { server_.stop(); }
  bool isListening() const override { return server_.isListening(); }
  int port() const override { return server_.port(); }
  bool others() const override { return server_.isListening() && others_; }
  QString key() const override { return server_.config().key; }
  // The error from choosing addresses wins; start() clears it, so later failures of the server
  // show through.
  QString errorString() const override { return error_.isEmpty() ? server_.errorString() : error_; }
  int clientCount() const override { return server_.clientCount(); }
  QStringList addresses() const override {
    QStringList out;
    if (!server_.isListening()) return out;
    // Loopback is left out because other devices can't reach it.
    for (const QHostAddress& a : server_.config().addresses)
      if (!a.isLoopback()) out << urlHost(a);
    return out;
  }
  QList<remote::NetworkInterface> interfaces() const override {
    QList<remote::NetworkInterface> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
      // Lists local network addresses only, even if the server lets any peer in. The name stored
      // below is what start() compares with interfaceName.
      const QList<QHostAddress> a = usable(i, false);
      if (a.isEmpty()) continue;
      remote::NetworkInterface n{i.name(), i.humanReadableName(), {}};
      for (const QHostAddress& ip : a) n.addresses << ip.toString();
      out << n;
    }
    return out;
  }

 private:
  remote::RemoteServer server_;
  QString error_;
  bool others_ = false;
};
}  // namespace

// The caller owns the returned object.
remote::Backend* tarvel_remote_create_v2(std::function<void()> clientsChanged) {
  return new ServerBackend(std::move(clientsChanged));
}
