// Test helper: reads the fare cells off a picture of the board by their segments' pixels, as a
// person would read them: the lit characters of each cell ("" for a dark cell). Cell and segment
// positions come from the board and the digit cell; the decoding is seg::charOf's table.
#pragma once
#include <QImage>
#include <QPoint>
#include <QString>

#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/Segments.h"

namespace boardreader {
// Lit segments are the amber of the fare cells; unlit ones are grey.
inline bool lit(QRgb c) { return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 170; }

// The text that fare cell i shows in shot, the board's top-left at origin in the picture.
inline QString readCell(const QImage& shot, QPoint origin, const Form1& board, int i) {
  M_Degit* cell = board.Degit[i];
  QString text;
  for (int k = 0; k < cell->Keta(); ++k) {
    uint8_t bits = 0;
    for (int s = 0; s < seg::Count; ++s) {
      const QPoint p =
          origin + cell->pos() + M_Degit::segmentCentre(cell->DegitStyle(), cell->DegitSize(), cell->profile(), k, s);
      if (shot.valid(p) && lit(shot.pixel(p))) bits |= seg::bit(s);
    }
    text += QLatin1Char(seg::charOf(bits));
  }
  return text.trimmed();
}
}  // namespace boardreader
