// The zip module's entry point (libtarvel_zip.so): feed files read out of a zip with QuaZip.
#pragma once
#include <QString>

#include "platform/Module.h"

namespace gtfs {
class FeedFiles;
}

// The files of the zip at path, owned by the caller; null with error set when it is no readable zip.
TARVEL_MODULE_EXPORT gtfs::FeedFiles* tarvel_zip_open_v1(const QString& path, QString& error) __attribute__((weak));
