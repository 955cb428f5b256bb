// Feeds for the import: folders read here, zips by the zip module.
#include "import/FeedOpen.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Module.h"
#include "platform/ZipModule.h"

namespace gtfs {
// Picks the reader by what the path is: a folder is read without loading the zip module, and any
// other existing path goes to it whatever its extension.
std::unique_ptr<FeedFiles> openImportFeed(const QString& path, QString& error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    error = QCoreApplication::translate("gtfs", "%1 がありません").arg(path);
    return nullptr;
  }
  if (info.isDir()) return folderFiles(path);
  QString why;
  auto* open = module::function(tarvel_zip_open_v1, "zip", "tarvel_zip_open_v1", &why);
  if (!open) {
    error = QCoreApplication::translate("gtfs", "zip を読めません：%1").arg(why);
    return nullptr;
  }
  // The raw pointer from the module is owned from here on; null stays null for the caller.
  return std::unique_ptr<FeedFiles>(open(path, error));
}
}  // namespace gtfs
