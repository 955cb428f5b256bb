// Robustness benchmark of the local server: the real program (its --remote-port server) under
// 2,000 idle connections, 200 stream clients that never read, a flood of HTTP presses and a
// pipelined attack, beside an idle run. For each it prints the program's open descriptors, its
// resident memory, and the latency of an authorised request (GET /api/state) and of a press sent
// by an authorised stream client until its result comes back. Not a test: it judges nothing.
// Run under a real X display (Xvfb) or offscreen; "./tarvel.sh bench" runs it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include <thread>
#include <vector>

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

// One line of the table: the measurements taken while the attack runs.
void measure(const char* phase, qint64 pid, quint16 port, int stream) {
  std::vector<double> state, press;
  int refused = 0;
  for (int i = 0; i < 10; ++i) {
    const auto [status, ms] = exchange(1, port, kState);
    if (status == 200)
      state.push_back(ms);
    else
      ++refused;
    const double rt = pressRoundTrip(stream);
    if (rt >= 0) press.push_back(rt);
    QThread::msleep(150);  // under the press budget of the bench's own address
  }
  std::printf("%-28s %6d %10.1f %12.2f %8d %12.2f\n", phase, descriptors(pid), residentKiB(pid) / 1024.0,
              median(state), refused, median(press));
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(exe, {QStringLiteral("--remote-port"), QString::number(port)});
  if (!p.waitForStarted(10000)) return 1;
  for (int i = 0; i < 200 && exchange(1, port, kState).first != 200; ++i) QThread::msleep(100);
  const qint64 pid = p.processId();
  const int stream = openStream(1, port);
  QThread::msleep(300);

  std::printf("platform %s; descriptors and resident memory of the program; latencies are medians of 10\n",
              qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM").constData());
  std::printf("%-28s %6s %10s %12s %8s %12s\n", "phase", "fds", "RSS MiB", "state ms", "refused", "press ms");
  measure("idle", pid, port, stream);

  // 2,000 idle connections, from 200 addresses, held while measuring.
  {
    std::vector<int> idle;
    for (int i = 0; i < 2000; ++i)
      if (const int fd = connectFrom(2 + i % 200, port); fd >= 0) idle.push_back(fd);
    measure("2000 idle connections", pid, port, stream);
    for (int fd : idle) ::close(fd);
  }
  QThread::msleep(500);

  // 200 stream clients that never read, while presses make events for them.
  {
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i)
      if (const int fd = openStream(2 + i, port, 4096); fd >= 0) slow.push_back(fd);
    std::atomic<bool> run{true};
    std::thread events([&] {
      for (int i = 0; run; ++i) {
        exchange(230, port, pressRequest(i % 2 ? "backlight1" : "backlight2"));
        QThread::msleep(100);
      }
    });
    QThread::msleep(2000);
    measure("200 unread stream clients", pid, port, stream);
    run = false;
    events.join();
    for (int fd : slow) ::close(fd);
  }
  QThread::msleep(500);

  // A flood of HTTP presses from four addresses, as fast as they are answered.
  {
    std::atomic<bool> run{true};
    std::vector<std::thread> flood;
    for (int t = 0; t < 4; ++t)
      flood.emplace_back([&, t] {
        while (run) exchange(240 + t, port, pressRequest("backlight2"));
      });
    QThread::msleep(500);
    measure("HTTP press flood", pid, port, stream);
    run = false;
    for (auto& t : flood) t.join();
  }
  QThread::msleep(500);

  // Pipelined requests behind an allowed one, with a foreign Host and Origin.
  {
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
    measure("pipelined attack", pid, port, stream);
    run = false;
    for (auto& t : pipes) t.join();
  }
  measure("idle again", pid, port, stream);
  ::close(stream);
  p.kill();
  p.waitForFinished(10000);
  return 0;
}
