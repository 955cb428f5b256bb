// M_Degit.  PLACEHOLDER: property storage only; the drawing comes with the digit cell's own work.
#include "board/M_Degit.h"

#include <QPainter>

#include "platform/Controls.h"

static M_Degit::Profile g_defaultProfile = M_Degit::Profile::Modern;
void M_Degit::setDefaultProfile(Profile p) { g_defaultProfile = p; }

M_Degit::M_Degit(QWidget* parent) : QWidget(parent), profile_(g_defaultProfile) { resize(52, 20); }

QSize M_Degit::cellSize(int s) {
  switch (s) {
    case 1: return {17, 26};
    case 2: return {19, 29};
    case 3: return {11, 15};
    default: return {13, 20};
  }
}
int M_Degit::ShowSetDlg() { return 0; }
void M_Degit::setBaseForeColor(uint32_t c) { baseForeColor_ = c; DrawDegit(); }
void M_Degit::setDegitForeColor(uint32_t c) { degitForeColor_ = c; DrawDegit(); }
void M_Degit::setFillZero(int16_t v) { fillZero_ = v > keta_ ? keta_ : v; }
void M_Degit::setZeroMode(int16_t v) { zeroMode_ = v >= 4 ? 0 : v; }
void M_Degit::setShift(int16_t v) { shift_ = qMax<int16_t>(0, qMin<int16_t>(v, keta_ - 1)); }
void M_Degit::setKeta(int16_t v) { keta_ = (v <= 0 || v >= 16) ? 4 : v; resizeToCells(); DrawDegit(); }
void M_Degit::setDegitSize(int16_t v) { degitSize_ = (v >= 1 && v <= 3) ? v : 0; resizeToCells(); DrawDegit(); }
void M_Degit::setDegitStyle(int16_t v) { degitStyle_ = v; DrawDegit(); }
void M_Degit::setValue(const QVariant& v) { value_ = v; DrawDegit(); }
void M_Degit::ResetDegit(bool n) { setValue(n ? QVariant(QString(keta_, QChar('8'))) : QVariant(QString())); }
void M_Degit::setBackColor(uint32_t c) { backColor_ = c; DrawDegit(); }
void M_Degit::ReadProperties(const QVariantMap& bag) {
  if (bag.contains("Keta")) keta_ = int16_t(bag.value("Keta").toInt());
  if (bag.contains("Value")) value_ = bag.value("Value");
  if (bag.contains("UserSet")) userSet_ = bag.value("UserSet").toBool();
}
QVariantMap M_Degit::WriteProperties() const { return {}; }
void M_Degit::resizeToCells() {
  const QSize c = cellSize(degitSize_);
  resize(c.width() * keta_, c.height());
}
void M_Degit::DrawDegit() {
  face_ = QImage(size(), QImage::Format_RGB32);
  face_.fill(colorRef(backColor_));
  QPainter p(&face_);
  p.setPen(colorRef(degitForeColor_));
  p.drawText(face_.rect(), Qt::AlignRight | Qt::AlignVCenter, value_.toString());
  update();
}
void M_Degit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, face_);
}
void M_Degit::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }
