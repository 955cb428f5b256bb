// Reading feed files out of a zip.
#include "import/FeedZip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QFileInfo>
#include <QMap>

namespace gtfs {
namespace {
class ZipFiles : public FeedFiles {
 public:
  ZipFiles(QString path, QHash<QString, QString> entries) : path_(std::move(path)), entries_(std::move(entries)) {}
  std::optional<QByteArray> read(const QString& name, QString& error) override {
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd()) return std::nullopt;
    QuaZip zip(path_);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(*it)) {
      error = QStringLiteral("%1 を zip から取り出せません").arg(name);
      return std::nullopt;
    }
    QuaZipFile f(&zip);
    if (f.usize() > kMaxFileBytes) {
      error = QStringLiteral("%1 が大きすぎます (%2 バイト)").arg(name).arg(f.usize());
      return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("%1 を zip から取り出せません (zip エラー %2)").arg(name).arg(f.getZipError());
      return std::nullopt;
    }
    // The size in the directory may lie: never read past the limit.
    QByteArray bytes = f.read(kMaxFileBytes + 1);
    const int zipError = f.getZipError();
    f.close();
    if (bytes.size() > kMaxFileBytes) {
      error = QStringLiteral("%1 が大きすぎます").arg(name);
      return std::nullopt;
    }
    if (zipError != 0 || f.getZipError() != 0) {
      error = QStringLiteral("%1 が壊れています (zip エラー %2)").arg(name).arg(zipError ? zipError : f.getZipError());
      return std::nullopt;
    }
    return bytes;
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
    error = QStringLiteral("%1 は zip として読めません").arg(path);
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
      error = feeds.isEmpty() ? QStringLiteral("この zip にはフィードが見つかりません")
                              : QStringLiteral("この zip にはフィードが見つかりません (フィードらしいフォルダーが %1 つあります: %2)")
                                    .arg(feeds.size())
                                    .arg(feeds.join(QStringLiteral("、")));
      return nullptr;
    }
    entries = byFolder.value(feeds.front());
  }
  return std::make_unique<ZipFiles>(path, entries);
}

std::unique_ptr<FeedFiles> openFeed(const QString& path, QString& error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    error = QStringLiteral("%1 がありません").arg(path);
    return nullptr;
  }
  if (info.isDir()) return folderFiles(path);
  return zipFiles(path, error);
}
}  // namespace gtfs
