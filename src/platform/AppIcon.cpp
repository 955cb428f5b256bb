// The program's icon, from one list of shapes.
#include "platform/AppIcon.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

namespace appicon {
namespace {
// One filled rectangle without an outline, in a form that both the painter and the SVG text can
// use.
struct Shape {
  QRectF r;      // in the 256 × 256 view box
  double round;  // corner radius
  QColor fill;
};

// Order matters: later shapes cover earlier ones, so the case comes first, then the face, then the
// segments on it.
std::vector<Shape> shapes() {
  std::vector<Shape> out;
  out.push_back({{12, 28, 232, 200}, 24, QColor(0x3a, 0x3f, 0x44)});  // the board's case
  out.push_back({{28, 44, 200, 124}, 10, QColor(0x10, 0x10, 0x10)});  // the dark face
  // Three digits 5 8 4: segments a b c d e f g, lit amber over the dim "8".
  const QColor lit(0xff, 0xa8, 0x00), dim(0x3c, 0x2a, 0x0a);
  const char* digits[3] = {"afgcd", "abcdefg", "fgbc"};
  // Digits are 44 wide at a pitch of 60, so they start at x = 48, 108 and 168 and the last ends at
  // 212, inside the face's right edge at 228.
  const double w = 44, h = 88, t = 10, y = 62;
  for (int k = 0; k < 3; ++k) {
    const double x = 48 + k * 60;
    const QString on = QString::fromLatin1(digits[k]);
    // The segments meet without overlapping: on the right side b spans y 72 to 101, g fills 101 to
    // 111 in the middle, c spans 111 to 140 and d starts at 140.
    const std::pair<char, QRectF> seg[7] = {
        {'a', {x + t, y, w - 2 * t, t}},
        {'b', {x + w - t, y + t, t, h / 2 - 1.5 * t}},
        {'c', {x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t}},
        {'d', {x + t, y + h - t, w - 2 * t, t}},
        {'e', {x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t}},
        {'f', {x, y + t, t, h / 2 - 1.5 * t}},
        {'g', {x + t, y + h / 2 - t / 2, w - 2 * t, t}},
    };
    for (const auto& [name, r] : seg) out.push_back({r, 3, on.contains(QLatin1Char(name)) ? lit : dim});
  }
  // The numbered-ticket labels below the face.
  for (int k = 0; k < 3; ++k) out.push_back({{48.0 + k * 60, 184, 44, 24}, 4, QColor(0xe8, 0xe8, 0xe8)});
  return out;
}
}  // namespace

QImage image(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the area around the case must be cleared first.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Shapes stay in view box units; at size 32 the factor is 0.125 and the 232-wide case becomes 29
  // pixels.
  p.scale(size / 256.0, size / 256.0);
  p.setPen(Qt::NoPen);
  for (const Shape& s : shapes()) {
    p.setBrush(s.fill);
    p.drawRoundedRect(s.r, s.round, s.round);
  }
  return img;
}

QByteArray svg() {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  // SVG paints in document order, so the list's stacking carries over.
  for (const Shape& s : shapes())
    out += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
               .arg(s.r.x())
               .arg(s.r.y())
               .arg(s.r.width())
               .arg(s.r.height())
               .arg(s.round)
               .arg(s.fill.name())
               .toUtf8();
  return out + "</svg>\n";
}

QIcon icon() {
  QIcon i;
  // Each size is drawn afresh from the shapes, not shrunk from one picture. QPixmap needs a
  // running QGuiApplication.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) i.addPixmap(QPixmap::fromImage(image(size)));
  return i;
}
}  // namespace appicon
