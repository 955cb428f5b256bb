// Test helper: a TCP port for a server the test starts on a port of its choosing. Between the probe
// here and the server's start another test running at the same time could take a port the system
// hands out by itself (to a connection it makes, or to a server on port 0), so the port is drawn at
// random from below the range those come from (ip_local_port_range) and probed on every address.
#pragma once
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <random>

namespace testport {
inline quint16 freePort() {
  int low = 32768;  // the range's usual start, when the system does not say
  QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (range.open(QIODevice::ReadOnly)) {
    const int start = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt();
    if (start > 0) low = start;
  }
  static std::mt19937 pick{std::random_device{}()};
  if (low > 11000) {
    std::uniform_int_distribution<int> below(10000, low - 1);
    for (int i = 0; i < 100; ++i) {
      const auto port = quint16(below(pick));
      QTcpServer probe;
      if (probe.listen(QHostAddress::Any, port)) return port;
    }
  }
  QTcpServer probe;  // no room below the range: any free port
  return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}
}  // namespace testport
