// The backlight applied to the board, the panel-picture reactions of the options dialog,
// and the picture loader with its failure numbers.
#include "preview/Backlight.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "board/Form1.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "settings/Options.h"
#include "settings/frmOption.h"

bool FileExist(const QString& path) { return paths::isNormalFile(path); }

namespace backlight {

QImage LoadPanelPicture(const QString& path) {
  if (path.isEmpty()) rtRaise(rt::BadFileName);
  if (!QFileInfo::exists(path)) rtRaise(rt::FileNotFound);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) rtRaise(rtFromFile(file));
  // The reader decides by the content, not the name: a renamed PNG still shows, a text file named
  // .bmp is refused as not a picture.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (!img.isNull()) return img;
  switch (reader.error()) {
    case QImageReader::FileNotFoundError:
      rtRaise(rt::FileNotFound);
    case QImageReader::DeviceError:
      rtRaise(rt::DeviceIo);
    default:
      rtRaise(rt::InvalidPicture);
  }
}

QString ErrorText(int number) {
  QString text = QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(number);
  switch (number) {
    case 7:
    case 28:
    case 51:
      text += QStringLiteral("　内部的なエラーです。Halvickへ報告してください。エラー場所：frmCtl.Option4_Click()");
      break;
    case 53:
    case 75:
    case 76:
      text += QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
      break;
    case 57:
    case 68:
      text += QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
      break;
    case 481:
      text += QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
      break;
    default:
      break;
  }
  return text;
}

}  // namespace backlight

namespace backlight {
void apply(Form1& board, int k) {
  const options::Record& opt = options::values();
  if (k < 0 || k > 2) return;
  const uint32_t colour = opt.Panel.Command5[k];
  // The "ユーザーパネル" button of each state's group: OFF, ON1, ON2.
  try {
    const int16_t user[3] = {opt.Panel.Option3_6, opt.Panel.Option3_2, opt.Panel.Option3_5};
    if (opt.Panel.Option3_1 != 0 && user[k] != 0) {
      const QString path = opt.Panel.txtSelectPanel[k];
      // A user panel that is not there (or not named) leaves the board as it is, without a word.
      if (FileExist(path)) board.setPicture(backlight::LoadPanelPicture(path));
    } else {
      board.setPicture(board.imgRes[k]);
    }
  } catch (const RtException& e) {
    MsgBox(backlight::ErrorText(e.number()), mb::OKOnly | mb::Critical, QStringLiteral("エラー"));
  }
  // The labels take the state's colour even after a failed picture.
  for (int i = 1; i <= 30; ++i) setLabelColors(board.lblSeiriNum[i], colour);
}
}  // namespace backlight

void frmOption::Option3_Click(int) {
  const bool each = !Option3[0]->isChecked();
  for (QGroupBox* f : Frame6) {
    f->setEnabled(each);
    f->setVisible(each);
  }
}

void frmOption::Command6_Click(int k) {
  if (k < 0 || k > 2) return;
  // PNG files load too (the reader goes by content); the chooser offers the three classic types.
  const QByteArray filter =
      sjis::fileFilter({"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif", "JPEG画像(*.jpg)", "*.jpg"});
  const QString path =
      paths::fromCp932(Tz3FileDlg(this, 0, filter, QByteArray(), sjis::encode(QStringLiteral("パネル画像の選択"))));
  if (!path.isEmpty()) txtSelectPanel[k]->setText(path);
}
