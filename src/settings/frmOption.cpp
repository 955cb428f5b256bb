// frmOption "オプション": the six pages with every option control, the dialog's own reactions, SetProp
// (the options that reach the board) and GetOptionInfo/SetOptionInfo (the options in the settings file).
#include "settings/frmOption.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "board/Form1.h"
#include "board/mdl584_000.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "platform/Window.h"
#include "settings/Options.h"
#include "settings/mdlIniIo.h"

// The window's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
namespace {
QString T(const char* japanese) { return QCoreApplication::translate("frmOption", japanese); }
}  // namespace

namespace {
constexpr uint32_t kDialogGrey = 0xC0C0C0;
const QChar kIdeoSpace(0x3000);

QString blanks(int n) { return QString(n, QChar(' ')); }
QString ideo(int n) { return QString(n, kIdeoSpace); }

// Paints a caption that wraps inside the button, as the page buttons' captions must.
void drawWrappedText(QPainter& p, const QWidget* w, const QRect& r, const QString& text, int align) {
  p.setPen(captionColor(w));
  p.drawText(r, align | Qt::TextWordWrap, text);
}

// A page button: a push-style option button whose caption wraps at the ideographic spaces.
class WrapToggle : public OptionToggle {
 public:
  using OptionToggle::OptionToggle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    paintBareFace(this, p, o);
    drawWrappedText(p, this, rect().adjusted(4, 3, -4, -3), text(), Qt::AlignCenter);
  }
};

// An option button with a caption too long for one line: the caption wraps beside the circle.
class WrapOptionButton : public OptionButton {
 public:
  using OptionButton::OptionButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    const QRect ind = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, this);
    QStyleOptionButton io = o;
    io.rect = QRect(ind.x(), 1, ind.width(), ind.height());
    p.drawPrimitive(QStyle::PE_IndicatorRadioButton, io);
    const QRect text(ind.right() + 5, 0, width() - ind.right() - 5, height());
    p.setPen(captionColor(this, QPalette::WindowText));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, this->text());
  }
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The clear button of the plug-in path: its caption is "r", which the symbol face draws as a cross.
// That face is not everywhere, so the cross is drawn here and the caption stays "r".
class CrossButton : public QPushButton {
 public:
  explicit CrossButton(QWidget* parent) : QPushButton(QStringLiteral("r"), parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    paintBareFace(this, p, o);
    const int s = std::min(width(), height()) / 4;
    const QPoint c = rect().center() + (isDown() ? QPoint(1, 1) : QPoint());
    p.setPen(QPen(captionColor(this), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawLine(c + QPoint(-s, -s), c + QPoint(s, s));
    p.drawLine(c + QPoint(-s, s), c + QPoint(s, -s));
  }
};

template <class W>
W* at(W* w, int x, int y, int width, int height) {
  w->setGeometry(twRect(x, y, width, height));
  return w;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h, bool wrap = false) {
  auto* l = at(new QLabel(text, parent), x, y, w, h);
  l->setWordWrap(wrap);
  if (wrap) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QPushButton* button(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  return at(new QPushButton(text, parent), x, y, w, h);
}

QGroupBox* frame(QWidget* parent, const QString& title, int x, int y, int w, int h) {
  return at(new QGroupBox(title, parent), x, y, w, h);
}

QComboBox* dropDownList(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);  // choosing an entry is all these lists allow
  c->setMaxVisibleItems(12);
  return c;
}

}  // namespace

frmOption::frmOption(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("オプション"));
  // No control box at all: no close, minimise or maximise; only OK hides the dialog.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(tw(9570), tw(5610));
  setFont(jfont(JFace::PGothic, 12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, colorRef(kDialogGrey));
  pal.setColor(QPalette::Button, colorRef(kDialogGrey));
  // Greyed captions must still read on the grey face, as on the classic dialogs.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, colorRef(0x808080));
  setPalette(pal);
  setAutoFillBackground(true);

  static const char* const kButtons[6] = {
      "運賃データと　放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字", "停名の設定", "サウンド",
      "　　整理券　　　プレビュー"};
  static const char* const kPages[6] = {"運賃データと放送用データ",
                                        "パネルと整理券番号表示",
                                        "デジタル部品と情報用数字",
                                        "停名の設定",
                                        "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）",
                                        "整理券プレビュー"};
  static const int kButtonY[6] = {45, 900, 1740, 2580, 3420, 4260};
  auto* pageButtons = new OptionGroup(this);
  for (int i = 0; i < 6; ++i) {
    Option1[i] = at(new WrapToggle(T(kButtons[i]), this), 90, kButtonY[i], 1250, 833);
    pageButtons->add(Option1[i]);
    // The pages lie on top of each other; each paints its own grey so the one in front hides the rest.
    Frame1[i] = frame(this, T(kPages[i]), 1455, 75, 8000, 5000);
    Frame1[i]->setAutoFillBackground(true);
  }
  buildPage0();
  buildPage1();
  buildPage2();
  buildPage3();
  buildPage4();
  buildPage5();

  Command4 = button(this, QStringLiteral("OK"), 7995, 5145, 1380, 375);

  // Enter in a text box must not press some button of the page.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  // Start values, set before any reaction is connected: they are the layout's, not an operator's change.
  Option1[0]->setChecked(true);
  Frame1[0]->raise();
  Option5[1]->setChecked(true);
  Frame2[1]->raise();
  connectReactions();
}

void frmOption::buildPage0() {
  QGroupBox* p = Frame1[0];
  static const char* const kLabels[2] = {"運賃データ(*.hy3)のあるフォルダー：",
                                         "放送用データ(*****Tp.csv)のあるフォルダー："};
  static const char* const kOpen[2] = {"上記運賃データの場所をエクスプローラで開く",
                                       "上記放送用データの場所をエクスプローラで開く"};
  for (int i = 0; i < 2; ++i) {
    const int y = 420 + i * 1500;
    Label3[i] = label(p, T(kLabels[i]), 240, y, 7400, 255);
    Text2[i] = at(new QLineEdit(p), 240, y + 285, 6900, 315);
    Command3[i] = button(p, QStringLiteral("..."), 7200, y + 285, 540, 315);
    Command10[i] = button(p, T(kOpen[i]), 240, y + 690, 4200, 375);
  }
}

void frmOption::buildPage1() {
  QGroupBox* p = Frame1[1];
  Check1 = at(new QCheckBox(T("整理券番号自動表示機能を使用"), p), 240, 300, 3600, 255);

  Frame3 = frame(p, QString(), 120, 570, 3840, 3090);
  Label15 = label(
      Frame3, T("※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"),
      120, 120, 3600, 735, true);
  Label4[1] = label(Frame3, T("整理券番号のバックライトカラー(文字色)"), 120, 930, 3640, 255);
  static const char* const kModes[3] = {"OFF：", "ON1：", "ON2："};
  for (int k = 0; k < 3; ++k) {
    Label4[k + 2] = label(Frame3, T(kModes[k]), 240 + k * 1200, 1230, 1080, 255);
    Command5[k] = at(new ColorButton(Frame3), 240 + k * 1200, 1500, 1020, 345);
  }
  Command5[0]->setFaceColor(0xFFFFFF);
  Command5[1]->setFaceColor(0xC0FFC0);
  Command5[2]->setFaceColor(0x80C0FF);
  Label4[5] = label(Frame3, T("整理券番号表示設定"), 120, 2040, 3600, 255);
  Combo2 = at(dropDownList(Frame3), 120, 2310, 3600, 330);
  Check2 = at(new QCheckBox(T("数字が1桁の番号は頭に0を付け足す"), Frame3), 120, 2730, 3600, 255);
  Frame3->setEnabled(false);

  Frame4 = frame(p, T("本体パネル"), 4080, 240, 3780, 3420);
  Option3[0] =
      at(new OptionButton(T("内蔵しているパネルを自動で割り当てる"), Frame4), 120, 270, 3540, 255);
  Option3[1] = at(new OptionButton(T("個別に設定する"), Frame4), 120, 540, 3540, 255);
  auto* whole = new OptionGroup(this);
  whole->add(Option3[0]);
  whole->add(Option3[1]);
  static const char* const kFrames[3] = {"バックライトOFF時の画像：", "ON1の画像：", "ON2の画像："};
  static const int kBuiltIn[3] = {7, 3, 4};
  for (int k = 0; k < 3; ++k) {
    Frame6[k] = frame(Frame4, T(kFrames[k]), 120, 840 + k * 840, 3540, 810);
    Option3[kBuiltIn[k]] = at(new OptionButton(T("内蔵"), Frame6[k]), 120, 250, 900, 255);
    Option3[kUserPanel[k]] = at(new OptionButton(T("ユーザーパネル"), Frame6[k]), 1080, 250, 2280, 255);
    auto* g = new OptionGroup(this);
    g->add(Option3[kBuiltIn[k]]);
    g->add(Option3[kUserPanel[k]]);
    txtSelectPanel[k] = at(new QLineEdit(Frame6[k]), 120, 495, 2880, 285);
    Command6[k] = button(Frame6[k], QStringLiteral("..."), 3060, 495, 360, 285);
    Option3[kBuiltIn[k]]->setChecked(true);
    Frame6[k]->setEnabled(false);
    Frame6[k]->setVisible(false);
  }
  Option3[0]->setChecked(true);

  // The yellow strip marks the note's first line; the note itself lies over it, transparent.
  Label12 = label(p, QString(), 120, 3780, 7740, 240);
  setLabelColors(Label12, 0x000000, 0x00FFFF);
  Label5[1] = label(p,
                    T("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、"
                                   "はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、"
                                   "余白部分はグレーになりますのでご注意ください。"),
                    120, 3780, 7740, 960, true);
  Label5[1]->setAttribute(Qt::WA_TranslucentBackground);
  Label5[1]->raise();
}

void frmOption::buildPage2() {
  QGroupBox* p = Frame1[2];
  Frame5[0] = frame(p, T("デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"), 120,
                    300, 7740, 1440);
  static const char* const kColours[3] = {"背景色：", "未発光時の文字色：", "発光時の文字色："};
  for (int i = 0; i < 3; ++i) {
    Label6[i] = label(Frame5[0], T(kColours[i]), 180 + i * 1860, 360, 1800, 255);
    Command8[i] = at(new ColorButton(Frame5[0]), 180 + i * 1860, 660, 1500, 495);
  }
  Command8[0]->setFaceColor(0x808080);
  Command8[1]->setFaceColor(0x969696);
  Command8[2]->setFaceColor(0x72D2F8);
  Label6[3] = label(Frame5[0], T("プレビュー"), 5760, 360, 1800, 255);
  M_Degit1 = new M_Degit(Frame5[0]);
  M_Degit1->move(tw(5760), tw(660));
  M_Degit1->setColours(Command8[0]->faceColor(), Command8[1]->faceColor(), Command8[2]->faceColor());
  M_Degit1->setValue(123);

  Frame5[1] = frame(p, T("情報用数字の設定"), 120, 1860, 7740, 3000);
  QWidget* f = Frame5[1];
  const QString koma = T("コマ目に表示する。");
  const QString before0 = T("停留所の順番（区間・個数）を、");
  const QString gap0 = ideo(6) + blanks(2);
  const QString before1 = T("整理券番号を、");
  const QString before2 = T("系統番号を、");
  const QString gapCell = blanks(2) + ideo(6);
  const QString before3 = T("データの");
  const QString gapColumn = ideo(3) + blanks(2) + ideo(5);
  const QString mid3 = T("列目の値を、");
  Check3[0] = at(new QCheckBox(before0 + gap0 + koma, f), 180, 360, 5400, 255);
  Check3[1] = at(new QCheckBox(before1 + gapCell + koma, f), 180, 780, 5400, 255);
  Check3[2] = at(new QCheckBox(before2 + gapCell + koma, f), 180, 1200, 5400, 255);
  Check3[3] = at(new QCheckBox(before3 + gapColumn + mid3 + gapCell + koma, f), 180, 1620, 7400, 255);
  // The check box's own width ends with its caption, so "0から数える" sits just right of it.
  Check3[0]->adjustSize();
  Check3[0]->resize(Check3[0]->width(), tw(255));
  Check3[4] = new QCheckBox(T("0から数える"), f);
  Check3[4]->setGeometry(Check3[0]->geometry().right() + tw(120), tw(360), tw(1600), tw(255));
  Check3[4]->setEnabled(false);

  auto textLeft = [](QCheckBox* cb) {
    QStyleOptionButton o;
    o.initFrom(cb);
    o.text = cb->text();
    return cb->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, cb).left();
  };
  for (auto& c : Combo4) {
    c = dropDownList(f);
    c->setEnabled(false);
  }
  placeOverGap(Check3[0], textLeft(Check3[0]), Combo4[0], before0, gap0);
  placeOverGap(Check3[1], textLeft(Check3[1]), Combo4[1], before1, gapCell);
  placeOverGap(Check3[2], textLeft(Check3[2]), Combo4[2], before2, gapCell);
  placeOverGap(Check3[3], textLeft(Check3[3]), Combo4[4], before3, gapColumn);
  placeOverGap(Check3[3], textLeft(Check3[3]), Combo4[3], before3 + gapColumn + mid3, gapCell);

  Label7 = label(f,
                 T("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。"
                                "また、これら情報用数字は運賃の表示よりも優先されます。"),
                 180, 2100, 7380, 720, true);
}

void frmOption::buildPage3() {
  QGroupBox* p = Frame1[3];
  Label8[0] = label(p, T("背景色："), 360, 480, 1400, 255);
  Command9[0] = at(new ColorButton(p), 1800, 390, 1500, 450);
  Label8[1] = label(p, T("文字色："), 360, 1080, 1400, 255);
  Command9[1] = at(new ColorButton(p), 1800, 990, 1500, 450);
  Command9[0]->setFaceColor(0x808080);
  Command9[1]->setFaceColor(0x00FFFF);
  Label9 = label(p, T("フォントオプション："), 360, 1680, 2400, 255);
  Combo3 = at(dropDownList(p), 360, 1950, 4800, 330);
  for (const char* e : {"ゴシック体", "明朝体", "漢字はゴシック、それ以外は明朝", "漢字は明朝、それ以外はゴシック",
                        "英数字はゴシック、それ以外は明朝"})
    Combo3->addItem(T(e));
  Combo3->setCurrentIndex(-1);  // no font chosen until the operator or the settings file picks one
  Check4 = at(new QCheckBox(T("太字（表示の不具合はサポート対象外）"), p), 360, 2520, 5400, 255);
}

void frmOption::buildPage4() {
  QGroupBox* p = Frame1[4];
  auto soundRow = [this](QWidget* parent, int i, int x, int y, int w) {
    txtSelectSound[i] = at(new QLineEdit(parent), x, y, w, 285);
    cmdSelectSound[i] = button(parent, QStringLiteral("..."), x + w + 60, y, 420, 285);
  };
  // Rows of sound boxes are 330 apart here and in the sub-pages, so the step sound's sub-page has room
  // for the two lines of its column label.
  Label1[0] = label(p, T("系統設定時のサウンド："), 240, 315, 2340, 255);
  soundRow(p, 0, 2640, 285, 4680);
  Label1[1] = label(p, T("リセット時のサウンド："), 240, 645, 2340, 255);
  soundRow(p, 1, 2640, 615, 4680);

  Option5[1] = at(new OptionToggle(T("送り・戻し時のサウンド..."), p), 240, 975, 2700, 345);
  Option5[0] = at(new OptionToggle(T("放送前のサウンド..."), p), 3000, 975, 2700, 345);
  auto* subPages = new OptionGroup(this);
  subPages->add(Option5[1]);
  subPages->add(Option5[0]);

  Frame2[1] = frame(p, T("送り・戻し時のサウンド"), 120, 1335, 7740, 3225);
  Frame2[0] =
      frame(p, T("放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"),
            120, 1335, 7740, 3225);
  for (QGroupBox* g : Frame2) g->setAutoFillBackground(true);

  // Step sound.
  QGroupBox* s = Frame2[1];
  Frame8 = frame(s, T("再生方法"), 120, 240, 7500, 720);
  Option6[0] = at(new OptionButton(T("同期再生(サウンドが完全に再生された後で運賃切り替え)"), Frame8), 120,
                  210, 7260, 240);
  Option6[1] = at(new OptionButton(T("非同期再生(サウンドを再生しながら運賃切り替え)"), Frame8), 120, 450,
                  7260, 240);
  Option2[0] = at(new OptionButton(T("常に右記のサウンドを鳴らす"), s), 120, 1035, 3300, 255);
  soundRow(s, 7, 3480, 1020, 3600);
  Option2[1] = at(new WrapOptionButton(T("運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定した"
                                                      "サウンドを鳴らす（指定した列のデータの内容が1～3以外の場合は"
                                                      "サウンドは鳴りません）"),
                                       s),
                  120, 1335, 7440, 420);
  // The column label is narrow: "運賃データの [list] 列目" fills its first line, and the blanks after 列目
  // send "のデータが、" to the second, where it reads on into the cases below.
  const QString before = T("運賃データの");
  const QString gap = blanks(24) + ideo(9);
  Label1[2] = label(s, before + gap + T("列目") + blanks(21) + T("のデータが、"), 360, 1815,
                    4800, 390, true);
  Combo1 = dropDownList(s);
  placeOverGap(Label1[2], Label1[2]->contentsRect().left(), Combo1, before, gap);
  static const char* const kCases[3] = {"「1」の場合", "「2」の場合", "「3」の場合"};
  for (int v = 0; v < 3; ++v) {
    Label1[3 + v] = label(s, T(kCases[v]), 600, 2265 + v * 330, 1200, 255);
    soundRow(s, 8 + v, 1860, 2250 + v * 330, 5220);
  }

  // Pre-announcement sound.
  QGroupBox* a = Frame2[0];
  Frame9 = frame(a, T("再生方法"), 120, 240, 7500, 720);
  Option7[0] = at(new OptionButton(T("同期再生(サウンドが完全に再生された後で放送開始)"), Frame9), 120,
                  210, 7260, 240);
  Option7[1] =
      at(new OptionButton(T("非同期再生(サウンドを再生しながら放送開始)"), Frame9), 120, 450, 7260, 240);
  Option2[2] = at(new OptionButton(T("常に右記のサウンドを鳴らす"), a), 120, 1035, 3300, 255);
  soundRow(a, 3, 3480, 1020, 3600);
  Option2[3] =
      at(new WrapOptionButton(T("放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを"
                                             "鳴らす（フラグの内容が1～3以外の場合はサウンドは鳴りません）"),
                              a),
         120, 1335, 7440, 420);
  for (int v = 0; v < 3; ++v) {
    Label1[9 + v] = label(a, T(kCases[v]), 600, 1845 + v * 330, 1200, 255);
    soundRow(a, 4 + v, 1860, 1830 + v * 330, 5220);
  }

  const std::array<std::array<OptionButton*, 2>, 4> pairs{
      {{Option6[0], Option6[1]}, {Option2[0], Option2[1]}, {Option7[0], Option7[1]}, {Option2[2], Option2[3]}}};
  for (const auto& pair : pairs) {
    auto* g = new OptionGroup(this);
    g->add(pair[0]);
    g->add(pair[1]);
  }
  Option6[1]->setChecked(true);
  Option2[0]->setChecked(true);
  Option7[0]->setChecked(true);
  Option2[2]->setChecked(true);

  // The note takes its two lines from just under the sub-pages to the bottom of the page.
  Label1[7] = label(p,
                    T("「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、"
                                   "あらかじめご了承ください。"),
                    240, 4560, 7560, 390, true);
}

void frmOption::buildPage5() {
  QGroupBox* p = Frame1[5];
  chkUseSeiriPrev = at(new QCheckBox(T("整理券プレビュー機能を使用する"), p), 240, 300, 5000, 255);

  Frame10 = frame(p, T("整理券プラグイン設定"), 120, 600, 7740, 2460);
  Label2 =
      label(Frame10, T("整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："),
            120, 270, 7500, 255);
  txtSeiriPlgDir = at(new QLineEdit(Frame10), 120, 555, 6600, 285);
  Command1 = button(Frame10, QStringLiteral("..."), 6780, 555, 420, 285);
  Command11 = at(new CrossButton(Frame10), 7260, 555, 300, 285);
  Label11 = label(Frame10, T("上記プラグインのプロパティ："), 120, 930, 3600, 255);
  List1 = at(new QListWidget(Frame10), 120, 1200, 3660, 1140);
  Label13 = label(Frame10, T("上記プラグインの特記事項："), 3900, 930, 3600, 255);
  txtPlginComment = at(new QPlainTextEdit(Frame10), 3900, 1200, 3720, 1140);
  txtPlginComment->setReadOnly(true);
  txtPlginComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  {
    QPalette pal = txtPlginComment->palette();
    pal.setColor(QPalette::Base, colorRef(kDialogGrey));
    txtPlginComment->setPalette(pal);
  }

  Frame7 = frame(p, T("日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"), 120, 3120,
                 7740, 1800);
  Option4[0] =
      at(new OptionButton(T("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"), Frame7),
         120, 270, 7440, 255);
  Option4[1] = at(new OptionButton(T("システムの日付を使用（系統設定した時点の日付を保持）"), Frame7), 120,
                  555, 7440, 255);
  Label14 =
      label(Frame7,
            T("系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付"
                           "変更を行いません。"),
            420, 840, 7140, 480, true);
  Option4[2] = at(new OptionButton(T("右記の日付に固定"), Frame7), 120, 1380, 2400, 255);
  Label10 = label(Frame7, QString(), 2640, 1350, 1560, 315);
  Label10->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Command7 = button(Frame7, T("日付選択..."), 4320, 1335, 1500, 345);
  auto* dates = new OptionGroup(this);
  for (OptionButton* b : Option4) dates->add(b);
  Option4[0]->setChecked(true);

  for (QGroupBox* g : {Frame10, Frame7}) {
    g->setEnabled(false);
    g->setVisible(false);
  }
}

void frmOption::placeOverGap(QWidget* host, int textLeft, QWidget* list, const QString& before, const QString& gap) {
  const QFontMetrics fm(host->font());
  const int x = host->x() + textLeft + fm.horizontalAdvance(before);
  const int w = fm.horizontalAdvance(gap);
  const int h = tw(300);
  // The gap lies in the caption's first line: the host's one row, or the top line of a wrapping label.
  int lineTop = 0, lineHeight = host->height();
  if (const auto* l = qobject_cast<QLabel*>(host); l && l->wordWrap()) {
    lineTop = l->contentsRect().top();
    lineHeight = fm.height();
  }
  list->setGeometry(x, host->y() + lineTop + (lineHeight - h) / 2, w, h);
  list->raise();
}

// Reactions follow the controls' values, so a value set from code acts as the operator's change.
void frmOption::connectReactions() {
  for (int i = 0; i < 6; ++i)
    connect(Option1[i], &QAbstractButton::toggled, this, [this, i](bool on) {
      if (on) Option1_Click(i);
    });
  for (int i = 0; i < 2; ++i) {
    connect(Option5[i], &QAbstractButton::toggled, this, [this, i](bool on) {
      if (on) Option5_Click(i);
    });
    connect(Command3[i], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    connect(Command10[i], &QPushButton::clicked, this, [this, i] { Command10_Click(i); });
  }
  connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
  for (int i = 0; i < 5; ++i) connect(Check3[i], &QCheckBox::stateChanged, this, [this, i] { Check3_Click(i); });
  for (int i = 0; i < 11; ++i)
    if (cmdSelectSound[i])
      connect(cmdSelectSound[i], &QPushButton::clicked, this, [this, i] { cmdSelectSound_Click(i); });
  for (int i = 0; i < 3; ++i) {
    connect(Command5[i], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    connect(Command8[i], &QPushButton::clicked, this, [this, i] { Command8_Click(i); });
    connect(Command6[i], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
  }
  for (int i = 0; i < 2; ++i) connect(Command9[i], &QPushButton::clicked, this, [this, i] { Command9_Click(i); });
  for (int i = 0; i < 8; ++i)
    connect(Option3[i], &QAbstractButton::toggled, this, [this, i](bool on) {
      if (on) Option3_Click(i);
    });
  connect(chkUseSeiriPrev, &QCheckBox::stateChanged, this, [this] { chkUseSeiriPrev_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
  connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frmOption::Form_Load() {
  M_Degit1->setDegitSize(0);
  for (int k = 0; k < 4; ++k) {
    for (int i = 1; i <= 30; ++i) Combo4[k]->addItem(QString::number(i));
    Combo4[k]->setCurrentIndex(0);
  }
  for (QComboBox* c : {Combo1, Combo4[4]}) {
    for (int i = 1; i <= 150; ++i) c->addItem(QString::number(i));
    c->setCurrentIndex(0);
  }
  AddComboItem();
}

void frmOption::AddComboItem() {
  static const char* const kPrefix[12] = {"1,2,3...",           "0,1,2...",           "「なし」、1,2...",
                                          "「なし」、2,3...",   "「無券」、1,2...",   "「無券」、2,3...",
                                          "「券なし」、1,2...", "「券なし」、2,3...", "「券無し」、1,2...",
                                          "「券無し」、2,3...", "(無地)、1,2...",     "(無地)、2,3..."};
  static const int kNumber[12] = {30, 29, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30};
  for (int i = 0; i < 12; ++i) {
    // The words in 「」 are the board's own label, quoted as it shows them.
    QString entry = T(kPrefix[i]) + QChar(' ') + QString::number(kNumber[i]);
    if (i == 0) entry += T(" （既定の表示）");
    Combo2->addItem(entry);
  }
  Combo2->setCurrentIndex(0);
}

namespace {
Form1* theBoard = nullptr;
}

void frmOption::attachBoard(Form1* board) { theBoard = board; }

void frmOption::SetProp() {
  if (!theBoard) return;
  Form1& board = *theBoard;
  const options::Record& o = options::values();
  // 1. Labels shown or hidden; 2. their texts; they get style and colour even while hidden.
  const bool shown = o.Panel.Check1 == 1;
  for (int i = 1; i <= 30; ++i) board.lblSeiriNum[i]->setVisible(shown);
  mdl584_000::SeirikenNumSet(board, o.Panel.Combo2, o.Panel.Check2);
  // 3. The colour of the backlight mode chosen now; the other modes' colours wait for their switch.
  const int mode = options::backlightMode();
  const uint32_t labelColour = o.Panel.Command5[mode];
  for (int i = 1; i <= 30; ++i) setLabelColors(board.lblSeiriNum[i], labelColour);
  // 4, 5. Fare cells, then the clock cells, in the same three colours.
  const uint32_t back = o.Degit.Command8[0], base = o.Degit.Command8[1], lit = o.Degit.Command8[2];
  for (int i = 1; i <= 30; ++i) {
    board.Degit[i]->setColours(back, base, lit);
  }
  for (M_Degit* clock : board.TimeDegit) {
    clock->setColours(back, base, lit);
  }
  // 6..8. The stop-name display.
  board.ChimeiCtl->setBackColor(o.Chimei.Command9[0]);
  board.ChimeiCtl->setForeColor(o.Chimei.Command9[1]);
  board.ChimeiCtl->setFontMode(o.Chimei.Combo3);
  board.ChimeiCtl->setFontBold(o.Chimei.Check4 == 1);
  // 9. The backlight again, which puts this mode's panel picture on the board.
  options::applyBacklight(mode);
}

void frmOption::GetOptionInfo(IniFile& f) { options::store(f); }

// Restores the options from the records. Check boxes and option buttons act as the operator's
// change would; a value that a control cannot hold stops the restore there.
void frmOption::SetOptionInfo(const IniFile& f) { options::restore(f); }

QString frmOption::GetPathString() {
  return paths::fromCp932(Tz3FolderDlg(this, sjis::encode(T("フォルダーを選択してください"))));
}

void frmOption::GetBtnColor(ColorButton* objBtn) {
  quint32 colour = objBtn->faceColor();
  if (Tz3ChooseColor(this, &colour, mdlIniIo::Ini.CustColors.data()) != 0) objBtn->setFaceColor(colour);
}

void frmOption::Option1_Click(int i) { Frame1[i]->raise(); }
void frmOption::Option5_Click(int i) { Frame2[i]->raise(); }

// Flips rather than follows the value, reading the frame's own flag (its page may be disabled too).
void frmOption::Check1_Click() { Frame3->setEnabled(!Frame3->isEnabledTo(Frame3->parentWidget())); }

void frmOption::Check3_Click(int i) {
  auto flip = [](QWidget* w) { w->setEnabled(!w->isEnabledTo(w->parentWidget())); };
  switch (i) {
    case 0:
      flip(Combo4[0]);
      flip(Check3[4]);
      break;
    case 1:
      flip(Combo4[1]);
      break;
    case 2:
      flip(Combo4[2]);
      break;
    case 3:
      flip(Combo4[3]);
      flip(Combo4[4]);
      break;
    default:
      break;
  }
}

void frmOption::Command3_Click(int i) {
  const QString path = GetPathString();
  if (!path.isEmpty()) Text2[i]->setText(path);
}

// The text is handed over only as a local folder; a missing folder opens nothing and says nothing.
// A file of that name is not opened either: the button shows a folder, it does not start whatever
// program a file would start. An empty text is the folder actually used, the current folder (the
// data folder when the program keeps one), and that one opens.
void frmOption::Command10_Click(int i) {
  const QString text = Text2[i]->text();
  win::openFolder(text.isEmpty() ? QDir::currentPath() : text);
}

void frmOption::cmdSelectSound_Click(int i) {
  const QByteArray filter = sjis::fileFilter(
      {"Waveサウンド(*.wav)", "*.wav", "MP3サウンド(*.mp3)", "*.mp3", "MIDIシーケンス(*.mid)", "*.mid"});
  const QString path =
      paths::fromCp932(Tz3FileDlg(this, 0, filter, QByteArray(), sjis::encode(T("サウンドの選択"))));
  if (!path.isEmpty()) txtSelectSound[i]->setText(path);
}

void frmOption::Command5_Click(int i) { GetBtnColor(Command5[i]); }

// The preview cell follows at once, chosen or not; the board only at OK.
void frmOption::Command8_Click(int i) {
  GetBtnColor(Command8[i]);
  M_Degit1->setColours(Command8[0]->faceColor(), Command8[1]->faceColor(), Command8[2]->faceColor());
}

void frmOption::Command9_Click(int i) { GetBtnColor(Command9[i]); }

void frmOption::Command4_Click() {
  SetProp();
  hide();
}

// Only OK hides the dialog: a close request, Escape and reject() all do nothing.
void frmOption::closeEvent(QCloseEvent* e) { e->ignore(); }

void frmOption::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void frmOption::reject() {}
