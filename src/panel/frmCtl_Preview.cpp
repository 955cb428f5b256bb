// The ticket preview's side area and its copy on the control panel.
#include <QClipboard>
#include <QGuiApplication>
#include <utility>

#include "panel/frmCtl.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"

void frmCtl::Check4_Click() {
  const bool open = chk(Check4) == 1;
  // The side area lies beyond the closed width; only the width changes, the height stays.
  setFixedSize(tw(open ? 9000 : 5385), height());
  Check4->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
  Check4->setToolTip(open ? QStringLiteral("整理券プレビューを隠します")
                          : QStringLiteral("整理券プレビューを開きます"));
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
