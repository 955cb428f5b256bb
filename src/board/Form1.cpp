// PLACEHOLDER (being written): the board window.
#include "board/Form1.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

Form1::Form1(QWidget* parent) : QWidget(parent) {
  for (auto& d : Degit) d = new M_Degit(this);
  for (auto& l : lblSeiriNum) l = new QLabel(this);
  ChimeiCtl = new ChimeiCtl_B(this);
  for (auto& t : TimeDegit) t = new M_Degit(this);
  Timer1 = new QTimer(this);
}
void Form1::Form_Load() {}
void Form1::DeleteRgn() {}
void Form1::GetFormInfo() {}
void Form1::SetFormInfo() {}
void Form1::Degit_DblClick(int) {}
void Form1::Timer1_Timer() {}
void Form1::setPicture(const QImage& p) { picture_ = p; update(); }
QImage Form1::builtInPanel() { return QImage(564, 234, QImage::Format_RGB32); }
QImage Form1::grabBoard() { return grab().toImage(); }
void Form1::renderBackground() {}
void Form1::paintEvent(QPaintEvent*) {}
void Form1::mousePressEvent(QMouseEvent*) {}
void Form1::closeEvent(QCloseEvent* e) { e->ignore(); }
