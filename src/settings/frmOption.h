// frmOption "オプション": every user option on six pages; its controls are the live store of the
// options. It hides only through OK (Command4), which applies the board's options (SetProp).
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "board/M_Degit.h"
#include "platform/Controls.h"

class Form1;
struct IniFile;

class frmOption : public QDialog {
  Q_OBJECT
 public:
  explicit frmOption(QWidget* parent = nullptr);

  // Page buttons and pages.
  std::array<OptionToggle*, 6> Option1{};
  std::array<QGroupBox*, 6> Frame1{};
  QPushButton* Command4 = nullptr;  // OK

  // Page 0: data folders.
  std::array<QLabel*, 2> Label3{};
  std::array<QLineEdit*, 2> Text2{};
  std::array<QPushButton*, 2> Command3{};
  std::array<QPushButton*, 2> Command10{};

  // Page 1: ticket-number labels and panels.
  QCheckBox* Check1 = nullptr;
  QGroupBox* Frame3 = nullptr;
  QLabel* Label15 = nullptr;
  std::array<QLabel*, 6> Label4{};  // 1..5
  std::array<ColorButton*, 3> Command5{};
  QComboBox* Combo2 = nullptr;
  QCheckBox* Check2 = nullptr;
  QGroupBox* Frame4 = nullptr;
  std::array<OptionButton*, 8> Option3{};
  // The "ユーザーパネル" button of the OFF, ON1 and ON2 groups.
  static constexpr int kUserPanel[3] = {6, 2, 5};
  std::array<QGroupBox*, 3> Frame6{};
  std::array<QLineEdit*, 3> txtSelectPanel{};
  std::array<QPushButton*, 3> Command6{};
  std::array<QLabel*, 2> Label5{};  // 1
  QLabel* Label12 = nullptr;

  // Page 2: digit colours and information digits.
  std::array<QGroupBox*, 2> Frame5{};
  std::array<QLabel*, 4> Label6{};
  std::array<ColorButton*, 3> Command8{};
  M_Degit* M_Degit1 = nullptr;
  std::array<QCheckBox*, 5> Check3{};
  std::array<QComboBox*, 5> Combo4{};
  QLabel* Label7 = nullptr;

  // Page 3: stop-name display.
  std::array<QLabel*, 2> Label8{};
  std::array<ColorButton*, 2> Command9{};
  QLabel* Label9 = nullptr;
  QComboBox* Combo3 = nullptr;
  QCheckBox* Check4 = nullptr;

  // Page 4: sounds. There is no txtSelectSound(2).
  std::array<QLabel*, 12> Label1{};
  std::array<QLineEdit*, 11> txtSelectSound{};
  std::array<QPushButton*, 11> cmdSelectSound{};
  std::array<OptionToggle*, 2> Option5{};
  std::array<QGroupBox*, 2> Frame2{};
  QGroupBox* Frame8 = nullptr;
  QGroupBox* Frame9 = nullptr;
  std::array<OptionButton*, 2> Option6{};
  std::array<OptionButton*, 4> Option2{};
  std::array<OptionButton*, 2> Option7{};
  QComboBox* Combo1 = nullptr;

  // Page 5: numbered-ticket preview.
  QCheckBox* chkUseSeiriPrev = nullptr;
  QGroupBox* Frame10 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtSeiriPlgDir = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command11 = nullptr;
  QLabel* Label11 = nullptr;
  QListWidget* List1 = nullptr;
  QLabel* Label13 = nullptr;
  QPlainTextEdit* txtPlginComment = nullptr;
  QGroupBox* Frame7 = nullptr;
  std::array<OptionButton*, 3> Option4{};
  QLabel* Label14 = nullptr;
  QLabel* Label10 = nullptr;
  QPushButton* Command7 = nullptr;

  // Operations.
  void Form_Load();
  // The board's options from the option record: the dialog need not exist.
  static void SetProp();
  // The board the options reach (SetProp does nothing before one is attached).
  static void attachBoard(Form1* board);
  static void GetOptionInfo(IniFile& f);
  static void SetOptionInfo(const IniFile& f);
  bool SetPlgin(const QString& path);
  QString GetPathString();
  void GetBtnColor(ColorButton* objBtn);
  void AddComboItem();

  // Reactions.
  void Option1_Click(int i);
  void Option5_Click(int i);
  void Check1_Click();
  void Check3_Click(int i);
  void Command3_Click(int i);
  void Command10_Click(int i);
  void cmdSelectSound_Click(int i);
  void Command5_Click(int i);
  void Command8_Click(int i);
  void Command9_Click(int i);
  void Command4_Click();
  void Option3_Click(int i);
  void Command6_Click(int i);
  void chkUseSeiriPrev_Click();
  void Command1_Click();
  void Command11_Click();
  void Command7_Click();

 protected:
  void closeEvent(QCloseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void reject() override;

 private:
  void buildPage0();
  void buildPage1();
  void buildPage2();
  void buildPage3();
  void buildPage4();
  void buildPage5();
  void connectReactions();
  // Puts a drop-down list over the gap of blanks that a caption leaves for it.
  void placeOverGap(QWidget* host, int textLeft, QWidget* list, const QString& before, const QString& gap);
};
