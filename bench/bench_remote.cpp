// Benchmark of the event stream: how long an event client on 127.0.0.1 (a separate process, as an
// overlay would be) waits for each step's "stop" event after the panel's データ送り/戻し was clicked,
// against a bare Qt window that repaints and sends a small JSON message per step through a bare
// WebSocket server in the same run; and the round trip of a press sent by the client until its
// stop event arrives. Run under a real X display (Xvfb); "./tarvel.sh bench" runs it.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "platform/AppSettings.h"
#include "platform/MsgBox.h"
#include "remote/RemoteServer.h"
#include "operation/Trip.h"

namespace {
constexpr int kSteps = 200;
constexpr int kStepGapMs = 30;
// Presses are spaced to stay under the server's flood limit (10 a second).
constexpr int kPresses = 50;
constexpr int kPressGapMs = 120;

// One clock for both processes: the system's monotonic clock.
qint64 nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The client: prints "R <ns>" when each of the kSteps step messages arrives; then, for the board,
// sends kPresses presses one after the other and prints "P <round trip ns>" for each.
int client(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString port = QString::fromLatin1(argv[2]);
  const bool presses = QByteArray(argv[3]) == "board";
  QWebSocket ws;
  int seen = 0, pressed = 0, row = 1, stopCount = 0;
  qint64 sent = 0;
  bool forward = true;
  auto pressNext = [&] {
    if (row >= stopCount) forward = false;
    if (row <= 1) forward = true;
    sent = nowNs();
    ws.sendTextMessage(forward ? QStringLiteral(R"({"type":"press","button":"next"})")
                               : QStringLiteral(R"({"type":"press","button":"back"})"));
  };
  QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& text) {
    const qint64 t = nowNs();
    const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = m[QStringLiteral("type")].toString();
    if (type == QLatin1String("snapshot")) {
      stopCount = m[QStringLiteral("stopCount")].toInt();
      std::printf("ready\n");
      std::fflush(stdout);
      return;
    }
    if (type == QLatin1String("error")) {
      std::fprintf(stderr, "bench client: %s\n", qPrintable(text));
      app.exit(4);
      return;
    }
    if (type != QLatin1String("stop") && type != QLatin1String("tick")) return;
    row = m[QStringLiteral("index")].toInt();
    if (seen < kSteps) {
      std::printf("R %lld\n", static_cast<long long>(t));
      if (++seen == kSteps) {
        std::fflush(stdout);
        if (!presses)
          app.quit();
        else
          QTimer::singleShot(200, pressNext);
      }
      return;
    }
    std::printf("P %lld\n", static_cast<long long>(t - sent));
    if (++pressed == kPresses) {
      std::fflush(stdout);
      app.quit();
    } else {
      QTimer::singleShot(kPressGapMs, pressNext);
    }
  });
  QObject::connect(&ws, &QWebSocket::connected, [&] {
    // The bare server sends no snapshot: it is ready at once.
    if (!presses) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  });
  ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port)));
  QTimer::singleShot(120000, &app, [] { std::_Exit(3); });
  return app.exec();
}

struct Result {
  std::vector<double> stepMs, pressMs;
};

// Starts the client, steps kSteps times once it is ready (each step through `step`, which returns
// at once), and pairs each step's time with the client's arrival time.
Result measure(const QString& self, quint16 port, const char* mode, const std::function<void()>& step) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(self, {QStringLiteral("--client"), QString::number(port), QLatin1String(mode)});
  std::vector<qint64> stepped;
  QByteArray out;
  QTimer ticker;
  QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] {
    out += p.readAllStandardOutput();
    if (!ticker.isActive() && stepped.empty() && out.contains("ready\n")) ticker.start(kStepGapMs);
  });
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    stepped.push_back(nowNs());
    step();
    if (int(stepped.size()) == kSteps) ticker.stop();
  });
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  loop.exec();
  out += p.readAllStandardOutput();
  Result r;
  size_t i = 0;
  for (const QByteArray& line : out.split('\n')) {
    if (line.startsWith("R ") && i < stepped.size())
      r.stepMs.push_back((line.mid(2).toLongLong() - stepped[i++]) / 1e6);
    if (line.startsWith("P ")) r.pressMs.push_back(line.mid(2).toLongLong() / 1e6);
  }
  return r;
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) {
    std::printf("%s: no measurements\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  auto q = [&](double f) { return v[std::min(v.size() - 1, size_t(f * double(v.size())))]; };
  std::printf("%s: median %.2f ms, 95%% %.2f ms, max %.2f ms (%zu steps)\n", what, q(0.5), q(0.95), v.back(), v.size());
}
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && QByteArray(argv[1]) == "--client") return client(argc, argv);
  QApplication app(argc, argv);
  const QString self = QString::fromLocal8Bit(argv[0]);
  std::printf("display platform: %s\n", qPrintable(QGuiApplication::platformName()));

  // The bare window: a repaint and one small message per step.
  Result bare;
  {
    QWidget window;
    window.resize(564, 234);
    window.show();
    QWebSocketServer server(QStringLiteral("bare"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    std::vector<QWebSocket*> clients;
    QObject::connect(&server, &QWebSocketServer::newConnection,
                     [&] { clients.push_back(server.nextPendingConnection()); });
    int n = 0;
    bare = measure(self, server.serverPort(), "bare", [&] {
      window.update();
      const QString m = QStringLiteral(R"({"type":"tick","index":%1})").arg(++n);
      for (QWebSocket* c : clients) c->sendTextMessage(m);
    });
  }

  // The board: the panel's step buttons clicked, the server's event stream read by the client.
  setMsgBoxHandler([](const QString&, int, const QString&) { return 1; });
  QTemporaryDir dir;
  appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
  hy3::write(
      dir.filePath(QStringLiteral("1.hy3")),
      hy3::route(
          30, [](int s) { return s == 8 ? QStringLiteral("市立総合医療センター前") : QStringLiteral("市役所前通り"); },
          [](int s, int c) { return c <= 30 ? 100 + 10 * qAbs(s - c) : 0; }));
  Windows w = freshStart();
  w.board->show();
  w.panel->show();
  w.opt->Text2[0]->setText(dir.path());
  w.panel->CommandButton1[10]->click();
  w.panel->CommandButton1[1]->click();
  w.panel->Command1[1]->click();  // the lamp test, then stop 1
  remote::RemoteServer server;
  server.start({});
  bool forward = true;
  const Result board = measure(self, server.port(), "board", [&] {
    if (operation::trip().curStop() + 1 >= operation::trip().stopCount()) forward = false;
    if (operation::trip().curStop() == 0) forward = true;
    w.panel->Command2[forward ? 1 : 0]->click();
  });
  server.stop();

  report("bare window, message per step", bare.stepMs);
  report("board, stop event after a panel click", board.stepMs);
  report("board, press from the client to its stop event", board.pressMs);
  const double mb = median(board.stepMs), mm = median(bare.stepMs);
  std::printf(
      "stop event latency against the bare window: ratio %.2f of the medians; goal: every event within 100 ms "
      "(max above)\n",
      mm > 0 ? mb / mm : 0.0);
  Forms::destroyAll();
  std::fflush(stdout);
  std::_Exit(0);
}
