// Form1: the borderless fare board with its panel picture, 30 fare cells, labels and stop name.
#pragma once
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>

#include "board/ChimeiCtl_B.h"
#include "board/M_Degit.h"

struct IniFile;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(QWidget* parent = nullptr);

  // The fare cells, no caption (each shows its value on seven segments): (1) .. (30) in rows of 8, 8,
  // 8 and 6, left to right, cell k for numbered ticket k; (0) is hidden above the rows (an information
  // digit whose cell is left unchosen is written there).
  std::array<M_Degit*, 31> Degit{};
  // The ticket number over each cell, index as Degit: "Label0" .. "Label30" until the start-up sets
  // them from the options (mdl584_000::SeirikenNumSet), full-width "１" .. "３０" by default; (0) is
  // hidden.
  std::array<QLabel*, 31> lblSeiriNum{};
  ChimeiCtl_B* ChimeiCtl = nullptr;  // the stop's name on the dot matrix; "系統選別中" during the lamp test
  std::array<M_Degit*, 2> TimeDegit{};  // the clock, no caption: (0) hours, (1) minutes; hidden
  QTimer* Timer1 = nullptr;  // not a widget: the clock's one-second tick (Timer1_Timer)
  std::array<QImage, 3> imgRes;  // not controls: the built-in panel pictures of OFF (0), ON1 (1), ON2 (2)

  // The start-up sequence.
  void Form_Load();
  void DeleteRgn();
  // The board's part of the settings record: the fare cells' rules (with the colours and the
  // stop-name display's colours on restore), and the window's place.
  void GetCellInfo(IniFile& f) const;
  void SetCellInfo(const IniFile& f);
  void GetFormInfo(IniFile& f) const;
  void SetFormInfo(const IniFile& f);
  void Degit_DblClick(int index);
  void Timer1_Timer();

  // The panel picture: drawn unscaled from the top-left, the window's grey around a smaller one.
  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // The built-in panel picture.
  static QImage builtInPanel();
  // The board as painted (picture and every child), for tests and screenshots.
  QImage grabBoard();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  void renderBackground();
  void followTrip();
  QImage picture_;
  QImage surface_;
};
