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
  // (0) .. (5): "運賃データと　放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字",
  // "停名の設定", "サウンド", "　　整理券　　　プレビュー" (the ideographic spaces break the captions).
  std::array<OptionToggle*, 6> Option1{};
  // The pages, index as Option1: "運賃データと放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字",
  // "停名の設定", "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）", "整理券プレビュー".
  std::array<QGroupBox*, 6> Frame1{};
  QPushButton* Command4 = nullptr;  // OK: caption "OK"

  // Page 0: data folders.
  // (0) "運賃データ(*.hy3)のあるフォルダー：", (1) "放送用データ(*****Tp.csv)のあるフォルダー：".
  std::array<QLabel*, 2> Label3{};
  std::array<QLineEdit*, 2> Text2{};         // the folders: fare data (0), announcements (1)
  std::array<QPushButton*, 2> Command3{};    // "..." (choose the folder of Text2 of the same index)
  // (0) "上記運賃データの場所をエクスプローラで開く", (1) "上記放送用データの場所をエクスプローラで開く".
  std::array<QPushButton*, 2> Command10{};

  // Page 1: ticket-number labels and panels.
  QCheckBox* Check1 = nullptr;  // "整理券番号自動表示機能を使用"
  QGroupBox* Frame3 = nullptr;  // no caption: the label settings, enabled and disabled by each change of Check1
  // "※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"
  QLabel* Label15 = nullptr;
  // (1) "整理券番号のバックライトカラー(文字色)", (2) "OFF：", (3) "ON1：", (4) "ON2：", (5) "整理券番号表示設定".
  std::array<QLabel*, 6> Label4{};  // 1..5
  std::array<ColorButton*, 3> Command5{};  // no caption: the label colour of OFF (0), ON1 (1), ON2 (2)
  QComboBox* Combo2 = nullptr;  // the label style, 12 entries: "1,2,3... 30 （既定の表示）" .. "(無地)、2,3... 30"
  QCheckBox* Check2 = nullptr;  // "数字が1桁の番号は頭に0を付け足す"
  QGroupBox* Frame4 = nullptr;  // "本体パネル"
  // (0) "内蔵しているパネルを自動で割り当てる", (1) "個別に設定する"; in the groups of OFF, ON1 and ON2
  // "内蔵" is (7), (3), (4) and "ユーザーパネル" is (6), (2), (5).
  std::array<OptionButton*, 8> Option3{};
  // The "ユーザーパネル" button of the OFF, ON1 and ON2 groups.
  static constexpr int kUserPanel[3] = {6, 2, 5};
  std::array<QGroupBox*, 3> Frame6{};  // "バックライトOFF時の画像：" (0), "ON1の画像：" (1), "ON2の画像：" (2)
  std::array<QLineEdit*, 3> txtSelectPanel{};  // the user panel picture of OFF (0), ON1 (1), ON2 (2)
  std::array<QPushButton*, 3> Command6{};      // "..." (choose the picture of txtSelectPanel, same index)
  // (1) the note "※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、
  // はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、
  // 余白部分はグレーになりますのでご注意ください。"
  std::array<QLabel*, 2> Label5{};  // 1
  QLabel* Label12 = nullptr;  // no caption: the yellow strip under the note's first line

  // Page 2: digit colours and information digits.
  // (0) "デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）", (1) "情報用数字の設定".
  std::array<QGroupBox*, 2> Frame5{};
  // "背景色：" (0), "未発光時の文字色：" (1), "発光時の文字色：" (2), "プレビュー" (3).
  std::array<QLabel*, 4> Label6{};
  std::array<ColorButton*, 3> Command8{};  // no caption: the digits' background (0), unlit (1), lit (2)
  M_Degit* M_Degit1 = nullptr;  // no caption: the preview cell, showing 123 in Command8's colours
  // The information digits; a drop-down list lies over each blank gap (__) of a caption:
  // (0) "停留所の順番（区間・個数）を、__コマ目に表示する。", (1) "整理券番号を、__コマ目に表示する。",
  // (2) "系統番号を、__コマ目に表示する。", (3) "データの__列目の値を、__コマ目に表示する。", (4) "0から数える".
  std::array<QCheckBox*, 5> Check3{};
  // The cell (1..30) of Check3(0), (1), (2), (3) is Combo4(0), (1), (2), (3); (4) is Check3(3)'s column (1..150).
  std::array<QComboBox*, 5> Combo4{};
  // "デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。
  // また、これら情報用数字は運賃の表示よりも優先されます。"
  QLabel* Label7 = nullptr;

  // Page 3: stop-name display.
  std::array<QLabel*, 2> Label8{};         // "背景色：" (0), "文字色：" (1)
  std::array<ColorButton*, 2> Command9{};  // no caption: the stop name's background (0), text (1)
  QLabel* Label9 = nullptr;                // "フォントオプション："
  QComboBox* Combo3 = nullptr;  // the font: "ゴシック体", "明朝体" and three mixes (5 entries)
  QCheckBox* Check4 = nullptr;  // "太字（表示の不具合はサポート対象外）"

  // Page 4: sounds. There is no txtSelectSound(2).
  // (0) "系統設定時のサウンド：", (1) "リセット時のサウンド：", (2) "運賃データの__列目のデータが、" (Combo1 over
  // the gap; blanks after 列目 wrap the rest), (3) (4) (5) and (9) (10) (11) "「1」の場合" "「2」の場合"
  // "「3」の場合" of the step and of the pre-announcement sound, (7) the note "「放送前のサウンド」再生時は、
  // 停名のスクロールが停止することがありますので、あらかじめご了承ください。"; (6) and (8) are not made.
  std::array<QLabel*, 12> Label1{};
  // The sound files: (0) 系統設定時 (played by リセット and the section wheels), (1) リセット時 (played by the
  // keypad's keys and the route wheels), (3) before every announcement, (4) (5) (6) before one flagged 1, 2, 3,
  // (7) every step, (8) (9) (10) a step whose data column holds 1, 2, 3.
  std::array<QLineEdit*, 11> txtSelectSound{};
  std::array<QPushButton*, 11> cmdSelectSound{};  // "..." (choose the file of txtSelectSound, same index)
  std::array<OptionToggle*, 2> Option5{};  // "放送前のサウンド..." (0), "送り・戻し時のサウンド..." (1)
  // The sub-pages, index as Option5: (1) "送り・戻し時のサウンド",
  // (0) "放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。".
  std::array<QGroupBox*, 2> Frame2{};
  QGroupBox* Frame8 = nullptr;  // "再生方法" of the step sound
  QGroupBox* Frame9 = nullptr;  // "再生方法" of the pre-announcement sound
  // (0) "同期再生(サウンドが完全に再生された後で運賃切り替え)", (1) "非同期再生(サウンドを再生しながら運賃切り替え)".
  std::array<OptionButton*, 2> Option6{};
  // Step sound: (0) "常に右記のサウンドを鳴らす", (1) "運賃データ(*.hy3)の特定の列のデータから判断して、
  // 以下の指定したサウンドを鳴らす（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）";
  // pre-announcement sound: (2) "常に右記のサウンドを鳴らす", (3) "放送データ(*.Tp.csv)内のフラグから判断して、
  // 以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の場合はサウンドは鳴りません）".
  std::array<OptionButton*, 4> Option2{};
  // (0) "同期再生(サウンドが完全に再生された後で放送開始)", (1) "非同期再生(サウンドを再生しながら放送開始)".
  std::array<OptionButton*, 2> Option7{};
  QComboBox* Combo1 = nullptr;  // the data column (1..150) that chooses the step sound, over Label1(2)'s gap

  // Page 5: numbered-ticket preview.
  QCheckBox* chkUseSeiriPrev = nullptr;  // "整理券プレビュー機能を使用する"
  QGroupBox* Frame10 = nullptr;          // "整理券プラグイン設定"
  // "整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："
  QLabel* Label2 = nullptr;
  QLineEdit* txtSeiriPlgDir = nullptr;   // the plug-in file (*.4SP)
  QPushButton* Command1 = nullptr;        // "..." (choose the plug-in)
  QPushButton* Command11 = nullptr;       // "r", drawn as a cross: clears the plug-in
  QLabel* Label11 = nullptr;              // "上記プラグインのプロパティ："
  QListWidget* List1 = nullptr;           // the plug-in's capability lines ("日付の印字 ---> 可能" ...)
  QLabel* Label13 = nullptr;              // "上記プラグインの特記事項："
  QPlainTextEdit* txtPlginComment = nullptr;  // the plug-in's notes, read only
  QGroupBox* Frame7 = nullptr;  // "日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"
  // (0) "システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）",
  // (1) "システムの日付を使用（系統設定した時点の日付を保持）", (2) "右記の日付に固定".
  std::array<OptionButton*, 3> Option4{};
  // "系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行いません。"
  QLabel* Label14 = nullptr;
  QLabel* Label10 = nullptr;              // the fixed date of Option4(2), yyyy/MM/dd (today at first)
  QPushButton* Command7 = nullptr;        // "日付選択..."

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
