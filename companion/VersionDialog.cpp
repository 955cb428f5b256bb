// The modal version box: the program's text beside a small picture of the board's digits.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"

namespace {
QPixmap emblem() {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRoundedRect(QRectF(1, 1, 46, 46), 6, 6);
  // Without this the grey frame pen would also outline each segment and make it larger than its
  // given size.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(248, 210, 114));
  // A lit "8" of the board's segments.
  p.drawRect(18, 10, 12, 3);
  p.drawRect(18, 22, 12, 3);
  p.drawRect(18, 34, 12, 3);
  // The uprights fill the gaps between the bars: y 13 to 22 and 25 to 34, just left and right of
  // the bars' x 18 to 30.
  p.drawRect(15, 13, 3, 9);
  p.drawRect(30, 13, 3, 9);
  p.drawRect(15, 25, 3, 9);
  p.drawRect(30, 25, 3, 9);
  return pm;
}
}  // namespace

void Call_dlg110(QWidget* owner, qint32, const QByteArray& text) {
  QDialog dlg(owner);
  dlg.setWindowTitle(QCoreApplication::translate("VersionDialog", "バージョン情報"));
  // The labels, buttons and row start without a parent; the layout set on dlg adopts them, so they
  // are deleted with it.
  auto* icon = new QLabel;
  icon->setPixmap(emblem());
  icon->setAlignment(Qt::AlignTop);
  auto* body = new QLabel(sjis::decode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body->setObjectName(QStringLiteral("versionText"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  row->addWidget(body, 1);
  auto* col = new QVBoxLayout(&dlg);
  col->addLayout(row);
  col->addWidget(buttons);
  // Taken only once the layout is filled, since the hint comes from its contents. The width is at
  // least 320 and the height stays as hinted: 250x140 becomes 320x140.
  dlg.setFixedSize(dlg.sizeHint().expandedTo(QSize(320, 0)));
  dlg.exec();
}
