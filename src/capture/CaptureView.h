// "撮影用表示": a normal window showing the board enlarged by a whole factor, every dot and segment
// edge kept crisp, on a plain background for chroma keying or on the board's own frame only. It can
// show the LCD board instead, or both side by side, as the recording of a trip does.
#pragma once
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>

#include "lcd/LcdBoard.h"

class BoardMirror;
class LcdBoard;
class QActionGroup;
class QAction;
class CaptureCanvas;
class SequenceExport;

class CaptureView : public QMainWindow {
  Q_OBJECT
 public:
  enum class Background { FrameOnly, Green, Blue };
  // What the view shows: the segment board (運賃表示器), the LCD board (液晶表示器), or both.
  enum class Boards { Segment, Lcd, Both };
  static constexpr int kMinFactor = 1, kMaxFactor = 6;
  // Plain background shows this many board pixels wide around the board (times the factor).
  static constexpr int kMargin = 16;
  // The LCD's picture at factor 1 (16:9, about the segment board's height) and the gap between the
  // two boards side by side, both times the factor: the sizes the recording of a trip uses.
  static constexpr int kLcdWidth = lcd::kBesideWidth, kLcdHeight = lcd::kBesideHeight, kGap = lcd::kBesideGap;

  // Where the parts of the picture go: the whole picture's size and each board's rectangle in it
  // (an empty rectangle for a board not shown). Side by side, the segment board is on the left,
  // the LCD right of it after the gap, each centred in the taller one's height.
  struct Layout {
    QSize size;
    QRect board, lcd;
  };
  static Layout layout(QSize board, int factor, Background b, Boards which);

  // lcd: the LCD board to show (null: lcd::board(), the program's own, once it exists).
  explicit CaptureView(QWidget* board, QWidget* parent = nullptr, LcdBoard* lcd = nullptr);
  ~CaptureView() override;

  // The factor chosen (the menu's, kept in the settings): saved pictures and exports are made at it.
  int factor() const { return factor_; }
  void setFactor(int f);
  // The factor the window shows the picture at: the chosen one, or the largest below it whose
  // picture fits the screen (the title says so).
  int shownFactor() const { return shown_; }
  Background background() const { return background_; }
  void setBackground(Background b);
  // The choice in the menu; without an LCD board to show, the view shows the segment board alone.
  Boards boards() const { return boards_; }
  void setBoards(Boards which);
  Boards shownBoards() const;
  LcdBoard* lcd() const;
  bool keepAbove() const { return keepAbove_; }
  void setKeepAbove(bool on);
  // The clean view: no menu bar, the picture alone; Ctrl+M (or the menu) toggles it.
  bool clean() const { return clean_; }
  void setClean(bool on);

  // The picture at the chosen factor, whole (what a saved picture holds): the enlarged board on its
  // background, as the window shows it when the screen has room for it.
  QImage frame() const;
  // The same picture from a given board picture (the sequence export composes its frames with it).
  // Pixels of the board outside shape (its window's mask; empty for none) show the background, as
  // the board's cut corners show what lies behind them on the screen.
  static QImage compose(const QImage& board, int factor, Background b, const QRegion& shape = QRegion());
  // The picture with the LCD's (lcd: already at the LCD's size times the factor, null when which
  // is Segment) beside or instead of the board's, laid out by layout().
  static QImage compose(const QImage& board, const QImage& lcd, int factor, Background b, Boards which,
                        const QRegion& shape = QRegion());
  // The LCD as it shows now, at its size times factor (null without an LCD board).
  static QImage lcdPicture(LcdBoard* lcd, int factor);
  static QColor backgroundColor(Background b);
  BoardMirror& mirror() { return *mirror_; }

  // The menu commands.
  void savePicture();
  void exportSequence();
  // Starts a sequence export into folder (what exportSequence does once it has asked), reporting
  // its progress in the title and how it ended in a message. clock: the pictures' clock in
  // milliseconds (empty: a steady clock; tests move theirs by hand).
  void startSequence(const QString& folder, int fps, int seconds, std::function<qint64()> clock = {});
  // Asks whether a running sequence export may be stopped; true when none runs or it has been.
  bool stopSequenceAsked(const QString& question);
  // The sequence export running or last run (null before the first).
  SequenceExport* sequence() const { return sequence_; }
  // Takes the picture's size, as far as the screen allows (a larger picture scrolls).
  void fitWindow();
  // Keeps factor, background, boards, keep-above, position and whether the window is open.
  void save() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildMenus();
  void rescaleAll();
  void rescale(const QRect& boardRect);
  // The board's cut corners in scaled_ take the background.
  void clearOutsideShape(const QRect& boardRect);
  void showProgress(const QString& text);
  // The title: the window's name, the factor shown when it is not the chosen one, the export's progress.
  void updateTitle();
  // The largest factor up to the chosen one whose picture (and menu bar) fits the screen, at least 1.
  int fittingFactor() const;
  // Shows the picture at the factor that fits now, and the window at its size.
  void refit();
  // Renders the LCD's part again; repaints it when it has changed.
  void refreshLcd();
  // Keeps the LCD turning while this view shows it, whether or not the LCD's own window is open.
  void watchLcd();
  Layout layoutNow() const;

  std::unique_ptr<BoardMirror> mirror_;
  CaptureCanvas* canvas_ = nullptr;
  QImage scaled_;     // the board times shown_
  QImage lcdScaled_;  // the LCD at its size times shown_ (null while not shown)
  QPointer<LcdBoard> lcd_;
  Boards boards_ = Boards::Segment;
  QActionGroup* boardsGroup_ = nullptr;
  int factor_ = 3;
  int shown_ = 3;     // the factor on the screen (fittingFactor)
  QString progress_;  // the export's progress, in the title
  Background background_ = Background::FrameOnly;
  bool keepAbove_ = false;
  bool clean_ = false;
  QAction* cleanAction_ = nullptr;
  QActionGroup* factorGroup_ = nullptr;
  QActionGroup* backgroundGroup_ = nullptr;
  QAction* keepAboveAction_ = nullptr;
  SequenceExport* sequence_ = nullptr;
  friend class CaptureCanvas;
};

namespace capture {
// [capture] boards in 584.ini: "seg", "lcd" or "both", the words of the recording's --board.
CaptureView::Boards savedBoards();
void saveBoards(CaptureView::Boards which);
// The capture view, created at the first call (nullptr until then).
CaptureView* view();
// Shows the capture view (creating it on the board), raised.
CaptureView& showView();
// Adds the entries of the capture view, the demonstration run and the training mode to the panel's
// right-click menu, and reopens the capture view when it was open at the last end.
void install();
}  // namespace capture
