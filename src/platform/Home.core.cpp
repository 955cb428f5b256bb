// The user's folders, the samples copied into them, and the one-program lock.
#include "platform/Home.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QTimer>
#include <QStandardPaths>

#include "platform/Paths.h"

namespace home {
namespace {
Folders& inUse() {
  static Folders f;
  return f;
}

QString clean(const QString& dir) { return QDir::cleanPath(QDir(dir).absolutePath()); }

// The samples that come with the program: installed under share/tarvel, or built beside app/ in build/.
QString samplesNear(const QString& exeDir) {
  for (const char* rel : {"../share/tarvel/samples", "../samples"}) {
    const QString d = QDir(exeDir).filePath(QString::fromLatin1(rel));
    if (QFileInfo(d).isDir()) return clean(d);
  }
  return {};
}

bool installedAt(const QString& exeDir) { return QFileInfo(QDir(exeDir).filePath(QStringLiteral("../share/tarvel"))).isDir(); }
bool buildTreeAt(const QString& exeDir) { return QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("../CMakeCache.txt"))); }

QString location(QStandardPaths::StandardLocation l) {
  // The folder is named after the program whatever the process's application name.
  const QString base = QStandardPaths::writableLocation(l == QStandardPaths::AppConfigLocation
                                                            ? QStandardPaths::GenericConfigLocation
                                                            : QStandardPaths::GenericDataLocation);
  return clean(QDir(base).filePath(QStringLiteral("Tarvel")));
}

QByteArray sha256(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return {};
  return h.result().toHex();
}
}  // namespace

Folders decide(const QString& exeDir, const QString& given) {
  Folders f;
  f.samples = samplesNear(exeDir);
  if (!given.isEmpty()) {
    f.mode = Mode::Given;
    f.settings = f.data = clean(given);
    return f;
  }
  const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  const QString name = base.isEmpty() ? QStringLiteral("584") : base;
  const bool settingsBeside = QFileInfo::exists(QDir(exeDir).filePath(name + QStringLiteral(".in4"))) ||
                              QFileInfo::exists(QDir(exeDir).filePath(name + QStringLiteral(".ini")));
  const bool userProgram = installedAt(exeDir) || buildTreeAt(exeDir) || !QFileInfo(exeDir).isWritable();
  if (!userProgram) {
    f.mode = Mode::BesideProgram;
    f.settings = clean(exeDir);
    return f;
  }
  f.mode = Mode::User;
  // Settings already beside the executable are read there first, as they always were.
  f.settings = settingsBeside ? clean(exeDir) : location(QStandardPaths::AppConfigLocation);
  f.data = location(QStandardPaths::AppDataLocation);
  return f;
}

Folders decideForProgram(const QString& given) {
  QString g = given;
  if (g.isEmpty()) g = qEnvironmentVariable("TARVEL_DATA_DIR");
  return decide(paths::exeDir(), g);
}

void use(const Folders& f) { inUse() = f; }
const Folders& current() { return inUse(); }

QString settingsFile(const QString& extension) {
  const Folders& f = inUse();
  if (f.mode == Mode::Unset || f.settings.isEmpty()) return paths::besideExe(extension);
  return QDir::toNativeSeparators(QDir(f.settings).filePath(paths::exeBaseName() + extension));
}

QString manifestName() { return QStringLiteral(".tarvel-samples"); }

SeedResult seedSamples(const QString& samplesDir, const QString& dataDir) {
  SeedResult r;
  if (samplesDir.isEmpty() || dataDir.isEmpty() || !QFileInfo(samplesDir).isDir()) return r;
  QDir data(dataDir);
  const QString manifestPath = data.filePath(manifestName());
  // Only a folder that is new, empty, or was filled by this function before is ever written to. The
  // program's own files do not count: with --data the settings, the lock and the request to come to
  // the front are in the routes' folder and are there before the first copy.
  bool fresh = true;
  if (data.exists()) {
    static const QStringList own{QStringLiteral("in4"), QStringLiteral("ini"), QStringLiteral("lock"),
                                 QStringLiteral("raise")};
    for (const QFileInfo& e : data.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
      if (!e.isFile() || !own.contains(e.suffix())) {
        fresh = false;
        break;
      }
  }
  if (!fresh && !QFileInfo::exists(manifestPath)) return r;
  if (!data.mkpath(QStringLiteral("."))) {
    r.error = QStringLiteral("%1 を作れません").arg(QDir::toNativeSeparators(dataDir));
    return r;
  }

  // The manifest: what was copied, with the hash the copy had.
  QHash<QString, QByteArray> known;
  QStringList order;
  {
    QFile m(manifestPath);
    if (m.open(QIODevice::ReadOnly)) {
      for (const QByteArray& raw : m.read(1 << 20).split('\n')) {
        const QByteArray line = raw.trimmed();
        const int sp = line.indexOf("  ");
        if (sp != 64) continue;
        const QString rel = QString::fromUtf8(line.mid(sp + 2));
        if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.split(QLatin1Char('/')).contains(QStringLiteral("..")))
          continue;
        if (!known.contains(rel)) order << rel;
        known.insert(rel, line.left(sp));
      }
    }
  }

  QDir samples(samplesDir);
  QDirIterator it(samplesDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  QStringList rels;
  while (it.hasNext()) rels << samples.relativeFilePath(it.next());
  rels.sort();
  bool changed = false;
  for (const QString& rel : rels) {
    // Hidden files, and the build system's own files in a build tree's samples folder, are no samples.
    if (QFileInfo(rel).fileName().startsWith(QLatin1Char('.')) || rel.startsWith(QStringLiteral("CMakeFiles/")) ||
        rel.endsWith(QStringLiteral(".cmake")) || rel == QLatin1String("Makefile"))
      continue;
    const QString src = samples.filePath(rel);
    const QString dst = data.filePath(rel);
    const QByteArray want = sha256(src);
    if (want.isEmpty()) continue;
    const bool inManifest = known.contains(rel);
    if (QFileInfo::exists(dst)) {
      const QByteArray have = sha256(dst);
      if (have == want) {
        if (!inManifest || known.value(rel) != want) known.insert(rel, want), changed = true;
        if (!inManifest) order << rel;
        continue;
      }
      if (!inManifest) continue;  // the user's own file of that name
      if (known.value(rel) != have) {
        r.kept << rel;  // changed by the user: theirs stays
        continue;
      }
    } else if (inManifest) {
      continue;  // copied once and deleted by the user: stays deleted
    }
    const bool existed = QFileInfo::exists(dst);
    QDir().mkpath(QFileInfo(dst).absolutePath());
    QSaveFile out(dst);
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
      if (r.error.isEmpty())
        r.error = QStringLiteral("%1 を書けません（%2）").arg(QDir::toNativeSeparators(dst), out.errorString());
      continue;
    }
    (existed ? r.updated : r.copied) << rel;
    if (!inManifest) order << rel;
    known.insert(rel, want);
    changed = true;
  }
  if (changed) {
    QSaveFile m(manifestPath);
    if (m.open(QIODevice::WriteOnly)) {
      for (const QString& rel : order) m.write(known.value(rel) + "  " + rel.toUtf8() + "\n");
      if (!m.commit() && r.error.isEmpty()) r.error = QStringLiteral("%1 を書けません").arg(manifestPath);
    }
  }
  return r;
}

struct Instance::Impl {
  QString folder;
  QString base;
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<QTimer> poll;
  QString requestPath() const { return QDir(folder).filePath(base + QStringLiteral(".raise")); }
};

Instance::Instance(const QString& settingsFolder, std::function<void()> raise, const QString& baseName)
    : d_(std::make_unique<Impl>()) {
  d_->folder = settingsFolder.isEmpty() ? paths::exeDir() : settingsFolder;
  d_->base = baseName.isEmpty() ? paths::exeBaseName() : baseName;
  if (!QDir().mkpath(d_->folder)) {
    error_ = QStringLiteral("フォルダー %1 を作れません").arg(QDir::toNativeSeparators(d_->folder));
    return;
  }
  d_->lock = std::make_unique<QLockFile>(lockFile());
  // A lock left by a program that has ended is taken over at once (its process is gone).
  d_->lock->setStaleLockTime(0);
  if (!d_->lock->tryLock(0)) {
    if (d_->lock->error() == QLockFile::LockFailedError) {
      QString host, app;
      d_->lock->getLockInfo(&holder_, &host, &app);
    } else {
      error_ = QStringLiteral("%1 をロックできません").arg(QDir::toNativeSeparators(lockFile()));
    }
    return;
  }
  acquired_ = true;
  // "Come to the front" is a file a second program leaves beside the lock; the holder looks for it
  // once a second (a stat, no descriptor kept open), removes it and comes forward.
  const QString request = d_->requestPath();
  QFile::remove(request);
  if (QCoreApplication::instance() && raise) {
    d_->poll = std::make_unique<QTimer>();
    d_->poll->setInterval(1000);
    QObject::connect(d_->poll.get(), &QTimer::timeout, [request, raise] {
      if (QFileInfo::exists(request) && QFile::remove(request)) raise();
    });
    d_->poll->start();
  }
}

Instance::~Instance() {
  d_->poll.reset();
  if (acquired_) QFile::remove(d_->requestPath());
  if (d_->lock && acquired_) d_->lock->unlock();
}

QString Instance::lockFile() const { return QDir(d_->folder).filePath(d_->base + QStringLiteral(".lock")); }

bool Instance::askHolderToRaise() const {
  if (acquired_) return false;
  QFile f(d_->requestPath());
  return f.open(QIODevice::WriteOnly) && f.write("raise\n") == 6;
}
}  // namespace home
