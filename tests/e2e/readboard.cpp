// Reads the 30 fare cells off a screenshot of the board (board at the screen's top-left): prints one
// line per cell, the lit characters of its four digits ("" for a dark cell). The cell positions and
// segment positions come from the board and digit cell themselves.
#include <QApplication>
#include <QImage>
#include <cstdio>

#include "board/Form1.h"
#include "board/Segments.h"
#include "forms.h"

namespace {
// Lit segments are the amber of the fare cells; unlit ones are grey.
bool lit(QRgb c) { return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 170; }
}  // namespace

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
  for (int i = 1; i <= 30; ++i) {
    M_Degit* cell = board.Degit[i];
    QString text;
    for (int k = 0; k < cell->Keta(); ++k) {
      uint8_t bits = 0;
      for (int s = 0; s < seg::Count; ++s) {
        const QPoint p = origin + cell->pos() +
                         M_Degit::segmentCentre(cell->DegitStyle(), cell->DegitSize(), cell->profile(), k, s);
        if (shot.valid(p) && lit(shot.pixel(p))) bits |= seg::bit(s);
      }
      text += QLatin1Char(seg::charOf(bits));
    }
    std::printf("%d:%s\n", i, text.trimmed().toUtf8().constData());
  }
  Forms::destroyAll();
  return 0;
}
