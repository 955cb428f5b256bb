// The program's icon: a fare board with three lit seven-segment digits (584, the model number),
// drawn from one list of shapes as the windows' icon and written as the SVG and PNG files installed
// with the program, so the two never differ.
#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace appicon {
// The icon drawn at size × size pixels.
QImage image(int size);
// The same shapes as an SVG document (a 256 × 256 view box).
QByteArray svg();
// image() at the sizes a desktop asks for, for QWidget::setWindowIcon and QApplication::setWindowIcon.
QIcon icon();
}  // namespace appicon
