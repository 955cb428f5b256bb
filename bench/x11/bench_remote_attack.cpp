// Robustness benchmark of the local server: the real program (its --remote-port server) on an X
// display of its own (Xvfb) under 2,000 idle connections, 200 stream clients that never read, a
// flood of HTTP presses and a pipelined attack, beside an idle run. For each it prints the most
// descriptors the program had open and its resident memory during the attack, and the latencies of
// an authorised request (GET /api/state), of a press sent by an authorised stream client until its
// result comes back, and of a click on the panel's own backlight buttons (a real pointer click
// through the X server) until the stream reports the new backlight. Then it sets these against
// the goals: descriptors never above the connection cap plus what the program has open by itself,
// memory growth under 20 MiB, a request within 100 ms and a click within 200 ms.
// "./tarvel.sh bench" runs it; --display :N picks the Xvfb display (else one of its own).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Xlib defines Status, Bool and None as macros: it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A blocking TCP connection to 127.0.0.1:port from 127.0.0.<from>; -1 when it fails.
int connectFrom(int from, quint16 port, int rcvbuf = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (rcvbuf > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  sockaddr_in src{};
  src.sin_family = AF_INET;
  src.sin_addr.s_addr = htonl((127u << 24) | unsigned(from));
  bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, const QByteArray& b) { (void)!::send(fd, b.constData(), size_t(b.size()), MSG_NOSIGNAL); }

// Sends a request and reads until the server closes; the status (0: none) and the time taken.
std::pair<int, double> exchange(int from, quint16 port, const QByteArray& request) {
  const auto t = Clock::now();
  const int fd = connectFrom(from, port);
  if (fd < 0) return {0, msSince(t)};
  sendAll(fd, request);
  QByteArray got;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, n);
  ::close(fd);
  return {got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0, msSince(t)};
}

const QByteArray kState = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
QByteArray pressRequest(const char* button) {
  const QByteArray body = QByteArray("{\"button\":\"") + button + "\"}";
  return "POST /api/press HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n\r\n" + body;
}

// A stream client made of a plain socket: the handshake, then masked text frames.
int openStream(int from, quint16 port, int rcvbuf = 0) {
  const int fd = connectFrom(from, port, rcvbuf);
  if (fd < 0) return -1;
  sendAll(fd,
          "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  return fd;
}
QByteArray textFrame(const QByteArray& payload) {
  QByteArray f;
  f.append(char(0x81));
  f.append(char(0x80 | payload.size()));  // short messages only
  const char mask[4] = {1, 2, 3, 4};
  f.append(mask, 4);
  for (int i = 0; i < payload.size(); ++i) f.append(char(payload[i] ^ mask[i % 4]));
  return f;
}
// The time from a press sent on the stream to the answer naming it.
double pressRoundTrip(int fd) {
  char buf[65536];
  while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
  const auto t = Clock::now();
  sendAll(fd, textFrame(R"({"type":"press","button":"backlight1","id":"bench"})"));
  QByteArray got;
  while (msSince(t) < 3000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return -1;
    got.append(buf, n);
    if (got.contains("\"id\":\"bench\"")) return msSince(t);
  }
  return -1;
}

int descriptors(qint64 pid) {
  return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}
// Of them, the sockets (connections, the listener, the X server's).
int sockets(qint64 pid) {
  const QString d = QStringLiteral("/proc/%1/fd/").arg(pid);
  int n = 0;
  for (const QString& f : QDir(d).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
    char target[64];
    const ssize_t len = readlink(QFile::encodeName(d + f).constData(), target, sizeof target - 1);
    n += len > 7 && std::strncmp(target, "socket:", 7) == 0;
  }
  return n;
}
long residentKiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}
double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The panel on the X display: the program's window of the panel's size, and its backlight buttons.
constexpr int kPanelW = 353, kPanelH = 173;
// ON1 and ON2 in the panel's backlight frame, at their middles (pixels from the panel's corner).
constexpr int kOn1X = 287, kOn2X = 324, kBacklightY = 34;

struct Panel {
  Display* dpy = nullptr;
  int x = -1, y = -1;
  bool find() {
    if (!dpy) return false;
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return false;
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && a.width == kPanelW &&
          a.height == kPanelH) {
        x = a.x;
        y = a.y;
      }
    }
    if (children) XFree(children);
    return x >= 0;
  }
  void click(int px, int py) {
    XTestFakeMotionEvent(dpy, -1, x + px, y + py, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
  }
};

// The time from a click on ON1 or ON2 of the panel to the stream's backlight event naming it.
double clickRoundTrip(Panel& panel, int fd, int state) {
  char buf[65536];
  while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
  const auto t = Clock::now();
  panel.click(state == 1 ? kOn1X : kOn2X, kBacklightY);
  const QByteArray want = "{\"state\":" + QByteArray::number(state) + ",\"type\":\"backlight\"}";
  QByteArray got;
  while (msSince(t) < 3000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return -1;
    got.append(buf, n);
    if (got.contains(want)) return msSince(t);
  }
  return -1;
}

// The most descriptors and memory the program had while a phase ran, sampled every 10 ms.
struct Sampler {
  qint64 pid;
  std::atomic<bool> run{true};
  std::atomic<int> fds{0};
  std::atomic<long> rss{0};
  std::atomic<int> socks{0};
  std::thread t;
  explicit Sampler(qint64 p) : pid(p) {
    t = std::thread([this] {
      while (run) {
        fds = std::max(fds.load(), descriptors(pid));
        socks = std::max(socks.load(), sockets(pid));
        rss = std::max(rss.load(), residentKiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~Sampler() {
    run = false;
    t.join();
  }
};

struct Row {
  std::string phase;
  int fds = 0, socks = 0;
  double rssMiB = 0, stateMs = -1, worstStateMs = -1, pressMs = -1, clickMs = -1, worstClickMs = -1;
  int refused = 0, clicksLost = 0;
};
std::vector<Row> rows;

double worst(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

// One line of the table: the measurements taken while the attack runs.
void measure(const char* phase, quint16 port, int stream, Panel& panel, Sampler& sampler) {
  std::vector<double> state, press, click;
  Row r;
  r.phase = phase;
  for (int i = 0; i < 10; ++i) {
    const auto [status, ms] = exchange(1, port, kState);
    if (status == 200)
      state.push_back(ms);
    else if (++r.refused == 1)
      std::fprintf(stderr, "%s: the request was answered %d\n", phase, status);
    const double rt = pressRoundTrip(stream);
    if (rt >= 0) press.push_back(rt);
    if (panel.x >= 0) {
      // The press above selected ON1: the click on ON2 changes the backlight every time.
      const double c = clickRoundTrip(panel, stream, 2);
      if (c >= 0)
        click.push_back(c);
      else
        ++r.clicksLost;
    }
    QThread::msleep(150);  // under the press budget of the bench's own address
  }
  r.fds = sampler.fds;
  r.socks = sampler.socks;
  r.rssMiB = sampler.rss / 1024.0;
  r.stateMs = median(state);
  r.worstStateMs = r.refused ? -1 : worst(state);
  r.pressMs = median(press);
  r.clickMs = median(click);
  r.worstClickMs = r.clicksLost ? -1 : worst(click);
  std::printf("%-28s %6d %7d %9.1f %9.2f %9.2f %8d %9.2f %9.2f %9.2f\n", phase, r.fds, r.socks, r.rssMiB, r.stateMs,
              r.worstStateMs, r.refused, r.pressMs, r.clickMs, r.worstClickMs);
  std::fflush(stdout);
  rows.push_back(r);
}

// Starts Xvfb on a display number no other server holds (the server picks it and names it on a
// pipe once it accepts clients); sets display. -1 when it does not come up.
pid_t startXvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  display = ":" + number;
  return pid;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string display;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--display") display = argv[i + 1];
  pid_t xvfb = -1;
  if (display.empty()) xvfb = startXvfb(display);
  Panel panel;
  for (int i = 0; i < 100 && !panel.dpy; ++i) {
    QThread::msleep(50);
    panel.dpy = XOpenDisplay(display.c_str());
  }
  int ev = 0, er = 0, major = 0, minor = 0;
  if (!panel.dpy || !XTestQueryExtension(panel.dpy, &ev, &er, &major, &minor)) {
    std::fprintf(stderr, "bench_remote_attack: no X display with the XTEST extension at %s\n", display.c_str());
    if (xvfb > 0) kill(xvfb, SIGTERM);
    return 1;
  }
  QTemporaryDir dir;
  const QString exe = dir.filePath(QStringLiteral("584"));
  if (!QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), exe)) {
    std::fprintf(stderr, "bench_remote_attack: build the program first\n");
    return 1;
  }
  for (const char* lib : {"libTZP4Res.so", "libtarvel_remote.so"})
    QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/") + QLatin1String(lib), dir.filePath(QLatin1String(lib)));
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  const quint16 port = quint16(20000 + (QCoreApplication::applicationPid() % 20000));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(exe, {QStringLiteral("--remote-port"), QString::number(port)});
  if (!p.waitForStarted(10000)) return 1;
  for (int i = 0; i < 200 && exchange(1, port, kState).first != 200; ++i) QThread::msleep(100);
  const qint64 pid = p.processId();
  for (int i = 0; i < 100 && !panel.find(); ++i) QThread::msleep(100);
  if (panel.x < 0) std::fprintf(stderr, "bench_remote_attack: the panel's window is not on the display\n");
  // What the program has open by itself, once it has served a request, a press and a click (files
  // it opens at their first use), with no connection left.
  {
    const int warm = openStream(1, port);
    QThread::msleep(300);
    pressRoundTrip(warm);
    if (panel.x >= 0) clickRoundTrip(panel, warm, 2);
    exchange(1, port, kState);
    ::close(warm);
  }
  QThread::msleep(1000);
  const int ownFds = descriptors(pid), ownSockets = sockets(pid);
  const int stream = openStream(1, port);
  QThread::msleep(300);

  std::printf("Xvfb %s; the program's most descriptors and resident memory during each phase; latencies in ms,\n"
              "median and worst of 10 (worst -1: some refused or lost)\n",
              display.c_str());
  std::printf("%-28s %6s %7s %9s %9s %9s %8s %9s %9s %9s\n", "phase", "fds", "sockets", "RSS MiB", "state", "worst", "refused",
              "press", "click", "worst");
  {
    Sampler s(pid);
    measure("idle", port, stream, panel, s);
  }

  // 2,000 idle connections, from 200 addresses, held while measuring.
  {
    Sampler s(pid);
    std::vector<int> idle;
    for (int i = 0; i < 2000; ++i)
      if (const int fd = connectFrom(2 + i % 200, port); fd >= 0) idle.push_back(fd);
    measure("2000 idle connections", port, stream, panel, s);
    for (int fd : idle) ::close(fd);
  }
  QThread::msleep(500);

  // 200 stream clients that never read, while presses make events for them.
  {
    Sampler s(pid);
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i)
      if (const int fd = openStream(2 + i, port, 4096); fd >= 0) slow.push_back(fd);
    std::atomic<bool> run{true};
    std::thread events([&] {
      for (int i = 0; run; ++i) {
        // OFF and ON1: the clicks on ON2 still change the backlight every time.
        exchange(230, port, pressRequest(i % 2 ? "backlight1" : "backlight0"));
        QThread::msleep(100);
      }
    });
    QThread::msleep(2000);
    measure("200 unread stream clients", port, stream, panel, s);
    run = false;
    events.join();
    for (int fd : slow) ::close(fd);
  }
  QThread::msleep(500);

  // A flood of HTTP presses from four addresses, as fast as they are answered.
  {
    Sampler s(pid);
    std::atomic<bool> run{true};
    std::vector<std::thread> flood;
    for (int t = 0; t < 4; ++t)
      flood.emplace_back([&, t] {
        while (run) exchange(240 + t, port, pressRequest("backlight0"));
      });
    QThread::msleep(500);
    measure("HTTP press flood", port, stream, panel, s);
    run = false;
    for (auto& t : flood) t.join();
  }
  QThread::msleep(500);

  // Pipelined requests behind an allowed one, with a foreign Host and Origin.
  {
    Sampler s(pid);
    const QByteArray attack = kState +
                              "POST /api/press HTTP/1.1\r\nHost: evil.example\r\nOrigin: http://evil.example\r\n"
                              "Content-Length: 23\r\n\r\n{\"button\":\"backlight0\"}";
    std::atomic<bool> run{true};
    std::vector<std::thread> pipes;
    for (int t = 0; t < 4; ++t)
      pipes.emplace_back([&, t] {
        while (run) exchange(250 + t, port, attack);
      });
    QThread::msleep(500);
    measure("pipelined attack", port, stream, panel, s);
    run = false;
    for (auto& t : pipes) t.join();
  }
  {
    Sampler s(pid);
    measure("idle again", port, stream, panel, s);
  }

  // The goals, against the idle run. The connections are the sockets other than the program's own
  // (the listener and the X connection); at most the cap are held, and for an instant one more: the
  // connection just accepted to be judged (and refused, or given a silent one's place).
  constexpr int kConnectionCap = 64;
  const Row& idle = rows.front();
  const double idleRss = idle.rssMiB;
  const int idleOthers = idle.fds - idle.socks;
  // The program's other descriptors (files, pipes, event descriptors of its sound and display) come
  // and go with what it does, attacked or not: they are shown beside the idle runs' figures.
  std::printf("\ngoals: descriptors of connections <= %d (the cap, and one being accepted) beside the program's "
              "own (%d idle, %d before any connection), memory growth < 20 MiB, request <= 100 ms, click <= 200 ms\n",
              kConnectionCap + 1, idleOthers + ownSockets, ownFds);
  bool all = true;
  for (const Row& r : rows) {
    const int connections = r.socks - ownSockets, others = r.fds - r.socks;
    const bool fdsOk = connections <= kConnectionCap + 1;
    const bool memOk = r.rssMiB - idleRss < 20;
    const bool reqOk = r.worstStateMs >= 0 && r.worstStateMs <= 100;
    const bool clickOk = r.worstClickMs >= 0 && r.worstClickMs <= 200;
    all = all && fdsOk && memOk && reqOk && clickOk;
    std::printf("%-28s descriptors %s (%d of connections, %d its own), memory %s (%+.1f MiB), request %s (worst %.1f ms), "
                "click %s (worst %.1f ms)\n",
                r.phase.c_str(), fdsOk ? "met" : "MISSED", connections, others + ownSockets, memOk ? "met" : "MISSED",
                r.rssMiB - idleRss, reqOk ? "met" : "MISSED", r.worstStateMs, clickOk ? "met" : "MISSED",
                r.worstClickMs);
  }
  std::printf("%s\n", all ? "every goal met" : "some goals missed");
  ::close(stream);
  p.kill();
  p.waitForFinished(10000);
  if (panel.dpy) XCloseDisplay(panel.dpy);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return 0;
}
