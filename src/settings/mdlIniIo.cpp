// The settings file: SaveIni and LoadIni, and the copies between the records and the control panel.
// The options' half goes through the option record (settings/Options.h).
#include "settings/mdlIniIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <limits>
#include <new>

#include "platform/Home.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/SafeSave.h"

namespace mdlIniIo {
IniFile Ini;

namespace {
std::vector<Part>& parts() {
  static std::vector<Part> p;
  return p;
}
}  // namespace

void setParts(std::vector<Part> p) { parts() = std::move(p); }

namespace {
QString overrideName;

QString failureText(const RtError& e) {
  return QStringLiteral("エラー Code:") + QString::number(e.Number) + QStringLiteral("\r\n内容:") + e.Description;
}

// A read-only file is the access failure; a read-only file system refuses the write itself.
int refusedWrite(const QString& name) {
  struct statvfs fs {};
  const QByteArray dir = QFile::encodeName(QFileInfo(name).absolutePath());
  if (::statvfs(dir.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return rt::PermissionDenied;
  return rt::PathFileAccess;
}

// Writes the settings aside and puts them in place only when whole, so a failed save leaves the last
// good file as it was. Where the folder allows no file beside it but the settings file itself is
// writable, the file is written in place instead. Every write is checked (unbuffered, so a refused
// write shows at the write and not in a final flush that would go unnoticed).
void writeSettings(const QString& name, const QByteArray& bytes) {
  const safesave::FileSizeSignalIgnored noSignal;  // a size limit is then a failed write (61)
  const QFileInfo info(name);
  if (info.exists() || info.isSymLink()) {
    if (!info.isFile()) rtRaise(rt::PathFileAccess);  // a folder, a device, a pipe: never opened
    if (::access(QFile::encodeName(name).constData(), W_OK) != 0) rtRaise(refusedWrite(name));
  }
  QSaveFile file(name);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    rtRaise(file.error() == QFileDevice::OpenError ? refusedWrite(name) : rtFromFile(file, true));
  for (qsizetype done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) rtRaise(rtFromFile(file, true));  // a second try after a short write names the cause
    done += n;
  }
  if (!file.commit()) rtRaise(rtFromFile(file, true));
}

// Reads the settings file, which must be a regular file: a pipe or a device is never read (opening
// without waiting, so a pipe cannot stall the start-up), and no more than the largest settings file
// is read, so a stray huge file neither fills the memory nor holds up the start.
QByteArray readSettings(const QString& name) {
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) rtRaise(errno == ENOENT ? rt::FileNotFound : rt::PathFileAccess);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    rtRaise(rt::PathFileAccess);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    rtRaise(rt::PathFileAccess);
  }
  QByteArray bytes = file.read(ini::maxFileBytes());
  if (file.error() != QFileDevice::NoError) rtRaise(rtFromFile(file));
  return bytes;
}

// The file and folder settings come back through the code page: each gets the name it has on disk
// (a folder typed with 〜 is stored with the code page's ～ and found again here).
void findPathsOnDisk(IniFile& f) {
  for (QString* p : {&f.DataDir.FareDir, &f.DataDir.TapeDir, &f.Sound.txtSelectSound0, &f.Sound.txtSelectSound1,
                     &f.Sound.txtSelectSound7, &f.Sound.txtSelectSound8, &f.Sound.txtSelectSound9,
                     &f.Sound.txtSelectSound10, &f.Sound.txtSelectSound3, &f.Sound.txtSelectSound4,
                     &f.Sound.txtSelectSound5, &f.Sound.txtSelectSound6, &f.SeirikenPrev.txtSeiriPlgDir})
    *p = paths::onDisk(*p);
  for (QString& p : f.Panel.txtSelectPanel) p = paths::onDisk(p);
}

}  // namespace

QString IniFileName() {
  if (!overrideName.isEmpty()) return overrideName;
  return home::settingsFile(QStringLiteral(".in4"));
}

void setIniFileNameForTests(const QString& name) { overrideName = name; }

void SaveIni() {
  try {
    Ini.Cells = {};
    for (const Part& p : parts())
      if (p.save) p.save(Ini);

    writeSettings(IniFileName(), ini::serialize(Ini));
  } catch (const RtException& e) {
    MsgBox(failureText(e.error()), mb::OKOnly);
  } catch (const std::bad_alloc&) {
    MsgBox(failureText(rtError(rt::OutOfMemory)), mb::OKOnly);
  }
}

void LoadIni() {
  Ini.Cells = {};
  const QString name = IniFileName();
  if (name.isEmpty() || !QFileInfo::exists(name)) return;  // no settings yet: the start-up values stay
  try {
    // The file is read whole before anything is applied; a short file fails here with nothing applied.
    const QByteArray bytes = readSettings(name);
    if (const int rc = ini::parse(bytes, Ini)) rtRaise(rc);
    findPathsOnDisk(Ini);

    for (const Part& p : parts())
      if (p.restore) p.restore(Ini);
  } catch (const RtException& e) {
    if (e.number() == rt::BadFileName || e.number() == rt::FileNotFound) return;
    MsgBox(failureText(e.error()) + QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()"), mb::OKOnly);
  } catch (const std::bad_alloc&) {
    MsgBox(failureText(rtError(rt::OutOfMemory)) + QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()"), mb::OKOnly);
  }
}
}  // namespace mdlIniIo

