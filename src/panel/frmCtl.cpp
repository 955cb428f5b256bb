// frmCtl "集中操作盤": layout, route setting, stepping, keypad and wheels, display clear, the board
// refresh, the settings and version buttons, the scroll settings, keyboard operation and shut-down.
#include "panel/frmCtl.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextOption>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/Form1.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "platform/Wait.h"
#include "platform/Window.h"
#include "preview/Backlight.h"
#include "settings/Options.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

// The window's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
namespace {
QString T(const char* japanese) { return QCoreApplication::translate("frmCtl", japanese); }
}  // namespace

namespace {
// A push button whose caption wraps inside a narrow face (the tall step buttons).
class WrapButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    paintBareFace(this, p, o);
    // "データ戻し" reads best broken after "データ".
    QString caption = text();
    QTextOption to(Qt::AlignCenter);
    if (caption.startsWith(QStringLiteral("データ"))) {
      caption.insert(3, QLatin1Char('\n'));
      to.setWrapMode(QTextOption::WrapAnywhere);
    } else {
      // A translated caption breaks between its words ("Step" over "back"), never inside one.
      to.setWrapMode(QTextOption::WordWrap);
    }
    p.setPen(captionColor(this));
    p.drawText(QRectF(captionRoom()), caption, to);
  }

 public:
  QRect captionRoom() const { return rect().adjusted(1, 2, -1, -2); }
};

// A group on the panel: its caption on the panel's black above a framed, filled body.
class PanelGroup : public QGroupBox {
 public:
  PanelGroup(const QString& title, QWidget* parent, uint32_t body, uint32_t caption, uint32_t border)
      : QGroupBox(title, parent), body_(colorRef(body)), caption_(colorRef(caption)), border_(colorRef(border)) {}
  static constexpr int kCaptionHeight = 12;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, kCaptionHeight, 0, 0);
    p.fillRect(frame, body_);
    p.setPen(border_);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(caption_);
    p.drawText(captionRoom(), kCaptionFlags, title());
  }

 public:
  static constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignBottom;
  QRect captionRoom() const { return QRect(3, 0, width() - 3, kCaptionHeight + 2); }

 private:
  QColor body_, caption_, border_;
};

// A label framed by a thin line of its own colour, apart from its text's colour.
class FramedLabel : public QLabel {
 public:
  FramedLabel(QWidget* parent, uint32_t border) : QLabel(parent), border_(colorRef(border)) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(border_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor border_;
};

// The scroll bar of a wheel, as wide as the wheel leaves it.
class WheelBar : public QScrollBar {
 public:
  WheelBar(int width, QWidget* parent) : QScrollBar(Qt::Vertical, parent), width_(width) {}
  QSize sizeHint() const override { return {width_, QScrollBar::sizeHint().height()}; }

 private:
  int width_;
};

// The panel's layout: every control's place in twips of the control it lies on, as the board keeps
// its cells in a table. Rows of equal controls give their left edges.
struct Tw {
  int x, y, w, h;
  QRect px() const { return twRect(x, y, w, h); }
  Tw left(int at) const { return {at, y, w, h}; }
};
namespace layout {
// The two entry faces lie at the same place.
constexpr Tw Face{30, -60, 1995, 2625};
// The wheel face.
constexpr Tw Label5{225, 255, 1530, 375}, Label6{240, 705, 705, 240}, Label7{1425, 705, 360, 240};
constexpr Tw RouteWheel{0, 915, 465, 315}, SectionWheel{0, 915, 225, 315};
constexpr int RouteWheelX[5] = {90, 285, 480, 675, 870}, SectionWheelX[3] = {1230, 1470, 1710};
constexpr int RouteWheelBar = 465 - 195;  // the part of a route wheel its right neighbour leaves
constexpr Tw Picture1{1065, 825, 165, 465}, WheelReset{105, 1455, 1845, 315};
// The keypad face: the display, the keys 1..9 in rows 7 8 9, 4 5 6, 1 2 3, then 0, 系統, 区間.
constexpr Tw Label9{255, 165, 1545, 330}, Label2_0{225, 180, 810, 315}, Label2_1{1125, 180, 150, 150},
    Label2_2{1290, 180, 465, 270};
constexpr Tw Key{0, 0, 450, 390};
constexpr int KeyX[3] = {330, 810, 1290}, KeyY[3] = {570, 975, 1395};
constexpr Tw Key0{330, 1815, 450, 405}, KeyRoute{810, 1815, 450, 390}, KeySection{1290, 1815, 450, 390};
constexpr Tw KeypadReset{330, 2250, 1380, 315};
// Display clear, the step buttons, the announcement desk and its four buttons.
constexpr Tw Check1{2130, 75, 1275, 375}, StepBack{2070, 495, 645, 750}, StepNext{2730, 495, 690, 750};
constexpr Tw grpM_Tape{2085, 1260, 1290, 1275};
constexpr Tw TapeBack{45, 225, 570, 480}, TapeNext{660, 225, 570, 480}, TapeStop{45, 735, 570, 480},
    TapeSet{660, 735, 570, 480};
// The backlight, its three buttons side by side.
constexpr Tw Frame2{3465, 60, 1695, 720}, Backlight{0, 240, 525, 420};
constexpr int BacklightX[3] = {30, 585, 1140};
// The scroll settings.
constexpr Tw Frame6{3450, 780, 1725, 1410}, Label3_0{60, 150, 960, 240}, Label3_1{60, 645, 960, 240};
constexpr Tw Label1_0{1050, 135, 570, 255}, Label1_1{1050, 615, 570, 255};
constexpr Tw HScroll1_0{120, 405, 1440, 180}, HScroll1_1{135, 900, 1410, 180}, Check2{105, 1125, 1515, 270};
// Settings and version; the ticket preview beyond the panel's first width.
constexpr Tw Command4{3450, 2250, 840, 300}, Command8{4290, 2250, 870, 300}, Check4{4935, 45, 330, 300};
constexpr Tw Label4{5370, 135, 1800, 240}, picSeirikenPrev{5415, 390, 3300, 1395}, Combo1{5430, 2160, 3000, 300};
}  // namespace layout

// What the panel says when no sound can be heard.
QString noSoundText() {
  return QCoreApplication::translate("SoundNotice", audiodevice::kMissing) +
         QCoreApplication::translate("SoundNotice",
                                     "\n音は鳴りませんが、運行はそのまま続けられます（README「音が出ないとき」）");
}

const uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = rgbRef(255, 255, 0);

QLabel* label(QWidget* parent, const QString& text, QRect r, uint32_t fore, int64_t back = -1,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  l->setAlignment(align);
  setLabelColors(l, fore, back);
  return l;
}

template <class B>
B* button(QWidget* parent, const QString& text, QRect r, int64_t face = -1) {
  auto* b = new B(text, parent);
  b->setGeometry(r);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::TabFocus);
  if (face >= 0) setButtonFace(b, uint32_t(face));
  return b;
}

QFrame* blackFrame(QWidget* parent, QRect r) {
  auto* f = new QFrame(parent);
  f->setGeometry(r);
  f->setAutoFillBackground(true);
  QPalette pal = f->palette();
  pal.setColor(QPalette::Window, Qt::black);
  f->setPalette(pal);
  return f;
}

// A frame drawn around the button that has the keyboard focus, once the focus was moved from the
// keyboard (Tab, Shift+Tab): the buttons' own faces are flat colours that show no focus of their own.
// It lies over the panel and lets every click through.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* panel) : QWidget(panel) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) b->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::FocusIn) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason) {
        const QPoint at = w->mapTo(parentWidget(), QPoint(0, 0));
        setGeometry(QRect(at, w->size()).adjusted(-2, -2, 2, 2));
        show();
        raise();
      }
    } else if (e->type() == QEvent::FocusOut || (e->type() == QEvent::Hide && w->hasFocus())) {
      hide();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(QColor(0, 200, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

}  // namespace

namespace {
// Where a control of the panel lays out its caption, and how: the room the caption has and the
// text flags it is drawn with there, as the control's own painting does. No caption: an empty room.
struct CaptionRoom {
  QRect room;
  int flags = 0;
  QString text;
};
CaptionRoom captionRoomOf(const QWidget* w) {
  if (const auto* g = dynamic_cast<const PanelGroup*>(w))
    return {g->captionRoom(), PanelGroup::kCaptionFlags, g->title()};
  if (const auto* b = dynamic_cast<const WrapButton*>(w))
    return {b->captionRoom(), Qt::AlignCenter | Qt::TextWordWrap, b->text()};
  if (const auto* c = qobject_cast<const QCheckBox*>(w)) {
    QStyleOptionButton o;
    o.initFrom(c);
    o.text = c->text();
    o.icon = c->icon();
    o.iconSize = c->iconSize();
    return {c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c),
            int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic), c->text()};
  }
  if (const auto* b = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    if (b->autoDefault()) o.features |= QStyleOptionButton::AutoDefaultButton;
    return {b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b),
            int(Qt::AlignCenter | Qt::TextShowMnemonic), b->text()};
  }
  if (const auto* l = qobject_cast<const QLabel*>(w))
    return {l->contentsRect(), int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0), l->text()};
  return {};
}

// The smallest caption drawn: 6 pt at the usual 96 dots per inch.
constexpr int kSmallestCaptionPixels = 8;
}  // namespace

// Nothing may run after the settings are saved: no close handler, no teardown that writes.
std::function<void()>& frmCtl::endProcess() {
  static std::function<void()> f = [] {
    std::fflush(nullptr);
    std::_Exit(0);
  };
  return f;
}

frmCtl::frmCtl(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(T("集中操作盤"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFixedSize(tw(5295), tw(2595));
  buildLayout();
  fitCaptions();
  setFocusPolicies();
  followTrip();
  qApp->installEventFilter(this);
}

// The panel keeps the Japanese panel's places, sizes and fonts in every language. A translated
// caption too long for its control at that font is drawn at the largest size that fits, down to
// 6 pt; a label tall enough for two lines wraps between its words first. Under Japanese nothing is
// touched, so the Japanese panel stays pixel for pixel as it was.
void frmCtl::fitCaptions() {
  if (!language::english()) return;
  const QList<QWidget*> all = findChildren<QWidget*>();
  // Every control's font is first made its own, so a smaller caption of a group does not pass on
  // to the buttons inside it; each fit starts from it, so a caption that changes can grow back.
  for (QWidget* w : all) {
    QFont own = w->font();
    own.setResolveMask(QFont::AllPropertiesResolved);
    w->setFont(own);
    w->setProperty("tarvelCaptionFont", own);
  }
  // The keypad's display and the preview's arrows are no captions: they read the same in every
  // language and keep their look.
  for (QWidget* w : all)
    if (!std::count(Label2.begin(), Label2.end(), w) && w != Check4) fitCaption(w);
}

void frmCtl::fitCaption(QWidget* w) {
  const QVariant own = w->property("tarvelCaptionFont");
  if (!language::english() || !own.isValid()) return;
  const QFont font = own.value<QFont>();
  if (w->font() != font) w->setFont(font);
  if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
    const CaptionRoom single = captionRoomOf(l);
    if (!single.text.isEmpty() &&
        !single.room.contains(QFontMetrics(font).boundingRect(single.room, single.flags, single.text))) {
      l->setWordWrap(true);
      const CaptionRoom wrapped = captionRoomOf(l);
      const QRect need = QFontMetrics(font).boundingRect(wrapped.room, wrapped.flags, wrapped.text);
      if (need.width() > wrapped.room.width() || need.height() > wrapped.room.height()) l->setWordWrap(false);
    }
  }
  const CaptionRoom c = captionRoomOf(w);
  if (c.text.isEmpty() || c.room.isEmpty()) return;
  const int px = fittingPixelSize(font, c.room, c.flags, c.text, kSmallestCaptionPixels);
  if (px == QFontInfo(font).pixelSize()) return;
  QFont smaller = font;
  smaller.setPixelSize(px);
  w->setFont(smaller);
}

// Wheels and scroll bars take the focus only when clicked: the panel opens with the focus on a button,
// so the keys operate it from the start.
void frmCtl::setFocusPolicies() {
  for (QListWidget* l : List2) l->setFocusPolicy(Qt::ClickFocus);
  for (QListWidget* l : List3) l->setFocusPolicy(Qt::ClickFocus);
  for (ReversedScrollBar* b : HScroll1) b->setFocusPolicy(Qt::ClickFocus);
  new FocusRing(this);
}

frmCtl::~frmCtl() {
  audiodevice::setMissingReceiver({});
  if (qApp) qApp->removeEventFilter(this);
}

void frmCtl::buildLayout() {
  // The wheel face, behind the keypad face at first.
  Frame1[0] = blackFrame(this, layout::Face.px());
  QFrame* wf = Frame1[0];
  Label5 = label(wf, T("系統設定"), layout::Label5.px(), kWhite, -1, Qt::AlignCenter);
  Label5->setFont(jfont(JFace::PGothic, 19));
  Label6 = label(wf, T("系　統"), layout::Label6.px(), kWhite, kBlack, Qt::AlignCenter);
  Label7 = label(wf, T("区間"), layout::Label7.px(), kWhite, kBlack, Qt::AlignCenter);
  auto wheel = [](QWidget* parent, QRect r, int scrollBarWidth) {
    auto* l = new QListWidget(parent);
    l->setGeometry(r);
    l->setFont(jfont(JFace::Gothic, 17));
    for (int d = 0; d <= 9; ++d) l->addItem(QString::number(d));
    l->setVerticalScrollBarPolicy(scrollBarWidth > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));  // the frame's line
    l->setPalette(pal);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setLineWidth(1);
    l->setUniformItemSizes(true);  // ten digits of one size: the view measures one, not each
    if (scrollBarWidth > 0) l->setVerticalScrollBar(new WheelBar(scrollBarWidth, l));
    l->setCurrentRow(-1);
    l->clearSelection();
    return l;
  };
  // Each route wheel lies over the scroll bar of the one to its left, so the row reads as five digits.
  for (int w = 0; w < 5; ++w) {
    List2[w] = wheel(wf, layout::RouteWheel.left(layout::RouteWheelX[w]).px(), tw(layout::RouteWheelBar));
    connect(List2[w], &QListWidget::itemClicked, this, [this, w] { List2_Click(w); });
  }
  Picture1 = blackFrame(wf, layout::Picture1.px());
  for (int w = 0; w < 3; ++w) {
    List3[w] = wheel(wf, layout::SectionWheel.left(layout::SectionWheelX[w]).px(), 0);
    connect(List3[w], &QListWidget::itemClicked, this, [this, w] { List3_Click(w); });
  }
  Command1[0] = button<QPushButton>(wf, T("リセット"), layout::WheelReset.px());

  // The keypad face.
  Frame1[1] = blackFrame(this, layout::Face.px());
  QFrame* kf = Frame1[1];
  Label9 = new FramedLabel(kf, 0xC0C0C0);
  Label9->setGeometry(layout::Label9.px());
  setLabelColors(Label9, kWhite, kBlack);
  const uint32_t orange = rgbRef(255, 128, 0);
  Label2[0] = label(kf, QString(), layout::Label2_0.px(), orange, -1, Qt::AlignRight | Qt::AlignVCenter);
  // The dash's box is only 10 px tall: drawn from its top, the dash of the 19 px face falls level with
  // the middle of the digits beside it.
  Label2[1] = label(kf, QStringLiteral("-"), layout::Label2_1.px(), orange, -1, Qt::AlignHCenter | Qt::AlignTop);
  Label2[2] = label(kf, QString(), layout::Label2_2.px(), orange, -1, Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* l : Label2) l->setFont(jfont(JFace::Gothic, 19));
  for (int k = 1; k <= 9; ++k) {
    const int row = 2 - (k - 1) / 3, col = (k - 1) % 3;
    const Tw key{layout::KeyX[col], layout::KeyY[row], layout::Key.w, layout::Key.h};
    CommandButton1[k] = button<QPushButton>(kf, QString::number(k), key.px(), rgbRef(224, 224, 224));
  }
  CommandButton1[0] = button<QPushButton>(kf, QStringLiteral("0"), layout::Key0.px(), rgbRef(224, 224, 224));
  CommandButton1[10] = button<QPushButton>(kf, T("系統"), layout::KeyRoute.px(), kYellow);
  CommandButton1[11] = button<QPushButton>(kf, T("区間"), layout::KeySection.px(), kYellow);
  for (int k = 0; k <= 11; ++k) {
    CommandButton1[k]->setFont(k <= 9 ? jfont(JFace::PGothic, 21, true) : jfont(JFace::PGothic, 11));
    CommandButton1[k]->setToolTip(k <= 9 ? T("キー %1 でも押せます").arg(k) : QString());
    connect(CommandButton1[k], &QPushButton::clicked, this, [this, k] { CommandButton1_Click(k); });
  }
  Command1[1] = button<QPushButton>(kf, T("リセット"), layout::KeypadReset.px());
  for (int f = 0; f < 2; ++f) {
    Command1[f]->setToolTip(T("Enter キーでも押せます（前にある面のリセット）"));
    connect(Command1[f], &QPushButton::clicked, this, [this, f] { Command1_Click(f); });
    Frame1[f]->installEventFilter(this);
  }

  // Display clear and the step buttons.
  Check1 = button<QPushButton>(this, T("表示消去"), layout::Check1.px());
  Check1->setCheckable(true);
  Check1->setEnabled(false);
  connect(Check1, &QPushButton::toggled, this, [this] { Check1_Click(); });
  Command2[0] = button<WrapButton>(this, T("データ戻し"), layout::StepBack.px(), kYellow);
  Command2[1] = button<WrapButton>(this, T("データ送り"), layout::StepNext.px(), kYellow);
  Command2[0]->setToolTip(T("← または PageUp キーでも押せます"));
  Command2[1]->setToolTip(T("→ または PageDown キーでも押せます"));
  for (int i = 0; i < 2; ++i) {
    Command2[i]->setEnabled(false);
    connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
  }

  // The announcement desk.
  grpM_Tape = new PanelGroup(T("音合使用不可"), this, rgbRef(150, 150, 150), kYellow, 0x606060);
  grpM_Tape->setGeometry(layout::grpM_Tape.px());
  grpM_Tape->setEnabled(false);
  cmdTapeBack = button<QPushButton>(grpM_Tape, T("戻し"), layout::TapeBack.px());
  cmdTapeNext = button<QPushButton>(grpM_Tape, T("送り"), layout::TapeNext.px());
  cmdTapeStop = button<QPushButton>(grpM_Tape, T("■"), layout::TapeStop.px());
  cmdTapeSet = button<QPushButton>(grpM_Tape, T("調整"), layout::TapeSet.px());
  for (QPushButton* b : {cmdTapeBack, cmdTapeNext, cmdTapeStop, cmdTapeSet}) b->setEnabled(false);
  connect(cmdTapeBack, &QPushButton::clicked, this, [this] { cmdTapeBack_Click(); });
  connect(cmdTapeNext, &QPushButton::clicked, this, [this] { cmdTapeNext_Click(); });
  connect(cmdTapeStop, &QPushButton::clicked, this, [this] { cmdTapeStop_Click(); });
  connect(cmdTapeSet, &QPushButton::clicked, this, [this] { cmdTapeSet_Click(); });

  // The backlight.
  Frame2 = new PanelGroup(T("バックライト"), this, kBlack, kWhite, 0x808080);
  Frame2->setGeometry(layout::Frame2.px());
  auto* backlight = new OptionGroup(this);
  const QString bl[3] = {QStringLiteral("OFF"), QStringLiteral("ON1"), QStringLiteral("ON2")};
  for (int k = 0; k < 3; ++k) {
    Option4[k] = button<OptionToggle>(Frame2, bl[k], layout::Backlight.left(layout::BacklightX[k]).px());
    backlight->add(Option4[k]);
  }
  Option4[0]->setChecked(true);
  for (int k = 0; k < 3; ++k)
    connect(Option4[k], &QAbstractButton::toggled, this, [this, k](bool on) {
      if (on && !syncingBacklight_) Option4_Click(k);
    });

  // The scroll settings of the stop-name display.
  Frame6 = blackFrame(this, layout::Frame6.px());
  const uint32_t lightOrange = rgbRef(255, 192, 128);
  Label3[0] = label(Frame6, T("ｽｸﾛｰﾙ速度"), layout::Label3_0.px(), kWhite);
  Label3[1] = label(Frame6, T("ｽｸﾛｰﾙ間隔"), layout::Label3_1.px(), kWhite);
  const QRect valueBox[2] = {layout::Label1_0.px(), layout::Label1_1.px()};
  for (int i = 0; i < 2; ++i) {
    Label1[i] = new FramedLabel(Frame6, 0xC0C0C0);
    Label1[i]->setText(QString::number(1 - i));
    Label1[i]->setGeometry(valueBox[i]);
    Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1[i]->setContentsMargins(0, 0, 3, 0);
    setLabelColors(Label1[i], lightOrange, kBlack);
  }
  // Both bars have their maximum at the left end and start at the right end.
  HScroll1[0] = new ReversedScrollBar(Frame6);
  HScroll1[0]->setGeometry(layout::HScroll1_0.px());
  HScroll1[0]->setRange(1, 2000);
  HScroll1[1] = new ReversedScrollBar(Frame6);
  HScroll1[1]->setGeometry(layout::HScroll1_1.px());
  HScroll1[1]->setRange(0, 3000);
  for (int i = 0; i < 2; ++i) {
    HScroll1[i]->setPosition(HScroll1[i]->minimum());  // the right end
    connect(HScroll1[i], &ReversedScrollBar::positionChanged, this, [this, i] { HScroll1_Change(i); });
  }
  Check2 = new QCheckBox(T("深夜料金"), Frame6);
  Check2->setGeometry(layout::Check2.px());
  setLabelColors(Check2, rgbRef(255, 255, 192), rgbRef(0, 0, 128));
  {
    // A check box fills its background from the button role.
    QPalette pal = Check2->palette();
    pal.setColor(QPalette::Button, QColor(0, 0, 128));
    Check2->setPalette(pal);
  }
  Check2->setFocusPolicy(Qt::TabFocus);
  connect(Check2, &QCheckBox::stateChanged, this, [this] { operation::trip().setLateNight(chk(Check2) == 1); });

  Command4 = button<QPushButton>(this, T("設定..."), layout::Command4.px());
  Command8 = button<QPushButton>(this, T("ﾊﾞｰｼﾞｮﾝ"), layout::Command8.px());
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });

  // The ticket preview, in the part of the window beyond its initial width.
  Check4 = button<QPushButton>(this, QStringLiteral(">>"), layout::Check4.px());
  Check4->setCheckable(true);
  Check4->setToolTip(T("整理券プレビューを開きます"));
  connect(Check4, &QPushButton::toggled, this, [this] { Check4_Click(); });
  Label4 = label(this, T("整理券プレビュー"), layout::Label4.px(), kWhite);
  picSeirikenPrev = new PictureBox(this, Qt::white);
  picSeirikenPrev->setGeometry(layout::picSeirikenPrev.px());
  picSeirikenPrev->installEventFilter(this);
  Combo1 = new QComboBox(this);
  Combo1->setGeometry(layout::Combo1.px());
  Combo1->setCurrentIndex(-1);
  lblCompany = label(this, QString(), layout::picSeirikenPrev.px(), kWhite, -1, Qt::AlignLeft | Qt::AlignTop);
  lblCompany->setWordWrap(true);
  // A company chosen while the area is open shows on the ticket at once; the label follows the list.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
    showCompany();
    redrawShownTicket();
  });
  connect(Combo1->model(), &QAbstractItemModel::rowsInserted, this, [this] { showCompany(); });
  connect(Combo1->model(), &QAbstractItemModel::rowsRemoved, this, [this] { showCompany(); });
  MnuHide = new QMenu(this);
  MnuHideCopy = MnuHide->addAction(T("コピー(&C)"));
  connect(MnuHideCopy, &QAction::triggered, this, [this] { MnuHideCopy_Click(); });
  Check4->raise();
}

void frmCtl::Form_Load() {
  boardWindow().setWindowTitle(QStringLiteral("Tarvel - 型番:") + paths::exeBaseName());
  for (int k = 0; k <= 11; ++k) {
    win::setRoundRectRegion(CommandButton1[k], 2, 2, 28, 25, 2, 2);
    keypadRegions_[k] = CommandButton1[k]->mask();
  }
  keypadRegionsLive_ = true;
  operation::trip().initDesk();
}

bool frmCtl::QueryUnload() {
  if (MsgBox(T("Tarvelを終了しますか？"), mb::YesNo | mb::Question, T("Tarvelの終了確認")) !=
      mb::Yes)
    return false;
  Form1& board = boardWindow();
  board.ChimeiCtl->SetChimei(QString());
  board.DeleteRgn();
  for (QRegion& r : keypadRegions_) r = QRegion();
  keypadRegionsLive_ = false;
  mdlSndAPI::CloseAllSnd();
  mdlM_Tape::ReleaseVoice();
  mdlIniIo::SaveIni();
  endProcess()();
  return true;
}

void frmCtl::closeEvent(QCloseEvent* e) {
  e->ignore();
  // A close request during a wait is handled after it, like any other input.
  if (wait::isWaiting()) {
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  QueryUnload();
}

void frmCtl::Command1_Click(int f) {
  QString route, section;
  if (f == 1) {
    route = Label2[0]->text();
    section = Label2[2]->text();
  } else {
    auto selected = [](QListWidget* l) {
      const QList<QListWidgetItem*> items = l->selectedItems();
      return items.isEmpty() ? QString() : items.first()->text();
    };
    for (QListWidget* l : List2) route += selected(l);
    for (QListWidget* l : List3) section += selected(l);
  }
  operation::trip().setRoute(route, section);
}

void frmCtl::Command2_Click(int i) {
  if (i == 0)
    operation::trip().stepBack();
  else
    operation::trip().stepForward();
}

void frmCtl::CommandButton1_Click(int k) { operation::trip().key(k); }

void frmCtl::List2_Click(int) {
  mdlSndAPI::PlaySnd(options::values().Sound.txtSelectSound1, QStringLiteral("S1"), 0, 0);
}

void frmCtl::List3_Click(int) {
  mdlSndAPI::PlaySnd(options::values().Sound.txtSelectSound0, QStringLiteral("S1"), 0, 0);
}

void frmCtl::Frame1_DblClick(int f) {
  if (f < 0 || f > 1) return;
  Frame1[f]->stackUnder(Frame1[1 - f]);
  HiddenFace = int16_t(f);
}

void frmCtl::Check1_Click() { operation::trip().setDisplayClear(chk(Check1) == 1); }

void frmCtl::Command4_Click() {
  Form1& board = boardWindow();
  ::frmOption& opt = optionsWindow();
  operation::Trip& trip = operation::trip();
  board.setEnabled(false);
  trip.setLocked(true);
  opt.exec();
  board.setEnabled(true);
  trip.setLocked(false);
  board.ChimeiCtl->SetChimei(QString());
  board.ChimeiCtl->SetChimei(trip.fareRow(trip.curStop() + 1).StopName);
}

QString frmCtl::VersionText() {
  const QString crlf = QStringLiteral("\r\n");
  return T("型番：") + paths::exeBaseName() + crlf +
         T("バージョン：%1.%2.%3").arg(4).arg(0).arg(0) + crlf + crlf +
         T("配布：Tarvel プロジェクト（MIT ライセンス）") + crlf +
         T("開発：Tarvel の開発者たち 2026-%1").arg(clk::now().date().year(), 4, 10, QLatin1Char('0')) +
         crlf;
}

void frmCtl::Command8_Click() {
  const QString text = VersionText();
  Form1& board = boardWindow();
  board.setEnabled(false);
  Call_dlg110(this, 1, sjis::encode(text));
  board.setEnabled(true);
}

void frmCtl::HScroll1_Change(int i) {
  Label1[i]->setText(QString::number(HScroll1[i]->position()));
  ChimeiCtl_B* c = boardWindow().ChimeiCtl;
  c->setSpeed(int16_t(HScroll1[0]->position()));
  c->setScrollStartWait(HScroll1[1]->position());
}

void frmCtl::Option4_Click(int k) {
  if (k < 0 || k > 2) {
    MsgBox(backlight::ErrorText(rt::OutOfRange), mb::OKOnly | mb::Critical, T("エラー"));
    return;
  }
  operation::trip().setBacklight(k);
}

void frmCtl::DispData(int16_t row) { operation::trip().refresh(row); }

// The ticket preview of the stop the board is being refreshed with: cleared always, drawn when the
// feature is on.
void frmCtl::drawPreview(const operation::StopView& v) {
  const options::Record& opt = options::values();
  const operation::Trip& trip = operation::trip();
  const FareRow& r = trip.fareRow(v.row);
  picSeirikenPrev->Cls();
  if (opt.SeirikenPrev.chkUseSeiriPrev == 1) {
    QString date;
    if (opt.SeirikenPrev.Option4_1 != 0)
      date = trip.ticketDate();
    else if (opt.SeirikenPrev.Option4_2 != 0)
      date = opt.SeirikenPrev.Label10;
    else
      date = clk::todayMdy();
    TZ4_DrawSeiriken(sjis::encode(opt.SeirikenPrev.txtSeiriPlgDir), &picSeirikenPrev->image(), sjis::encode(r.StopName),
                     sjis::encode(date), sjis::encode(clk::timeHms()), qint32(trip.routeText().toLongLong()),
                     r.SeiriNum, int16_t(v.row), Combo1->currentIndex());
    picSeirikenPrev->update();
  }
  showCompany();
}

// The panel follows the trip: which parts can be used, the desk's caption, the keypad's display and
// the toggles, whoever changed them.
void frmCtl::followTrip() {
  operation::Trip& trip = operation::trip();
  using operation::Trip;
  connect(&trip, &Trip::stateChanged, this, &frmCtl::applyTripState);
  connect(&trip, &Trip::stopShowing, this, &frmCtl::drawPreview);
  // The desk tells which line is being spoken (on its buttons' tip); while no sound can be heard
  // its group says so above the line.
  connect(&trip, &Trip::announcementStarted, this, [this](int position, const QString& text) {
    const QString line = T("放送中: %1 行目「%2」").arg(position).arg(text);
    for (QWidget* w : {static_cast<QWidget*>(grpM_Tape), static_cast<QWidget*>(cmdTapeNext),
                       static_cast<QWidget*>(cmdTapeBack), static_cast<QWidget*>(cmdTapeStop)})
      w->setToolTip(line);
    if (audiodevice::missingTold()) grpM_Tape->setToolTip(noSoundText() + QLatin1Char('\n') + line);
  });
  // The first sound of the run with nowhere to play it, whichever sound it is: said on the panel.
  audiodevice::setMissingReceiver([this] {
    QMetaObject::invokeMethod(this, [this] { tellNoSoundDevice(); }, Qt::QueuedConnection);
  });
  connect(&trip, &Trip::announcementEnded, this, [this](int position) {
    const QString line = T("最後の放送: %1 行目").arg(position);
    for (QWidget* w : {static_cast<QWidget*>(cmdTapeNext), static_cast<QWidget*>(cmdTapeBack),
                       static_cast<QWidget*>(cmdTapeStop)})
      w->setToolTip(line);
  });
  connect(&trip, &Trip::entryChanged, this, [this](const operation::Entry& e) {
    Label2[0]->setText(e.route);
    Label2[2]->setText(e.section);
  });
  connect(&trip, &Trip::displayCleared, this, [this](bool on) {
    if (Check1->isChecked() != on) Check1->setChecked(on);
  });
  connect(&trip, &Trip::lateNightChanged, this, [this](bool on) {
    if ((chk(Check2) == 1) != on) setChk(Check2, on ? 1 : 0);
  });
  connect(&trip, &Trip::backlightChanged, this, [this](int k) {
    if (!Option4[size_t(k)]->isChecked()) {
      syncingBacklight_ = true;
      Option4[size_t(k)]->setChecked(true);
      syncingBacklight_ = false;
    }
  });
  applyTripState();
  showCompany();
}

// Said once a run, where the driver looks: a note on the panel's edge (above it, else below it,
// else over its top) that takes no focus and blocks nothing, so the trip goes on; it goes after 15 s
// or at a click, and the desk's tip keeps the text.
void frmCtl::tellNoSoundDevice() {
  const QString why = noSoundText();
  if (!lblNoSound) {
    lblNoSound = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    lblNoSound->setAttribute(Qt::WA_ShowWithoutActivating);
    lblNoSound->setPalette(QToolTip::palette());
    lblNoSound->setAutoFillBackground(true);
    lblNoSound->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblNoSound->setMargin(tw(90));
    lblNoSound->setCursor(Qt::PointingHandCursor);
  }
  lblNoSound->setText(why);
  lblNoSound->adjustSize();
  const QRect f = frameGeometry();
  const QRect g = screen() ? screen()->availableGeometry() : f;
  const QSize n = lblNoSound->size();
  QPoint at(f.left(), f.top() - n.height() - 4);
  if (at.y() < g.top()) at.setY(f.bottom() + 5);
  if (at.y() + n.height() - 1 > g.bottom()) at.setY(f.top());
  at.setX(std::clamp(at.x(), g.left(), std::max(g.left(), g.right() - n.width() + 1)));
  lblNoSound->move(at);
  lblNoSound->show();
  lblNoSound->raise();
  QTimer::singleShot(15000, lblNoSound, &QWidget::hide);
  grpM_Tape->setToolTip(why);
}

void frmCtl::applyTripState() {
  const operation::Trip& trip = operation::trip();
  for (QFrame* f : Frame1) f->setEnabled(trip.facesEnabled());
  for (QPushButton* b : Command2) b->setEnabled(trip.stepsEnabled());
  Check1->setEnabled(trip.clearEnabled());
  Frame6->setEnabled(!trip.cleared());
  const QString deskTitle = trip.desk().usable ? T("音合使用可") : T("音合使用不可");
  if (grpM_Tape->title() != deskTitle) {
    grpM_Tape->setTitle(deskTitle);
    fitCaption(grpM_Tape);
  }
  grpM_Tape->setEnabled(trip.deskGroupEnabled());
  for (QPushButton* b : {cmdTapeBack, cmdTapeNext, cmdTapeStop, cmdTapeSet}) b->setEnabled(trip.deskButtonsEnabled());
  setEnabled(!trip.locked());
}

void frmCtl::contextMenuEvent(QContextMenuEvent* e) {
  // The preview has its own menu (コピー); everywhere else on the panel the features' entries.
  QWidget* w = childAt(e->pos());
  for (; w; w = w->parentWidget())
    if (w == picSeirikenPrev) return;
  if (panelmenu::entries().empty()) return;
  if (!PanelMenu) PanelMenu = new QMenu(this);
  panelmenu::fill(PanelMenu);
  PanelMenu->popup(e->globalPos());
}

void frmCtl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // no close through Escape
  QDialog::keyPressEvent(e);
}

// The application-wide filter has four jobs, each in its own handler below.
bool frmCtl::eventFilter(QObject* o, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonDblClick:
      if (faceDoubleClick(o, static_cast<QMouseEvent*>(e))) return true;
      break;
    case QEvent::MouseButtonPress:
      if (o == lblNoSound) {  // a click puts the note away
        lblNoSound->hide();
        return true;
      }
      if (previewMenu(o, static_cast<QMouseEvent*>(e))) return true;
      break;
    case QEvent::Resize:  // the plug-in gives the ticket's size; the company stays beside it
      if (o == picSeirikenPrev) showCompany();
      break;
    case QEvent::KeyPress:
      if (QApplication::activeWindow() == this && isEnabled()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (closeKey(ke) || operationKey(o, ke)) return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(o, e);
}

// The face switch: a double click on the face itself, not on a label, list or button on it.
bool frmCtl::faceDoubleClick(QObject* o, QMouseEvent* me) {
  for (int f = 0; f < 2; ++f)
    if (o == Frame1[f]) {
      if (!Frame1[f]->childAt(me->position().toPoint())) Frame1_DblClick(f);
      return true;
    }
  return false;
}

// The ticket preview's own menu (コピー) on a right click.
bool frmCtl::previewMenu(QObject* o, QMouseEvent* me) {
  if (o != picSeirikenPrev || me->button() != Qt::RightButton) return false;
  MnuHide->popup(me->globalPosition().toPoint());
  return true;
}

// Alt+F4 closes the panel as on the desktops it comes from, also where no window manager does it.
bool frmCtl::closeKey(QKeyEvent* ke) {
  if (ke->key() != Qt::Key_F4 || ke->modifiers() != Qt::AltModifier) return false;
  close();
  return true;
}

// Keys act on the panel whatever button or box has the focus, while the panel is the active window.
// An open popup (the company list, a menu) keeps every key: Enter there chooses, it sets no route. A
// focused scroll bar or wheel gets each key first (← → PageUp PageDown move a bar, digits and ↑ ↓
// turn a wheel); only a key it leaves unused goes on to the panel, so Enter still sets the route.
bool frmCtl::operationKey(QObject* o, QKeyEvent* ke) {
  // A popup closes on the press of Enter before the key itself arrives, still addressed to the popup.
  auto* receiver = qobject_cast<QWidget*>(o);
  if (QApplication::activePopupWidget() || !receiver || receiver->window() != this) return false;
  QWidget* focus = QApplication::focusWidget();
  if (o == focus && (qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QScrollBar*>(focus))) {
    if (!focusedControlTakes(focus, ke)) panelKey(ke);
    return true;
  }
  return panelKey(ke);
}

// Hands the key to the focused control alone (no filters, no parents); true when it used the key.
// A wheel turned from the keyboard sounds like one turned by a click.
bool frmCtl::focusedControlTakes(QWidget* focus, QKeyEvent* ke) {
  auto* list = qobject_cast<QListWidget*>(focus);
  const int before = list ? list->currentRow() : -1;
  ke->accept();
  static_cast<QObject*>(focus)->event(ke);
  if (list && list->currentRow() != before)
    for (int w = 0; w < 8; ++w)
      if (list == (w < 5 ? List2[size_t(w)] : List3[size_t(w - 5)])) w < 5 ? List2_Click(w) : List3_Click(w - 5);
  return ke->isAccepted();
}

// The panel's keys: digits the keypad, R 系統 and S 区間, Enter the front face's リセット, → PageDown and
// ← PageUp the steps, C 表示消去, N 深夜料金, F5 F6 F7 the backlight OFF ON1 ON2, and + - * the
// announcement desk's 送り 戻し ■ (also from the number pad), each only while its button is enabled.
bool frmCtl::panelKey(QKeyEvent* ke) {
  if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int key = ke->key();
  const int frontFace = HiddenFace == 0 ? 1 : 0;
  auto press = [](QAbstractButton* b) {
    if (!b->isEnabled() || !b->isVisibleTo(b->window())) return false;
    b->click();
    return true;
  };
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    if (frontFace == 1) press(CommandButton1[key - Qt::Key_0]);
    return true;
  }
  switch (key) {
    case Qt::Key_R:  // 系統 and 区間 of the keypad
    case Qt::Key_S:
      if (frontFace == 1) press(CommandButton1[key == Qt::Key_R ? 10 : 11]);
      return true;
    case Qt::Key_C:  // 表示消去, on and off
      press(Check1);
      return true;
    case Qt::Key_N:  // 深夜料金, on and off
      press(Check2);
      return true;
    case Qt::Key_F5:  // バックライト OFF, ON1, ON2
    case Qt::Key_F6:
    case Qt::Key_F7:
      press(Option4[size_t(key - Qt::Key_F5)]);
      return true;
    case Qt::Key_Plus:  // the announcement desk: 送り, 戻し, ■
      press(cmdTapeNext);
      return true;
    case Qt::Key_Minus:
      press(cmdTapeBack);
      return true;
    case Qt::Key_Asterisk:
      press(cmdTapeStop);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      press(Command1[frontFace]);
      return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
      press(Command2[1]);
      return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      press(Command2[0]);
      return true;
    default:
      return false;
  }
}

// The control panel's record.
void frmCtl::GetCtrlDataInfo(IniFile& f) {
  CtrlDataInfo& r = f.CtrlData;
  r.Left = pxToTw(pos().x());
  r.Top = pxToTw(pos().y());
  r.HScroll1_0 = HScroll1[0]->position();
  r.HScroll1_1 = HScroll1[1]->position();
  r.HiddenFace = HiddenFace;
  r.Check4 = int16_t(chk(Check4));
  r.Check2 = int16_t(chk(Check2));
}

void frmCtl::SetCtrlDataInfo(const IniFile& f) {
  const CtrlDataInfo& r = f.CtrlData;
  win::moveOntoScreen(this, QPoint(tw(r.Left), tw(r.Top)));  // the record keeps what it says
  // The bar positions are 16-bit on the control: a larger stored value overflows, one outside the
  // bar's range is refused; Qt would clamp both silently.
  for (int i = 0; i < 2; ++i) {
    const int32_t v = i == 0 ? r.HScroll1_0 : r.HScroll1_1;
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) rtRaise(rt::Overflow);
    if (v < HScroll1[i]->minimum() || v > HScroll1[i]->maximum()) rtRaise(rt::InvalidPropertyValue);
    HScroll1[i]->setPosition(v);  // a changed position runs the bars' change reaction
  }
  for (auto [box, v] : {std::pair<QAbstractButton*, int16_t>{Check4, r.Check4}, {Check2, r.Check2}}) {
    if (v < 0 || v > 2) rtRaise(rt::InvalidPropertyValue);
    setChk(box, v);
  }
  // The face switch, replayed also for face 0 so the face in front is the one the operator left
  // there. Only the two faces exist: any other index names a face that is not there.
  if (r.HiddenFace != 0 && r.HiddenFace != 1) rtRaise(rt::InvalidPropertyValue);
  Frame1_DblClick(r.HiddenFace);
}
