// The zip module: the feed import's zip reading, built as its own library.
#include "platform/ZipModule.h"

#include "import/FeedZip.h"

gtfs::FeedFiles* tarvel_zip_open_v1(const QString& path, QString& error) {
  return gtfs::zipFiles(path, error).release();
}
