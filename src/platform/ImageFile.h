// Writing a picture file so that a failed write leaves the previous file whole.
#pragma once
#include <QImage>
#include <QString>

// False when the picture could not be encoded or the file not written whole (why says which).
bool saveImageFile(const QImage& image, const QString& path, const char* format = "PNG", QString* why = nullptr);
