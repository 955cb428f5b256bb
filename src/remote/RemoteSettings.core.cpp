// The local server's settings group and its access key.
#include "remote/RemoteSettings.h"

#include <QRandomGenerator>

#include "platform/AppSettings.h"

namespace remote {
namespace {
// Keeps the server's options and its access key in one settings group, which each function opens
// afresh. The options travel as a Settings value that has no key in it, so save leaves the stored
// key alone. The key is checked when accessKey reads it and replaced there if it fails.
const QString kGroup = QStringLiteral("remote");

// A key of this length or more, in the URL-safe alphabet; anything else in the file is made anew.
bool plausibleKey(const QString& k) {
  if (k.size() < 16) return false;
  // isLetterOrNumber also accepts letters such as é, so the bound of 128 keeps the key to ASCII.
  for (QChar c : k)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_')) return false;
  return true;
}
}  // namespace

Settings load() {
  auto ini = appsettings::open();
  ini->beginGroup(kGroup);
  Settings s;
  s.enabled = ini->value(QStringLiteral("enabled"), false).toBool();
  bool ok = false;
  const int port = ini->value(QStringLiteral("port"), kDefaultPort).toInt(&ok);
  // Text that is no number clears ok, and 0 or 70000 is out of range; each gives kDefaultPort.
  s.port = ok && port >= 1 && port <= 65535 ? port : kDefaultPort;
  s.allowOthers = ini->value(QStringLiteral("allowOtherDevices"), false).toBool();
  s.keyOnLoopback = ini->value(QStringLiteral("keyOnLoopback"), false).toBool();
  s.interfaceName = ini->value(QStringLiteral("interface")).toString().trimmed();
  s.anyPeer = ini->value(QStringLiteral("allowOutsideLocalNetwork"), false).toBool();
  return s;
}

void save(const Settings& s) {
  auto ini = appsettings::open();
  ini->beginGroup(kGroup);
  ini->setValue(QStringLiteral("enabled"), s.enabled);
  ini->setValue(QStringLiteral("port"), s.port);
  ini->setValue(QStringLiteral("allowOtherDevices"), s.allowOthers);
  ini->setValue(QStringLiteral("keyOnLoopback"), s.keyOnLoopback);
  ini->setValue(QStringLiteral("interface"), s.interfaceName);
  ini->setValue(QStringLiteral("allowOutsideLocalNetwork"), s.anyPeer);
}

QString makeKey() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
  // 16 random bytes give 22 characters without the padding, enough for plausibleKey.
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString accessKey() {
  auto ini = appsettings::open();
  ini->beginGroup(kGroup);
  const QString k = ini->value(QStringLiteral("key")).toString();
  if (plausibleKey(k)) return k;
  const QString fresh = makeKey();
  // Stored at once, so that the next call finds this key instead of making another.
  ini->setValue(QStringLiteral("key"), fresh);
  return fresh;
}

QString renewKey() {
  auto ini = appsettings::open();
  ini->beginGroup(kGroup);
  const QString fresh = makeKey();
  ini->setValue(QStringLiteral("key"), fresh);
  return fresh;
}

bool keyMatches(const QString& presented, const QString& expected) {
  const QByteArray a = presented.toUtf8(), b = expected.toUtf8();
  // Without this, an empty presented key would match an empty expected one.
  if (b.isEmpty()) return false;
  // The loop covers only the expected bytes, so the lengths must count too: abc against ab starts
  // at 3 ^ 2 = 1 and fails.
  unsigned diff = unsigned(a.size() ^ b.size());
  // There is no early exit, so the time taken does not tell where the first mismatch is.
  for (qsizetype i = 0; i < b.size(); ++i) diff |= unsigned(uchar(i < a.size() ? a[i] : 0) ^ uchar(b[i]));
  return diff == 0;
}
}  // namespace remote
