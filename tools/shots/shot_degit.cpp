// Picture of the digit cell for the docs: every segment design at every size class, amber over the
// dim "8" row as on the board, at real size and enlarged so each pixel can be seen.
// Usage: shot_degit [output.png]   (default docs/degit.png, relative to the working folder)
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "board/M_Degit.h"
#include "platform/Controls.h"
#include "platform/ImageFile.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/degit.png");

  const char* styleNames[] = {"M_DegitA", "M_DegitB", "M_DegitC"};
  // Values a fare board shows: fares with dim leading cells, a blank cell, a minus, a full row.
  const QVariant values[] = {QVariant(120),       QVariant(QStringLiteral("1980")),
                             QVariant(QString()), QVariant(QStringLiteral("-")),
                             QVariant(7),         QVariant(QStringLiteral("3456"))};
  const int zoom = 3, labelW = 190, pad = 8, cellGap = 6;

  struct Row {
    QString label;
    QImage strip;
  };
  std::vector<Row> rows;
  for (int style = 0; style < 3; ++style)
    for (int size : {3, 0, 1, 2}) {
      const QSize cell = M_Degit::cellSize(size);
      const int fieldW = cell.width() * 4;
      QImage strip(int(std::size(values)) * (fieldW + cellGap) - cellGap, cell.height(), QImage::Format_RGB32);
      strip.fill(colorRef(0x808080));
      QPainter p(&strip);
      int x = 0;
      for (const QVariant& v : values) {
        M_Degit d;
        d.setDegitStyle(int16_t(style));
        d.setDegitSize(int16_t(size));
        d.setValue(v);
        p.drawImage(x, 0, d.face());
        x += fieldW + cellGap;
      }
      p.end();
      rows.push_back({QStringLiteral("%1  size %2  (%3x%4)")
                          .arg(QLatin1String(styleNames[style]))
                          .arg(size)
                          .arg(cell.width())
                          .arg(cell.height()),
                      strip});
    }

  int stripW = 0, height = pad;
  for (const Row& r : rows) {
    stripW = std::max(stripW, int(r.strip.width()));
    height += r.strip.height() * zoom + pad;
  }
  const int actualX = labelW + stripW * zoom + 3 * pad;
  QImage pic(actualX + stripW + pad, height, QImage::Format_RGB32);
  pic.fill(QColor(0x30, 0x30, 0x30));
  QPainter p(&pic);
  QFont f = p.font();
  f.setPixelSize(13);
  p.setFont(f);
  int y = pad;
  for (const Row& r : rows) {
    const int h = r.strip.height() * zoom;
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawText(QRect(pad, y, labelW - pad, h), Qt::AlignVCenter | Qt::AlignLeft, r.label);
    // Enlarged without smoothing, so the picture shows the real pixels; beside it the real size.
    p.drawImage(QRect(labelW, y, r.strip.width() * zoom, h), r.strip);
    p.drawImage(actualX, y + (h - r.strip.height()) / 2, r.strip);
    y += h + pad;
  }
  p.end();

  QDir().mkpath(QFileInfo(out).absolutePath());
  QString why;
  if (!saveImageFile(pic, out, "PNG", &why)) {
    std::fprintf(stderr, "could not write %s: %s\n", qPrintable(out), qPrintable(why));
    return 1;
  }
  std::printf("wrote %s (%dx%d)\n", qPrintable(out), pic.width(), pic.height());
  return 0;
}
