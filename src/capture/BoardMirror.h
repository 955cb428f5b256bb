// A picture of the board that follows it live: whatever part of the board (or any control on it)
// paints on the screen is rendered again into this picture, so views beyond the board never make
// the board paint more than it does. While the board is not on the screen (minimised, hidden) it
// paints nothing, and the picture is rendered whole at the display's pace instead.
#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

class BoardMirror : public QObject {
  Q_OBJECT
 public:
  explicit BoardMirror(QWidget* board, QObject* parent = nullptr);
  ~BoardMirror() override;

  // The board at one pixel per pixel of its layout (RGB32, device pixel ratio 1).
  const QImage& image() const { return image_; }
  // Renders what has been painted since the last time now instead of at the next turn of the event
  // loop (tests, and a picture saved right after a change).
  void flush();
  // True while the board is being rendered into the picture (its controls then paint for the mirror,
  // not for the screen).
  bool rendering() const { return rendering_; }
  // Renders the whole board again.
  void refreshAll();
  // Brings the picture up to date for a frame taken now: what was painted since the last time, or,
  // while the board is off the screen (it paints nothing then), the whole board.
  void renderForFrame();
  // The board's shape: the pixels of its window (its mask); empty for the whole rectangle.
  QRegion shape() const;

 signals:
  // This part of the board (board coordinates) has changed in image().
  void changed(const QRect& rect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* w);
  void followExposure();
  QPointer<QWidget> board_;
  QImage image_;
  QRegion dirty_;
  QTimer flushTimer_;
  QTimer unexposedTimer_;  // renders the whole board while it is not on the screen
  QPointer<QWindow> window_;
  bool rendering_ = false;
};
