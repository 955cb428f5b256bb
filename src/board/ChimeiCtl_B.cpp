// ChimeiCtl_B: the stop-name dot matrix. Each character is written into a 16 x 16 scratch cell
// and every black pixel lights one dot of the canvas; a long name scrolls from a timer.
#include "board/ChimeiCtl_B.h"

#include <QElapsedTimer>
#include <QFontInfo>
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
  QImage canvas{kCanvasWidth, kDisplayHeight, QImage::Format_RGB32};
  int top = 0;
  QImage glyph{16, 16, QImage::Format_RGB32};
  QFont gothic = glyphFace(false, false), mincho = glyphFace(true, false);
  QFont lastFont = gothic;

  // The scroll state of the original control: -1 stop, 0 run. While it runs, the pass is either
  // in a wait (the window empty, the canvas below it) or rising step by step.
  int16_t scrollState = -1;
  bool waiting = false, firstWait = false;
  double waitStart = 0;  // time source ms at which the present wait began
  double nextStep = 0;   // time source ms of the next step
  double p = 0;          // the canvas top as the scroll computes it, in floating point
  QTimer timer;
  QElapsedTimer clock;
  std::function<qint64()> now;

  void clearCanvas() { canvas.fill(colorRef(back)); }
  void setCanvasHeight(int h) {
    if (canvas.height() != h) canvas = QImage(kCanvasWidth, h, QImage::Format_RGB32);
  }
};

ChimeiCtl_B::ChimeiCtl_B(QWidget* parent) : QWidget(parent), d(new Impl) {
  resize(35, 192);
  // Every pixel is painted by paintEvent: the board's picture underneath need not be drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  d->canvas.fill(colorRef(d->back));
  d->clock.start();
  d->now = [this] { return d->clock.elapsed(); };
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
  d->glyph.fill(Qt::white);
  if (text.isEmpty()) return;

  // Vertical writing: the long-vowel mark becomes a vertical stroke, brackets and arrows turn,
  // the two punctuation marks move from the lower left to the upper right of the cell.
  int dx = 0, dy = 0;
  bool transposed = false;
  QString written = text;
  if (text == QStringLiteral("ー")) {
    written = QStringLiteral("丨");
  } else if (text == QStringLiteral("申") || text == QStringLiteral("山")) {
    // As the original has it: only FontMode 0 and 2 shift, not the start-up value -1.
    dx = (d->fontMode == 0 || d->fontMode == 2) ? 1 : 0;
  } else if (transposedInVertical(text)) {
    transposed = true;
  } else if (text == QStringLiteral("。") || text == QStringLiteral("、")) {
    dx = 10;
    dy = -10;
  }

  const QFont& f = minchoFor(d->fontMode, firstCode(written)) ? d->mincho : d->gothic;
  d->lastFont = f;
  {
    QPainter gp(&d->glyph);
    gp.setRenderHint(QPainter::Antialiasing, false);
    gp.setRenderHint(QPainter::TextAntialiasing, false);
    gp.setFont(f);
    gp.setPen(Qt::black);
    // The original writes with the top-left of the line at (dx, dy); Qt places the baseline.
    gp.drawText(QPointF(dx, dy + QFontMetrics(f).ascent()), written);
  }

  const QRgb dot = colorRef(d->fore).rgb();
  const int w = d->canvas.width(), h = d->canvas.height();
  for (int j = 0; j < 16; ++j) {
    const QRgb* line = reinterpret_cast<const QRgb*>(d->glyph.constScanLine(j));
    for (int i = 0; i < 16; ++i) {
      if ((line[i] & 0xFFFFFF) != 0) continue;
      const int cx = transposed ? x + 2 * j : x + 2 * i;
      const int cy = transposed ? y + 2 * i : y + 2 * j;
      if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;  // off the canvas: lost
      reinterpret_cast<QRgb*>(d->canvas.scanLine(cy))[cx] = dot;
    }
  }
}

void ChimeiCtl_B::SetChimei(const QString& text) {
  // The original processes pending messages here; this one returns at once and never pumps
  // events, so callers may rely on nothing else running inside it.
  d->clearCanvas();
  if (text.isEmpty()) {
    // The scroll state stays as it is: a running scroll goes on moving the empty canvas.
    d->top = 0;
    update();
    return;
  }
  d->setCanvasHeight(kDisplayHeight);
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
    d->clearCanvas();
  } else {
    d->top = 0;
  }

  // Cells beyond the end of the text are empty and draw nothing, so k stops at the last pair.
  for (int k = 1; 2 * k - 1 <= n; ++k) {
    QString cell = sjis::decode(MidB_ASCII(bytes, 2 * k - 1, 2));
    // A cell holding half of a double-byte character: the half that decodes to nothing (the
    // replacement character) is left out; a trail byte that reads as a character of its own shows it.
    cell.remove(QChar(QChar::ReplacementCharacter));
    DrawDot16(2, offset + (k - 1) * pitch, cell);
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
  update();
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

const QImage& ChimeiCtl_B::canvas() const { return d->canvas; }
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

void ChimeiCtl_B::advance() {
  if (d->scrollState == -1) return;
  const double now = double(d->now());
  const int before = d->top;
  if (!d->waiting && now - d->nextStep > kMaxBacklogMs) d->nextStep = now - kMaxBacklogMs;
  for (;;) {
    if (d->waiting) {
      // ScrollStartWait is read afresh, as the running loop of the original reads it.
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
      if (d->top + d->canvas.height() <= -vh) {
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
  if (d->top != before) update();
  // Frames while rising; a seldom look while waiting (the timer is stopped when the scroll ends).
  if (d->timer.isActive()) {
    const double left = d->waitStart + std::max<int32_t>(0, d->wait) - now;
    const int interval = d->waiting ? std::clamp(int(std::ceil(left)), 1, kWaitPollMs) : kFrameMs;
    if (d->timer.interval() != interval) d->timer.setInterval(interval);
  }
}

void ChimeiCtl_B::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The control's own surface shows only where a flat viewport leaves it uncovered.
  p.fillRect(rect(), palette().color(QPalette::Button));
  const QRect vp = QRect(QPoint(0, 0), d->viewport) & rect();
  p.fillRect(vp, colorRef(d->back));
  // Copy only the visible part of the canvas; scaling on a high-density screen keeps square dots.
  const QRect onCanvas = vp.translated(0, -d->top) & d->canvas.rect();
  if (!onCanvas.isEmpty()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(onCanvas.translated(0, d->top), d->canvas, onCanvas);
  }
}
