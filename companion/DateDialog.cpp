// The date dialog: a modal calendar that fills the caller's date record when the operator confirms.
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/TZP4Res.h"

qint32 Call_dlg111(QWidget* owner, SYSTEMTIME* date) {
  if (!date) return 0;
  QDialog dlg(owner);
  dlg.setObjectName(QStringLiteral("dlg111"));
  dlg.setWindowTitle(QStringLiteral("日付の選択"));
  dlg.setWindowFlags(dlg.windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* cal = new QCalendarWidget(&dlg);
  cal->setObjectName(QStringLiteral("calendar"));
  cal->setGridVisible(true);
  cal->setFirstDayOfWeek(Qt::Sunday);
  // A record that already names a date opens on it; the caller's zeros open on today.
  const QDate given(date->wYear, date->wMonth, date->wDay);
  cal->setSelectedDate(given.isValid() ? given : QDate::currentDate());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(cal);
  layout->addWidget(buttons);
  if (dlg.exec() != QDialog::Accepted) return 0;
  const QDate d = cal->selectedDate();
  date->wYear = qint16(d.year());
  date->wMonth = qint16(d.month());
  date->wDay = qint16(d.day());
  date->wDayOfWeek = qint16(d.dayOfWeek() % 7);  // Sunday is 0
  return 1;
}
