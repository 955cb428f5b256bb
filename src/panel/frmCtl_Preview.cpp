// The ticket preview's side area and its copy on the control panel.
#include <QCoreApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"

// The window's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
namespace {
QString T(const char* japanese) { return QCoreApplication::translate("frmCtl", japanese); }
}  // namespace

void frmCtl::Check4_Click() {
  const bool open = chk(Check4) == 1;
  // The side area lies beyond the closed width; only the width changes, the height stays.
  setFixedSize(tw(open ? 9000 : 5385), height());
  // The grown panel stays on its screen: at the default place (the screen's bottom-right corner) it
  // moves left by what would be off the screen, and back again when the area closes, unless it was
  // moved meanwhile.
  if (open) {
    const QPoint before = pos();
    const QRect frame = frameGeometry();
    if (const QScreen* s = screen()) {
      const QRect g = s->availableGeometry();
      const int over = frame.right() - g.right();
      if (over > 0) move(before.x() - std::min(over, std::max(0, frame.left() - g.left())), before.y());
    }
    previewShift_ = pos() - before;
    previewPlace_ = pos();
  } else if (!previewShift_.isNull() && pos() == previewPlace_) {
    move(pos() - previewShift_);
    previewShift_ = {};
  }
  // The ticket of the stop shown now, at once, not only from the next step on.
  if (open && operation::trip().stopCount() > 0 && operation::trip().shown().row >= 1)
    drawPreview(operation::trip().shown());
  Check4->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
  Check4->setToolTip(open ? T("整理券プレビューを隠します")
                          : T("整理券プレビューを開きます"));
}

void frmCtl::MnuHideCopy_Click() {
  QClipboard* clip = QGuiApplication::clipboard();
  clip->clear();
  QImage picture = std::as_const(*picSeirikenPrev).image();
  // Nothing drawn yet: the box's own white, at the box's size.
  if (picture.isNull()) {
    picture = QImage(picSeirikenPrev->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(Qt::white);
  }
  clip->setImage(picture);
}
