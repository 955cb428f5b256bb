// M_Degit: one seven-segment number field of a fare board. The face is an off-screen image; every
// redraw paints it whole (a dim "8" in every cell, then the value lit, right-aligned) from segment shapes.
#include "board/M_Degit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "board/Segments.h"
#include "platform/Controls.h"
#include "platform/TZP4Res.h"

namespace {

M_Degit::Profile g_defaultProfile = M_Degit::Profile::Modern;

// How the segments share a corner of the digit: pointed tips meeting on the diagonal, the uprights
// running through the corners with the bars between them, or every corner left dark.
enum class Corners { Pointed, Uprights, Open };

// One segment design, in units of the glyph box (the cell less the profile's extra spacing).
struct Design {
  double left, right, top, bottom;  // margins of the digit inside the box
  double upright, bar;              // bold stroke of the uprights (share of width) and bars (of height)
  double gap;                       // clearance between neighbouring segments, share of the box width
  Corners corners;
};

// 0 "M_DegitA": the classic pointed segments. 1 "M_DegitB": the board's own broad rectangular bars with
// dark corners, as on the amber fare fields. 2 "M_DegitC": a narrow face whose uprights run through the
// corners.
constexpr std::array<Design, 3> kDesigns = {{
    {0.12, 0.12, 0.06, 0.06, 0.19, 0.12, 0.06, Corners::Pointed},
    {0.08, 0.14, 0.05, 0.05, 0.17, 0.10, 0.00, Corners::Open},
    {0.12, 0.12, 0.06, 0.06, 0.13, 0.09, 0.06, Corners::Uprights},
}};

// The pixels of every segment of one cell, as horizontal runs relative to the cell's top-left corner,
// with one pixel per segment that always belongs to it.
struct Glyph {
  std::array<std::vector<QRect>, seg::Count> runs;
  std::array<QPoint, seg::Count> centre;
};

// Pixels whose centres fall inside a segment: a band [p0, p1) across it, [q0, q1) along it, the ends
// cut back by `ends` times the distance from the band's middle. Whole pixels only: no blur at 13 px.
void rasterise(std::vector<QRect>& out, bool horizontal, double p0, double p1, double q0, double q1, double ends) {
  const double mid = (p0 + p1) / 2;
  for (int u = int(std::ceil(p0 - 0.5)); u + 0.5 < p1; ++u) {
    const double inset = ends * std::abs(u + 0.5 - mid);
    const int v0 = int(std::ceil(q0 + inset - 0.5)), v1 = int(std::ceil(q1 - inset - 0.5));
    if (v1 <= v0) continue;
    if (horizontal) {
      out.emplace_back(v0, u, v1 - v0, 1);
    } else {
      for (int v = v0; v < v1; ++v) out.emplace_back(u, v, 1, 1);
    }
  }
}

// Builds the segments of one design for a glyph box of w x h physical pixels.
Glyph buildGlyph(const Design& d, int w, int h, bool bold, double scale) {
  const double x0 = std::round(d.left * w), x1 = std::round(w - d.right * w);
  const double y0 = std::round(d.top * h), y1 = std::round(h - d.bottom * h);
  // The regular weight of the old profile is one pixel (at 1x) thinner than bold.
  double tv = std::max(2.0 * scale, std::round(d.upright * w)), th = std::max(2.0 * scale, std::round(d.bar * h));
  if (!bold) tv = std::max(scale, tv - scale), th = std::max(scale, th - scale);
  // Open corners part the segments by themselves; the other designs need at least one pixel between.
  const double gap = std::max(d.corners == Corners::Open ? 0.0 : scale, std::round(d.gap * w));
  const double ym = std::round((y0 + y1 - th) / 2);  // top of the middle band
  const double rv = tv / 2, rh = th / 2;

  Glyph g;
  // Bars at the top, middle and bottom; each upright runs between the middles of two bars.
  auto horiz = [&](int s, double top) {
    switch (d.corners) {
      case Corners::Pointed:
        rasterise(g.runs[s], true, top, top + th, x0 + rv + gap, x1 - rv - gap, 1.0);
        break;
      case Corners::Uprights:
      case Corners::Open:
        rasterise(g.runs[s], true, top, top + th, x0 + tv + gap, x1 - tv - gap, 0);
        break;
    }
  };
  auto vert = [&](int s, double left, double from, double to, bool top, bool bottom) {
    switch (d.corners) {
      case Corners::Pointed:
        rasterise(g.runs[s], false, left, left + tv, from + gap, to - gap, 1.0);
        break;
      case Corners::Uprights:
        // Through the outer corners; where two uprights meet at the middle bar, half the gap each.
        rasterise(g.runs[s], false, left, left + tv, top ? from - rh : from + gap / 2, bottom ? to + rh : to - gap / 2,
                  0);
        break;
      case Corners::Open:
        rasterise(g.runs[s], false, left, left + tv, from + rh + gap, to - rh - gap, 0);
        break;
    }
  };
  horiz(seg::A, y0);
  horiz(seg::G, ym);
  horiz(seg::D, y1 - th);
  vert(seg::F, x0, y0 + rh, ym + rh, true, false);
  vert(seg::B, x1 - tv, y0 + rh, ym + rh, true, false);
  vert(seg::E, x0, ym + rh, y1 - rh, false, true);
  vert(seg::C, x1 - tv, ym + rh, y1 - rh, false, true);

  for (auto& runs : g.runs) {
    // Vertical segments come as single pixels: join each row into one run.
    std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) {
      return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    std::vector<QRect> joined;
    for (const QRect& q : runs) {
      if (!joined.empty() && joined.back().top() == q.top() && joined.back().left() + joined.back().width() == q.left())
        joined.back().setWidth(joined.back().width() + q.width());
      else
        joined.push_back(q);
    }
    runs = std::move(joined);
  }
  for (int s = 0; s < seg::Count; ++s) {
    // The covered pixel nearest to the segment's middle: sampling it can never hit a neighbour.
    double sx = 0, sy = 0, n = 0;
    for (const QRect& q : g.runs[s]) {
      sx += (q.left() + q.right() + 1) / 2.0 * q.width();
      sy += (q.top() + 0.5) * q.width();
      n += q.width();
    }
    if (n == 0) continue;
    const QPointF m(sx / n, sy / n);
    double best = 1e9;
    for (const QRect& q : g.runs[s])
      for (int x = q.left(); x <= q.right(); ++x) {
        const double dd = std::hypot(x + 0.5 - m.x(), q.top() + 0.5 - m.y());
        if (dd < best) best = dd, g.centre[s] = QPoint(x, q.top());
      }
  }
  return g;
}

// The glyph of a style, size class, profile and device pixel ratio; built once, then reused.
const Glyph& glyphFor(int style, int size, M_Degit::Profile profile, double dpr) {
  struct Entry {
    int style, size;
    M_Degit::Profile profile;
    double dpr;
    Glyph glyph;
  };
  static std::vector<Entry> cache;
  for (const Entry& e : cache)
    if (e.style == style && e.size == size && e.profile == profile && e.dpr == dpr) return e.glyph;
  const QSize cell = M_Degit::cellSize(size);
  // The old profile adds one pixel after each character, so its glyph is one pixel narrower.
  const int spacing = profile == M_Degit::Profile::Legacy ? 1 : 0;
  const int w = int(std::lround((cell.width() - spacing) * dpr)), h = int(std::lround(cell.height() * dpr));
  cache.push_back(
      {style, size, profile, dpr, buildGlyph(kDesigns[size_t(style)], w, h, profile == M_Degit::Profile::Modern, dpr)});
  return cache.back().glyph;
}

int designIndex(int degitStyle) { return degitStyle == 1 || degitStyle == 2 ? degitStyle : 0; }
int sizeIndex(int degitSize) { return degitSize >= 1 && degitSize <= 3 ? degitSize : 0; }

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

bool isFloat(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

bool isNumberEqual(const QVariant& v, double n) { return isNumber(v) && v.toDouble() == n; }
bool isEmptyText(const QVariant& v) { return !isNumber(v) && v.toString().isEmpty(); }

// A number in its ordinary decimal form, as the field writes it.
QString numberText(const QVariant& v) {
  if (!isFloat(v)) return v.toString();
  const double d = v.toDouble();
  if (d == 0) return QStringLiteral("0");  // never "-0"
  return QString::number(d, 'g', 15);
}

QString valueText(const QVariant& v) { return isNumber(v) ? numberText(v) : v.toString(); }

// Written with at least n digits before the point, zeros on the left; a text that is no plain decimal
// number is left alone. Works on the digits themselves, so "00012" keeps every digit it has.
QString fillZeros(const QString& text, int n) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(\\.\\d*)?\\s*$"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return text;
  QString digits = m.captured(2);
  const QString fraction = m.captured(3);
  if (digits.isEmpty() && fraction.size() <= 1) return text;  // "", "-", "." are no numbers
  int lead = 0;
  while (lead < digits.size() - 1 && digits[lead] == u'0') ++lead;
  digits.remove(0, lead);
  if (digits.size() < n) digits.prepend(QString(n - digits.size(), u'0'));
  const QString sign = m.captured(1) == u"-" ? QStringLiteral("-") : QString();
  return sign + digits + fraction;
}

void fillRuns(QImage& img, const std::vector<QRect>& runs, int dx, int dy, QRgb colour) {
  const int w = img.width(), h = img.height();
  for (const QRect& q : runs) {
    const int y = q.top() + dy;
    if (y < 0 || y >= h) continue;
    const int a = std::max(0, q.left() + dx), b = std::min(w, q.left() + dx + q.width());
    if (a >= b) continue;
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    std::fill(line + a, line + b, colour);
  }
}

}  // namespace

void M_Degit::setDefaultProfile(Profile p) { g_defaultProfile = p; }

M_Degit::M_Degit(QWidget* parent) : QWidget(parent), profile_(g_defaultProfile) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the face covers the whole control
  resize(52, 20);                         // 780 x 300 twips: four cells of class 0
  // Creation redraws once while the digit count is still nought, so only the background is painted.
  const int keta = keta_;
  keta_ = 0;
  DrawDegit();
  keta_ = keta;
}

QSize M_Degit::cellSize(int s) {
  switch (s) {
    case 1:
      return {17, 26};
    case 2:
      return {19, 29};
    case 3:
      return {11, 15};
    default:
      return {13, 20};
  }
}

QPoint M_Degit::segmentCentre(int degitStyle, int degitSize, Profile profile, int cell, int segment) {
  const Glyph& g = glyphFor(designIndex(degitStyle), sizeIndex(degitSize), profile, 1.0);
  return g.centre[size_t(segment)] + QPoint(cell * cellSize(degitSize).width(), 0);
}

QString M_Degit::shownText(const QVariant& value, int zeroMode, int fillZero, int shift) {
  QVariant v = value;
  const QVariant zero(int(0)), empty(QString{});
  switch (zeroMode) {
    case 0:
      if (isNumberEqual(v, 0) || isEmptyText(v)) v = empty;
      break;
    case 1:
      if (isNumberEqual(v, 0) || isEmptyText(v)) v = zero;
      break;
    case 2:
      if (isNumberEqual(v, -1))
        v = zero;
      else if (isNumberEqual(v, 0))
        v = empty;
      break;
    case 3:
      if (isNumberEqual(v, -1) || isNumberEqual(v, 0) || isEmptyText(v)) v = zero;
      break;
    default:
      break;
  }
  QString text = valueText(v);
  // A negative count (only reachable through the layout or the dialog) cannot be drawn as zeros: none.
  if (fillZero > 0) text = fillZeros(text, fillZero);
  if (shift > 0) text += QString(shift, u' ');
  return text;
}

int M_Degit::ShowSetDlg() {
  qint16 zeroMode = zeroMode_, shift = shift_, fillZero = fillZero_;
  const qint32 result = Call_dlg100(this, keta_, &zeroMode, &shift, &fillZero);
  // Whatever the answer, the dialog's values are taken as they came back, without normalising.
  zeroMode_ = zeroMode;
  shift_ = shift;
  fillZero_ = fillZero;
  DrawDegit();
  return result;
}

void M_Degit::setBaseForeColor(uint32_t c) {
  baseForeColor_ = c;
  DrawDegit();
}
void M_Degit::setDegitForeColor(uint32_t c) {
  degitForeColor_ = c;
  DrawDegit();
}
// The three rules only take effect at the next redraw.
void M_Degit::setFillZero(int16_t v) { fillZero_ = v > keta_ ? keta_ : v; }
void M_Degit::setZeroMode(int16_t v) { zeroMode_ = v >= 4 ? 0 : v; }
void M_Degit::setShift(int16_t v) {
  shift_ = v > keta_ - 1 ? int16_t(keta_ - 1) : v;
  if (shift_ < 0) shift_ = 0;
}
void M_Degit::setKeta(int16_t v) {
  keta_ = (v <= 0 || v >= 16) ? 4 : v;
  resizeToCells();
  DrawDegit();
}
void M_Degit::setDegitSize(int16_t v) {
  degitSize_ = (v >= 1 && v <= 3) ? v : 0;
  resizeToCells();
  DrawDegit();
}
void M_Degit::setDegitStyle(int16_t v) {
  degitStyle_ = v;
  DrawDegit();
}
void M_Degit::setValue(const QVariant& v) {
  value_ = v;
  DrawDegit();
}
void M_Degit::setBackColor(uint32_t c) {
  backColor_ = c;
  DrawDegit();
}

void M_Degit::ResetDegit(bool nMode) {
  const int16_t shift = shift_, zeroMode = zeroMode_, fillZero = fillZero_;
  setShift(0);
  setZeroMode(0);
  setFillZero(0);
  // With every rule off, "8" in every cell is the lamp test and the empty text leaves all cells dim.
  setValue(nMode ? QVariant(QString(std::max<int>(0, keta_), u'8')) : QVariant(QString()));
  setShift(shift);
  setZeroMode(zeroMode);
  setFillZero(fillZero);
}

namespace {
const QString kBaseFore = QStringLiteral("BaseForeColor"), kDegitFore = QStringLiteral("DegitForeColor"),
              kFillZero = QStringLiteral("FillZero"), kZeroMode = QStringLiteral("ZeroMode"),
              kShift = QStringLiteral("Shift"), kKeta = QStringLiteral("Keta"),
              kDegitSize = QStringLiteral("DegitSize"), kDegitStyle = QStringLiteral("DegitStyle"),
              kValue = QStringLiteral("Value"), kUserSet = QStringLiteral("UserSet"),
              kBackColor = QStringLiteral("BackColor");
}  // namespace

void M_Degit::ReadProperties(const QVariantMap& bag) {
  // Taken as stored: a layout may hold values the setters would refuse, and they stay as they are.
  auto colour = [&](const QString& key, uint32_t& field) {
    if (bag.contains(key)) field = uint32_t(bag.value(key).toLongLong());
  };
  auto int16 = [&](const QString& key, int16_t& field) {
    if (bag.contains(key)) field = int16_t(bag.value(key).toInt());
  };
  colour(kBaseFore, baseForeColor_);
  colour(kDegitFore, degitForeColor_);
  int16(kFillZero, fillZero_);
  int16(kZeroMode, zeroMode_);
  int16(kShift, shift_);
  int16(kKeta, keta_);
  int16(kDegitSize, degitSize_);
  int16(kDegitStyle, degitStyle_);
  if (bag.contains(kValue)) value_ = bag.value(kValue);
  if (bag.contains(kUserSet)) userSet_ = bag.value(kUserSet).toBool();
  colour(kBackColor, backColor_);
}

QVariantMap M_Degit::WriteProperties() const {
  QVariantMap bag;
  // Defaults are left out; a missing key reads back as the default.
  if (baseForeColor_ != 0x969696) bag.insert(kBaseFore, baseForeColor_);
  if (degitForeColor_ != 0x72D2F8) bag.insert(kDegitFore, degitForeColor_);
  if (fillZero_ != 0) bag.insert(kFillZero, fillZero_);
  if (zeroMode_ != 0) bag.insert(kZeroMode, zeroMode_);
  if (shift_ != 0) bag.insert(kShift, shift_);
  if (keta_ != 4) bag.insert(kKeta, keta_);
  if (degitSize_ != 0) bag.insert(kDegitSize, degitSize_);
  if (degitStyle_ != 0) bag.insert(kDegitStyle, degitStyle_);
  if (!isNumberEqual(value_, 0)) bag.insert(kValue, value_);
  if (!userSet_) bag.insert(kUserSet, userSet_);
  if (backColor_ != 0x808080) bag.insert(kBackColor, backColor_);
  return bag;
}

void M_Degit::resizeToCells() {
  const QSize c = cellSize(degitSize_);
  resize(c.width() * keta_, c.height());
}

void M_Degit::DrawDegit() {
  const double dpr = devicePixelRatioF();
  const QSize px(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
  const int keta = keta_;
  const QString t = keta > 0 ? shownText(value_, zeroMode_, fillZero_, shift_).right(keta) : QString();
  // A step sets every cell, most of them to what they already show: those are not drawn again.
  const DrawnFrom from{t,   backColor_, baseForeColor_, degitForeColor_, int16_t(keta), degitSize_, degitStyle_, profile_,
                       dpr, px,         width()};
  if (drawnFrom_ == from && face_.size() == px) return;
  drawnFrom_ = from;
  if (face_.size() != px || face_.devicePixelRatio() != dpr) {
    face_ = QImage(px, QImage::Format_RGB32);
    face_.setDevicePixelRatio(dpr);
  }
  face_.fill(colorRef(backColor_));

  if (keta > 0) {
    const int cellW = cellSize(degitSize_).width();
    const Glyph& g = glyphFor(designIndex(degitStyle_), sizeIndex(degitSize_), profile_, dpr);
    const QRgb dim = colorRef(baseForeColor_).rgb(), lit = colorRef(degitForeColor_).rgb();
    const auto cellX = [&](int logicalX) { return int(std::lround(logicalX * dpr)); };
    // Every cell that the face can show gets its dim "8"; cells past the face's edge are skipped.
    const int dimCells = std::min(keta, width() / std::max(1, cellW) + 1);
    for (int k = 0; k < dimCells; ++k)
      for (int s = 0; s < seg::Count; ++s) fillRuns(face_, g.runs[s], cellX(k * cellW), 0, dim);
    // The value ends at the right edge; each character advances by one cell, so it meets the dim row.
    const int x0 = width() - int(t.size()) * cellW;
    for (int j = 0; j < t.size(); ++j) {
      const int x = x0 + j * cellW;
      if (x + cellW <= 0) continue;
      const uint8_t bits = seg::segmentsOf(t[j].unicode());
      for (int s = 0; s < seg::Count; ++s)
        if (bits & seg::bit(s)) fillRuns(face_, g.runs[s], cellX(x), 0, lit);
    }
  }
  update();
}

void M_Degit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), face_);
}

void M_Degit::resizeEvent(QResizeEvent* e) {
  // Like a persistent picture, a face made larger keeps what it shows and is filled out with the
  // background; the next redraw paints it whole at the new size.
  const double dpr = face_.isNull() ? devicePixelRatioF() : face_.devicePixelRatio();
  const QSize px(int(std::lround(e->size().width() * dpr)), int(std::lround(e->size().height() * dpr)));
  if (face_.isNull() || face_.size() == px) return;
  QImage grown(px, QImage::Format_RGB32);
  grown.setDevicePixelRatio(dpr);
  grown.fill(colorRef(backColor_));
  QPainter p(&grown);
  p.drawImage(QPoint(0, 0), face_);
  p.end();
  face_ = grown;
}

// Only the left button opens the cell's settings; a right or middle double-click does nothing.
void M_Degit::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit DblClick();
}
