// The ticket preview's side area and its copy on the control panel.
#include <QCoreApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "operation/Trip.h"
#include "settings/Options.h"
#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"

// The window's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
namespace {
QString T(const char* japanese) { return QCoreApplication::translate("frmCtl", japanese); }
// The company shown beside the ticket has a context of its own.
QString TC(const char* japanese) { return QCoreApplication::translate("TicketPreview", japanese); }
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
  if (open) redrawShownTicket();
  showCompany();
  Check4->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
  Check4->setToolTip(open ? T("整理券プレビューを隠します")
                          : T("整理券プレビューを開きます"));
}

void frmCtl::redrawShownTicket() {
  const operation::Trip& trip = operation::trip();
  if (chk(Check4) == 1 && trip.stopCount() > 0 && trip.shown().row >= 1) drawPreview(trip.shown());
}

// Which company the ticket is drawn for, so the ticket's heading can be told from the list: the
// entry chosen, or the plug-in's first entry while none is chosen (the plug-in prints that one).
// It sits right of the ticket, whose width the plug-in gives.
void frmCtl::showCompany() {
  QString text;
  if (options::values().SeirikenPrev.chkUseSeiriPrev != 1) {
    text = TC("整理券プレビュー機能を使用しない設定です（設定...）");
  } else if (Combo1->count() == 0) {
    text = TC("会社の切り替えがない整理券です");
  } else if (Combo1->currentIndex() < 0) {
    text = TC("使用中の会社:\n%1\n（未選択のため最初の会社）").arg(Combo1->itemText(0));
  } else {
    text = TC("使用中の会社:\n%1").arg(Combo1->currentText());
  }
  lblCompany->setText(text);
  lblCompany->setToolTip(text);
  const QRect box = picSeirikenPrev->geometry();
  const int left = box.right() + 1 + tw(90);
  lblCompany->setGeometry(left, box.top(), std::max(tw(600), tw(9000) - tw(90) - left), box.height());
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
