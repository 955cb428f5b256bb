// The local server's settings in the program's own settings file (group [remote]): on or off, the
// port, whether other devices may connect, and the access key those devices must present.
#pragma once
#include <QString>

namespace remote {
inline constexpr int kDefaultPort = 58400;

struct Settings {
  bool enabled = false;      // the server starts with the program
  int port = kDefaultPort;   // 1..65535
  bool allowOthers = false;  // listen on the interface's addresses too (key required), not the loopback only
  bool keyOnLoopback = false;  // ask for the key on the loopback address too (for a PC shared by several users)
  QString interfaceName;       // with other devices: the network interface listened on; empty: every one
  bool anyPeer = false;        // with other devices: let in devices outside the local networks too
};

Settings load();
void save(const Settings& s);

// The access key: made at random the first time it is asked for and kept in the settings file.
QString accessKey();
// A new random key replaces the old one (devices holding the old key are refused from now on).
QString renewKey();
// A fresh key: 128 random bits from the system's generator, written in URL-safe characters.
QString makeKey();
// Compares a presented key with the expected one in time independent of where they differ.
bool keyMatches(const QString& presented, const QString& expected);
}  // namespace remote
