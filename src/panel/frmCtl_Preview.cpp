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
// It sits right of the ticket, whose width the plug-in gives; beside the title when a wide ticket
// leaves no room there. With the feature off it says so inside the empty box.
void frmCtl::showCompany() {
  const QRect box = picSeirikenPrev->geometry();
  const int edge = tw(9000) - tw(90);  // the grown panel's right margin
  lblCompany->setWordWrap(true);
  if (options::values().SeirikenPrev.chkUseSeiriPrev != 1) {
    const QString text = TC("整理券プレビュー機能を使用しない設定です（設定...）");
    setLabelColors(lblCompany, 0x505050);
    lblCompany->setAlignment(Qt::AlignCenter);
    lblCompany->setGeometry(box.adjusted(tw(60), tw(60), -tw(60), -tw(60)));
    lblCompany->setText(text);
    lblCompany->setToolTip(text);
    lblCompany->raise();
    return;
  }
  QString text, name;
  if (Combo1->count() == 0) {
    text = name = TC("会社の切り替えがない整理券です");
  } else if (Combo1->currentIndex() < 0) {
    name = Combo1->itemText(0);
    text = TC("使用中の会社:\n%1\n一覧で未選択のため\n最初の会社です").arg(name);
  } else {
    name = Combo1->currentText();
    text = TC("使用中の会社:\n%1").arg(name);
  }
  setLabelColors(lblCompany, 0xFFFFFF);
  lblCompany->setToolTip(text);
  const int left = box.right() + 1 + tw(90);
  if (edge - left >= tw(1400)) {
    lblCompany->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCompany->setGeometry(left, box.top(), edge - left, box.height());
    lblCompany->setText(text);
    return;
  }
  const QRect title = Label4->geometry();
  const QRect row(title.right() + 1 + tw(60), title.top(), std::max(1, edge - title.right() - tw(60)), title.height());
  lblCompany->setWordWrap(false);
  lblCompany->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblCompany->setGeometry(row);
  lblCompany->setText(lblCompany->fontMetrics().elidedText(name, Qt::ElideRight, row.width()));  // all in the tip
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
