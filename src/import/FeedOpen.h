// Opening a feed as the import dialog does: a folder directly, a zip through the zip module, which
// is loaded at the first zip opened.
#pragma once
#include <QString>
#include <memory>

#include "import/GtfsFeed.h"

namespace gtfs {
// The files of the feed at path (a folder or a zip); null with error set when it cannot be read.
std::unique_ptr<FeedFiles> openImportFeed(const QString& path, QString& error);
}  // namespace gtfs
