// Cost of one digit-cell redraw (setting Value paints the whole face), for the board's fare cell and
// for the largest field, measured over many runs.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "board/M_Degit.h"

namespace {

double microsPerRedraw(int keta, int degitSize, int degitStyle, int runs) {
  M_Degit d;
  d.setKeta(int16_t(keta));
  d.setDegitSize(int16_t(degitSize));
  d.setDegitStyle(int16_t(degitStyle));
  const QVariant a(1230), b(QStringLiteral("4567"));
  for (int i = 0; i < 1000; ++i) d.setValue(i & 1 ? a : b);  // warm the glyph cache
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < runs; ++i) d.setValue(i & 1 ? a : b);
  return double(t.nsecsElapsed()) / 1000.0 / runs;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = 200000;
  std::printf("bench_degit: one M_Degit redraw (setValue), fare cell Keta 4 size 0 M_DegitB: %.2f us\n",
              microsPerRedraw(4, 0, 1, runs));
  std::printf("bench_degit: one M_Degit redraw (setValue), Keta 15 size 2 M_DegitA: %.2f us\n",
              microsPerRedraw(15, 2, 0, runs / 4));
  std::printf("bench_degit: all 30 fare cells redrawn once: %.2f us\n", 30 * microsPerRedraw(4, 0, 1, runs));
  return 0;
}
