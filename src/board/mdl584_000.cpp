// The main board module: resetting the fare cells, the built-in defaults, the ticket-number labels.
#include "board/mdl584_000.h"

#include "board/Form1.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/RtError.h"
#include "settings/Options.h"
#include "settings/frmOption.h"

namespace mdl584_000 {
// Brings the board's fare cells and ticket-number labels, both counted from 1 to 30, into a chosen
// state and puts back the built-in look. The functions work on the board passed in; the defaults
// go to the options as well. SeirikenNumSet is driven by a style number, which decides whether
// label 1 takes a number, words or nothing while the other labels count on.
void ResetAllDegit(Form1& board) {
  for (int i = 1; i <= 30; ++i) {
    board.Degit[i]->setDegitStyle(1);
    board.Degit[i]->ResetDegit(false);
  }
}

void SetDefaultProp(Form1& board) {
  options::setCheck1(1);
  options::setPanelColours(rgbRef(255, 255, 255), 0xC0FFC0, 0x80C0FF);
  board.setPicture(board.imgRes[0]);
  board.imgRes[1] = board.imgRes[0];
  board.imgRes[2] = board.imgRes[0];
  frmOption::SetProp();
}

namespace {
QString fullWidth(const QString& ascii) {
  QString out;
  for (QChar c : ascii) out += (c >= '0' && c <= '9') ? QChar(0xFF10 + (c.unicode() - '0')) : c;
  return out;
}

// Any pad other than 0 gives at least two digits: 5 becomes ０５ and 12 stays １２, both in full-width
// figures.
QString number(int n, int16_t pad) {
  return fullWidth(pad != 0 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n));
}

const char* const kFirstLabel[12] = {"",       "",       "な し",  "な し",  "無 券", "無 券",
                                     "券なし", "券なし", "券無し", "券無し", "",      ""};
}  // namespace

void SeirikenNumSet(Form1& board, int16_t style, int16_t pad) {
  try {
    QLabel* first = board.lblSeiriNum[1];
    QFont f = first->font();
    f.setFamilies(jfont(JFace::PGothic, 15).families());
    if (style < 2) {
      f.setPixelSize(15);  // 11 pt
    } else {
      // A style above 11 blanks the first label and leaves the other texts as they were.
      first->setText(style <= 11 ? QString::fromUtf8(kFirstLabel[style]) : QString());
      f.setPixelSize(13);  // 10 pt
    }
    first->setFont(f);
    if (style == 0) {
      for (int n = 1; n <= 30; ++n) board.lblSeiriNum[n]->setText(number(n, pad));
    } else if (style == 1) {
      for (int n = 1; n <= 30; ++n) board.lblSeiriNum[n]->setText(number(n - 1, pad));
    } else if (style >= 2 && style <= 11) {
      // Even styles start counting at label 2, so label 30 shows 29; odd styles keep each label's
      // own number, so label 30 shows 30.
      const int offset = (style % 2 == 0) ? 1 : 0;
      for (int n = 2; n <= 30; ++n) board.lblSeiriNum[n]->setText(number(n - offset, pad));
    }
  } catch (const RtException& e) {
    MsgBox(QStringLiteral("エラーです！\r\n\r\nコード：%1\r\n\r\n内容：%2\r\n\r\nモジュール：IniIO-SeirikenNumSet( )")
               .arg(e.number())
               .arg(e.error().Description),
           mb::Critical, QStringLiteral("エラー！"));
  }
}
}  // namespace mdl584_000
