// Option groups, colour buttons and picture boxes.
#include "Controls.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

int chk(const QAbstractButton* b) {
  // Qt numbers the states 0 unchecked, 1 partial, 2 checked; the settings number them 0, 1 checked, 2 grey.
  if (auto cb = qobject_cast<const QCheckBox*>(b)) {
    switch (cb->checkState()) {
      case Qt::Checked:
        return 1;
      case Qt::PartiallyChecked:
        return 2;
      default:
        return 0;
    }
  }
  return b->isChecked() ? 1 : 0;
}

void setChk(QAbstractButton* b, int value) {
  if (auto cb = qobject_cast<QCheckBox*>(b)) {
    if (value == 2) {
      cb->setTristate(true);
      cb->setCheckState(Qt::PartiallyChecked);
      // Grey is a restored value only: the next change, whoever makes it, ends the tristate again.
      QObject::connect(
          cb, &QCheckBox::stateChanged, cb, [cb] { cb->setTristate(false); }, Qt::SingleShotConnection);
    } else {
      cb->setCheckState(value ? Qt::Checked : Qt::Unchecked);
      cb->setTristate(false);  // the operator's clicks give only 0 and 1
    }
    return;
  }
  b->setChecked(value != 0);
}

int opt(const QAbstractButton* b) { return b->isChecked() ? -1 : 0; }

void setOpt(QAbstractButton* b, int value) { b->setChecked(value != 0); }

OptionButton::OptionButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setAutoExclusive(false);
}
void OptionButton::nextCheckState() { setChecked(true); }

OptionToggle::OptionToggle(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setCheckable(true);
  setAutoExclusive(false);
}
void OptionToggle::nextCheckState() { setChecked(true); }

void OptionGroup::add(QAbstractButton* b) {
  buttons_.push_back(b);
  connect(b, &QAbstractButton::toggled, this, [this, b](bool on) {
    if (!on) return;
    for (QAbstractButton* o : buttons_)
      if (o != b && o->isChecked()) o->setChecked(false);
  });
}

ReversedScrollBar::ReversedScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  connect(this, &QScrollBar::valueChanged, this, [this] { emit positionChanged(position()); });
}

// With the focus, ← and PageUp move the thumb to the left (a larger setting), → and PageDown to the right.
void ReversedScrollBar::keyPressEvent(QKeyEvent* e) {
  SliderAction a = SliderNoAction;
  switch (e->key()) {
    case Qt::Key_Left:
      a = SliderSingleStepSub;
      break;
    case Qt::Key_Right:
      a = SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      a = SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      a = SliderPageStepAdd;
      break;
    default:
      QScrollBar::keyPressEvent(e);
      return;
  }
  triggerAction(a);
  e->accept();
}

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) { setFaceColor(color_); }

void ColorButton::setFaceColor(uint32_t ref) {
  color_ = ref & 0xFFFFFF;
  update();
}

// The button's own face, and inside its frame the chosen colour exactly as stored.
void ColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton o;
  initStyleOption(&o);
  paintBareFace(this, p, o);
  const QRect inner = rect().adjusted(3, 3, -3, -3).translated(isDown() ? QPoint(1, 1) : QPoint());
  p.fillRect(inner, colorRef(color_));
}

PictureBox::PictureBox(QWidget* parent, QColor background) : QWidget(parent), background_(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::Cls() {
  if (image_.isNull() || clear_) return;
  image_.fill(background_);
  clear_ = true;
  update();
}

void PictureBox::resizeEvent(QResizeEvent*) {
  QImage next(size(), QImage::Format_RGB32);
  next.fill(background_);
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = next;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void paintBareFace(const QWidget* b, QPainter& p, QStyleOptionButton option) {
  option.text.clear();
  b->style()->drawControl(QStyle::CE_PushButton, &option, &p, b);
}

int fittingPixelSize(const QFont& f, const QRect& room, int flags, const QString& text, int minPixels) {
  QFont at = f;
  const int own = QFontInfo(f).pixelSize();
  for (int px = own; px > minPixels; --px) {
    at.setPixelSize(px);
    const QRect need = QFontMetrics(at).boundingRect(room, flags, text);
    if (need.width() <= room.width() && need.height() <= room.height()) return px;
  }
  return std::min(own, minPixels);
}

QColor captionColor(const QWidget* w, QPalette::ColorRole role) {
  return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

// The face colour and caption colour through the palette, which the style's own button painting
// reads; a disabled button keeps its face and greys its caption.
void setButtonFace(QAbstractButton* b, uint32_t ref, uint32_t textRef) {
  QPalette pal = b->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Button, colorRef(ref));
    pal.setColor(group, QPalette::ButtonText, colorRef(group == QPalette::Disabled ? 0x808080 : textRef));
  }
  b->setPalette(pal);
}

void setLabelColors(QWidget* w, uint32_t fore, int64_t back) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, colorRef(fore));
  pal.setColor(QPalette::Text, colorRef(fore));
  if (back >= 0) {
    pal.setColor(QPalette::Window, colorRef(uint32_t(back)));
    w->setAutoFillBackground(true);
  } else {
    w->setAutoFillBackground(false);
  }
  w->setPalette(pal);
}
