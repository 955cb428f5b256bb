// M_Degit: one seven-segment number field of a fare board (a dim "8" row under the lit value).
#pragma once
#include <QImage>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <optional>

class M_Degit : public QWidget {
  Q_OBJECT
 public:
  explicit M_Degit(QWidget* parent = nullptr);

  // Opens the per-cell settings dialog; returns 1 when confirmed.
  int ShowSetDlg();

  uint32_t BaseForeColor() const { return baseForeColor_; }
  void setBaseForeColor(uint32_t c);
  uint32_t DegitForeColor() const { return degitForeColor_; }
  void setDegitForeColor(uint32_t c);
  int16_t FillZero() const { return fillZero_; }
  void setFillZero(int16_t v);
  int16_t ZeroMode() const { return zeroMode_; }
  void setZeroMode(int16_t v);
  int16_t Shift() const { return shift_; }
  void setShift(int16_t v);
  int16_t Keta() const { return keta_; }
  void setKeta(int16_t v);
  int16_t DegitSize() const { return degitSize_; }
  void setDegitSize(int16_t v);
  int16_t DegitStyle() const { return degitStyle_; }
  void setDegitStyle(int16_t v);
  // A number (int or double QVariant) or a text (QString QVariant).
  QVariant Value() const { return value_; }
  void setValue(const QVariant& v);
  void ResetDegit(bool nMode);
  bool UserSet() const { return userSet_; }
  void setUserSet(bool v) { userSet_ = v; }
  // The window the control draws in (asking for it never turns the cell into a native window).
  WId hwnd() const { return effectiveWinId(); }
  uint32_t BackColor() const { return backColor_; }
  void setBackColor(uint32_t c);
  // BackColor, BaseForeColor and DegitForeColor, set in that order (as the options apply them).
  void setColours(uint32_t back, uint32_t base, uint32_t lit) {
    setBackColor(back);
    setBaseForeColor(base);
    setDegitForeColor(lit);
  }

  // The layout store: reading sets the fields directly (no normalisation, resizing or redraw).
  void ReadProperties(const QVariantMap& bag);
  QVariantMap WriteProperties() const;

  // The face as last drawn; it carries the screen's device pixel ratio (at ratio 1, one image pixel
  // per control pixel).
  const QImage& face() const { return face_; }

  // Rendering profiles: the modern one (no extra spacing, bold) and the old one (1 px, regular).
  enum class Profile { Modern, Legacy };
  Profile profile() const { return profile_; }
  // The profile for controls created from now on (tests reach the old profile through this).
  static void setDefaultProfile(Profile p);

  // Width and height in pixels of one cell of a size class.
  static QSize cellSize(int degitSize);
  // A pixel that segment s (seg::A..seg::G) of the k-th cell from the left always covers, in
  // device-independent pixels of a face that is exactly Keta cells wide (tests decode faces by it).
  static QPoint segmentCentre(int degitStyle, int degitSize, Profile profile, int cell, int segment);
  // The text that a redraw would show for value v under the rules, before the last Keta characters
  // are taken: zero mode, then zero filling, then the shift blanks.
  static QString shownText(const QVariant& v, int zeroMode, int fillZero, int shift);

 signals:
  void DblClick();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void DrawDegit();
  void resizeToCells();

  uint32_t baseForeColor_ = 0x969696;
  uint32_t degitForeColor_ = 0x72D2F8;
  int16_t fillZero_ = 0, zeroMode_ = 0, shift_ = 0, keta_ = 4, degitSize_ = 0, degitStyle_ = 0;
  QVariant value_ = QVariant(int(0));
  bool userSet_ = true;
  uint32_t backColor_ = 0x808080;
  Profile profile_;
  QImage face_;
  // Everything the face was last drawn from: a redraw from the same is skipped.
  struct DrawnFrom {
    QString text;
    uint32_t back = 0, dim = 0, lit = 0;
    int16_t keta = 0, size = 0, style = 0;
    Profile profile = Profile::Modern;
    double dpr = 0;
    QSize px;
    int width = 0;
    bool operator==(const DrawnFrom&) const = default;
  };
  std::optional<DrawnFrom> drawnFrom_;
};
