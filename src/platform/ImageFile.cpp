// Picture files written through QSaveFile.
#include "platform/ImageFile.h"

#include <QSaveFile>

bool saveImageFile(const QImage& image, const QString& path, const char* format) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, format)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
