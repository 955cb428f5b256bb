// The program's own settings file beside the executable.
#include "platform/AppSettings.h"

#include <QFile>
#include <QFileInfo>

#include "platform/Home.h"
#include "platform/Paths.h"

namespace appsettings {
namespace {
QString& override() {
  static QString p;
  return p;
}

// The voice kept its settings in a file of its own before the features shared one; its values move
// into the shared file the first time the shared file is asked for, so nothing the operator chose is lost.
void adoptVoiceFile(const QString& file) {
  if (QFileInfo::exists(file)) return;
  const QString old = paths::besideExe(QStringLiteral(".voice.ini"));
  if (QFileInfo(old).isFile()) QFile::copy(old, file);
}
}  // namespace

QString path() {
  if (!override().isEmpty()) return override();
  const QString file = home::settingsFile(QStringLiteral(".ini"));
  adoptVoiceFile(file);
  return file;
}

void setPathForTests(const QString& file) { override() = file; }

std::unique_ptr<QSettings> open() { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }
}  // namespace appsettings
