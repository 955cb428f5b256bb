// ChimeiCtl_B.  PLACEHOLDER: keeps its properties and shows the name as plain text; the dot
// matrix and the scroll come with the stop-name display's own work.
#include "board/ChimeiCtl_B.h"

#include <QPainter>

#include "platform/Controls.h"

struct ChimeiCtl_B::Impl {
  uint32_t back = 0x404040, fore = 0x80C0FF;
  int16_t speed = 5, mode = 2, appearance = 1, fontMode = 0;
  int32_t wait = 1500;
  bool bold = false;
  QString text;
  QImage canvas{37, 192, QImage::Format_RGB32};
  std::function<qint64()> now;
};

ChimeiCtl_B::ChimeiCtl_B(QWidget* parent) : QWidget(parent), d(new Impl) { resize(35, 192); }
uint32_t ChimeiCtl_B::BackColor() const { return d->back; }
void ChimeiCtl_B::setBackColor(uint32_t c) { d->back = c; update(); }
uint32_t ChimeiCtl_B::ForeColor() const { return d->fore; }
void ChimeiCtl_B::setForeColor(uint32_t c) { d->fore = c; }
void ChimeiCtl_B::Refresh() { update(); }
int16_t ChimeiCtl_B::Speed() const { return d->speed; }
void ChimeiCtl_B::setSpeed(int16_t v) { d->speed = v; }
int32_t ChimeiCtl_B::ScrollStartWait() const { return d->wait; }
void ChimeiCtl_B::setScrollStartWait(int32_t ms) { d->wait = ms; }
void ChimeiCtl_B::DrawDot16(int, int, const QString&) {}
void ChimeiCtl_B::SetChimei(const QString& text) { d->text = text; update(); }
int16_t ChimeiCtl_B::Mode() const { return d->mode; }
void ChimeiCtl_B::setMode(int16_t v) { d->mode = v; }
int16_t ChimeiCtl_B::Appearance() const { return d->appearance; }
void ChimeiCtl_B::setAppearance(int16_t v) { d->appearance = v; }
int16_t ChimeiCtl_B::FontMode() const { return d->fontMode; }
void ChimeiCtl_B::setFontMode(int16_t v) { d->fontMode = v; }
bool ChimeiCtl_B::FontBold() const { return d->bold; }
void ChimeiCtl_B::setFontBold(bool v) { d->bold = v; }
void ChimeiCtl_B::ReadProperties(const QVariantMap&) {}
QVariantMap ChimeiCtl_B::WriteProperties() const { return {}; }
const QImage& ChimeiCtl_B::canvas() const { return d->canvas; }
int ChimeiCtl_B::canvasTop() const { return 0; }
QSize ChimeiCtl_B::viewportSize() const { return {36, 192}; }
bool ChimeiCtl_B::scrolling() const { return false; }
void ChimeiCtl_B::setTimeSource(std::function<qint64()> now) { d->now = std::move(now); }
void ChimeiCtl_B::advance() {}
void ChimeiCtl_B::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), colorRef(d->back));
  p.setPen(colorRef(d->fore));
  QString vertical;
  for (QChar c : d->text) vertical += QString(c) + '\n';
  p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, vertical);
}
