// Small controls and values the windows are built from: twips, COLORREF colours, check values
// 0/1/2, option buttons whose groups may show no selection, colour buttons, picture boxes.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QWidget>
#include <cstdint>
#include <vector>

// Twips to pixels at 96 dpi (15 twips a pixel), one rounding rule everywhere (halves away from zero),
// worked in 64 bits so that any stored 32-bit position converts without overflow.
constexpr int tw(int64_t twips) { return int(twips >= 0 ? (twips * 2 + 15) / 30 : -((-twips * 2 + 15) / 30)); }
inline QRect twRect(int x, int y, int w, int h) { return QRect(tw(x), tw(y), tw(w), tw(h)); }
// Pixels to whole twips.
constexpr int pxToTw(int px) { return px * 15; }

// COLORREF (0x00BBGGRR) to and from QColor.
inline QColor colorRef(uint32_t ref) {
  return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
inline uint32_t toColorRef(const QColor& c) {
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
// (red, green, blue) as written in the layouts.
constexpr uint32_t rgbRef(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// Check values: 0 unchecked, 1 checked, 2 grey. Works for check boxes and toggle push buttons.
int chk(const QAbstractButton* b);
void setChk(QAbstractButton* b, int value);
// Option values: -1 selected, 0 not.
int opt(const QAbstractButton* b);
void setOpt(QAbstractButton* b, int value);

class OptionGroup;

// An option button: clicking a selected one keeps it selected; selecting it clears the others of
// its group; clearing it from code leaves the group with no selection.
class OptionButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit OptionButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
};

// An option button drawn as a push button that stays down.
class OptionToggle : public QPushButton {
  Q_OBJECT
 public:
  explicit OptionToggle(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
};

// Exclusivity of a set of option buttons, done by hand so that "none selected" is possible.
class OptionGroup : public QObject {
  Q_OBJECT
 public:
  explicit OptionGroup(QObject* parent = nullptr) : QObject(parent) {}
  void add(QAbstractButton* b);

 private:
  std::vector<QAbstractButton*> buttons_;
};

// A horizontal scroll bar whose maximum lies at the left end: position() runs from maximum() at the
// left to minimum() at the right, while the arrows and the trough work as on any scroll bar. Its
// positionChanged signal comes with every change, from the operator or from code.
class ReversedScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit ReversedScrollBar(QWidget* parent = nullptr);
  int position() const { return minimum() + maximum() - value(); }
  void setPosition(int p) { setValue(minimum() + maximum() - p); }
 signals:
  void positionChanged(int position);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// A push button whose face colour is a setting; the stored COLORREF is the value, never the palette.
class ColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ColorButton(QWidget* parent = nullptr);
  uint32_t faceColor() const { return color_; }
  void setFaceColor(uint32_t ref);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  uint32_t color_ = 0xC0C0C0;
};

// A picture box that keeps its drawing in an off-screen image and paints only from it.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr, QColor background = Qt::white);
  // The kept picture, to be drawn on.
  QImage& image() {
    clear_ = false;
    return image_;
  }
  const QImage& image() const { return image_; }
  // Clears the kept picture to the background colour; a picture already clear is not drawn again.
  void Cls();
  void setBackground(QColor c) {
    background_ = c;
    clear_ = false;
  }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  QColor background_;
  bool clear_ = true;  // the picture holds nothing but the background since it was last cleared
};

// Paints a push button's face from its style option but without the caption, for buttons that draw
// their own caption.
void paintBareFace(const QWidget* b, QPainter& p, QStyleOptionButton option);
// The colour a control's caption is drawn in, for its current enabled state.
QColor captionColor(const QWidget* w, QPalette::ColorRole role = QPalette::ButtonText);

// The largest pixel size, from f's own down to minPixels, at which text laid out in room with the
// given Qt::AlignmentFlag / Qt::TextFlag flags stays inside room; minPixels when none does.
int fittingPixelSize(const QFont& f, const QRect& room, int flags, const QString& text, int minPixels);

// Sets a flat face colour on a button (the panel's coloured buttons).
void setButtonFace(QAbstractButton* b, uint32_t ref, uint32_t textRef = 0x000000);
// Sets label colours: text, and background (or transparent when bg is negative).
void setLabelColors(QWidget* w, uint32_t fore, int64_t back = -1);
