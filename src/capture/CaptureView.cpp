// The capture view: the board's live picture enlarged by nearest neighbour, its menus and settings.
#include "capture/CaptureView.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QWindow>

#include "board/Form1.h"
#include "autorun/AutoRun.h"
#include "capture/BoardMirror.h"
#include "capture/FrameExport.h"
#include "lcd/LcdBoard.h"
#include "autorun/Training.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/MsgBox.h"
#include "platform/Window.h"

namespace {
// Shows the segment board, the LCD or both, enlarged by a whole factor, and saves or exports that
// picture. Changes in the mirror pass through rescale() into scaled_, those of the LCD through
// refreshLcd() into lcdScaled_, and the canvas copies both to the places layoutNow() gives. The
// screen uses shown_, which can be lower than the user's factor_; saved pictures and exports use
// factor_. A new factor, background or choice of boards rebuilds everything through rescaleAll()
// and is then stored by save().
const char* kGroup = "capture";

// The window's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("CaptureView", japanese); }

// Copies rect r of src into dst at (r.topLeft() * f + at), each pixel as an f × f block.
void enlargeInto(const QImage& src, const QRect& r, int f, QImage& dst, QPoint at) {
  // Just the source is clipped, so dst must have room for the whole enlarged part, and both images
  // need 32-bit pixels because rows are handled as QRgb. With f = 3 and at = (0, 0), the source
  // pixel (2, 1) fills columns 6 to 8 of rows 3 to 5.
  const QRect part = r & src.rect();
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    const int dy = at.y() + y * f;
    QRgb* first = reinterpret_cast<QRgb*>(dst.scanLine(dy)) + at.x() + part.left() * f;
    QRgb* d = first;
    for (int x = part.left(); x <= part.right(); ++x) {
      const QRgb c = s[x];
      for (int k = 0; k < f; ++k) *d++ = c;
    }
    // One row is built pixel by pixel; the other f - 1 rows of the block are byte copies of it.
    const size_t bytes = size_t(part.width()) * size_t(f) * sizeof(QRgb);
    for (int k = 1; k < f; ++k)
      memcpy(reinterpret_cast<QRgb*>(dst.scanLine(dy + k)) + at.x() + part.left() * f, first, bytes);
  }
}

QString backgroundKey(CaptureView::Background b) {
  switch (b) {
    case CaptureView::Background::Green:
      return QStringLiteral("green");
    case CaptureView::Background::Blue:
      return QStringLiteral("blue");
    default:
      return QStringLiteral("frame");
  }
}

// A missing or unknown key falls back to the frame alone, so the first start needs no stored
// value. The words must match those of backgroundKey(), or a stored choice is lost.
CaptureView::Background backgroundFromKey(const QString& k) {
  if (k == QLatin1String("green")) return CaptureView::Background::Green;
  if (k == QLatin1String("blue")) return CaptureView::Background::Blue;
  return CaptureView::Background::FrameOnly;
}

QString boardsKey(CaptureView::Boards w) {
  switch (w) {
    case CaptureView::Boards::Lcd:
      return QStringLiteral("lcd");
    case CaptureView::Boards::Both:
      return QStringLiteral("both");
    default:
      return QStringLiteral("seg");
  }
}

CaptureView::Boards boardsFromKey(const QString& k) {
  if (k == QLatin1String("lcd")) return CaptureView::Boards::Lcd;
  if (k == QLatin1String("both")) return CaptureView::Boards::Both;
  return CaptureView::Boards::Segment;
}

// Counted in board pixels: callers multiply it by the factor, so the margin grows with the
// picture.
int marginOf(CaptureView::Background b) { return b == CaptureView::Background::FrameOnly ? 0 : CaptureView::kMargin; }

// The one view that showView() makes and reuses; null until then and again once that view is
// destroyed.
CaptureView* theView = nullptr;
}  // namespace

// The enlarged board is kept in CaptureView::scaled_; painting copies it one to one.
class CaptureCanvas : public QWidget {
 public:
  // With this attribute Qt does not clear the widget before painting, so paintEvent has to cover
  // every exposed pixel itself, the margin and the gap between the boards included.
  explicit CaptureCanvas(CaptureView* view) : QWidget(view), view_(view) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const CaptureView::Layout L = view_->layoutNow();
    // The sizes come from the pictures held, not from the layout: while a picture is null its
    // rectangle is empty, and its place is filled with the background.
    const QRect boardRect = L.board.isEmpty() ? QRect() : QRect(L.board.topLeft(), view_->scaled_.size());
    const QRect lcdRect = L.lcd.isEmpty() ? QRect() : QRect(L.lcd.topLeft(), view_->lcdScaled_.size());
    const QRegion around = QRegion(e->rect()) - QRegion(boardRect) - QRegion(lcdRect);
    for (const QRect& r : around) p.fillRect(r, CaptureView::backgroundColor(view_->background_));
    if (const QRect in = e->rect() & boardRect; !in.isEmpty())
      p.drawImage(in.topLeft(), view_->scaled_, in.translated(-boardRect.topLeft()));
    if (const QRect in = e->rect() & lcdRect; !in.isEmpty())
      p.drawImage(in.topLeft(), view_->lcdScaled_, in.translated(-lcdRect.topLeft()));
  }

 private:
  CaptureView* view_;
};

CaptureView::CaptureView(QWidget* board, QWidget* parent, LcdBoard* lcd) : QMainWindow(parent), lcd_(lcd) {
  setWindowTitle(T("撮影用表示"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  mirror_ = std::make_unique<BoardMirror>(board);
  canvas_ = new CaptureCanvas(this);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(canvas_);
  scroll->setAlignment(Qt::AlignCenter);
  // A window larger than the picture shows the background around it, not the window's colour.
  scroll->viewport()->setAutoFillBackground(true);
  setCentralWidget(scroll);

  const auto s = appsettings::open();
  s->beginGroup(QLatin1String(kGroup));
  // A stored factor outside the range is brought to the nearest allowed one, so that one of the
  // menu entries matches it. The settings are read before buildMenus(), which takes its check
  // marks from them.
  factor_ = std::clamp(s->value(QStringLiteral("factor"), 3).toInt(), kMinFactor, kMaxFactor);
  background_ = backgroundFromKey(s->value(QStringLiteral("background")).toString());
  keepAbove_ = s->value(QStringLiteral("keepAbove"), false).toBool();
  clean_ = s->value(QStringLiteral("clean"), false).toBool();
  if (s->contains(QStringLiteral("x")) && s->contains(QStringLiteral("y")))
    move(s->value(QStringLiteral("x")).toInt(), s->value(QStringLiteral("y")).toInt());
  s->endGroup();
  boards_ = capture::savedBoards();
  // The window has not been shown yet, so the flag can be set without the show() that
  // setKeepAbove() needs.
  if (keepAbove_) setWindowFlag(Qt::WindowStaysOnTopHint, true);

  buildMenus();
  menuBar()->setVisible(!clean_);
  connect(mirror_.get(), &BoardMirror::changed, this, &CaptureView::rescale);
  // The LCD draws itself on demand (renderImage), also while its own window is hidden: its part
  // of the picture is rendered again when the LCD says its picture changed. An LCD board made
  // after the view (the program makes the view first when it reopens) takes its place then.
  const auto follow = [this](LcdBoard* b) {
    connect(b, &LcdBoard::pictureChanged, this, [this] {
      if (isVisible()) refreshLcd();
    });
  };
  if (lcd_)
    follow(lcd_.data());
  else
    lcd::whenInstalled(this, [this, follow](LcdBoard* b) {
      follow(b);
      rescaleAll();
      watchLcd();
    });
  // Quitting from the panel during an export asks first, as closing this window does.
  if (QWidget* panel = panelmenu::panelWindow()) panel->installEventFilter(this);
  rescaleAll();
}

CaptureView::~CaptureView() {
  if (theView == this) theView = nullptr;
}

QColor CaptureView::backgroundColor(Background b) {
  switch (b) {
    case Background::Green:
      return QColor(0, 255, 0);
    case Background::Blue:
      return QColor(0, 0, 255);
    default:
      return QColor(0xC0, 0xC0, 0xC0);
  }
}

// The board alone: with the frame-only background and factor 3, a 200 × 50 board gives a 600 × 150
// picture. Other backgrounds add the enlarged margin on all four sides.
QImage CaptureView::compose(const QImage& board, int factor, Background b, const QRegion& shape) {
  const int m = marginOf(b) * factor;
  QImage out(board.size() * factor + QSize(2 * m, 2 * m), QImage::Format_RGB32);
  if (m > 0) out.fill(backgroundColor(b));
  // enlargeInto() reads the rows as 32-bit pixels, so any other format is converted first.
  const QImage src = board.format() == QImage::Format_RGB32 ? board : board.convertToFormat(QImage::Format_RGB32);
  enlargeInto(src, src.rect(), factor, out, QPoint(m, m));
  // An empty shape stands for the whole rectangle, so nothing is covered then. Otherwise the
  // pixels outside the shape, already enlarged into the picture, are painted over with the
  // background.
  if (!shape.isEmpty()) {
    QPainter p(&out);
    for (const QRect& r : QRegion(src.rect()) - shape)
      p.fillRect(QRect(r.topLeft() * factor + QPoint(m, m), r.size() * factor), backgroundColor(b));
  }
  return out;
}

// Gives the place of each board and the size of the whole picture, in enlarged pixels; a board not
// shown keeps an empty rectangle, which the callers test for. Painting, fitting and composing all
// use it, so the screen and the saved picture have the same arrangement.
CaptureView::Layout CaptureView::layout(QSize board, int factor, Background b, Boards which) {
  const int m = marginOf(b) * factor;
  const QSize seg = board * factor, lcd = QSize(kLcdWidth, kLcdHeight) * factor;
  Layout L;
  switch (which) {
    case Boards::Segment:
      L.board = QRect(QPoint(m, m), seg);
      break;
    case Boards::Lcd:
      L.lcd = QRect(QPoint(m, m), lcd);
      break;
    case Boards::Both: {
      // The lower board is centred against the higher one: with heights 100 and 160, h is 160, the
      // first moves down by 30 and the second by 0.
      const int h = std::max(seg.height(), lcd.height());
      L.board = QRect(QPoint(m, m + (h - seg.height()) / 2), seg);
      L.lcd = QRect(QPoint(m + seg.width() + kGap * factor, m + (h - lcd.height()) / 2), lcd);
      break;
    }
  }
  const QRect content = L.board | L.lcd;
  // QRect::right() is the last column inside, hence the + 1. With a margin of 6 and a board 400
  // wide, right() is 405 and the picture is 405 + 1 + 6 = 412 wide.
  L.size = QSize(content.right() + 1 + m, content.bottom() + 1 + m);
  return L;
}

QImage CaptureView::compose(const QImage& board, const QImage& lcd, int factor, Background b, Boards which,
                            const QRegion& shape) {
  // Without the LCD the simpler compose() already gives the finished picture, margin included.
  if (which == Boards::Segment) return compose(board, factor, b, shape);
  const Layout L = layout(board.size(), factor, b, which);
  QImage out(L.size, QImage::Format_RGB32);
  out.fill(backgroundColor(b));
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (!L.board.isEmpty()) {
    // The board's part is the board alone composed on this background (its cut corners show it),
    // without the margin.
    const int m = marginOf(b) * factor;
    p.drawImage(L.board.topLeft(), compose(board, factor, b, shape), QRect(QPoint(m, m), L.board.size()));
  }
  // A null LCD picture leaves its place in the background colour.
  if (!L.lcd.isEmpty() && !lcd.isNull()) p.drawImage(L.lcd.topLeft(), lcd);
  return out;
}

// The LCD is asked to draw itself at the final size, so its picture is not made of enlarged pixel
// blocks as the board's is. Without an LCD the result is a null image.
QImage CaptureView::lcdPicture(LcdBoard* lcd, int factor) {
  if (!lcd) return QImage();
  return lcd->renderImage(QSize(kLcdWidth, kLcdHeight) * factor, lcd->language(), lcd->page())
      .convertToFormat(QImage::Format_RGB32);
}

// The LCD handed to the constructor goes first, then the installed one; the result can be null, so
// callers check it or go through shownBoards().
LcdBoard* CaptureView::lcd() const { return lcd_ ? lcd_.data() : lcd::board(); }

// Without an LCD the segment board is shown whatever was chosen. boards_ itself is left alone, so
// the choice takes effect once an LCD is there.
CaptureView::Boards CaptureView::shownBoards() const { return lcd() ? boards_ : Boards::Segment; }

CaptureView::Layout CaptureView::layoutNow() const {
  return layout(mirror_->image().size(), shown_, background_, shownBoards());
}

QImage CaptureView::frame() const {
  // Paints still waiting for the next turn of the event loop are rendered first, so a picture
  // taken right after a change contains it.
  mirror_->flush();
  const Boards which = shownBoards();
  return compose(mirror_->image(), which == Boards::Segment ? QImage() : lcdPicture(lcd(), factor_), factor_,
                 background_, which, mirror_->shape());
}

void CaptureView::buildMenus() {
  QMenu* file = menuBar()->addMenu(T("ファイル(&F)"));
  file->addAction(T("画像を保存(&S)..."), this, &CaptureView::savePicture);
  file->addAction(T("連番画像を書き出す(&E)..."), this, &CaptureView::exportSequence);
  file->addSeparator();
  file->addAction(T("閉じる(&C)"), this, &QWidget::close);

  QMenu* zoom = menuBar()->addMenu(T("倍率(&Z)"));
  factorGroup_ = new QActionGroup(this);
  // The entries must be added in rising order without gaps, since setFactor() finds its action at
  // index f - kMinFactor.
  for (int f = kMinFactor; f <= kMaxFactor; ++f) {
    QAction* a = zoom->addAction(T("%1倍").arg(f), this, [this, f] { setFactor(f); });
    a->setCheckable(true);
    a->setChecked(f == factor_);
    // The key is worked out from the digit keys, so factor 3 gets Ctrl+3; this holds for factors
    // of one digit.
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + f)));
    factorGroup_->addAction(a);
  }

  QMenu* back = menuBar()->addMenu(T("背景(&B)"));
  backgroundGroup_ = new QActionGroup(this);
  // The order must follow the enumerators of Background, because setBackground() uses the value as
  // an index into the group's actions.
  const std::pair<Background, QString> kinds[] = {{Background::FrameOnly, T("表示器の枠のみ")},
                                                  {Background::Green, T("緑（クロマキー用）")},
                                                  {Background::Blue, T("青（クロマキー用）")}};
  for (const auto& [b, caption] : kinds) {
    QAction* a = back->addAction(caption, this, [this, b = b] { setBackground(b); });
    a->setCheckable(true);
    a->setChecked(b == background_);
    backgroundGroup_->addAction(a);
  }

  QMenu* shows = menuBar()->addMenu(T("表示器(&D)"));
  boardsGroup_ = new QActionGroup(this);
  // As with the backgrounds, the order must follow the enumerators, here of Boards, for
  // setBoards() to check the right entry.
  const std::pair<Boards, QString> boards[] = {{Boards::Segment, T("運賃表示器")},
                                               {Boards::Lcd, T("液晶表示器")},
                                               {Boards::Both, T("両方")}};
  for (const auto& [w, caption] : boards) {
    QAction* a = shows->addAction(caption, this, [this, w = w] { setBoards(w); });
    a->setCheckable(true);
    a->setChecked(w == boards_);
    boardsGroup_->addAction(a);
  }

  QMenu* view = menuBar()->addMenu(T("表示(&V)"));
  keepAboveAction_ = view->addAction(T("常に手前に表示(&T)"), this, [this](bool on) { setKeepAbove(on); });
  keepAboveAction_->setCheckable(true);
  keepAboveAction_->setChecked(keepAbove_);
  cleanAction_ = view->addAction(T("メニューバーを隠す(&H)"), this, [this](bool on) { setClean(on); });
  cleanAction_->setCheckable(true);
  cleanAction_->setChecked(clean_);
  cleanAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // The window's own action too, so its key works while the menu bar is hidden.
  addAction(cleanAction_);
}

void CaptureView::setClean(bool on) {
  // Done before the early return, so the mark is right also when the call comes from code.
  // setChecked() does not emit triggered(), which the menu entries are connected to, so this does
  // not call back here.
  cleanAction_->setChecked(on);
  if (on == clean_) return;
  clean_ = on;
  menuBar()->setVisible(!on);
  // The menu bar takes height from the picture, so showing or hiding it can change the factor that
  // fits.
  refit();
  save();
}

void CaptureView::setFactor(int f) {
  f = std::clamp(f, kMinFactor, kMaxFactor);
  const QList<QAction*> actions = factorGroup_->actions();
  actions[f - kMinFactor]->setChecked(true);
  // Compared with the user's factor, not with shown_: picking 4 again while the screen allows 3
  // changes nothing.
  if (f == factor_) return;
  factor_ = f;
  rescaleAll();
  save();
}

void CaptureView::setBackground(Background b) {
  backgroundGroup_->actions()[int(b)]->setChecked(true);
  if (b == background_) return;
  background_ = b;
  rescaleAll();
  save();
}

void CaptureView::setBoards(Boards which) {
  boardsGroup_->actions()[int(which)]->setChecked(true);
  if (which == boards_) return;
  boards_ = which;
  rescaleAll();
  watchLcd();
  save();
}

// Tells the LCD whether this view is showing it at the moment. It has to be called again whenever
// the visibility, the choice of boards or the LCD itself changes.
void CaptureView::watchLcd() {
  if (LcdBoard* b = lcd()) b->setWatched(this, isVisible() && shownBoards() != Boards::Segment);
}

void CaptureView::refreshLcd() {
  if (shownBoards() == Boards::Segment) {
    lcdScaled_ = QImage();
    return;
  }
  QImage now = lcdPicture(lcd(), shown_);
  // An unchanged picture costs no repaint. rescaleAll() nulls lcdScaled_ beforehand, so there the
  // comparison lets the new picture through.
  if (now == lcdScaled_) return;
  lcdScaled_ = std::move(now);
  canvas_->update(layoutNow().lcd);
}

void CaptureView::setKeepAbove(bool on) {
  keepAboveAction_->setChecked(on);
  if (on == keepAbove_) return;
  keepAbove_ = on;
  // Read before the flag is changed, as isVisible() is false afterwards. The hiding and showing
  // also run hideEvent() and showEvent(), which bring the LCD's watching up to date.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // changing a window flag hides the window
  if (shown) show();
  save();
}

// Rebuilds the pictures, the canvas and the window size from the current settings. The order
// matters: the mirror is flushed first because its image size enters the layout, and shown_ is set
// before layoutNow() reads it.
void CaptureView::rescaleAll() {
  // The flush can emit changed() and come back here through rescale(). That ends by itself, as the
  // mirror empties its dirty region before emitting.
  mirror_->flush();
  shown_ = fittingFactor();
  updateTitle();
  QPalette around = centralWidget()->palette();
  around.setColor(QPalette::Window, backgroundColor(background_));
  static_cast<QScrollArea*>(centralWidget())->viewport()->setPalette(around);
  const Layout L = layoutNow();
  // A new QImage holds undefined pixels; the rescale() of the full board rectangle below writes
  // them all.
  scaled_ = L.board.isEmpty() ? QImage() : QImage(L.board.size(), QImage::Format_RGB32);
  canvas_->setFixedSize(L.size);
  if (!L.board.isEmpty()) rescale(mirror_->image().rect());
  lcdScaled_ = QImage();
  if (!L.lcd.isEmpty()) refreshLcd();
  canvas_->update();
  fitWindow();
}

void CaptureView::rescale(const QRect& boardRect) {
  const Layout L = layoutNow();
  if (L.board.isEmpty()) return;  // the LCD alone: the board's changes show nowhere
  // The board has been resized or not yet drawn at this layout, so a partial update has no
  // matching picture to go into.
  if (scaled_.size() != L.board.size()) {
    rescaleAll();
    return;
  }
  enlargeInto(mirror_->image(), boardRect, shown_, scaled_, QPoint());
  clearOutsideShape(boardRect);
  // The changed part (10, 4) of size 5 × 2 at factor 3 becomes (30, 12) of size 15 × 6, then moves
  // by the board's corner on the canvas. scaled_ itself has no margin, so that shift applies to
  // the canvas alone.
  canvas_->update(QRect(boardRect.topLeft() * shown_, boardRect.size() * shown_).translated(L.board.topLeft()));
}

// Enlarging copies the pixels outside the board's mask too; this paints them over again within the
// part just updated. It must therefore run after enlargeInto().
void CaptureView::clearOutsideShape(const QRect& boardRect) {
  const QRegion shape = mirror_->shape();
  if (shape.isEmpty()) return;
  const QRegion outside = (QRegion(mirror_->image().rect()) - shape) & boardRect;
  if (outside.isEmpty()) return;
  QPainter p(&scaled_);
  for (const QRect& r : outside)
    p.fillRect(QRect(r.topLeft() * shown_, r.size() * shown_), backgroundColor(background_));
}

namespace {
// The part of the screen a window's contents may take: its frame (title bar and borders) is left
// out, as the window manager tells it once the window is shown, else as a usual frame would.
QSize roomOn(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  // With no screen known, a size large enough to put hardly any limit on the picture.
  if (!screen) return QSize(4000, 4000);
  QSize frame(16, 48);
  if (const QWindow* h = w->windowHandle(); h && w->isVisible()) {
    const QMargins m = h->frameMargins();
    // Null margins mean the frame is not known yet, so the usual one above is kept.
    if (!m.isNull()) frame = QSize(m.left() + m.right(), m.top() + m.bottom());
  }
  return screen->availableGeometry().size() - frame;
}
}  // namespace

// Tries the user's factor and goes down to the first that fits. If the picture is 500 × 200 at 1×,
// factor_ is 4 and the room is 1600 × 900, 2000 is too wide and 1500 fits, so the result is 3.
// kMinFactor is returned even when it does not fit; the scroll area then takes over.
int CaptureView::fittingFactor() const {
  const QSize room = roomOn(this) - QSize(0, clean_ ? 0 : menuBar()->sizeHint().height());
  for (int f = factor_; f > kMinFactor; --f) {
    const QSize need = layout(mirror_->image().size(), f, background_, shownBoards()).size;
    if (need.width() <= room.width() && need.height() <= room.height()) return f;
  }
  return kMinFactor;
}

// For changes of the available room rather than of the picture: the pictures are rebuilt just when
// another factor results, and the window is fitted either way.
void CaptureView::refit() {
  if (fittingFactor() != shown_)
    rescaleAll();
  else
    fitWindow();
}

void CaptureView::updateTitle() {
  // In the title: a status bar would take its height from the picture (and bring scroll bars).
  QString title = T("撮影用表示");
  if (shown_ < factor_)
    title += QStringLiteral(" — ") + T("画面に収まるよう %1 倍で表示しています（保存と書き出しは %2 倍）").arg(shown_).arg(factor_);
  if (!progress_.isEmpty()) title += QStringLiteral(" — ") + progress_;
  setWindowTitle(title);
}

// The window takes the picture's size, as far as the screen allows (the picture is shown at a
// factor that fits; only one larger than the screen at 1× scrolls).
void CaptureView::fitWindow() {
  const QSize avail = roomOn(this);
  // What the window has around the canvas's scroll area, such as the menu bar. It is measured on a
  // visible window; before that the layout has not settled, so the menu bar's size hint stands in.
  const QSize chrome = size() - centralWidget()->size();
  const int menu = clean_ ? 0 : menuBar()->sizeHint().height();
  QSize want = canvas_->size() + (isVisible() ? chrome : QSize(0, menu));
  resize(want.boundedTo(avail));
}

void CaptureView::save() const {
  const auto s = appsettings::open();
  s->beginGroup(QLatin1String(kGroup));
  s->setValue(QStringLiteral("factor"), factor_);
  s->setValue(QStringLiteral("background"), backgroundKey(background_));
  s->setValue(QStringLiteral("keepAbove"), keepAbove_);
  s->setValue(QStringLiteral("clean"), clean_);
  s->setValue(QStringLiteral("boards"), boardsKey(boards_));
  // Decides whether install() opens the view at the next start, so callers must show or hide the
  // window before saving.
  s->setValue(QStringLiteral("open"), isVisible());
  s->setValue(QStringLiteral("x"), pos().x());
  s->setValue(QStringLiteral("y"), pos().y());
  s->endGroup();
}

// Returns true when the caller may go on: no export is running, or the user agreed and it has been
// cancelled. Any answer but Yes leaves the export running and returns false.
bool CaptureView::stopSequenceAsked(const QString& question) {
  if (!sequence_ || !sequence_->running()) return true;
  if (MsgBox(question, mb::YesNo | mb::Question, T("連番画像を書き出す")) != mb::Yes) return false;
  sequence_->cancel();
  return true;
}

bool CaptureView::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Close && watched == panelmenu::panelWindow() && sequence_ && sequence_->running() &&
      !stopSequenceAsked(T("連番画像を書き出しています。書き出しを中止して終了しますか？"))) {
    // Both are needed: ignore() refuses the close, and returning true keeps the event from
    // reaching the panel, which could accept it again.
    e->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

void CaptureView::closeEvent(QCloseEvent* e) {
  if (!stopSequenceAsked(T("連番画像を書き出しています。書き出しを中止して閉じますか？"))) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
  if (e->isAccepted()) {
    // Hidden before saving, so that the view is stored as not open. The object itself lives on, as
    // WA_DeleteOnClose is off, and showView() shows it again.
    hide();
    save();
  }
}

void CaptureView::showEvent(QShowEvent* e) {
  // The LCD's changes while hidden were not followed.
  refreshLcd();
  QMainWindow::showEvent(e);
  watchLcd();
  // On another screen another factor may fit.
  if (QWindow* w = windowHandle()) connect(w, &QWindow::screenChanged, this, &CaptureView::refit, Qt::UniqueConnection);
  refit();
}

void CaptureView::hideEvent(QHideEvent* e) {
  QMainWindow::hideEvent(e);
  // Minimised (a spontaneous hide) it still shows the LCD in its exports.
  if (!e->spontaneous()) watchLcd();
}

void CaptureView::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  // Moves before the first show, such as the stored place or the one showView() looks for, are not
  // written as the user's own.
  if (isVisible()) save();
}

void CaptureView::savePicture() {
  // Taken before the file dialog opens, so the file holds the picture of the moment the command
  // was given.
  const QImage picture = frame();
  const QString name =
      QStringLiteral("board_%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
  const QString path = QFileDialog::getSaveFileName(this, T("画像を保存"), QDir::home().filePath(name),
                                                    T("PNG 画像 (*.png)"));
  if (path.isEmpty()) return;
  // An empty string means success; otherwise it is the reason, shown to the user.
  const QString why = frameexport::writePng(picture, path);
  if (!why.isEmpty())
    MsgBox(T("画像を保存できませんでした。") + QStringLiteral("\r\n") + why, mb::Exclamation, T("画像を保存"));
}

void CaptureView::exportSequence() {
  // During an export the same menu entry serves to stop it, so a second one cannot be started from
  // here.
  if (sequence_ && sequence_->running()) {
    if (MsgBox(T("連番画像を書き出しています。中止しますか？"), mb::YesNo | mb::Question,
               T("連番画像を書き出す")) == mb::Yes)
      sequence_->cancel();
    return;
  }
  const auto s = appsettings::open();
  s->beginGroup(QLatin1String(kGroup));
  QDialog dlg(this);
  dlg.setWindowTitle(T("連番画像を書き出す"));
  auto* form = new QFormLayout(&dlg);
  auto* fps = new QSpinBox(&dlg);
  fps->setRange(1, 60);
  fps->setSuffix(T(" コマ/秒"));
  // The range is set first, so a stored value outside it is brought inside: 100 becomes 60.
  fps->setValue(s->value(QStringLiteral("sequenceFps"), 30).toInt());
  auto* seconds = new QSpinBox(&dlg);
  seconds->setRange(1, 600);
  seconds->setSuffix(T(" 秒"));
  seconds->setValue(s->value(QStringLiteral("sequenceSeconds"), 10).toInt());
  auto* folder = new QLineEdit(s->value(QStringLiteral("sequenceFolder"), QDir::homePath()).toString(), &dlg);
  auto* browse = new QPushButton(T("参照..."), &dlg);
  connect(browse, &QPushButton::clicked, &dlg, [&] {
    const QString d = QFileDialog::getExistingDirectory(&dlg, T("書き出し先のフォルダ"), folder->text());
    if (!d.isEmpty()) folder->setText(QDir::toNativeSeparators(d));
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder, 1);
  folderRow->addWidget(browse);
  form->addRow(T("コマ数:"), fps);
  form->addRow(T("長さ:"), seconds);
  form->addRow(T("書き出し先:"), folderRow);
  form->addRow(new QLabel(T("今の倍率・背景・表示器で frame_00001.png から順に書き出します。"), &dlg));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(T("開始"));
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  form->addRow(buttons);
  if (dlg.exec() != QDialog::Accepted) return;
  // Remembered as soon as the dialog is confirmed, even if the folder then cannot be made or the
  // user keeps the earlier pictures.
  s->setValue(QStringLiteral("sequenceFps"), fps->value());
  s->setValue(QStringLiteral("sequenceSeconds"), seconds->value());
  s->setValue(QStringLiteral("sequenceFolder"), folder->text());
  s->endGroup();

  const QString dir = QDir::fromNativeSeparators(folder->text());
  if (!QDir().mkpath(dir)) {
    MsgBox(T("フォルダを作れません: %1").arg(folder->text()), mb::Exclamation,
           T("連番画像を書き出す"));
    return;
  }
  // The earlier take goes whole: a shorter sequence over a longer one would leave its old frames.
  if (const int earlier = int(frameexport::sequenceFiles(dir).size());
      earlier > 0 && MsgBox(T("フォルダに前の連番画像が %1 枚あります。消してから書き出しますか？").arg(earlier),
                            mb::YesNo | mb::Question, T("連番画像を書き出す")) != mb::Yes)
    return;
  startSequence(dir, fps->value(), seconds->value());
}

void CaptureView::showProgress(const QString& text) {
  progress_ = text;
  updateTitle();
}

// Starts an export with the factor, background and boards of this moment. The user's factor_ is
// used, not the one shown on the screen. A clock can be passed in to replace the export's own time
// source.
void CaptureView::startSequence(const QString& folder, int fps, int seconds, std::function<qint64()> clock) {
  // The previous export goes together with its connections, so its signals no longer reach the
  // title; deleting null does nothing.
  delete sequence_;
  const Boards which = shownBoards();
  sequence_ = new SequenceExport(
      *mirror_, {folder, fps, seconds, factor_, background_, which, which == Boards::Segment ? nullptr : lcd()}, this);
  if (clock) sequence_->setTimeSource(std::move(clock));
  connect(sequence_, &SequenceExport::progress, this, [this](int written, int total) {
    showProgress(T("連番画像 %1 / %2").arg(written).arg(total));
  });
  connect(sequence_, &SequenceExport::finished, this, [this](bool ok) {
    const int n = sequence_->written();
    showProgress(QString());
    // An export that stopped without an error text, like a complete one, ends without a message;
    // the title has already lost its progress text.
    if (ok || sequence_->error().isEmpty()) return;
    const QString crlf = QStringLiteral("\r\n");
    const QString kept = T("書き出した画像: %1 枚（途中までの画像は残していません）").arg(n);
    if (sequence_->stopKind() == SequenceExport::Stop::FellBehind)
      MsgBox(T("連番画像の書き出しを中止しました。画像を作るのが追いつきません。") + crlf +
                 T("コマ数か倍率を下げてください（今は %1 コマ/秒・%2 倍）。")
                     .arg(sequence_->params().fps)
                     .arg(sequence_->params().factor) +
                 crlf + kept,
             mb::Exclamation, T("連番画像を書き出す"));
    else
      MsgBox(T("連番画像の書き出しを中止しました。ディスクがいっぱいか、書き込めません。") + crlf + kept + crlf +
                 sequence_->error(),
             mb::Exclamation, T("連番画像を書き出す"));
  });
  // Started last, once the clock and both connections are in place, so a signal sent during the
  // start is not missed.
  sequence_->start();
}

namespace capture {
CaptureView::Boards savedBoards() {
  // The full path names the same entry that save() writes as "boards" inside its group. The
  // setting can thus be read without a view.
  return boardsFromKey(appsettings::open()->value(QStringLiteral("capture/boards")).toString());
}

// Changes the stored setting alone. An existing view keeps its own boards_ and writes that at its
// next save(); setBoards() is the call that changes it.
void saveBoards(CaptureView::Boards which) {
  appsettings::open()->setValue(QStringLiteral("capture/boards"), boardsKey(which));
}

CaptureView* view() { return theView; }

CaptureView& showView() {
  // The view leaves in sight the panel the user presses and the board it shows, the panel before
  // the board when the screen has no room for both; it goes on the board's screen.
  const QWidget* board = panelmenu::boardWindow();
  const QList<const QWidget*> keepClear{panelmenu::panelWindow(), board};
  const QWidget* screenOf = board ? board : panelmenu::panelWindow();
  const bool first = !theView;
  if (first) {
    // Asked before the view is made and shown, since save() writes this key itself.
    const bool saved = appsettings::open()->contains(QStringLiteral("capture/x"));
    theView = new CaptureView(panelmenu::boardWindow());
    theView->fitWindow();  // its size, for its place
    // A place the user chose is kept unless it covers the panel or the board.
    if (!saved || win::covers(theView, keepClear)) win::placeClearOf(theView, keepClear, screenOf);
  }
  theView->show();
  theView->raise();
  theView->activateWindow();
  // Now that the window is visible, its real surroundings and frame replace the estimates used for
  // the first size.
  theView->fitWindow();
  // Shown, the window has its real frame and size: placed again if they make it cover either.
  if (first && win::covers(theView, keepClear)) win::placeClearOf(theView, keepClear, screenOf);
  // Stores the final place and the fact that the view is open, whichever of the steps above moved
  // it.
  theView->save();
  return *theView;
}

// Adds the panel entry that opens and closes the view, then installs the two other modules, and
// last reopens the view if it was stored as open.
void install() {
  panelmenu::add({QStringLiteral("撮影用表示"),
                  [] {
                    if (theView && theView->isVisible())
                      theView->close();
                    else
                      showView();
                  },
                  [] { return theView && theView->isVisible(); }, true});
  autorun::install();
  training::install();
  const auto s = appsettings::open();
  if (s->value(QStringLiteral("capture/open"), false).toBool()) showView();
}
}  // namespace capture
