// Path rules and the places of other packages' data on this system.
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace paths {
QString withSeparator(const QString& folder) {
  if (folder.isEmpty()) return folder;
  const QChar sep = QDir::separator();
  if (folder.endsWith(sep)) return folder;
  return folder + sep;
}

QString exeBaseName() {
  const QString file = QCoreApplication::applicationFilePath();
  if (file.isEmpty()) return QStringLiteral("584");
  return QFileInfo(file).completeBaseName();
}

QString exeDir() {
  QString dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty()) dir = QDir::currentPath();
  return QDir::toNativeSeparators(dir);
}

QString besideExe(const QString& extension) {
  return withSeparator(exeDir()) + exeBaseName() + extension;
}

bool isNormalFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo fi(path);
  return fi.exists() && fi.isFile();
}

// Debian's places; a Windows build answers with its own.
QString generalMidiSoundFont() {
  for (const char* p : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/soundfonts/default.sf2"})
    if (QFileInfo::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QString();
}

QStringList htsVoiceFolders() {
  return {QStringLiteral("/usr/share/hts-voice"), QStringLiteral("/usr/local/share/hts-voice")};
}

QString openJTalkDictionary() {
  for (const char* p : {"/var/lib/mecab/dic/open-jtalk/naist-jdic", "/usr/share/mecab/dic/open-jtalk/naist-jdic"})
    if (QFileInfo(QString::fromLatin1(p)).isDir()) return QString::fromLatin1(p);
  return QString();
}

QString openJTalkExecutable() { return QStandardPaths::findExecutable(QStringLiteral("open_jtalk")); }
}  // namespace paths
