// Test helper: a fresh start-up of the three windows as the program does it, with no route set.
#pragma once
#include "board/Form1.h"
#include "forms.h"
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "settings/frmOption.h"

struct Windows {
  Form1* board;
  frmCtl* panel;
  frmOption* opt;
};

inline Windows freshStart() {
  Forms::destroyAll();
  operation::trip().clearRouteForTests();
  Form1& board = Forms::Form1();
  board.Form_Load();
  return {&board, &Forms::frmCtl(), &Forms::frmOption()};
}
