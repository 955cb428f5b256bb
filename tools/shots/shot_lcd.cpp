// Pictures of the LCD board for docs/: the real board and panel offscreen, route 51 (36 tickets,
// cash and IC fares) keyed in and stepped to stop 33, the LCD drawn in Japanese and in English on
// its second page, backlight ON1. Usage: shot_lcd SAMPLES_DIR OUT_DIR [ROUTE STOP PAGE]
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "board/Form1.h"
#include "forms.h"
#include "lcd/LcdBoard.h"
#include "panel/frmCtl.h"
#include "platform/AppSettings.h"
#include "platform/ImageFile.h"
#include "settings/frmOption.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: shot_lcd SAMPLES_DIR OUT_DIR [ROUTE STOP PAGE]\n");
    return 2;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  const int route = argc >= 4 ? atoi(argv[3]) : 51, stop = argc >= 5 ? atoi(argv[4]) : 33;
  const int page = argc >= 6 ? atoi(argv[5]) - 1 : 1;
  appsettings::setPathForTests(out.filePath(QStringLiteral(".shot_lcd.ini")));

  Form1& board = Forms::Form1();
  board.Form_Load();
  frmCtl& panel = Forms::frmCtl();
  Forms::frmOption().Text2[0]->setText(samples);
  lcd::install();
  panel.CommandButton1_Click(10);  // 系統, the digits, 区間 1
  for (QChar c : QString::number(route)) panel.CommandButton1_Click(c.digitValue());
  panel.CommandButton1_Click(11);
  panel.CommandButton1_Click(1);
  panel.Command1_Click(1);
  panel.Option4[1]->setChecked(true);
  for (int s = 1; s < stop; ++s) panel.Command2_Click(1);
  LcdBoard* lcdBoard = lcd::board();
  const struct {
    lcd::Lang lang;
    const char* name;
  } shots[] = {{lcd::Ja, "lcd-ja.png"}, {lcd::En, "lcd-en.png"}};
  int status = 0;
  for (const auto& s : shots) {
    const QImage img = lcdBoard->renderImage(QSize(960, 540), s.lang, page);
    if (!img.save(out.filePath(QString::fromLatin1(s.name)))) status = 1;
  }
  QFile::remove(out.filePath(QStringLiteral(".shot_lcd.ini")));
  Forms::destroyAll();
  return status;
}
