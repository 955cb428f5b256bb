// Pictures of the LCD board for docs/: the real board and panel offscreen, the samples' routes keyed
// in and stepped, the LCD drawn at 960 × 540 (two screens at 1920 × 540), backlight ON1:
//   lcd-ja.png     route 12 at stop 4, まもなく, in Japanese (the route's colour, 4 × 1 cells)
//   lcd-en.png     route 51 at stop 33, cash and IC fares, in English
//   lcd-white.png  route 305 at stop 15, the white style, ただいま
//   lcd-two.png    route 12 at stop 3 on two screens: the coming stops and the connections
// Usage: shot_lcd SAMPLES_DIR OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "board/Form1.h"
#include "forms.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "platform/AppSettings.h"
#include "settings/frmOption.h"

namespace {
void keyRoute(frmCtl& panel, int route, int stop) {
  panel.CommandButton1_Click(10);  // 系統, the digits, 区間 1
  for (QChar c : QString::number(route)) panel.CommandButton1_Click(c.digitValue());
  panel.CommandButton1_Click(11);
  panel.CommandButton1_Click(1);
  panel.Command1_Click(1);
  for (int s = 1; s < stop; ++s) panel.Command2_Click(1);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: shot_lcd SAMPLES_DIR OUT_DIR\n");
    return 2;
  }
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  appsettings::setPathForTests(out.filePath(QStringLiteral(".shot_lcd.ini")));

  Form1& board = Forms::Form1();
  board.Form_Load();
  frmCtl& panel = Forms::frmCtl();
  Forms::frmOption().Text2[0]->setText(samples);
  lcd::install();
  panel.Option4[1]->setChecked(true);
  LcdBoard* lcdBoard = lcd::board();
  operation::Trip& trip = operation::trip();
  int status = 0;
  auto save = [&](const QImage& img, const char* name) {
    if (!img.save(out.filePath(QString::fromLatin1(name)))) status = 1;
  };

  keyRoute(panel, 12, 4);
  trip.setPhase(operation::Phase::Approaching);
  save(lcdBoard->renderImage(QSize(960, 540), lcd::Ja, 0), "lcd-ja.png");

  keyRoute(panel, 51, 33);
  save(lcdBoard->renderImage(QSize(960, 540), lcd::En, 0), "lcd-en.png");

  keyRoute(panel, 305, 15);
  trip.setPhase(operation::Phase::AtStop);
  save(lcdBoard->renderImage(QSize(960, 540), lcd::Ja, 0), "lcd-white.png");

  keyRoute(panel, 12, 1);
  for (int s = 1; s < 3; ++s) panel.Command2_Click(1);
  lcdBoard->setScreens(LcdBoard::Screens::TwoInOne);
  QImage two(QSize(1920, 540), QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&two);
    lcdBoard->render(p, QSizeF(960, 540), lcd::Ja, 0);
    p.translate(960, 0);
    lcdBoard->renderRight(p, QSizeF(960, 540), lcd::Ja, 0);
  }
  save(two, "lcd-two.png");
  lcdBoard->setScreens(LcdBoard::Screens::One);

  QFile::remove(out.filePath(QStringLiteral(".shot_lcd.ini")));
  Forms::destroyAll();
  return status;
}
