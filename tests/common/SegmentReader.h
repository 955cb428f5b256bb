// Test helper: reads seven-segment characters off a picture with nothing but the picture and the
// box of each character cell. The lit pixels inside a box fall into separate (4-connected) regions;
// each region is named by the place of its centre in the box (segmentOf), and the named set is read
// through a seven-segment table written out here by hand. No segment position of the drawing code
// is used, so a digit drawn mirrored, upside down or with a segment in the wrong place reads wrong.
#pragma once
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace segread {

using LitFn = std::function<bool(QRgb)>;

// One connected region of lit pixels.
struct Region {
  std::vector<QPoint> px;
  QPointF centre() const {
    double x = 0, y = 0;
    for (const QPoint& p : px) x += p.x(), y += p.y();
    return {x / double(px.size()), y / double(px.size())};
  }
};

// The 4-connected regions of pixels inside box (clipped to the picture) for which lit holds.
inline std::vector<Region> regions(const QImage& img, const QRect& box, const LitFn& lit) {
  const QRect area = box.intersected(img.rect());
  std::vector<Region> out;
  if (area.isEmpty()) return out;
  std::vector<char> seen(size_t(area.width()) * size_t(area.height()), 0);
  const auto idx = [&](QPoint p) {
    return size_t(p.y() - area.top()) * size_t(area.width()) + size_t(p.x() - area.left());
  };
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QPoint start(x, y);
      if (seen[idx(start)] || !lit(img.pixel(start))) continue;
      Region r;
      std::vector<QPoint> stack{start};
      seen[idx(start)] = 1;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        r.px.push_back(p);
        for (const QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
          if (area.contains(n) && !seen[idx(n)] && lit(img.pixel(n))) {
            seen[idx(n)] = 1;
            stack.push_back(n);
          }
      }
      out.push_back(std::move(r));
    }
  return out;
}

// The segment a region is, by where its centre lies in the cell's box: in the middle third of
// the width, a bar ('a' top, 'g' middle, 'd' bottom, by the third of the height); left or right of
// it, an upright ('f' upper left, 'e' lower left, 'b' upper right, 'c' lower right, by the half of
// the height). Places, not shapes: the smallest uprights are as wide as they are tall.
inline char segmentOf(const Region& r, const QRect& box) {
  const QPointF c = r.centre();
  const double fx = (c.x() + 0.5 - box.left()) / box.width(), fy = (c.y() + 0.5 - box.top()) / box.height();
  if (fx >= 1.0 / 3 && fx <= 2.0 / 3) return fy < 1.0 / 3 ? 'a' : fy < 2.0 / 3 ? 'g' : 'd';
  if (fx < 0.5) return fy < 0.5 ? 'f' : 'e';
  return fy < 0.5 ? 'b' : 'c';
}

// The character a set of segments (letters in order a..g) shows: ' ' for none, '?' for a set that
// is no character.
inline QChar charOf(const QString& segments) {
  static const std::map<QString, QChar> table = {
      {"abcdef", '0'}, {"bc", '1'},  {"abdeg", '2'},   {"abcdg", '3'},  {"bcfg", '4'}, {"acdfg", '5'},
      {"acdefg", '6'}, {"abc", '7'}, {"abcdefg", '8'}, {"abcdfg", '9'}, {"g", '-'},
  };
  if (segments.isEmpty()) return ' ';
  const auto it = table.find(segments);
  return it == table.end() ? QChar('?') : it->second;
}

// The lit segments of the cell in box, as letters in order a..g; '#' when two regions take the
// place of one segment.
inline QString segmentsIn(const QImage& img, const QRect& box, const LitFn& lit) {
  QString names;
  for (const Region& r : regions(img, box, lit)) {
    const char s = segmentOf(r, box);
    if (names.contains(QLatin1Char(s))) return QStringLiteral("#");
    names += QLatin1Char(s);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The character the cell in box shows: as charOf, and '#' when its lit pixels are no segments.
inline QChar readChar(const QImage& img, const QRect& box, const LitFn& lit) {
  const QString s = segmentsIn(img, box, lit);
  return s == QLatin1String("#") ? QChar('#') : charOf(s);
}

// The characters of a row of `cells` equal cells filling box, left to right.
inline QString readRow(const QImage& img, const QRect& box, int cells, const LitFn& lit) {
  QString out;
  if (cells <= 0) return out;
  const int w = box.width() / cells;
  for (int k = 0; k < cells; ++k) out += readChar(img, QRect(box.left() + k * w, box.top(), w, box.height()), lit);
  return out;
}

}  // namespace segread
