// PLACEHOLDER: creates every control with its start value; the full layout and reactions replace it.
#include "settings/frmOption.h"

#include <QCloseEvent>
#include "platform/Clock.h"
#include <QKeyEvent>

frmOption::frmOption(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("オプション"));
  auto G = [this] { return new QGroupBox(this); };
  auto L = [this] { return new QLabel(this); };
  auto E = [this] { return new QLineEdit(this); };
  auto B = [this] { return new QPushButton(this); };
  auto C = [this] { return new QCheckBox(this); };
  auto CB = [this] { return new QComboBox(this); };
  auto O = [this] { return new OptionButton(QString(), this); };
  for (auto& x : Option1) x = new OptionToggle(QString(), this);
  for (auto& x : Frame1) x = G();
  Command4 = B();
  for (auto& x : Label3) x = L();
  for (auto& x : Text2) x = E();
  for (auto& x : Command3) x = B();
  for (auto& x : Command10) x = B();
  Check1 = C(); Frame3 = G(); Label15 = L();
  for (auto& x : Label4) x = L();
  for (auto& x : Command5) x = new ColorButton(this);
  Combo2 = CB(); Check2 = C(); Frame4 = G();
  for (auto& x : Option3) x = O();
  for (auto& x : Frame6) x = G();
  for (auto& x : txtSelectPanel) x = E();
  for (auto& x : Command6) x = B();
  for (auto& x : Label5) x = L();
  Label12 = L();
  for (auto& x : Frame5) x = G();
  for (auto& x : Label6) x = L();
  for (auto& x : Command8) x = new ColorButton(this);
  M_Degit1 = new M_Degit(this);
  for (auto& x : Check3) x = C();
  for (auto& x : Combo4) x = CB();
  Label7 = L();
  for (auto& x : Label8) x = L();
  for (auto& x : Command9) x = new ColorButton(this);
  Label9 = L(); Combo3 = CB(); Check4 = C();
  for (auto& x : Label1) x = L();
  for (auto& x : txtSelectSound) x = E();
  for (auto& x : cmdSelectSound) x = B();
  for (auto& x : Option5) x = new OptionToggle(QString(), this);
  for (auto& x : Frame2) x = G();
  Frame8 = G(); Frame9 = G();
  for (auto& x : Option6) x = O();
  for (auto& x : Option2) x = O();
  for (auto& x : Option7) x = O();
  Combo1 = CB();
  chkUseSeiriPrev = C(); Frame10 = G(); Label2 = L(); txtSeiriPlgDir = E(); Command1 = B(); Command11 = B();
  Label11 = L(); List1 = new QListWidget(this); Label13 = L(); txtPlginComment = new QPlainTextEdit(this);
  Frame7 = G();
  for (auto& x : Option4) x = O();
  Label14 = L(); Label10 = L(); Command7 = B();
  Option6[1]->setChecked(true); Option2[0]->setChecked(true); Option2[2]->setChecked(true);
  Option7[0]->setChecked(true); Option4[0]->setChecked(true);
  Option3[0]->setChecked(true); Option3[7]->setChecked(true); Option3[3]->setChecked(true); Option3[4]->setChecked(true);
  for (int i = 1; i <= 30; ++i) for (int k : {0, 1, 2, 3}) Combo4[k]->addItem(QString::number(i));
  for (int i = 1; i <= 150; ++i) { Combo4[4]->addItem(QString::number(i)); Combo1->addItem(QString::number(i)); }
  for (int i = 0; i < 12; ++i) Combo2->addItem(QString::number(i));
  Combo2->setCurrentIndex(0);
  Command5[0]->setFaceColor(0xFFFFFF); Command5[1]->setFaceColor(0xC0FFC0); Command5[2]->setFaceColor(0x80C0FF);
  Command8[0]->setFaceColor(0x808080); Command8[1]->setFaceColor(0x969696); Command8[2]->setFaceColor(0x72D2F8);
  Command9[0]->setFaceColor(0x808080); Command9[1]->setFaceColor(0x00FFFF);
}
void frmOption::Form_Load() { Label10->setText(clk::now().date().toString(QStringLiteral("yyyy/MM/dd"))); }
void frmOption::SetProp() {}
void frmOption::GetOptionInfo() {}
void frmOption::SetOptionInfo() {}
QString frmOption::GetPathString() { return {}; }
void frmOption::GetBtnColor(ColorButton*) {}
void frmOption::AddComboItem() {}
void frmOption::Option1_Click(int) {}
void frmOption::Option5_Click(int) {}
void frmOption::Check1_Click() {}
void frmOption::Check3_Click(int) {}
void frmOption::Command3_Click(int) {}
void frmOption::Command10_Click(int) {}
void frmOption::cmdSelectSound_Click(int) {}
void frmOption::Command5_Click(int) {}
void frmOption::Command8_Click(int) {}
void frmOption::Command9_Click(int) {}
void frmOption::Command4_Click() { SetProp(); hide(); }
void frmOption::closeEvent(QCloseEvent* e) { e->ignore(); }
void frmOption::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}
void frmOption::reject() {}
void frmOption::buildPage0() {}
void frmOption::buildPage1() {}
void frmOption::buildPage2() {}
void frmOption::buildPage3() {}
void frmOption::buildPage4() {}
void frmOption::buildPage5() {}
