// ChimeiCtl_B: the vertical 16-dot matrix that shows, and scrolls, the name of the next stop.
#pragma once
#include <QImage>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>

class ChimeiCtl_B : public QWidget {
  Q_OBJECT
 public:
  explicit ChimeiCtl_B(QWidget* parent = nullptr);
  ~ChimeiCtl_B() override;

  uint32_t BackColor() const;
  void setBackColor(uint32_t c);
  uint32_t ForeColor() const;
  void setForeColor(uint32_t c);
  void Refresh();
  int16_t Speed() const;
  void setSpeed(int16_t v);
  int32_t ScrollStartWait() const;
  void setScrollStartWait(int32_t ms);
  // Draws one cell (one full-width or two half-width characters) at canvas position (x, y).
  void DrawDot16(int x, int y, const QString& text);
  // Shows a stop name; returns at once, a long name then scrolls from a timer.
  void SetChimei(const QString& text);
  int16_t Mode() const;
  void setMode(int16_t v);
  int16_t Appearance() const;
  void setAppearance(int16_t v);
  int16_t FontMode() const;
  void setFontMode(int16_t v);
  bool FontBold() const;
  void setFontBold(bool v);

  void ReadProperties(const QVariantMap& bag);
  QVariantMap WriteProperties() const;

  // For tests and benchmarks.
  const QImage& canvas() const;
  int canvasTop() const;
  QSize viewportSize() const;
  bool scrolling() const;
  // The face the glyph cell wrote its last character in (a test checks it with QFontInfo).
  QFont glyphFont() const;
  // The time source of the scroll in milliseconds; tests step it by hand and call advance().
  // Set it before a scroll starts: a running scroll keeps the times it has already taken.
  void setTimeSource(std::function<qint64()> now);
  // Runs the scroll steps that are due by the time source's present time (the timer calls it).
  void advance();

 protected:
  void paintEvent(QPaintEvent*) override;
  // The part of the control that the viewport covers: all that a new name or a move repaints.
  QRect displayRect() const;

 private:
  struct Impl;
  Impl* d;
};
