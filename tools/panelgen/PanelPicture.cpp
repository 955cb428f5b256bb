// panelgen: draws the board's built-in panel picture at build time — a black rounded panel on a light
// grey surround, the stop-name window with 運賃は / まで, the 8-8-8-6 grid of ruled compartments, the
// 整理券 tag and the children's-fare line — in a 256-colour palette, and
// writes it as a C++ source holding its pixels, so the program starts without drawing or decoding it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "platform/SafeSave.h"

namespace {
// The board's gothic face, or the free gothic face installed on this system.
QFont gothic(int px, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")});
  f.setPixelSize(px);
  f.setBold(bold);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

const QColor kSurround(0xC0, 0xC0, 0xC0);
const QColor kPanel(0x10, 0x10, 0x10);
const QColor kRule(0xF0, 0xF0, 0xF0);
const QColor kField(0x80, 0x80, 0x80);
const QColor kDim(0x96, 0x96, 0x96);
const QColor kText(0xFF, 0xFF, 0xFF);
const QColor kAccent(0xFF, 0xD8, 0x40);

// Cell positions in pixels, as the board places its cells.
constexpr int kCellX[8] = {83, 141, 198, 256, 314, 371, 429, 487};
constexpr int kLabelY[4] = {25, 63, 100, 137};
constexpr int kCellY[4] = {40, 78, 116, 152};

void verticalText(QPainter& p, const QString& text, int x, int y, int pitch) {
  for (int i = 0; i < text.size(); ++i)
    p.drawText(QRect(x, y + i * pitch, pitch, pitch), Qt::AlignCenter, text.mid(i, 1));
}

// A dim "8" in the style of the board's cells, for fields that no cell covers.
void dimEights(QPainter& p, QRect field) {
  p.setPen(Qt::NoPen);
  p.setBrush(kDim);
  for (int k = 0; k < 4; ++k) {
    const int x = field.x() + k * 13 + 3, y = field.y() + 3;
    p.drawRect(x + 1, y, 6, 2);
    p.drawRect(x + 1, y + 6, 6, 2);
    p.drawRect(x + 1, y + 12, 6, 2);
    p.drawRect(x, y + 1, 2, 6);
    p.drawRect(x + 7, y + 1, 2, 6);
    p.drawRect(x, y + 7, 2, 6);
    p.drawRect(x + 7, y + 7, 2, 6);
  }
}
}  // namespace

static QImage drawPanel() {
  QImage img(564, 234, QImage::Format_RGB32);
  img.fill(kSurround);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);

  // The panel body with a thin bevel, as the moulded front of the unit.
  QPainterPath body;
  body.addRoundedRect(QRectF(2.5, 2.5, 559, 229), 9, 9);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
  p.setBrush(kPanel);
  p.drawPath(body);
  p.setRenderHint(QPainter::Antialiasing, false);

  // The stop-name window: a frame around the dot matrix at (28, 20), 35 x 192.
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawRect(25, 17, 40, 197);
  p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(24, 16, 42, 199);

  QFont small = gothic(12, true);
  p.setFont(small);
  p.setPen(kText);
  verticalText(p, QStringLiteral("運賃は"), 7, 20, 14);
  verticalText(p, QStringLiteral("まで"), 67, 182, 14);

  // The compartments: a black strip for the ticket number over a grey field of four digits.
  for (int row = 0; row < 4; ++row) {
    const int count = row == 3 ? 6 : 8;
    for (int k = 0; k < count; ++k) {
      const QRect box(kCellX[k] - 3, kLabelY[row] - 2, 58, kCellY[row] + 20 + 2 - (kLabelY[row] - 2));
      const QRect field(kCellX[k], kCellY[row], 52, 20);
      p.setPen(Qt::NoPen);
      p.setBrush(kPanel);
      p.drawRect(box);
      p.setBrush(kField);
      p.drawRect(field);
      dimEights(p, field);
      p.setPen(QPen(kRule, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }

  // The tag that marks the first compartment, and the heading beside it.
  p.setPen(Qt::NoPen);
  p.setBrush(kText);
  p.drawRect(80, 7, 40, 14);
  QFont tag = gothic(11, true);
  p.setFont(tag);
  p.setPen(kPanel);
  p.drawText(QRect(80, 7, 40, 14), Qt::AlignCenter, QStringLiteral("整理券"));
  p.setPen(kText);
  p.drawText(QRect(124, 7, 200, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("番号"));
  p.setPen(kAccent);
  p.drawText(QRect(330, 7, 214, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("運 賃 表"));

  // The space right of the last row: the unit of the fares.
  QFont unit = gothic(16, true);
  p.setFont(unit);
  p.setPen(kText);
  p.drawText(QRect(430, 136, 110, 38), Qt::AlignCenter, QStringLiteral("単位：円"));

  // The children's fare along the bottom.
  p.setPen(QPen(kRule, 1));
  p.drawLine(80, 184, 545, 184);
  QFont foot = gothic(12, false);
  p.setFont(foot);
  p.setPen(kText);
  p.drawText(QRect(80, 190, 466, 18), Qt::AlignCenter,
             QStringLiteral("小児運賃は大人運賃の半額です（10円未満の端数は10円に切り上げ）"));
  p.setPen(kAccent);
  p.drawText(QRect(80, 208, 466, 18), Qt::AlignCenter,
             QStringLiteral("整理券をお取りください　運賃は整理券と一緒に運賃箱へ"));
  p.end();

  return img;
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: panelgen OUT.cpp\n");
    return 2;
  }
  // The palette of 256 colours keeps the picture as plain as a board's bitmap; the source holds the
  // pixels themselves, ready to show, so the program has nothing to decode at start.
  const QImage panel = drawPanel()
                           .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
                           .convertToFormat(QImage::Format_RGB32);
  QByteArray src =
      "// Generated by panelgen: the board's built-in panel picture as 32-bit pixels, row by row.\n"
      "#include <cstdint>\n"
      "extern const int kBuiltInPanelWidth, kBuiltInPanelHeight;\n"
      "extern const uint32_t kBuiltInPanelPixels[];\n"
      "const int kBuiltInPanelWidth = " +
      QByteArray::number(panel.width()) + ", kBuiltInPanelHeight = " + QByteArray::number(panel.height()) +
      ";\n"
      "alignas(16) const uint32_t kBuiltInPanelPixels[] = {";
  int n = 0;
  for (int y = 0; y < panel.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(panel.constScanLine(y));
    for (int x = 0; x < panel.width(); ++x, ++n) {
      if (n % 8 == 0) src += "\n ";
      src += " 0x" + QByteArray::number(line[x] | 0xFF000000u, 16) + "u,";
    }
  }
  src += "\n};\n";
  const QString path = QString::fromLocal8Bit(argv[1]);
  QString why;
  if (!safesave::write(path, src, &why)) {
    std::fprintf(stderr, "panelgen: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
    return 1;
  }
  return 0;
}
