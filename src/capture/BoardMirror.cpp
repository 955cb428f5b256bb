// The board's live picture: paint events of the board and its controls mark what to render again.
#include "capture/BoardMirror.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

// Keeps a picture of the board by listening to its paint events instead of asking it to paint. The
// event filter sits on the board and its child widgets, gathers the painted areas in dirty_ and
// starts a zero timer, so the paints of one turn of the event loop are rendered by one flush(),
// which then emits changed(). While the window is not exposed, a 40 ms timer renders the whole
// board instead.
BoardMirror::BoardMirror(QWidget* board, QObject* parent) : QObject(parent), board_(board) {
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(0);
  connect(&flushTimer_, &QTimer::timeout, this, &BoardMirror::flush);
  unexposedTimer_.setInterval(40);
  connect(&unexposedTimer_, &QTimer::timeout, this, &BoardMirror::refreshAll);
  watch(board);
  followExposure();
  refreshAll();
}

void BoardMirror::followExposure() {
  if (!board_) return;
  QWindow* w = board_->windowHandle();
  // The native window can come into being after the board does, or be replaced, so the filter
  // moves along to the current one.
  if (w && w != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = w;
    w->installEventFilter(this);
  }
  const bool exposed = w && w->isExposed() && board_->isVisible();
  if (exposed)
    unexposedTimer_.stop();
  else if (!unexposedTimer_.isActive())
    unexposedTimer_.start();
}

BoardMirror::~BoardMirror() {
  if (window_) window_->removeEventFilter(this);
  if (!board_) return;
  board_->removeEventFilter(this);
  for (QWidget* w : board_->findChildren<QWidget*>()) w->removeEventFilter(this);
}

void BoardMirror::watch(QWidget* w) {
  // Qt keeps one installation of a filter per object, so watching the same widget again does not
  // double its events.
  w->installEventFilter(this);
  for (QObject* c : w->children())
    if (c->isWidgetType()) watch(static_cast<QWidget*>(c));
}

void BoardMirror::renderForFrame() {
  if (board_ && (!window_ || !window_->isExposed() || !board_->isVisible()))
    refreshAll();
  else
    flush();
}

QRegion BoardMirror::shape() const { return board_ ? board_->mask() : QRegion(); }

void BoardMirror::refreshAll() {
  if (!board_) return;
  dirty_ = QRegion(board_->rect());
  flush();
}

void BoardMirror::flush() {
  flushTimer_.stop();
  if (!board_ || dirty_.isEmpty()) return;
  if (image_.size() != board_->size()) {
    image_ = QImage(board_->size(), QImage::Format_RGB32);
    image_.fill(Qt::black);
    dirty_ = QRegion(board_->rect());
  }
  const QRegion region = dirty_ & board_->rect();
  // Emptied before rendering, so an area marked while receivers of changed() run is kept for the
  // next flush.
  dirty_ = QRegion();
  if (region.isEmpty()) return;
  // Rendering sends the controls paint events of its own: those are not the board's and must not
  // mark anything again.
  rendering_ = true;
  board_->render(&image_, region.boundingRect().topLeft(), region,
                 QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
  rendering_ = false;
  emit changed(region.boundingRect());
}

bool BoardMirror::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      // A filter sees the event before its receiver does; the zero timer puts the check after the
      // event has been handled.
      if (watched == board_ || watched == window_) QTimer::singleShot(0, this, &BoardMirror::followExposure);
      break;
    case QEvent::Paint:
      if (!rendering_ && board_ && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A child's region is in its own coordinates: for a child at (100, 20), its point (0, 0)
        // marks (100, 20) on the board.
        const QPoint offset = w == board_ ? QPoint() : w->mapTo(board_.data(), QPoint());
        dirty_ += static_cast<QPaintEvent*>(event)->region().translated(offset);
        if (!flushTimer_.isActive()) flushTimer_.start();
      }
      break;
    case QEvent::ChildAdded:
      if (QObject* c = static_cast<QChildEvent*>(event)->child(); c && c->isWidgetType())
        watch(static_cast<QWidget*>(c));
      break;
    default:
      break;
  }
  return false;
}
