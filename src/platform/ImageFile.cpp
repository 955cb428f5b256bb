// Picture files encoded in memory and saved whole, so a failed write leaves the previous file.
#include "platform/ImageFile.h"

#include <QBuffer>

#include "platform/SafeSave.h"

bool saveImageFile(const QImage& image, const QString& path, const char* format, QString* why) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
    if (why) *why = QStringLiteral("the picture could not be encoded");
    return false;
  }
  buffer.close();
  return safesave::write(path, bytes, why);
}
