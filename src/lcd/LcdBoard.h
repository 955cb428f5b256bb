// The LCD fare display "液晶表示器": a second board beside the seven-segment one, following the same
// route state through the board's events: the next stop in four languages and all tickets by pages.
#pragma once
#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "lcd/LcdLayout.h"
#include "operation/Trip.h"
#include "lcd/LcdSideFile.h"

class QMenu;
class QScreen;

class LcdBoard : public QWidget {
  Q_OBJECT
 public:
  enum class Screen { Idle, RouteSetting, Blank, Stop };

  // One text the last render drew: what, where (its box), in which face.
  enum class Item {
    RouteLabel,
    RouteNumber,
    Destination,
    LateMark,
    NextLabel,
    LastStop,
    Reading,
    Name,
    FareTitle,
    Legend,
    PageMark,
    TicketNumber,
    Fare,
    IcFare,
    CashLabel,
    IcLabel,
    Message,
    AdultLabel,
    AdultFare,
    ChildLabel,
    ChildFare,
    Clock,
    PhaseNote,  // the second line of the phase: "停車します"
    // The right-hand screen of two.
    UpcomingTitle,
    Upcoming,  // ticket: the row of the stop
    TransferTitle,
    TransferLine,  // ticket: the row of the stop
    TransferText,
    FareKey  // beside the fare bar's title with IC fares: "現金" and "IC" in their colours
  };
  struct DrawnText {
    Item item;
    int ticket = 0;  // for the per-ticket items
    QString text;
    QRectF box;
    QFont font;
    QPointF baseline;
  };

  explicit LcdBoard(QWidget* parent = nullptr);
  ~LcdBoard() override;

  // The time base of page turning and language rotation, in milliseconds (tests inject their own).
  void setClock(std::function<qint64()> clock);
  // The time of day the flat-fare box shows (tests inject their own).
  void setTimeOfDay(std::function<QTime()> timeOfDay);
  // Looks at the clock: turns the page or the language when their time has come.
  void tick();
  // A view that shows the board's picture elsewhere (the capture view) keeps its pages, languages
  // and pictures turning while the board's own window is hidden, for as long as it says so (or
  // until it is gone).
  void setWatched(QObject* by, bool on);
  bool turning() const { return turn_.isActive(); }

  Screen screen() const { return screen_; }
  int page() const { return page_; }
  int pages() const;
  lcd::Lang language() const { return lang_; }
  bool dimmed() const { return dimmed_; }
  // The languages with a name for the stop shown, in rotation order, among those chosen.
  QList<lcd::Lang> availableLanguages() const;
  const lcd::SideFile& sideFile() const { return side_; }
  int tickets() const { return tickets_; }
  // The fare of ticket t (1-based) as shown now (cash, and IC where the stop has IC fares).
  int fare(int t) const;
  int icFare(int t) const;
  // The stop shown has IC fares (an ic line in the side file): each cell shows cash over IC.
  bool hasIc() const { return !flat() && side_.ic.contains(row_); }
  // A flat-fare route (lcd::flatFare): the board shows the adult and child fares instead of the grid.
  bool flat() const { return flat_ > 0; }
  int adultFare() const;  // as shown now, late night applied; 0 on a graded route
  int childFare() const;

  // Full screen on one monitor: frameless, the cursor hidden; leaving restores the window's place.
  void enterFullScreen(QScreen* screen);
  void leaveFullScreen();
  bool fullScreenOn() const { return !fullScreen_.isEmpty(); }
  // What the settings keep of a screen: its name, or its size and place for a screen without one.
  static QString screenKey(const QScreen* screen);

  // The settings: languages that rotate and how long each language and each page stays.
  QList<lcd::Lang> languages() const { return languages_; }
  void setLanguages(const QList<lcd::Lang>& langs);
  int languageMs() const { return langMs_; }
  int pageMs() const { return pageMs_; }
  void setPeriods(int languageMs, int pageMs);

  // Draws the board as it is now, at size, showing this page in this language; records the texts.
  void render(QPainter& p, QSizeF size, lcd::Lang lang, int page);
  QImage renderImage(QSize size, lcd::Lang lang, int page);
  const QList<DrawnText>& drawnTexts() const { return drawn_; }
  // The grids are kept as the screens show them and copied at the next paint (on by default); off,
  // every paint draws them again.
  void setKeepGrids(bool on) { keepGrids_ = on; }

  // The phase of the stop shown (次は, まもなく, ただいま), as the trip last said.
  operation::Phase phase() const { return phase_; }

  // One screen, or two: the left the next stop and fares, the right the upcoming stops, the
  // connections, the fare table's continuation and pictures; both in this window or the right one
  // in a window of its own (each can fill its own monitor).
  enum class Screens { One, TwoInOne, TwoWindows };
  Screens screens() const { return screens_; }
  void setScreens(Screens s);
  // The size of one screen in this window (half of it when it holds both).
  QSizeF screenSize() const;
  // The right-hand screen's window (null unless Screens::TwoWindows).
  QWidget* rightWindow() const;
  // The right-hand screen's window on a monitor of its own, as the board's full screen; Escape on
  // it or its menu's entry again leaves.
  void enterFullScreenRight(QScreen* screen);
  // The pictures the right screen shows in turn (PNG, JPEG), from a folder, each for slideMs.
  void setSlideFolder(const QString& folder);
  QString slideFolder() const { return slideFolder_; }
  int slides() const { return int(slides_.size()); }
  int slideMs() const { return slideMs_; }
  // Draws the right-hand screen; page is the left's page (the right shows the one after it).
  void renderRight(QPainter& p, QSizeF size, lcd::Lang lang, int page);
  QImage renderRightImage(QSize size, lcd::Lang lang, int page);
  // The picture the right screen shows now (-1 none).
  int slide() const { return slide_; }

  // What the web page of the board (/lcd of the local server) draws: the state, every text in
  // every language and the fares; the page lays them out by the same rules.
  QJsonObject webState() const;
  // Picture n of the right screen for the page (/lcd/slide?n=N): at most 1920 x 1080, encoded
  // again from the picture as read (PNG where it is transparent, else JPEG), with its MIME type;
  // empty for a number the board has no picture for.
  QByteArray webPicture(int n, QByteArray* type) const;

  // The board's events (connected by the install; public so that tests can see what follows).
  void onPhaseChanged(operation::Phase phase, int row);
  void onRouteSet();
  void onLampTest(bool running);
  void onStopShown(const operation::StopView& v);
  void onDisplayCleared(bool on);
  void onBacklight(int state);

 signals:
  // What the board shows changed: a page, the language, the phase, the stop, the flat-fare box's
  // clock, a picture of the right screen, the backlight. renderImage() then draws the new picture.
  void pictureChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  struct Fit {
    QFont font;
    double advance = 0;  // of the text in that font
    QRectF ink;          // its tight bounding rectangle from the baseline's start
  };
  QFont fitted(const QString& text, QSizeF box, lcd::Lang lang, bool bold, double maxPx);
  Fit fit(const QString& text, QSizeF box, lcd::Lang lang, bool bold, double maxPx);
  void text(QPainter& p, Item item, int ticket, const QString& s, const QRectF& box, lcd::Lang lang, bool bold,
            double maxPx, Qt::Alignment align, const QColor& colour);
  void glyphs(QPainter& p, const QPointF& at, const QString& s, const QFont& f, const QColor& colour,
              const Fit* measured = nullptr);
  void restart();
  // The trip's destination in the language shown, else in Japanese, else the last stop's name; lang
  // becomes the language of the text given.
  QString destinationIn(lcd::Lang& lang) const;
  // The parts of the screens a change touches: they are painted again, and pictureChanged() says so.
  enum class Part { All, Page, Phase, Picture, Clock };
  void changed(Part part);
  void paintFrame(QPainter& p, lcd::Lang lang, int page, const QRegion& dirty);
  void loadFares(int row);
  void warmNextStop();
  void forgetGrids();
  void schedule();
  void saveSoon();
  void saveSettings();
  void loadSettings();
  void reportProblems();
  void renderFlat(QPainter& p, const lcd::Layout& L, lcd::Lang lang);
  void renderHeader(QPainter& p, const lcd::Layout& L, lcd::Lang lang);
  void renderGrid(QPainter& p, const lcd::Layout& L, lcd::Lang lang, int page);
  void cachedGrid(QPainter& p, const lcd::Layout& L, lcd::Lang lang, int page);
  // The device pixels a grid's kept picture will cover when painted with p, or none when p draws it
  // afresh (a scaled painter, a window that is not a picture).
  QRect keptGridRect(const QPainter& p, const lcd::Layout& L) const;
  // The screen's background, but for the kept grid's pixels.
  static void fillBack(QPainter& p, const QSizeF& size, const QColor& colour, const QRect& kept);
  void drawGrid(QPainter& p, const lcd::Layout& L, lcd::Lang lang, int page);
  QImage gridPicture(const lcd::Layout& L, lcd::Lang lang, int page, qreal dpr, QList<DrawnText>* texts);
  QString stopKey() const;
  void renderCells(QPainter& p, const lcd::Layout& L, lcd::Lang lang, int page);
  void loadSlides();
  void publish();
  bool tableContinues() const;

  Screen screen_ = Screen::Idle;
  bool dimmed_ = false;
  int row_ = 0;
  int origin_ = 1;  // the row the trip starts from (its section)
  int stopCount_ = 0;
  QString destination_;  // the last stop's name
  QStringList names_;    // the route's stop names, row 1 first
  QString route_, name_;
  bool lateNight_ = false;
  int tickets_ = 0;
  QVector<int> fares_, icFares_;  // index t - 1
  QVector<int> shown_;            // tickets with a fare here
  lcd::SideFile side_;
  QString sidePath_;
  bool problemsPending_ = false;

  QList<lcd::Lang> languages_{lcd::Ja, lcd::En, lcd::Zh, lcd::Ko};
  int langMs_ = 4000, pageMs_ = 6000;
  std::function<qint64()> clock_;
  std::function<QTime()> timeOfDay_;
  int flat_ = 0, child_ = 0;   // the route's flat fare and child fare, before late night
  QString fullScreen_;         // the screen the board fills; empty when windowed
  QString pendingFullScreen_;  // kept from the settings: filled when the board is shown
  QString pendingRightFull_;   // the same for the right screen's window
  QRect windowed_;             // the geometry to come back to
  qint64 shownAt_ = 0;
  int page_ = 0;
  lcd::Lang lang_ = lcd::Ja;
  QTimer turn_, save_, warm_;
  QImage::Format paintFormat_ = QImage::Format_Invalid;  // the window's pixels, as its last paint found them
  operation::Phase phase_ = operation::Phase::Next;
  Screens screens_ = Screens::One;
  QWidget* right_ = nullptr;
  QString slideFolder_;
  QList<QImage> slides_;
  int slideMs_ = 8000;
  int slide_ = -1;
  QHash<int, QImage> scaled_;  // the pictures scaled for their place
  QMenu* menu_ = nullptr;

  QList<DrawnText> drawn_;
  // What a fit or a sprite is found by: compared and hashed field by field, as they are looked up
  // for every text at every paint.
  struct FitKey {
    QString text;
    int lang;
    bool bold;
    qint64 width, height, maxPx;  // in tenths of a pixel
    bool operator==(const FitKey& o) const {
      return lang == o.lang && bold == o.bold && width == o.width && height == o.height && maxPx == o.maxPx &&
             text == o.text;
    }
    friend size_t qHash(const FitKey& k, size_t seed = 0) {
      return qHashMulti(seed, k.text, k.lang, k.bold, k.width, k.height, k.maxPx);
    }
  };
  struct SpriteKey {
    QString text;
    QFont font;
    QRgb colour;
    int fx, fy;  // the position's fraction of a pixel, in hundredths
    qreal dpr;
    bool operator==(const SpriteKey& o) const {
      return colour == o.colour && fx == o.fx && fy == o.fy && dpr == o.dpr && text == o.text && font == o.font;
    }
    friend size_t qHash(const SpriteKey& k, size_t seed = 0) {
      return qHashMulti(seed, k.text, k.font, k.colour, k.fx, k.fy, k.dpr);
    }
  };
  QHash<FitKey, Fit> fitCache_;
  struct Sprite {
    QImage image;
    QPoint offset;  // of the image from the whole-pixel baseline point
    quint64 used = 0;  // spriteClock_ when last drawn
  };
  QHash<SpriteKey, Sprite> spriteCache_;
  qint64 spriteBytes_ = 0;  // of the sprites' pixels
  quint64 spriteClock_ = 0;
  static constexpr qint64 kSpriteCacheBytes = 6 * 1024 * 1024;  // at least, for small pictures
  static constexpr qsizetype kSpriteCount = 400;
  // Drops the sprites used longest ago while there are more than kSpriteCount or over budget bytes.
  void trimSprites(qint64 budget);
  struct GridPicture {
    QString key;
    QImage image;
    QList<DrawnText> texts;
  };
  QList<GridPicture> gridCache_;  // the grids drawn lately, the oldest first
  struct GridLayer {
    QString key;
    QImage image;  // opaque, in the screen's format, one to one with its pixels
    QList<DrawnText> texts;
  };
  QList<GridLayer> layers_;  // the grids as the screens show them, the least recently used first
  qsizetype layerBytes_ = 0;
  quint64 gridVersion_ = 0;  // the route read again: every picture of a grid is old
  int section_ = 0;          // the trip's section at the stop shown
  enum class CellPart { All, Cells, Labels };
  CellPart cellPart_ = CellPart::All;  // what renderCells draws
  bool forceSprites_ = false;          // small texts too from sprites
  bool keepSprites_ = true;            // new sprites go into spriteCache_
  bool keepGrids_ = true;
  QSet<QObject*> watchers_;  // see setWatched
};

namespace lcd {
// The LCD's picture beside the segment board in the capture view and in a recorded trip, at factor 1:
// 16:9 at about the segment board's height, after a gap; each times the factor.
constexpr int kBesideWidth = 416, kBesideHeight = 234, kBesideGap = 16;

// Creates the LCD board, connects it to the board's events and adds "液晶表示器" to the panel's menu,
// with the entries (and keys M and T) that set まもなく and ただいま by hand.
void install();
// The board made by install() (nullptr before).
LcdBoard* board();
// Calls f with the board made by install(): now if it exists, else when it is made (unless context
// is gone by then). For what is made before the board and follows it.
void whenInstalled(QObject* context, std::function<void(LcdBoard*)> f);
}  // namespace lcd
