// The local server's service: start, restart, addresses, and the panel-menu entry of its window.
#include "remote/Remote.h"

#include <QNetworkInterface>
#include <QPointer>

#include "operation/PanelMenu.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteWindow.h"

namespace remote {

Service& Service::instance() {
  static Service* s = new Service;  // lives to the end of the process, like the windows
  return *s;
}

Service::Service() : server_(new RemoteServer(this)) {
  connect(server_, &RemoteServer::clientsChanged, this, &Service::changed);
}

bool Service::start(bool others, int port, bool withKey) {
  RemoteServer::Config c;
  c.address = others ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
  c.port = quint16(port);
  c.key = withKey ? accessKey() : QString();
  const bool ok = server_->start(c);
  error_ = ok ? QString() : server_->errorString();
  emit changed();
  return ok;
}

void Service::startFromSettings() {
  const Settings s = load();
  forRun_ = false;
  if (!s.enabled) {
    server_->stop();
    error_.clear();
    emit changed();
    return;
  }
  start(s.allowOthers, s.port, s.allowOthers);
}

bool Service::startForRun(int port) {
  forRun_ = true;
  return start(false, port, false);
}

void Service::apply(const Settings& s) {
  save(s);
  startFromSettings();
}

void Service::renewKey() {
  remote::renewKey();
  if (running() && !server_->config().key.isEmpty()) {
    startFromSettings();  // every connection made with the old key ends here
  } else {
    emit changed();
  }
}

bool Service::running() const { return server_->isListening(); }

QString Service::key() const { return server_->config().key; }

QStringList Service::urls() const {
  if (!running()) return {};
  const QString port = QString::number(server_->port());
  const QString k = key();
  const QString suffix = k.isEmpty() ? QStringLiteral("/") : QStringLiteral("/?key=") + k;
  QStringList out;
  if (server_->config().address != QHostAddress(QHostAddress::LocalHost)) {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
      const auto f = i.flags();
      if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
        continue;
      for (const QNetworkAddressEntry& e : i.addressEntries())
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
          out << QStringLiteral("http://%1:%2%3").arg(e.ip().toString(), port, suffix);
    }
  }
  out << QStringLiteral("http://127.0.0.1:%1%2").arg(port, suffix);
  return out;
}

QString Service::status() const {
  if (!error_.isEmpty())
    return QStringLiteral("サーバーを開始できません（ポート %1）：%2").arg(server_->config().port).arg(error_);
  if (!running()) return QStringLiteral("停止中");
  const QString where = server_->config().address == QHostAddress(QHostAddress::LocalHost)
                            ? QStringLiteral("この PC からのみ")
                            : QStringLiteral("同じネットワークの機器から（アクセスキーが必要）");
  QString s =
      QStringLiteral("動作中：ポート %1、%2、接続 %3 件").arg(server_->port()).arg(where).arg(server_->clientCount());
  if (forRun_) s += QStringLiteral("（コマンドラインで指定）");
  return s;
}

bool install(int runPort) {
  panelmenu::add({QStringLiteral("スマートフォンから操作..."),
                  [] {
                    static QPointer<RemoteWindow> w;
                    if (!w) w = new RemoteWindow;
                    w->show();
                    w->raise();
                    w->activateWindow();
                  },
                  nullptr, true});
  if (runPort != 0) return Service::instance().startForRun(runPort);
  Service::instance().startFromSettings();
  return true;
}
}  // namespace remote
