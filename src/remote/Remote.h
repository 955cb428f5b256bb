// The local server as the program runs it: started from the settings (or for one run from the command
// line), restarted when its settings change, and its window reached from the panel's right-click menu.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "remote/RemoteBackend.h"
#include "remote/RemoteSettings.h"

namespace remote {

class Service : public QObject {
  Q_OBJECT
 public:
  static Service& instance();

  // Starts the server as the settings say (nothing when it is off).
  void startFromSettings();
  // For this run only: loopback address, no key, nothing saved.
  bool startForRun(int port);
  // Saves the settings and applies them at once.
  void apply(const Settings& s);
  // A new access key; connected devices must open the new address.
  void renewKey();

  bool running() const;
  bool forRun() const { return forRun_; }
  // The addresses a browser opens (with the key when one is asked); the first is the one to show.
  QStringList urls() const;
  QString key() const;
  // One line for the window: running where, stopped, or why it could not start.
  QString status() const;
  // The interfaces the server may listen on for other devices (none when the module cannot be loaded).
  QList<NetworkInterface> interfaces();
  // The server, made by the remote module at the first call; null when the module cannot be loaded.
  Backend* server();

 signals:
  void changed();

 private:
  Service() = default;
  bool start(const Listen& l);
  std::unique_ptr<Backend> server_;
  QTimer* retry_ = nullptr;  // tries again while other devices are to be served and no network is there
  bool forRun_ = false;
  int requestedPort_ = 0;
  QString error_;
};

// Adds the panel's menu entry and starts the server: on runPort for this run when it is not 0
// (false when that port cannot be had), else as the settings say. app/main.cpp calls this once
// after the windows have started.
bool install(int runPort = 0);
}  // namespace remote
