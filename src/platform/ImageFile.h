// Writing a picture file so that a failed write leaves the previous file whole.
#pragma once
#include <QImage>
#include <QString>

bool saveImageFile(const QImage& image, const QString& path, const char* format = "PNG");
