// Reads the 30 fare cells off a screenshot of the board (board at the screen's top-left): prints one
// line per cell, the lit characters of its four digits ("" for a dark cell). The cell positions and
// segment positions come from the board and digit cell themselves.
#include <QApplication>
#include <QImage>
#include <cstdio>

#include "common/BoardReader.h"
#include "forms.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: readboard SCREENSHOT.png [X Y]\n");
    return 2;
  }
  QImage shot(QString::fromLocal8Bit(argv[1]));
  if (shot.isNull()) {
    std::fprintf(stderr, "readboard: cannot read %s\n", argv[1]);
    return 2;
  }
  const QPoint origin = argc >= 4 ? QPoint(atoi(argv[2]), atoi(argv[3])) : QPoint(0, 0);
  Form1& board = Forms::Form1();
  for (int i = 1; i <= 30; ++i)
    std::printf("%d:%s\n", i, boardreader::readCell(shot, origin, board, i).toUtf8().constData());
  Forms::destroyAll();
  return 0;
}
