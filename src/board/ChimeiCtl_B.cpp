// ChimeiCtl_B: the stop-name dot matrix. Each character is written into a 16 x 16 scratch cell
// and every black pixel lights one dot of the canvas; a long name scrolls from a timer. The canvas
// is a description (the name's bytes, where its cells go, their colour and face) from which only the
// rows in the window are drawn, so neither memory nor time grows with the length of a name.
#include "board/ChimeiCtl_B.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"

namespace {
// The stored defaults of the layout store (a missing key reads as these).
constexpr uint32_t kDefBack = 8421504;  // &H808080
constexpr uint32_t kDefFore = 48895;    // &H00BEFF
constexpr int16_t kDefSpeed = 5, kDefMode = 2, kDefAppearance = 1, kDefFontMode = 0;
constexpr int32_t kDefWait = 1500;
constexpr bool kDefBold = false;

constexpr int kCanvasWidth = 37;
constexpr int kDisplayHeight = 192;
constexpr int kCellPitch = 32;  // cells of a long name, one under the other
// 2000 scroll steps a second: one step every half millisecond.
constexpr double kStepMs = 0.5;
// A time source that jumps far ahead (a suspended machine) is not replayed step by step beyond this.
constexpr double kMaxBacklogMs = 60000;
// Display frames: the scroll runs its due steps and repaints at most this often.
constexpr int kFrameMs = 16;
// The rendered glyphs kept for the next frames; a name seldom has more different characters.
constexpr int kGlyphCacheSize = 256;
// During a wait nothing moves: the timer looks in this seldom, yet soon enough to notice a
// ScrollStartWait shortened from the panel.
constexpr int kWaitPollMs = 250;

// Characters turned by a quarter for vertical writing: brackets, arrows, the wave dash and "=".
bool transposedInVertical(const QString& t) {
  static const QStringList kTurned = {
      QStringLiteral("（"), QStringLiteral("）"), QStringLiteral("『"), QStringLiteral("』"), QStringLiteral("〔"),
      QStringLiteral("〕"), QStringLiteral("「"), QStringLiteral("」"), QStringLiteral("［"), QStringLiteral("］"),
      QStringLiteral("＜"), QStringLiteral("＞"), QStringLiteral("｛"), QStringLiteral("｝"), QStringLiteral("〈"),
      QStringLiteral("〉"), QStringLiteral("《"), QStringLiteral("》"), QStringLiteral("【"), QStringLiteral("】"),
      QStringLiteral("～"), QStringLiteral("＝"), QStringLiteral("→"),  QStringLiteral("←"),  QStringLiteral("⇒"),
      QStringLiteral("⇔")};
  return kTurned.contains(t);
}

// The code page 932 code of the first character of t: a double-byte code as lead * 256 + trail,
// a single byte as its value.
struct SjisCode {
  int code = 0;
  bool doubleByte = false;
};
SjisCode firstCode(const QString& t) {
  if (t.isEmpty()) return {};
  const int len = (t.size() > 1 && t.at(0).isHighSurrogate() && t.at(1).isLowSurrogate()) ? 2 : 1;
  const QByteArray b = sjis::encode(t.left(len));
  if (b.size() >= 2) return {(uchar(b[0]) << 8) | uchar(b[1]), true};
  if (b.size() == 1) return {uchar(b[0]), false};
  return {};
}

// The face of the FontMode table: true for "ＭＳ 明朝", false for "ＭＳ ゴシック".
bool minchoFor(int16_t fontMode, const SjisCode& c) {
  const bool below889F = c.doubleByte && c.code < 0x889F;
  const bool alnum = c.doubleByte && c.code >= 0x824F && c.code <= 0x829A;
  switch (fontMode) {
    case 1:
      return true;
    case 2:
      return below889F;
    case 3:
      return !below889F;
    case 4:
      return !alnum;
    default:
      return false;
  }
}

// One character as the 16 x 16 scratch cell shows it: bit i of rows[j] is the black pixel (i, j).
struct Glyph {
  std::array<uint16_t, 16> rows{};
  bool transposed = false;
};

// What the canvas holds: stamps of cells, each with the colour, face choice and boldness it was
// drawn with (a later change of them leaves drawn dots as they are).
struct Stamp {
  int x = 0, y = 0;
  QString text;
  uint32_t fore = 0;
  int16_t fontMode = 0;
  bool bold = false;
};

// A stop name laid out on the canvas: cell k (1-based) from bytes 2k - 1 and 2k, at y offset +
// (k - 1) * pitch. The cells are read from the bytes only when their rows are drawn.
struct Layout {
  QByteArray bytes;
  int cells = 0, offset = 0, pitch = 0;
  uint32_t fore = 0;
  int16_t fontMode = 0;
  bool bold = false;
  QString cell(int k) const {
    QString c = sjis::decode(MidB_ASCII(bytes, 2 * k - 1, 2));
    // A cell holding half of a double-byte character: the half that decodes to nothing (the
    // replacement character) is left out; a trail byte that reads as a character of its own shows it.
    c.remove(QChar(QChar::ReplacementCharacter));
    return c;
  }
};

QFont glyphFace(bool mincho, bool bold) {
  QFont f = jfont(mincho ? JFace::Mincho : JFace::Gothic, 16, bold);
  // Only exactly black pixels light a dot: the cell is written without any smoothing.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  return f;
}
}  // namespace

struct ChimeiCtl_B::Impl {
  uint32_t back = 0x404040, fore = 0x80C0FF;
  int16_t speed = kDefSpeed, mode = kDefMode, appearance = kDefAppearance, fontMode = kDefFontMode;
  int32_t wait = kDefWait;
  bool bold = kDefBold;

  QSize viewport{36, kDisplayHeight};
  int canvasHeight = kDisplayHeight;
  Layout layout;
  std::vector<Stamp> stamps;  // cells drawn one by one, over the layout
  int top = 0;
  QImage glyphCell{16, 16, QImage::Format_RGB32};
  QHash<QString, Glyph> glyphs;
  // The glyphs of the layout's cells by cell number, for the cells the window has shown lately:
  // a frame of the scroll then reads neither the name's bytes nor the glyph cache's keys.
  QHash<int, Glyph> cellGlyphs;
  QFont gothic = glyphFace(false, false), mincho = glyphFace(true, false);
  QFont lastFont = gothic;
  // The rows of the canvas in the window, drawn when the window shows other rows or the canvas changed.
  QImage window;
  int windowTop = INT_MIN;
  mutable QImage whole;  // the whole canvas, drawn only when asked for

  // The scroll state: -1 stop, 0 run. While it runs, the pass is either in a wait (the window
  // empty, the canvas below it) or rising step by step.
  int16_t scrollState = -1;
  bool waiting = false, firstWait = false;
  double waitStart = 0;  // time source ms at which the present wait began
  double nextStep = 0;   // time source ms of the next step
  double p = 0;          // the canvas top as the scroll computes it, in floating point
  QTimer timer;
  QElapsedTimer clock;
  std::function<qint64()> now;

  void clearCanvas() {
    layout = Layout{};
    cellGlyphs.clear();
    stamps.clear();
    windowTop = INT_MIN;
  }
  void setCanvasHeight(int h) {
    canvasHeight = h;
    windowTop = INT_MIN;
  }
  const QFont& face(bool isMincho, bool isBold) {
    if (isBold == bold) return isMincho ? mincho : gothic;
    static const QFont g[2] = {glyphFace(false, false), glyphFace(false, true)};
    static const QFont m[2] = {glyphFace(true, false), glyphFace(true, true)};
    return isMincho ? m[isBold] : g[isBold];
  }
  const Glyph& glyph(const QString& text, int16_t mode, bool isBold);
  void plot(QImage& into, int rowFrom, int x, int y, const Glyph& g, uint32_t colour) const;
  void render(QImage& into, int rowFrom);
};

// Writes text into the 16 x 16 cell the way the board's dot matrix reads it.
const Glyph& ChimeiCtl_B::Impl::glyph(const QString& text, int16_t mode, bool isBold) {
  const QString key = QString::number(mode) + QLatin1Char(isBold ? 'b' : 'n') + text;
  if (auto it = glyphs.constFind(key); it != glyphs.constEnd()) return *it;
  if (glyphs.size() >= kGlyphCacheSize) glyphs.clear();
  Glyph g;
  glyphCell.fill(Qt::white);
  if (!text.isEmpty()) {
    // Vertical writing: the long-vowel mark becomes a vertical stroke, brackets and arrows turn,
    // the two punctuation marks move from the lower left to the upper right of the cell.
    int dx = 0, dy = 0;
    QString written = text;
    if (text == QStringLiteral("ー")) {
      written = QStringLiteral("丨");
    } else if (text == QStringLiteral("申") || text == QStringLiteral("山")) {
      // Only FontMode 0 and 2 shift these two, not the start-up value -1.
      dx = (mode == 0 || mode == 2) ? 1 : 0;
    } else if (transposedInVertical(text)) {
      g.transposed = true;
    } else if (text == QStringLiteral("。") || text == QStringLiteral("、")) {
      dx = 10;
      dy = -10;
    }
    const QFont& f = face(minchoFor(mode, firstCode(written)), isBold);
    QPainter gp(&glyphCell);
    gp.setRenderHint(QPainter::Antialiasing, false);
    gp.setRenderHint(QPainter::TextAntialiasing, false);
    gp.setFont(f);
    gp.setPen(Qt::black);
    // The line's top-left goes to (dx, dy); Qt places the baseline.
    gp.drawText(QPointF(dx, dy + QFontMetrics(f).ascent()), written);
    gp.end();
    for (int j = 0; j < 16; ++j) {
      const QRgb* line = reinterpret_cast<const QRgb*>(glyphCell.constScanLine(j));
      for (int i = 0; i < 16; ++i)
        if ((line[i] & 0xFFFFFF) == 0) g.rows[size_t(j)] |= uint16_t(1u << i);
    }
  }
  return *glyphs.insert(key, g);
}

// Lights the glyph's dots at canvas position (x, y) in an image that shows canvas rows from rowFrom
// on; dots beyond the canvas are lost.
void ChimeiCtl_B::Impl::plot(QImage& into, int rowFrom, int x, int y, const Glyph& g, uint32_t colour) const {
  const QRgb dot = colorRef(colour).rgb();
  const int rowTo = std::min(canvasHeight, rowFrom + into.height());
  for (int j = 0; j < 16; ++j) {
    const uint16_t bits = g.rows[size_t(j)];
    if (!bits) continue;
    for (int i = 0; i < 16; ++i) {
      if (!(bits & (1u << i))) continue;
      const int cx = g.transposed ? x + 2 * j : x + 2 * i;
      const int cy = g.transposed ? y + 2 * i : y + 2 * j;
      if (cx < 0 || cy < 0 || cx >= kCanvasWidth || cy < rowFrom || cy >= rowTo) continue;
      reinterpret_cast<QRgb*>(into.scanLine(cy - rowFrom))[cx] = dot;
    }
  }
}

// Draws the canvas rows rowFrom .. rowFrom + height - 1 into the image: the background, then only
// the cells that reach those rows.
void ChimeiCtl_B::Impl::render(QImage& into, int rowFrom) {
  into.fill(colorRef(back));
  const int rowTo = rowFrom + into.height();
  const Layout& l = layout;
  if (l.cells > 0) {
    int first = 0, last = l.cells - 1;
    if (l.pitch > 0) {
      // A cell's dots take the 31 rows from its top.
      first = std::max(first, int(std::ceil(double(rowFrom - 30 - l.offset) / l.pitch)));
      last = std::min(last, int(std::floor(double(rowTo - 1 - l.offset) / l.pitch)));
    }
    for (int k = first; k <= last; ++k) {
      auto it = cellGlyphs.constFind(k);
      if (it == cellGlyphs.constEnd()) {
        if (cellGlyphs.size() >= kGlyphCacheSize) cellGlyphs.clear();
        it = cellGlyphs.insert(k, glyph(l.cell(k + 1), l.fontMode, l.bold));
      }
      plot(into, rowFrom, 2, l.offset + k * l.pitch, *it, l.fore);
    }
  }
  for (const Stamp& s : stamps) plot(into, rowFrom, s.x, s.y, glyph(s.text, s.fontMode, s.bold), s.fore);
}

ChimeiCtl_B::ChimeiCtl_B(QWidget* parent) : QWidget(parent), d(new Impl) {
  resize(35, 192);
  // Every pixel is painted by paintEvent: the board's picture underneath need not be drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  d->clock.start();
  d->now = [this] { return d->clock.elapsed(); };
  d->timer.setTimerType(Qt::PreciseTimer);
  d->timer.setInterval(kFrameMs);
  connect(&d->timer, &QTimer::timeout, this, &ChimeiCtl_B::advance);
}

ChimeiCtl_B::~ChimeiCtl_B() { delete d; }

uint32_t ChimeiCtl_B::BackColor() const { return d->back; }
void ChimeiCtl_B::setBackColor(uint32_t c) {
  d->back = c;
  d->clearCanvas();
  update();
}
uint32_t ChimeiCtl_B::ForeColor() const { return d->fore; }
void ChimeiCtl_B::setForeColor(uint32_t c) { d->fore = c; }
void ChimeiCtl_B::Refresh() { update(); }
int16_t ChimeiCtl_B::Speed() const { return d->speed; }
void ChimeiCtl_B::setSpeed(int16_t v) { d->speed = v; }
int32_t ChimeiCtl_B::ScrollStartWait() const { return d->wait; }
void ChimeiCtl_B::setScrollStartWait(int32_t ms) { d->wait = ms; }

void ChimeiCtl_B::DrawDot16(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  d->lastFont =
      d->face(minchoFor(d->fontMode, firstCode(text == QStringLiteral("ー") ? QStringLiteral("丨") : text)), d->bold);
  d->stamps.push_back({x, y, text, d->fore, d->fontMode, d->bold});
  d->windowTop = INT_MIN;
  update(displayRect());
}

void ChimeiCtl_B::SetChimei(const QString& text) {
  // Returns at once and never processes events, so callers may rely on nothing else running inside it.
  d->clearCanvas();
  if (text.isEmpty()) {
    // The scroll state stays as it is: a running scroll goes on moving the empty canvas, which
    // keeps its height.
    d->top = 0;
    update(displayRect());
    return;
  }
  const QByteArray bytes = sjis::encode(text);
  const int n = LenB_ASCII(bytes);
  d->top = d->viewport.height();
  const int b = n / 2;

  int offset = 0, pitch = 0;
  switch (b) {
    case 0:
      offset = 0, pitch = 0;
      break;
    case 1:
      offset = 80, pitch = 0;
      break;
    case 2:
      offset = d->mode == 2 ? 48 : 32, pitch = d->mode == 2 ? 64 : 96;
      break;
    case 3:
      offset = 16, pitch = 64;
      break;
    case 4:
      offset = 8, pitch = 48;
      break;
    case 5:
      offset = 4, pitch = 38;
      break;
    default:
      offset = 0, pitch = kCellPitch;
      break;
  }
  if (b >= 7) {
    d->setCanvasHeight(kCellPitch * b);
  } else {
    d->setCanvasHeight(kDisplayHeight);
    d->top = 0;
  }

  // Cells beyond the end of the text are empty and draw nothing, so k stops at the last pair.
  Layout& l = d->layout;
  l.bytes = bytes;
  l.cells = (n + 1) / 2;
  l.offset = offset;
  l.pitch = pitch;
  l.fore = d->fore;
  l.fontMode = d->fontMode;
  l.bold = d->bold;
  for (int k = l.cells; k >= 1; --k) {
    // The face of the last character written, as the glyph cell would report it.
    const QString cell = l.cell(k);
    if (cell.isEmpty()) continue;
    d->lastFont =
        d->face(minchoFor(l.fontMode, firstCode(cell == QStringLiteral("ー") ? QStringLiteral("丨") : cell)), l.bold);
    break;
  }

  d->scrollState = -1;
  d->timer.stop();
  if (b >= 7) {
    // The pass starts with the wait: the canvas lies below the window, the window is empty.
    d->scrollState = 0;
    d->waiting = true;
    d->firstWait = true;
    d->waitStart = double(d->now());
    d->timer.start(std::clamp<int32_t>(d->wait, 1, kWaitPollMs));
  }
  update(displayRect());
}

int16_t ChimeiCtl_B::Mode() const { return d->mode; }
void ChimeiCtl_B::setMode(int16_t v) { d->mode = v; }
int16_t ChimeiCtl_B::Appearance() const { return d->appearance; }
void ChimeiCtl_B::setAppearance(int16_t v) {
  d->appearance = v;
  d->clearCanvas();
  d->viewport = v == 0 ? QSize(35, 185) : QSize(37, 195);
  update();
}
int16_t ChimeiCtl_B::FontMode() const { return d->fontMode; }
void ChimeiCtl_B::setFontMode(int16_t v) { d->fontMode = v; }
bool ChimeiCtl_B::FontBold() const { return d->bold; }
void ChimeiCtl_B::setFontBold(bool v) {
  d->bold = v;
  d->gothic = glyphFace(false, v);
  d->mincho = glyphFace(true, v);
}

void ChimeiCtl_B::ReadProperties(const QVariantMap& bag) {
  // Reading sets the fields as they were stored; nothing is drawn and the viewport keeps its size.
  d->back = bag.value(QStringLiteral("BackColor"), kDefBack).toUInt();
  d->fore = bag.value(QStringLiteral("ForeColor"), kDefFore).toUInt();
  d->speed = int16_t(bag.value(QStringLiteral("Speed"), kDefSpeed).toInt());
  d->wait = bag.value(QStringLiteral("ScrollStartWait"), kDefWait).toInt();
  d->mode = int16_t(bag.value(QStringLiteral("Mode"), kDefMode).toInt());
  d->appearance = int16_t(bag.value(QStringLiteral("Appearance"), kDefAppearance).toInt());
  d->fontMode = int16_t(bag.value(QStringLiteral("FontMode"), kDefFontMode).toInt());
  d->bold = bag.value(QStringLiteral("FontBold"), kDefBold).toBool();
  d->gothic = glyphFace(false, d->bold);
  d->mincho = glyphFace(true, d->bold);
  // The canvas takes its new background (it holds no dots yet when a window reads its layout).
  d->clearCanvas();
  update();
}

QVariantMap ChimeiCtl_B::WriteProperties() const {
  QVariantMap bag;
  if (d->back != kDefBack) bag.insert(QStringLiteral("BackColor"), d->back);
  if (d->fore != kDefFore) bag.insert(QStringLiteral("ForeColor"), d->fore);
  if (d->speed != kDefSpeed) bag.insert(QStringLiteral("Speed"), d->speed);
  if (d->wait != kDefWait) bag.insert(QStringLiteral("ScrollStartWait"), d->wait);
  if (d->mode != kDefMode) bag.insert(QStringLiteral("Mode"), d->mode);
  if (d->appearance != kDefAppearance) bag.insert(QStringLiteral("Appearance"), d->appearance);
  if (d->fontMode != kDefFontMode) bag.insert(QStringLiteral("FontMode"), d->fontMode);
  if (d->bold != kDefBold) bag.insert(QStringLiteral("FontBold"), d->bold);
  return bag;
}

const QImage& ChimeiCtl_B::canvas() const {
  d->whole = QImage(kCanvasWidth, d->canvasHeight, QImage::Format_RGB32);
  d->render(d->whole, 0);
  return d->whole;
}
int ChimeiCtl_B::canvasTop() const { return d->top; }
QSize ChimeiCtl_B::viewportSize() const { return d->viewport; }
bool ChimeiCtl_B::scrolling() const { return d->scrollState != -1; }
QFont ChimeiCtl_B::glyphFont() const { return d->lastFont; }
void ChimeiCtl_B::setTimeSource(std::function<qint64()> now) {
  if (now) {
    d->now = std::move(now);
  } else {
    d->now = [this] { return d->clock.elapsed(); };
  }
}

QRect ChimeiCtl_B::displayRect() const { return QRect(QPoint(0, 0), d->viewport) & rect(); }

void ChimeiCtl_B::advance() {
  if (d->scrollState == -1) return;
  const double now = double(d->now());
  const int before = d->top;
  if (!d->waiting && now - d->nextStep > kMaxBacklogMs) d->nextStep = now - kMaxBacklogMs;
  for (;;) {
    if (d->waiting) {
      // ScrollStartWait is read afresh, so a wait shortened from the panel ends at once.
      const double end = d->waitStart + std::max<int32_t>(0, d->wait);
      if (now < end) break;
      d->waiting = false;
      if (d->firstWait && d->speed == 0) d->speed = 1;  // a scroll never starts standing still
      d->firstWait = false;
      d->p = d->viewport.height();
      d->top = d->viewport.height();
      d->nextStep = std::max(end, now - kMaxBacklogMs) + kStepMs;
    }
    while (d->nextStep <= now) {
      d->p -= d->speed / 200.0;
      d->top = int(std::lround(d->p));
      const double at = d->nextStep;
      d->nextStep += kStepMs;
      const int vh = d->viewport.height();
      if (d->top + d->canvasHeight <= -vh) {
        // The name has left at the top and the window stayed empty one more height: wait again.
        d->top = vh;
        d->p = vh;
        d->waiting = true;
        d->waitStart = at;
        break;
      }
    }
    if (!d->waiting) break;
  }
  // Only a move by a whole pixel shows; the display's own area is all that is drawn again, at once
  // (no request through the event queue, which would wake the event loop once more per frame).
  if (d->top != before) repaint(displayRect());
  if (d->timer.isActive()) {
    int interval = kFrameMs;
    if (d->waiting) {
      // A wait: look in seldom, and at its end.
      const double left = d->waitStart + std::max<int32_t>(0, d->wait) - now;
      interval = std::clamp(int(std::ceil(left)), 1, kWaitPollMs);
    } else if (d->speed > 0 && 100.0 / d->speed > kFrameMs) {
      // Slower than a pixel a frame: wake exactly when the name moves on by the next whole pixel,
      // so the moves come evenly spaced instead of in frames that move and frames that do not.
      double p = d->p, at = d->nextStep;
      const int top = d->top;
      int steps = 0;
      for (; steps < 2 * kWaitPollMs; ++steps, at += kStepMs) {
        p -= d->speed / 200.0;
        if (int(std::lround(p)) != top) break;
      }
      interval = std::clamp(int(std::ceil(at - now)), 1, kWaitPollMs);
    }
    if (d->timer.interval() != interval) d->timer.setInterval(interval);
  }
}

void ChimeiCtl_B::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect vp = displayRect();
  // The control's own surface shows only where a flat viewport leaves it uncovered.
  const QRegion surface = QRegion(e->rect()) - vp;
  for (const QRect& r : surface) p.fillRect(r, palette().color(QPalette::Button));
  if (!e->rect().intersects(vp)) return;
  // The window's rows of the canvas, drawn afresh only when the name moved or changed.
  const int vh = d->viewport.height();
  if (d->window.height() != vh) d->window = QImage(kCanvasWidth, vh, QImage::Format_RGB32), d->windowTop = INT_MIN;
  if (d->windowTop != d->top) {
    d->render(d->window, -d->top);
    d->windowTop = d->top;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(vp, d->window, vp);
}
