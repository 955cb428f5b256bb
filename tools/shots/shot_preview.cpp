// Pictures for the documentation: the two sample tickets, and the control panel with the ticket
// preview open. Usage: shot_preview <docs folder> <samples folder>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "board/Form1.h"
#include "forms.h"
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/ImageFile.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "settings/frmOption.h"

namespace {
bool save(const QImage& img, const QString& out) {
  QString why;
  if (saveImageFile(img, out, "PNG", &why)) return true;
  std::fprintf(stderr, "shot_preview: cannot write %s: %s\n", qPrintable(out), qPrintable(why));
  return false;
}

// One ticket drawn as the refresh draws it, enlarged three times so the print can be read.
bool ticketShot(const QString& plugin, const QString& out) {
  PlgInfo info;
  if (!TZ4_GetPlgInfo(sjis::encode(plugin), &info)) return false;
  QImage img(info.Width, info.Height, QImage::Format_RGB32);
  img.fill(Qt::white);
  TZ4_DrawSeiriken(sjis::encode(plugin), &img, sjis::encode(QStringLiteral("市役所前")),
                   sjis::encode(QStringLiteral("04-01-2024")), sjis::encode(QStringLiteral("08:15:00")), 12, 3, 3, -1);
  return save(img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation), out);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const QDir docs(QString::fromLocal8Bit(argv[1]));
  const QDir samples(QString::fromLocal8Bit(argv[2]));
  clk::setNow([] { return QDateTime(QDate(2024, 4, 1), QTime(8, 15, 0)); });
  bool ok =
      ticketShot(samples.filePath(QStringLiteral("plain.4SP")), docs.filePath(QStringLiteral("ticket-plain.png")));
  ok &=
      ticketShot(samples.filePath(QStringLiteral("barcode.4SP")), docs.filePath(QStringLiteral("ticket-barcode.png")));

  // The panel with the barcode plug-in chosen and the preview open, at the third stop of route 12
  // keyed in on the keypad (系統 1 2 区間 1 リセット, two steps) as a user does it.
  Form1& board = Forms::Form1();
  board.Form_Load();
  frmCtl& panel = Forms::frmCtl();
  frmOption& opt = Forms::frmOption();
  const QString plugin = samples.filePath(QStringLiteral("barcode.4SP"));
  ok &= opt.SetPlgin(plugin);
  opt.txtSeiriPlgDir->setText(plugin);
  setChk(opt.chkUseSeiriPrev, 1);
  opt.Text2[0]->setText(samples.path());
  panel.show();
  for (int k : {10, 1, 2, 11, 1}) panel.CommandButton1_Click(int16_t(k));
  panel.Command1_Click(1);
  for (int i = 0; i < 2; ++i) panel.Command2_Click(1);
  ok &= operation::trip().curStop() == 2;
  setChk(panel.Check4, 1);
  app.processEvents();
  ok &= save(panel.grab().toImage(), docs.filePath(QStringLiteral("preview-panel.png")));
  Forms::destroyAll();  // the windows go before the application object
  return ok ? 0 : 1;
}
