// Reading feed files out of a zip.
#include "import/FeedZip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QFileInfo>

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
  // Files in the root first; a feed zipped with its folder has them one level down.
  QHash<QString, QString> entries;
  QHash<QString, QString> nested;
  for (const QString& name : zip.getFileNameList()) {
    if (name.endsWith(QLatin1Char('/'))) continue;
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const QString base = name.mid(slash + 1);
    if (slash < 0)
      entries.insert(base, name);
    else if (name.count(QLatin1Char('/')) == 1 && !nested.contains(base) && !name.startsWith(QLatin1String("__MACOSX")))
      nested.insert(base, name);
  }
  if (!entries.contains(QStringLiteral("stops.txt")) && nested.contains(QStringLiteral("stops.txt"))) entries = nested;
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
