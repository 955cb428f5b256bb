// Reads the board off a screenshot (board at the screen's top-left). Three readings:
//   readboard SHOT [X Y]        the 30 fare cells: one line per cell, the lit characters of its digits
//   readboard --lamp SHOT       per cell, the number of separate lit regions in it (the lamp test lights
//                               every segment: 4 digits of 7 separate segments each)
//   readboard --name SHOT TEXT  whether the stop-name display shows TEXT: each character is looked
//                               for as the dots of its own rendering (IPA Gothic drawn at 16 px without
//                               smoothing into 16 x 16), one dot every 2 px; exit 1 when it is not so
// Only the cells' places come from the board (each control's rectangle); the faces are read from
// the pixels alone, the fares through the segments found in them (common/SegmentReader.h).
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QVector>
#include <cstdio>

#include "board/Form1.h"
#include "common/BoardReader.h"
#include "forms.h"

namespace {
using boardreader::lit;
// The stop-name display's dots are yellow on grey.
bool dot(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; }

int readFares(const QImage& shot, QPoint origin) {
  Form1& board = Forms::Form1();
  for (int i = 1; i <= 30; ++i)
    std::printf("%d:%s\n", i, boardreader::readCell(shot, origin, board, i).toUtf8().constData());
  return 0;
}

// Separate (4-connected) regions of lit pixels inside r.
int litRegions(const QImage& shot, const QRect& r) {
  const QRect area = r.intersected(shot.rect());
  QVector<char> seen(area.width() * area.height(), 0);
  int regions = 0;
  QVector<QPoint> stack;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const auto idx = [&](QPoint p) { return (p.y() - area.top()) * area.width() + (p.x() - area.left()); };
      if (seen[idx({x, y})] || !lit(shot.pixel(x, y))) continue;
      ++regions;
      stack = {QPoint(x, y)};
      seen[idx({x, y})] = 1;
      while (!stack.isEmpty()) {
        const QPoint p = stack.takeLast();
        for (QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
          if (area.contains(n) && !seen[idx(n)] && lit(shot.pixel(n))) {
            seen[idx(n)] = 1;
            stack.append(n);
          }
      }
    }
  return regions;
}

int readLamp(const QImage& shot) {
  Form1& board = Forms::Form1();
  for (int i = 1; i <= 30; ++i) std::printf("%d:%d\n", i, litRegions(shot, board.Degit[i]->geometry()));
  return 0;
}

// The 16 x 16 glyph of one character: true where the drawing is black.
QVector<bool> glyph(const QString& ch) {
  QFont f(QStringLiteral("IPAGothic"));
  f.setPixelSize(16);
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(0, QFontMetrics(f).ascent()), ch);
  }
  QVector<bool> out(256);
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) out[j * 16 + i] = (img.pixel(i, j) & 0xFFFFFF) == 0;
  return out;
}

int readName(const QImage& shot, const QString& text) {
  // The display: every yellow dot left of the fare grid.
  const int gridLeft = Forms::Form1().Degit[1]->geometry().left();
  QRect found;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < gridLeft && x < shot.width(); ++x)
      if (dot(shot.pixel(x, y))) found |= QRect(x, y, 1, 1);
  if (found.isEmpty()) {
    std::printf("no dots on the stop-name display\n");
    return 1;
  }
  const QRect area = found.adjusted(-34, -34, 34, 34).intersected(QRect(0, 0, gridLeft, shot.height()));
  QImage covered(shot.size(), QImage::Format_Mono);
  covered.fill(0);
  int from = area.top(), failures = 0;
  for (const QChar ch : text) {
    const QVector<bool> g = glyph(QString(ch));
    int best = -1, bestX = 0, bestY = 0;
    for (int oy = from; oy + 30 <= area.bottom(); ++oy)
      for (int ox = area.left(); ox + 30 <= area.right(); ++ox) {
        int agree = 0;
        for (int k = 0; k < 256; ++k) agree += dot(shot.pixel(ox + 2 * (k % 16), oy + 2 * (k / 16))) == g[k];
        if (agree > best) best = agree, bestX = ox, bestY = oy;
      }
    // A dot or two may differ where the face's hinting rounds differently; a glyph of another size,
    // place or face differs in dozens.
    const bool ok = best >= 252;
    std::printf("%s at (%d, %d): %d of 256 dots agree%s\n", QString(ch).toUtf8().constData(), bestX, bestY, best,
                ok ? "" : "  <- not this character");
    failures += !ok;
    for (int k = 0; k < 256; ++k)
      if (g[k]) covered.setPixel(bestX + 2 * (k % 16), bestY + 2 * (k / 16), 1);
    from = bestY + 16;
  }
  int stray = 0;
  for (int y = found.top(); y <= found.bottom(); ++y)
    for (int x = found.left(); x <= found.right(); ++x) stray += dot(shot.pixel(x, y)) && !covered.pixelIndex(x, y);
  if (stray > 4 * int(text.size())) {
    std::printf("%d dots belong to none of the characters\n", stray);
    ++failures;
  }
  return failures ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const int shotArg = mode.startsWith(QLatin1String("--")) ? 2 : 1;
  if (argc <= shotArg || (mode == QLatin1String("--name") && argc < 4)) {
    std::fprintf(stderr, "usage: readboard SHOT.png [X Y] | --lamp SHOT.png | --name SHOT.png TEXT\n");
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[shotArg])).convertToFormat(QImage::Format_RGB32);
  if (shot.isNull()) {
    std::fprintf(stderr, "readboard: cannot read %s\n", argv[shotArg]);
    return 2;
  }
  if (mode == QLatin1String("--name")) {
    const QFontInfo face(QFont(QStringLiteral("IPAGothic")));
    if (!face.family().contains(QLatin1String("IPA"))) {
      std::fprintf(stderr, "readboard: the IPA Gothic face is not installed\n");
      return 2;
    }
  }
  int rc = 0;
  if (mode == QLatin1String("--lamp"))
    rc = readLamp(shot);
  else if (mode == QLatin1String("--name"))
    rc = readName(shot, QString::fromUtf8(argv[3]));
  else
    rc = readFares(shot, argc >= 4 ? QPoint(atoi(argv[2]), atoi(argv[3])) : QPoint(0, 0));
  Forms::destroyAll();
  return rc;
}
