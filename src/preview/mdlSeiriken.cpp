// The numbered-ticket preview: SetPlgin and the plug-in page of the options dialog, the preview's
// side area on the control panel and the copy of the ticket to the clipboard.
#include "preview/mdlSeiriken.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <utility>

#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/ShiftJis.h"
#include "settings/frmOption.h"

namespace mdlSeiriken {
namespace {
struct {
  PictureBox* box = nullptr;
  QComboBox* companies = nullptr;
} thePreview;
}  // namespace

void attachPreview(PictureBox* box, QComboBox* companies) { thePreview = {box, companies}; }
QComboBox* previewCompanies() { return thePreview.companies; }


QStringList CapabilityLines(const PlgInfo& info) {
  auto mark = [](qint32 v) { return v == 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"); };
  QStringList lines;
  lines << QStringLiteral("日付の印字 ") + mark(info.DatePrint);
  lines << QStringLiteral("時刻の印字 ") + mark(info.TimePrint);
  lines << QStringLiteral("系統番号の印字 ") + mark(info.RouteNoPrint);
  lines << QStringLiteral("停名の印字 ") + mark(info.StopNamePrint);
  lines << QStringLiteral("バーコード印字 ") + mark(info.BarcodePrint);
  if (info.BarcodePrint == 1) {
    lines << QStringLiteral("バーコード本数 ---> ") + QString::number(info.BarcodeCount);
    lines << QStringLiteral("バーコード系統方式 ") +
                 (info.BarcodeMode == 1 ? QStringLiteral("---> 連番式") : QStringLiteral("---> 系統番号＋往復フラグ"));
    lines << QStringLiteral("設定可能な系統範囲 ") + QStringLiteral("---> 1 ～ ") + QString::number(info.MaxRoute);
    lines << QStringLiteral("停留所認識範囲 ---> ") + QString::number(info.StopFrom) + QStringLiteral(" ～ ") +
                 QString::number(info.StopTo);
  }
  // Company switching counts any number of entries, not only exactly one.
  lines << QStringLiteral("社名切り替え:") +
               (info.CorpSwitch >= 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"));
  return lines;
}

QString FixedDateText(const SYSTEMTIME& date) {
  return QStringLiteral("%1/%2/%3")
      .arg(date.wYear)
      .arg(date.wMonth, 2, 10, QLatin1Char('0'))
      .arg(date.wDay, 2, 10, QLatin1Char('0'));
}

}  // namespace mdlSeiriken

bool frmOption::SetPlgin(const QString& path) { return mdlSeiriken::ApplyPlugin(path, this, true); }

namespace mdlSeiriken {
bool ApplyPlugin(const QString& path, frmOption* dlg, bool panelToo) {
  if (path.isEmpty()) return false;
  const QByteArray p = sjis::encode(path);
  PlgInfo info;
  if (TZ4_GetPlgInfo(p, &info) == 0) return false;
  if (dlg) {
    TZ4_SetPlgComment(p, dlg->txtPlginComment);
    dlg->List1->clear();
    dlg->List1->addItems(CapabilityLines(info));
  }
  if (!panelToo) return true;
  if (!thePreview.box) return true;
  PictureBox* box = thePreview.box;
  const QSize old = box->size();
  box->resize(info.Width, info.Height);
  // A hidden panel gets its resize only when shown; the kept picture must have the ticket's size
  // now, for the refresh and the copy that may come first.
  if (!box->isVisible() && std::as_const(*box).image().size() != box->size()) {
    QResizeEvent e(box->size(), old);
    QCoreApplication::sendEvent(box, &e);
  }
  if (info.CorpSwitch >= 1 && thePreview.companies) TZ4_SetCorpAddList(p, thePreview.companies);
  return true;
}
}  // namespace mdlSeiriken

void frmOption::chkUseSeiriPrev_Click() {
  const bool on = chk(chkUseSeiriPrev) == 1;
  for (QGroupBox* f : {Frame10, Frame7}) {
    f->setEnabled(on);
    f->setVisible(on);
  }
}

void frmOption::Command1_Click() {
  const QByteArray filter = sjis::fileFilter({"整理券プラグイン(*.4SP)", "*.4SP"});
  const QString path =
      paths::fromCp932(Tz3FileDlg(this, 0, filter, QByteArray(), sjis::encode(QStringLiteral("プラグインの選択"))));
  if (path.isEmpty()) return;
  // The old plug-in's companies go even when the new one is refused; its list and notes stay.
  if (mdlSeiriken::previewCompanies()) mdlSeiriken::previewCompanies()->clear();
  if (SetPlgin(path))
    txtSeiriPlgDir->setText(path);
  else
    MsgBox(QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"), mb::OKOnly | mb::Critical,
           QStringLiteral("プラグインロードエラー"));
}

void frmOption::Command11_Click() {
  txtSeiriPlgDir->clear();
  txtPlginComment->clear();
  List1->clear();
}

void frmOption::Command7_Click() {
  SYSTEMTIME date;
  if (Call_dlg111(this, &date) == 0) return;
  Label10->setText(mdlSeiriken::FixedDateText(date));
}

