// The remote module: the service's server on top of RemoteServer, built as its own library.
#include "platform/RemoteModule.h"

#include <QNetworkInterface>
#include <QObject>

#include "remote/RemoteBackend.h"
#include "remote/RemoteServer.h"

namespace {
class ServerBackend : public remote::Backend {
 public:
  explicit ServerBackend(std::function<void()> clientsChanged) {
    QObject::connect(&server_, &remote::RemoteServer::clientsChanged, &server_, std::move(clientsChanged));
  }
  bool start(bool others, int port, const QString& key) override {
    remote::RemoteServer::Config c;
    c.address = others ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
    c.port = quint16(port);
    c.key = key;
    return server_.start(c);
  }
  void stop() override { server_.stop(); }
  bool isListening() const override { return server_.isListening(); }
  int port() const override { return server_.port(); }
  bool others() const override { return server_.config().address != QHostAddress(QHostAddress::LocalHost); }
  QString key() const override { return server_.config().key; }
  QString errorString() const override { return server_.errorString(); }
  int clientCount() const override { return server_.clientCount(); }
  QStringList addresses() const override {
    QStringList out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
      const auto f = i.flags();
      if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
        continue;
      for (const QNetworkAddressEntry& e : i.addressEntries())
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) out << e.ip().toString();
    }
    return out;
  }

 private:
  remote::RemoteServer server_;
};
}  // namespace

remote::Backend* tarvel_remote_create_v1(std::function<void()> clientsChanged) {
  return new ServerBackend(std::move(clientsChanged));
}
