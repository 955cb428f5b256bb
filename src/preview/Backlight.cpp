// PLACEHOLDER: the backlight states and panel pictures replace these bodies.
#include "preview/Backlight.h"

#include "board/Form1.h"
#include "forms.h"
#include "operation/frmCtl.h"
#include "platform/Paths.h"
#include "settings/frmOption.h"

bool FileExist(const QString& path) { return paths::isNormalFile(path); }

void frmCtl::Option4_Click(int k) {
  Form1& board = Forms::Form1();
  board.setPicture(board.imgRes[k]);
  const uint32_t c = Forms::frmOption().Command5[k]->faceColor();
  for (int i = 1; i <= 30; ++i) setLabelColors(board.lblSeiriNum[i], c);
}
void frmOption::Option3_Click(int) {}
void frmOption::Command6_Click(int) {}
