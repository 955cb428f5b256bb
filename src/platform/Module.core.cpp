// Loading the feature modules: found beside the executable (a build, a copy) or in the installed
// layout's lib/tarvel, loaded once with every symbol bound
// (a module that does not fit this program fails here with a message, not later with a crash).
#include "platform/Module.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace module {
namespace {
struct Loaded {
  QLibrary* library = nullptr;  // never unloaded: objects made by it live to the end of the process
  QString error;
};

// The folder of the binary (program or shared library) that holds this code.
QString ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

Loaded load(const char* name) {
  Loaded out;
  QStringList folders;
  if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
  const QString own = ownFolder();
  if (!own.isEmpty() && !folders.contains(own)) folders << own;
  // Installed: PREFIX/bin/584 and PREFIX/lib/tarvel/libtarvel_*.so.
  if (QCoreApplication::instance())
    folders << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tarvel"));
  const QString file = fileName(name);
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(file);
    if (!QFileInfo::exists(path)) continue;
    auto* lib = new QLibrary(path);
    lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (lib->load()) {
      out.library = lib;
      return out;
    }
    out.error = QStringLiteral("部品 %1 を読み込めません（%2）").arg(file, lib->errorString());
    delete lib;
    return out;
  }
  out.error = QStringLiteral("部品 %1 が実行ファイルと同じフォルダーにありません").arg(file);
  out.error += QStringLiteral("（探した場所: %1）").arg(folders.join(QStringLiteral("、")));
  return out;
}
}  // namespace

QString fileName(const char* name) { return QStringLiteral("libtarvel_%1.so").arg(QLatin1String(name)); }

void* resolve(const char* name, const char* symbol, QString* why) {
  static QMutex mutex;
  static QHash<QByteArray, Loaded> modules;
  QMutexLocker lock(&mutex);
  auto it = modules.find(name);
  if (it == modules.end()) it = modules.insert(name, load(name));
  if (!it->library) {
    if (why) *why = it->error;
    return nullptr;
  }
  void* f = reinterpret_cast<void*>(it->library->resolve(symbol));
  if (!f && why)
    *why = QStringLiteral("部品 %1 がこのプログラムと合いません（%2 がありません）")
               .arg(fileName(name), QLatin1String(symbol));
  return f;
}
}  // namespace module
