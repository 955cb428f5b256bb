// Test helper: reads the fare cells off a picture of the board by their lit pixels, as a person
// would read them: the lit characters of each cell ("" for a dark cell). Only the places of the
// cells come from the board (each control's rectangle, split into its digit count); the segments
// are found in the pixels themselves (segread).
#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "board/Form1.h"
#include "board/M_Degit.h"
#include "common/SegmentReader.h"

namespace boardreader {
// Lit segments are the amber of the fare cells; unlit ones are grey.
inline bool lit(QRgb c) { return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 170; }

// The text that fare cell i shows in shot, the board's top-left at origin in the picture.
inline QString readCell(const QImage& shot, QPoint origin, const Form1& board, int i) {
  const M_Degit* cell = board.Degit[size_t(i)];
  return segread::readRow(shot, QRect(origin + cell->pos(), cell->size()), cell->Keta(), lit).trimmed();
}
}  // namespace boardreader
