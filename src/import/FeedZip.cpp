// Reading feed files out of a zip.
#include "import/FeedZip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

namespace gtfs {
namespace {
// One entry of the zip, inflated as it is read. QuaZip checks the entry's CRC only when it is
// closed: the entry is closed on reaching its end, and a damaged one fails the last read.
class ZipEntry : public QIODevice {
 public:
  ZipEntry(const QString& zipPath, const QString& entry, QString name)
      : file_(zipPath, entry, QuaZip::csSensitive), name_(std::move(name)) {}
  bool openEntry(QString& error) {
    if (!file_.open(QIODevice::ReadOnly)) {
      error = QCoreApplication::translate("gtfs", "%1 を zip から取り出せません (zip エラー %2)")
                  .arg(name_)
                  .arg(file_.getZipError());
      return false;
    }
    if (file_.usize() > kMaxFileBytes) {
      error = QCoreApplication::translate("gtfs", "%1 が大きすぎます (%2 バイト)").arg(name_).arg(file_.usize());
      return false;
    }
    return QIODevice::open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (!file_.isOpen()) return ended_ ? 0 : -1;
    const qint64 got = file_.read(data, max);
    if (got > 0) return got;
    const int zipError = file_.getZipError();
    file_.close();
    const int closeError = file_.getZipError();
    if (got < 0 || zipError != 0 || closeError != 0) {
      setErrorString(QCoreApplication::translate("gtfs", "%1 が壊れています (zip エラー %2)")
                         .arg(name_)
                         .arg(zipError ? zipError : closeError));
      return -1;
    }
    ended_ = true;
    return 0;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QuaZipFile file_;
  QString name_;
  bool ended_ = false;
};

class ZipFiles : public FeedFiles {
 public:
  ZipFiles(QString path, QHash<QString, QString> entries) : path_(std::move(path)), entries_(std::move(entries)) {}
  std::unique_ptr<QIODevice> open(const QString& name, QString& error) override {
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd()) return nullptr;
    auto entry = std::make_unique<ZipEntry>(path_, *it, name);
    if (!entry->openEntry(error)) return nullptr;
    return entry;
  }
  QString describe() const override { return path_; }

 private:
  QString path_;
  QHash<QString, QString> entries_;  // feed file name to its name in the zip
};
}  // namespace

std::unique_ptr<FeedFiles> zipFiles(const QString& path, QString& error) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) {
    error = QCoreApplication::translate("gtfs", "%1 は zip として読めません").arg(path);
    return nullptr;
  }
  // The feed's files by the folder that holds them ("" the root). A feed zipped with its folder
  // has them one level down, or deeper where the folder was zipped with its parent.
  QMap<QString, QHash<QString, QString>> byFolder;
  for (const QString& name : zip.getFileNameList()) {
    if (name.endsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("__MACOSX"))) continue;
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    QHash<QString, QString>& files = byFolder[slash < 0 ? QString() : name.left(slash)];
    const QString base = name.mid(slash + 1);
    if (!files.contains(base)) files.insert(base, name);
  }
  auto holdsFeed = [](const QHash<QString, QString>& files) {
    for (const char* required : {"stops.txt", "routes.txt", "trips.txt", "stop_times.txt"})
      if (files.contains(QLatin1String(required))) return true;
    return false;
  };
  // The root when it holds any of the feed's files (loadFeed then names those missing), else the
  // one folder that does; none, or several, is no feed to read.
  QHash<QString, QString> entries;
  if (holdsFeed(byFolder.value(QString()))) {
    entries = byFolder.value(QString());
  } else {
    QStringList feeds;
    for (auto it = byFolder.constBegin(); it != byFolder.constEnd(); ++it)
      if (holdsFeed(*it)) feeds << it.key();
    if (feeds.size() != 1) {
      error = feeds.isEmpty()
                  ? QCoreApplication::translate("gtfs", "この zip にはフィードが見つかりません")
                  : QCoreApplication::translate(
                        "gtfs", "この zip にはフィードが見つかりません (フィードらしいフォルダーが %1 つあります: %2)")
                        .arg(feeds.size())
                        .arg(feeds.join(QCoreApplication::translate("gtfs", "、")));
      return nullptr;
    }
    entries = byFolder.value(feeds.front());
  }
  return std::make_unique<ZipFiles>(path, entries);
}

std::unique_ptr<FeedFiles> openFeed(const QString& path, QString& error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    error = QCoreApplication::translate("gtfs", "%1 がありません").arg(path);
    return nullptr;
  }
  if (info.isDir()) return folderFiles(path);
  return zipFiles(path, error);
}
}  // namespace gtfs
