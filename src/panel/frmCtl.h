// frmCtl "集中操作盤": the driver's control panel (route entry, stepping, backlight, announcements,
// scroll settings, ticket preview, settings and version buttons). Closing it ends the program.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <functional>

#include "platform/Controls.h"

class Form1;
class frmOption;
struct IniFile;
namespace operation {
struct StopView;
}

class frmCtl : public QDialog {
  Q_OBJECT
 public:
  explicit frmCtl(QWidget* parent = nullptr);
  ~frmCtl() override;

  // Control panel state: which entry face is behind (the route, the stop and the keypad's entry are
  // the trip's, operation/Trip.h).
  int16_t HiddenFace = 0;

  // Entry faces: Frame1(0) the wheels, Frame1(1) the keypad (in front at first).
  std::array<QFrame*, 2> Frame1{};
  QLabel* Label5 = nullptr;  // "系統設定", the wheel face's title
  QLabel* Label6 = nullptr;  // "系　統" (an ideographic space inside), over the route wheels
  QLabel* Label7 = nullptr;  // "区間", over the section wheels
  // The route wheels, (0) the leftmost digit .. (4) the rightmost; each lists "0" .. "9".
  std::array<QListWidget*, 5> List2{};
  QFrame* Picture1 = nullptr;  // no caption: the black strip between the route and the section wheels
  // The section wheels, (0) the leftmost digit .. (2) the rightmost; each lists "0" .. "9".
  std::array<QListWidget*, 3> List3{};
  std::array<QPushButton*, 2> Command1{};  // "リセット" of the wheel face (0) and the keypad face (1)
  QLabel* Label9 = nullptr;  // no caption: the framed black display of the keypad face, behind Label2
  // The keypad's display: (0) the route keyed, (1) "-", (2) the section keyed (both empty at first).
  std::array<QLabel*, 3> Label2{};
  // The keypad: (0) .. (9) the digits "0" .. "9", (10) "系統", (11) "区間".
  std::array<QPushButton*, 12> CommandButton1{};
  QPushButton* Check1 = nullptr;           // toggle "表示消去"
  std::array<QPushButton*, 2> Command2{};  // "データ戻し" (0), "データ送り" (1)
  // The announcement desk: "音合使用可" when the voice could be made, else "音合使用不可".
  QGroupBox* grpM_Tape = nullptr;
  QPushButton* cmdTapeBack = nullptr;  // "戻し"
  QPushButton* cmdTapeNext = nullptr;  // "送り"
  QPushButton* cmdTapeStop = nullptr;  // "■"
  QPushButton* cmdTapeSet = nullptr;   // "調整" (opens 音声の調節)
  QGroupBox* Frame2 = nullptr;                // "バックライト"
  std::array<OptionToggle*, 3> Option4{};     // OFF, ON1, ON2
  QFrame* Frame6 = nullptr;  // no caption: the black frame of the scroll settings and 深夜料金
  std::array<QLabel*, 2> Label3{};  // "ｽｸﾛｰﾙ速度" (0), "ｽｸﾛｰﾙ間隔" (1)
  std::array<QLabel*, 2> Label1{};  // the positions of HScroll1(0) and (1); "1" and "0" at first
  // No caption: (0) the scroll speed (1..2000), (1) the wait before a long name scrolls (0..3000 ms).
  std::array<ReversedScrollBar*, 2> HScroll1{};  // position(): the maximum at the left end
  QCheckBox* Check2 = nullptr;                // "深夜料金"
  QPushButton* Command4 = nullptr;            // "設定..."
  QPushButton* Command8 = nullptr;            // "ﾊﾞｰｼﾞｮﾝ"
  QPushButton* Check4 = nullptr;              // toggle ">>" (ticket preview open); "<<" while open
  QLabel* Label4 = nullptr;                   // "整理券プレビュー"
  PictureBox* picSeirikenPrev = nullptr;      // no caption: the ticket the plug-in draws
  QComboBox* Combo1 = nullptr;                // the plug-in's company entries
  // No caption of its own: beside the ticket, the company it is drawn for (showCompany()).
  QLabel* lblCompany = nullptr;
  QMenu* MnuHide = nullptr;                   // no caption: the ticket preview's right-click menu
  QAction* MnuHideCopy = nullptr;             // its one entry, "コピー(&C)"
  // Made at the run's first sound with nowhere to play it: 「音声出力装置が見つかりません」 and what
  // that means, in a note over the panel's edge that takes no focus (tellNoSoundDevice()).
  QLabel* lblNoSound = nullptr;
  QMenu* PanelMenu = nullptr;  // the right-click menu of the features beyond the board (panel/PanelMenu.h)

  // The windows the panel works with, handed over by their owner (forms.h): the board and the
  // options dialog (made at its first use).
  std::function<Form1&()> boardWindow;
  std::function<frmOption&()> optionsWindow;

  // Reactions.
  void Form_Load();
  bool QueryUnload();  // true when the program may end (after the orderly shut-down)
  void Command1_Click(int f);
  void Command2_Click(int i);
  void CommandButton1_Click(int k);
  void List2_Click(int w);
  void List3_Click(int w);
  void Frame1_DblClick(int f);
  void Check1_Click();
  void Command4_Click();
  void Command8_Click();
  void HScroll1_Change(int i);
  void Option4_Click(int k);            // the backlight (a state outside 0..2 is reported)
  void Check4_Click();                  // the ticket preview's side area
  void MnuHideCopy_Click();
  void cmdTapeNext_Click();
  void cmdTapeBack_Click();
  void cmdTapeStop_Click();
  void cmdTapeSet_Click();

  // The board refresh for one row of the fare table (the trip's refresh).
  void DispData(int16_t row);

  // The settings record.
  void GetCtrlDataInfo(IniFile& f);
  void SetCtrlDataInfo(const IniFile& f);

  // The version box's text (five lines, each ended by CR LF).
  static QString VersionText();
  // What ends the process after the orderly shut-down (tests replace it).
  static std::function<void()>& endProcess();

 protected:
  void closeEvent(QCloseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildLayout();
  void fitCaptions();
  void fitCaption(QWidget* w);
  void setFocusPolicies();
  // The application-wide filter's jobs; each says whether it took the event.
  bool faceDoubleClick(QObject* o, QMouseEvent* me);
  bool previewMenu(QObject* o, QMouseEvent* me);
  bool closeKey(QKeyEvent* ke);
  bool operationKey(QObject* o, QKeyEvent* ke);
  bool focusedControlTakes(QWidget* focus, QKeyEvent* ke);
  bool panelKey(QKeyEvent* ke);
  void followTrip();
  void applyTripState();
  void drawPreview(const operation::StopView& v);
  void redrawShownTicket();  // the ticket of the stop shown now, when the preview area is open
  void showCompany();
  void tellNoSoundDevice();        // lblCompany's text and place, from the company list and the options
  bool syncingBacklight_ = false;  // the trip's backlight shown on the buttons, not a click
  std::array<QRegion, 12> keypadRegions_;
  bool keypadRegionsLive_ = false;
  QPoint previewShift_;  // how far opening the ticket preview moved the panel to stay on its screen
  QPoint previewPlace_;  // where it was then
};
