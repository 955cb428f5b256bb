// Feed files inside a .zip (read with QuaZip); the feed may lie in the zip's root or in a folder, when
// only one folder holds a feed.
#pragma once
#include <QString>
#include <memory>

#include "import/GtfsFeed.h"

namespace gtfs {
// The files of the zip at path; null with error set when it is no readable zip or holds no feed.
std::unique_ptr<FeedFiles> zipFiles(const QString& path, QString& error);
// A folder or a zip, by what path is.
std::unique_ptr<FeedFiles> openFeed(const QString& path, QString& error);
}  // namespace gtfs
