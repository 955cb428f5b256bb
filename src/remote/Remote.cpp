// The local server's service: start, restart, addresses, and the panel-menu entry of its window.
#include "remote/Remote.h"

#include <QCoreApplication>
#include <QPointer>

#include "panel/PanelMenu.h"
#include "platform/Module.h"
#include "platform/RemoteModule.h"
#include "remote/RemoteWindow.h"

namespace remote {

Service& Service::instance() {
  static Service* s = new Service;  // lives to the end of the process, like the windows
  return *s;
}

// The backend is made on first use. If the module cannot be loaded, server_ stays null, error_ is
// passed along to take the reason, and the next call tries the load again.
Backend* Service::server() {
  if (!server_) {
    auto* create = module::function(tarvel_remote_create_v2, "remote", "tarvel_remote_create_v2", &error_);
    // The backend gets a callback that raises changed() here, so its own changes reach the same
    // listeners as the service's.
    if (create) server_.reset(create([this] { emit changed(); }));
  }
  return server_.get();
}

// Shared by both ways of starting. Without a backend, error_ is left alone, so the text from the
// failed load is what status() shows; otherwise it is replaced by the backend's message, or
// emptied on success. changed() goes out on failure as well.
bool Service::start(const Listen& l) {
  requestedPort_ = l.port;
  Backend* s = server();
  const bool ok = s && s->start(l);
  if (s) error_ = ok ? QString() : s->errorString();
  emit changed();
  return ok;
}

void Service::startFromSettings() {
  const Settings s = load();
  forRun_ = false;
  // A pending retry is stopped first, since this call decides anew whether one is needed.
  if (retry_) retry_->stop();
  if (!s.enabled) {
    // Uses server_ rather than server(), so a service that is switched off does not load the
    // module just to stop it.
    if (server_) server_->stop();
    error_.clear();
    emit changed();
    return;
  }
  Listen l;
  l.others = s.allowOthers;
  l.interfaceName = s.interfaceName;
  // anyPeer counts only together with allowOthers; left set in the settings by itself, it has no
  // effect.
  l.anyPeer = s.allowOthers && s.anyPeer;
  l.port = s.port;
  // Serving other devices always takes the key, whatever keyOnLoopback says; a loopback-only
  // server takes it only when that setting is on.
  l.key = s.allowOthers || s.keyOnLoopback ? accessKey() : QString();
  // For other devices, a network that is not there yet (the program started before the PC joined
  // it, an adapter plugged in later) is tried again every few seconds until the server starts.
  if (!start(l) && s.allowOthers && server_) {
    if (!retry_) {
      retry_ = new QTimer(this);
      retry_->setSingleShot(true);
      retry_->setInterval(5000);
      // The timer fires once; a further failure arms it again through startFromSettings(), which
      // also rereads the settings. Nothing is done if a run-only server has taken over or the
      // server is already up.
      connect(retry_, &QTimer::timeout, this, [this] {
        if (!forRun_ && !running()) startFromSettings();
      });
    }
    retry_->start();
  }
}

bool Service::startForRun(int port) {
  // Set before starting, so that a retry cannot replace this server with the one from the
  // settings.
  forRun_ = true;
  if (retry_) retry_->stop();
  Listen l;
  l.port = port;
  return start(l);
}

void Service::apply(const Settings& s) {
  save(s);
  startFromSettings();
}

void Service::renewKey() {
  // The qualified name calls the namespace's function; without it the method would call itself.
  remote::renewKey();
  if (running() && !server_->key().isEmpty()) {
    startFromSettings();  // every connection made with the old key ends here
  } else {
    emit changed();
  }
}

QList<NetworkInterface> Service::interfaces() {
  Backend* s = server();
  return s ? s->interfaces() : QList<NetworkInterface>();
}

bool Service::running() const { return server_ && server_->isListening(); }

QString Service::key() const { return server_ ? server_->key() : QString(); }

// The loopback address is appended last, so it comes first only when no other address is listed.
QStringList Service::urls() const {
  if (!running()) return {};
  const QString port = QString::number(server_->port());
  const QString k = key();
  const QString suffix = k.isEmpty() ? QStringLiteral("/") : QStringLiteral("/?key=") + k;
  QStringList out;
  if (server_->others())
    for (const QString& ip : server_->addresses()) out << QStringLiteral("http://%1:%2%3").arg(ip, port, suffix);
  out << QStringLiteral("http://127.0.0.1:%1%2").arg(port, suffix);
  return out;
}

QString Service::status() const {
  // An error wins over the running state. The port shown is the one asked for, as a failed start
  // has none of its own.
  if (!error_.isEmpty())
    return QCoreApplication::translate("remote", "サーバーを開始できません（ポート %1）：%2")
        .arg(requestedPort_)
        .arg(error_);
  if (!running()) return QCoreApplication::translate("remote", "停止中");
  const QString where =
      !server_->others() ? QCoreApplication::translate("remote", "この PC からのみ")
      : load().anyPeer
          ? QCoreApplication::translate("remote", "ローカルネットワーク外の機器からも（アクセスキーが必要）")
          : QCoreApplication::translate("remote", "同じネットワークの機器から（アクセスキーが必要）");
  QString s = QCoreApplication::translate("remote", "動作中：ポート %1、%2、接続 %3 件")
                  .arg(server_->port())
                  .arg(where)
                  .arg(server_->clientCount());
  if (forRun_) s += QCoreApplication::translate("remote", "（コマンドラインで指定）");
  return s;
}

bool install(int runPort) {
  panelmenu::add({QStringLiteral("スマートフォンから操作..."),
                  [] {
                    // The QPointer turns null if the window is destroyed, and the next click then
                    // makes a new one; otherwise the same window is brought forward.
                    static QPointer<RemoteWindow> w;
                    if (!w) w = new RemoteWindow;
                    w->show();
                    w->raise();
                    w->activateWindow();
                  },
                  nullptr, true});
  if (runPort != 0) return Service::instance().startForRun(runPort);
  // A failed start from the settings does not make install() return false; the reason stays in
  // status().
  Service::instance().startFromSettings();
  return true;
}
}  // namespace remote
