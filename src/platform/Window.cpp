// Window shapes, system moves, folder opening, the widget message box.
#include "Window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/MsgBox.h"

namespace win {
QPoint placeOnScreens(const QRect& r, const QList<QRect>& screens) {
  const QRect* nearest = nullptr;
  qint64 best = 0;
  for (const QRect& g : screens) {
    if (g.intersects(r)) return r.topLeft();
    const qint64 dx = std::max({0, g.left() - r.right(), r.left() - g.right()});
    const qint64 dy = std::max({0, g.top() - r.bottom(), r.top() - g.bottom()});
    if (!nearest || dx * dx + dy * dy < best) nearest = &g, best = dx * dx + dy * dy;
  }
  if (!nearest) return r.topLeft();
  const QRect& g = *nearest;
  return {std::max(g.left(), std::min(r.left(), g.right() - r.width() + 1)),
          std::max(g.top(), std::min(r.top(), g.bottom() - r.height() + 1))};
}

QPoint besideRect(const QSize& size, const QRect& a, const QRect& g) {
  const int gap = 8;
  auto clamp = [&](QPoint p) {
    p.setX(std::max(g.left(), std::min(p.x(), g.right() - size.width() + 1)));
    p.setY(std::max(g.top(), std::min(p.y(), g.bottom() - size.height() + 1)));
    return p;
  };
  const QPoint candidates[4] = {
      {a.left() - gap - size.width(), a.bottom() - size.height() + 1},  // left, bottoms aligned
      {a.right() - size.width() + 1, a.top() - gap - size.height()},    // above, right edges aligned
      {a.right() + 1 + gap, a.bottom() - size.height() + 1},            // right
      {a.right() - size.width() + 1, a.bottom() + 1 + gap},             // below
  };
  QPoint best;
  qint64 least = -1;
  for (const QPoint& c : candidates) {
    const QRect r(c, size);
    if (g.contains(r)) return c;
    const QPoint kept = clamp(c);
    const QRect covered = QRect(kept, size).intersected(a);
    const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
    if (least < 0 || area < least) least = area, best = kept;
  }
  return best;
}

namespace {
// The size of w's frame; before the first show the frame is unknown, and the window manager's
// title bar is allowed for.
QSize frameSize(QWidget* w) {
  w->ensurePolished();
  if (!w->isVisible() && !w->testAttribute(Qt::WA_Resized)) w->adjustSize();
  return w->isVisible() ? w->frameGeometry().size() : w->size() + QSize(0, 32);
}

// Moves w so its frame's top-left corner is at `at`.
void moveFrameTo(QWidget* w, QPoint at) { w->move(at + (w->pos() - w->frameGeometry().topLeft())); }

qint64 area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }
}  // namespace

void placeBeside(QWidget* w, const QWidget* anchor) {
  if (!w || !anchor) return;
  const QScreen* s = anchor->screen();
  if (!s) return;
  moveFrameTo(w, besideRect(frameSize(w), anchor->frameGeometry(), s->availableGeometry()));
}

QPoint clearOf(const QSize& size, const QList<QRect>& keepClear, const QRect& g) {
  const int gap = 8;
  auto clamp = [&](QPoint p) {
    p.setX(std::max(g.left(), std::min(p.x(), g.right() - size.width() + 1)));
    p.setY(std::max(g.top(), std::min(p.y(), g.bottom() - size.height() + 1)));
    return p;
  };
  // Beside each window to keep clear, the last first; then every place whose edges meet an edge of
  // the screen or of a window kept clear (a clear place, if there is one, can be slid to such a place).
  QList<QPoint> candidates;
  QList<int> xs{g.left(), g.right() - size.width() + 1}, ys{g.top(), g.bottom() - size.height() + 1};
  for (auto a = keepClear.crbegin(); a != keepClear.crend(); ++a) {
    candidates << QPoint(a->left() - gap - size.width(), a->bottom() - size.height() + 1)
               << QPoint(a->right() - size.width() + 1, a->top() - gap - size.height())
               << QPoint(a->right() + 1 + gap, a->bottom() - size.height() + 1)
               << QPoint(a->right() - size.width() + 1, a->bottom() + 1 + gap);
    xs << a->left() - gap - size.width() << a->right() + 1 + gap << a->left() << a->right() - size.width() + 1;
    ys << a->top() - gap - size.height() << a->bottom() + 1 + gap << a->top() << a->bottom() - size.height() + 1;
  }
  for (int y : ys)
    for (int x : xs) candidates << QPoint(x, y);
  // Each place's cost: how much of each window it covers, the first window counting before the rest.
  auto cost = [&](QPoint p) {
    QList<qint64> c;
    for (const QRect& a : keepClear) c << area(QRect(p, size).intersected(a));
    return c;
  };
  QPoint best;
  QList<qint64> least;
  for (const QPoint& c : candidates) {
    const QPoint kept = clamp(c);
    const QList<qint64> here = cost(kept);
    if (least.isEmpty() || here < least) least = here, best = kept;
    if (std::all_of(least.cbegin(), least.cend(), [](qint64 v) { return v == 0; })) break;
  }
  return best;
}

void placeClearOf(QWidget* w, const QList<const QWidget*>& keepClear, const QWidget* on) {
  if (!w || !on) return;
  const QScreen* s = on->screen();
  if (!s) return;
  QList<QRect> rects;
  for (const QWidget* k : keepClear)
    if (k && k->isVisible()) rects << k->frameGeometry();
  moveFrameTo(w, clearOf(frameSize(w), rects, s->availableGeometry()));
}

bool covers(const QWidget* w, const QList<const QWidget*>& others) {
  return std::any_of(others.cbegin(), others.cend(), [&](const QWidget* o) {
    return o && o->isVisible() && w->frameGeometry().intersects(o->frameGeometry());
  });
}

void moveOntoScreen(QWidget* w, QPoint pos) {
  QList<QRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) screens.append(s->availableGeometry());
  // The frame's size, and the offset of the frame from the position a move() sets.
  const QRect frame = w->frameGeometry();
  const QPoint offset = w->pos() - frame.topLeft();
  w->move(placeOnScreens(QRect(pos - offset, frame.size()), screens) + offset);
}

void setRoundRectRegion(QWidget* w, int left, int top, int right, int bottom, int ew, int eh) {
  // A 2 x 2 ellipse rounds just the corner pixel; build the region from rectangles so it stays exact.
  QRegion r(left, top, right - left, bottom - top);
  if (ew >= 2 && eh >= 2) {
    const int cx = ew / 2, cy = eh / 2;
    r -= QRegion(left, top, cx, cy);
    r -= QRegion(right - cx, top, cx, cy);
    r -= QRegion(left, bottom - cy, cx, cy);
    r -= QRegion(right - cx, bottom - cy, cx, cy);
  }
  w->setMask(r);
}

namespace {
int moveRequests = 0;
}

void startSystemMove(QWidget* w) {
  ++moveRequests;
  if (QWindow* h = w->windowHandle()) h->startSystemMove();
}

int systemMoveRequests() { return moveRequests; }

bool openFolder(const QString& localPath) {
  if (localPath.isEmpty()) return false;
  // A file would open in the program it is associated with; only folders are handed over.
  const QFileInfo fi(localPath);
  if (!fi.isDir()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

void installWidgetMsgBox() {
  setMsgBoxHandler([](const QString& prompt, int buttons, const QString& title) {
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (buttons & 0x70) {
      case mb::Critical: box.setIcon(QMessageBox::Critical); break;
      case mb::Question: box.setIcon(QMessageBox::Question); break;
      case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case mb::Information: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    switch (buttons & 7) {
      case mb::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case mb::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
      case QMessageBox::Yes: return int(mb::Yes);
      case QMessageBox::No: return int(mb::No);
      case QMessageBox::Cancel: return int(mb::Cancel);
      default: return int(mb::OK);
    }
  });
}
}  // namespace win
