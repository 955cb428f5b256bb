// Path rules and the places of other packages' data on this system.
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/ShiftJis.h"

namespace paths {
// Builds paths beside the executable, finds the disk name of a path that went through code page
// 932, and looks up sound and speech data. besideExe joins exeDir and exeBaseName through
// withSeparator; fromCp932 decodes its bytes and hands the text to onDisk. No result is kept
// between calls, so a lookup sees the disk as it is at that moment.
QString withSeparator(const QString& folder) {
  if (folder.isEmpty()) return folder;
  const QChar sep = QDir::separator();
  if (folder.endsWith(sep)) return folder;
  return folder + sep;
}

QString exeBaseName() {
  const QString file = QCoreApplication::applicationFilePath();
  if (file.isEmpty()) return QStringLiteral("584");
  // Only the last suffix is dropped: "584.b.exe" gives "584.b".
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

QString onDisk(const QString& path) {
  if (path.isEmpty() || !sjis::hasCounterparts(path) || QFileInfo::exists(path)) return path;
  // Walk down from the first folder that exists, matching each further part by its folded name.
  const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
  QStringList parts = clean.split(QLatin1Char('/'));
  QString at = parts.takeFirst();
  if (at.isEmpty()) at = QStringLiteral("/");
  const bool relative = QDir::isRelativePath(clean);
  // For "a/b" the first part is itself a name to match, so it goes back into the list and the walk
  // starts at "."; for "/a/b" the first part is empty and the walk starts at the root.
  if (relative) parts.prepend(at), at = QStringLiteral(".");
  for (const QString& part : parts) {
    const QString direct = QDir(at).filePath(part);
    // An exact name wins over a sibling that merely folds to the same text.
    if (QFileInfo::exists(direct)) {
      at = direct;
      continue;
    }
    const QString folded = sjis::foldCounterparts(part);
    QString found;
    for (const QString& entry :
         QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      if (sjis::foldCounterparts(entry) == folded) {
        found = entry;
        break;
      }
    // One unmatched part gives up the whole walk, so the caller gets its own spelling back, never
    // a half-corrected path.
    if (found.isEmpty()) return path;
    at = QDir(at).filePath(found);
  }
  // Takes off the "./" that starting at "." put in front, so a relative path stays in the form it
  // came in.
  if (relative && at.startsWith(QStringLiteral("./"))) at = at.mid(2);
  return QDir::toNativeSeparators(at);
}

QString fromCp932(const QByteArray& path) { return onDisk(sjis::decode(path)); }

bool isNormalFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo fi(path);
  return fi.exists() && fi.isFile();
}

// Debian's places; a Windows build answers with its own.
QString generalMidiSoundFont() {
  // The order is the preference: the first file present wins, and an empty string means none was
  // found.
  for (const char* p : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/soundfonts/default.sf2"})
    if (QFileInfo::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QString();
}

// Unlike the lookups around it, this does not check that the folders exist.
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
