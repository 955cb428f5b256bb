// PLACEHOLDER (being written): the control panel.
#include "operation/frmCtl.h"

#include <QCloseEvent>
#include <QKeyEvent>

// Creates the panel's child widgets in one pass and stores them in the member pointers and arrays.
// Qt's parent links own them: each hangs on the dialog or on a group inside it, so the destructor
// has nothing to delete.
frmCtl::frmCtl(QWidget* parent) : QDialog(parent) {
  // The loop variable is a reference so that the new pointer lands in the array itself; a copy
  // would leave the element unset.
  for (auto& x : Frame1) x = new QFrame(this);
  Label5 = new QLabel(this); Label6 = new QLabel(this); Label7 = new QLabel(this);
  for (auto& x : List2) x = new QListWidget(this);
  Picture1 = new QFrame(this);
  for (auto& x : List3) x = new QListWidget(this);
  for (auto& x : Command1) x = new QPushButton(this);
  Label9 = new QLabel(this);
  for (auto& x : Label2) x = new QLabel(this);
  for (auto& x : CommandButton1) x = new QPushButton(this);
  Check1 = new QPushButton(this); Check1->setCheckable(true);
  for (auto& x : Command2) x = new QPushButton(this);
  grpM_Tape = new QGroupBox(this);
  // The group must exist first: as children of grpM_Tape, its buttons are placed relative to it
  // and are disabled and hidden with it.
  cmdTapeBack = new QPushButton(grpM_Tape); cmdTapeNext = new QPushButton(grpM_Tape);
  cmdTapeStop = new QPushButton(grpM_Tape); cmdTapeSet = new QPushButton(grpM_Tape);
  Frame2 = new QGroupBox(this);
  for (auto& x : Option4) x = new OptionToggle(QString(), this);
  Frame6 = new QFrame(this);
  for (auto& x : Label3) x = new QLabel(this);
  for (auto& x : Label1) x = new QLabel(this);
  for (auto& x : HScroll1) x = new QScrollBar(Qt::Horizontal, this);
  Check2 = new QCheckBox(this);
  Command4 = new QPushButton(this); Command8 = new QPushButton(this);
  Check4 = new QPushButton(this); Check4->setCheckable(true);
  Label4 = new QLabel(this);
  picSeirikenPrev = new PictureBox(this);
  Combo1 = new QComboBox(this);
  MnuHide = new QMenu(this);
  MnuHideCopy = MnuHide->addAction(QStringLiteral("コピー(&C)"));
}
frmCtl::~frmCtl() = default;
void frmCtl::Form_Load() {}
bool frmCtl::QueryUnload() { return false; }
void frmCtl::Command1_Click(int) {}
void frmCtl::Command2_Click(int) {}
void frmCtl::CommandButton1_Click(int) {}
void frmCtl::List2_Click(int) {}
void frmCtl::List3_Click(int) {}
void frmCtl::Frame1_DblClick(int) {}
void frmCtl::Check1_Click() {}
void frmCtl::Command4_Click() {}
void frmCtl::Command8_Click() {}
void frmCtl::HScroll1_Change(int) {}
void frmCtl::DispData(int16_t) {}
QString frmCtl::VersionText() { return {}; }
// Ignoring the event keeps the window open, and close() then returns false.
void frmCtl::closeEvent(QCloseEvent* e) { e->ignore(); }
void frmCtl::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
// A false result lets the event go on to its target; true would stop it here.
bool frmCtl::eventFilter(QObject* o, QEvent* e) { return QDialog::eventFilter(o, e); }
void frmCtl::buildLayout() {}
