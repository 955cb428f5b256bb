// The LCD fare display window: follows the seven-segment board's route state, draws the header,
// the next stop and the fare grid with QPainter, and turns pages and languages from a clock.
#include "lcd/LcdBoard.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "board/Form1.h"
#include "operation/RouteFiles.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "remote/RemoteExtras.h"
#include "platform/Window.h"
#include "settings/Options.h"

using namespace lcd;

namespace {
const QString kTitle = QStringLiteral("液晶表示器");

// The faces: Noto Sans CJK in the language's own variant (the shapes of 直, 骨, 달 differ), then
// the other variants and IPA Gothic for a system without them.
QStringList families(Lang lang) {
  static const QStringList ja{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                              QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK KR")};
  static const QStringList zh{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP"),
                              QStringLiteral("IPAGothic")};
  static const QStringList ko{QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans CJK JP"),
                              QStringLiteral("IPAGothic")};
  return lang == Zh ? zh : lang == Ko ? ko : ja;
}

// A text's measures in a font: its advance, its ink, and the room it takes across (the advance, or
// the ink where that reaches further either way).
struct Measure {
  double advance;
  QRectF ink;
  double width() const { return std::max(advance, ink.right()) - std::min(0.0, ink.left()); }
};
Measure measure(const QString& s, const QFont& f) {
  const QFontMetricsF fm(f);
  return {fm.horizontalAdvance(s), fm.tightBoundingRect(s)};
}

QFont face(Lang lang, double px, bool bold) {
  QFont f;
  f.setFamilies(families(lang));
  f.setPixelSize(std::max(4, int(px)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// How far ink reaches above and below the baseline, per pixel of size: accents, ideographs and
// descenders of the language's face all have to fit the box.
struct Extent {
  double up, down;
};
Extent extent(Lang lang, bool bold) {
  static QHash<int, Extent> cache;
  const int key = int(lang) * 2 + (bold ? 1 : 0);
  auto it = cache.find(key);
  if (it != cache.end()) return *it;
  const QFont f = face(lang, 100, bold);
  const QRectF r = QFontMetricsF(f).tightBoundingRect(QStringLiteral("国あÅÉgjyq|한—"));
  const Extent e{-r.top() / 100.0 + 0.02, r.bottom() / 100.0 + 0.02};
  cache.insert(key, e);
  return e;
}

// The colours of a theme: the dark one of most boards and the white one of some.
struct Palette {
  QColor back, headerTop, headerBottom, headerText, bar, band, bandText, cellLine, fare, ic, text, grey, late;
};
const Palette kDark{QColor(0x07, 0x0a, 0x10), QColor(0x1b, 0x4f, 0x9c), QColor(0x0c, 0x2a, 0x5e),
                    QColor(0xf4, 0xf6, 0xfa), QColor(0x1a, 0x23, 0x31), QColor(0x2b, 0x4c, 0x82),
                    QColor(0xf4, 0xf6, 0xfa), QColor(0x2a, 0x36, 0x48), QColor(0xff, 0xc8, 0x2a),
                    QColor(0x62, 0xd2, 0xff), QColor(0xf4, 0xf6, 0xfa), QColor(0xa8, 0xb2, 0xc0),
                    QColor(0xd6, 0x2e, 0x2e)};
const Palette kWhiteTheme{QColor(0xfb, 0xfc, 0xfd), QColor(0xe9, 0xee, 0xf4), QColor(0xd3, 0xdb, 0xe6),
                          QColor(0x10, 0x18, 0x24), QColor(0xe2, 0xe7, 0xee), QColor(0x23, 0x4a, 0x86),
                          QColor(0xff, 0xff, 0xff), QColor(0xb4, 0xbe, 0xcc), QColor(0x14, 0x18, 0x20),
                          QColor(0x00, 0x62, 0xa8), QColor(0x10, 0x18, 0x24), QColor(0x55, 0x60, 0x70),
                          QColor(0xc8, 0x1e, 0x1e)};
// Text on a filled box: black on a light fill, white on a dark one.
QColor onFill(const QColor& fill) {
  const double y = 0.2126 * fill.redF() + 0.7152 * fill.greenF() + 0.0722 * fill.blueF();
  return y > 0.55 ? QColor(0x10, 0x18, 0x24) : QColor(0xff, 0xff, 0xff);
}
constexpr int kDimFactor = 200;

qint64 monotonicMs() {
  static QElapsedTimer t;
  if (!t.isValid()) t.start();
  return t.elapsed();
}

LcdBoard* theBoard = nullptr;

QScreen* screenNamed(const QString& name) {
  for (QScreen* sc : QGuiApplication::screens())
    if (LcdBoard::screenKey(sc) == name) return sc;
  return nullptr;
}
}  // namespace

LcdBoard::LcdBoard(QWidget* parent)
    : QWidget(parent, Qt::Window), clock_(monotonicMs), timeOfDay_([] { return QTime::currentTime(); }) {
  setWindowTitle(QCoreApplication::translate("LcdBoard", "液晶表示器"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The panel keeps the keyboard (and the pedals that send keys) when the board opens.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(480, 270);
  resize(int(kDesignW), int(kDesignH));
  turn_.setSingleShot(true);
  connect(&turn_, &QTimer::timeout, this, &LcdBoard::tick);
  save_.setSingleShot(true);
  save_.setInterval(400);
  // Long enough after a step for its own paint, well before the next one.
  warm_.setSingleShot(true);
  warm_.setInterval(300);
  connect(&warm_, &QTimer::timeout, this, &LcdBoard::warmNextStop);
  connect(&save_, &QTimer::timeout, this, &LcdBoard::saveSettings);
  // A change made just before the program ends is not lost to the delay.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (save_.isActive()) saveSettings();
  });
  // A monitor unplugged under the full-screen board gives the window back.
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* sc) {
    if (screenKey(sc) == fullScreen_) leaveFullScreen();
  });
  loadSettings();
}

LcdBoard::~LcdBoard() {
  delete right_;
  if (theBoard == this) theBoard = nullptr;
}

void LcdBoard::setClock(std::function<qint64()> clock) {
  clock_ = std::move(clock);
  restart();
}

void LcdBoard::setTimeOfDay(std::function<QTime()> timeOfDay) {
  timeOfDay_ = std::move(timeOfDay);
  changed(Part::All);
  schedule();
}

QList<Lang> LcdBoard::availableLanguages() const {
  QList<Lang> out;
  const auto stop = side_.stops.constFind(row_);
  for (Lang l : languages_) {
    if (l == Ja ? !name_.isEmpty() : stop != side_.stops.constEnd() && !stop->name[l].isEmpty()) out.append(l);
  }
  // A stop with no name in any chosen language still shows its Japanese one.
  if (out.isEmpty()) out.append(Ja);
  return out;
}

int LcdBoard::pages() const {
  if (flat()) return 1;
  const Layout l = layoutFor(screenSize(), hasIc(), int(shown_.size()));
  const int n = pageCount(int(shown_.size()), l.grid.perPage());
  // With two screens the right one shows the page after the left's: they turn as a pair.
  return screens_ == Screens::One ? n : (n + 1) / 2;
}

bool LcdBoard::tableContinues() const {
  if (flat() || screen_ != Screen::Stop) return false;
  const Layout l = layoutFor(screenSize(), hasIc(), int(shown_.size()));
  return pageCount(int(shown_.size()), l.grid.perPage()) > 1;
}

QSizeF LcdBoard::screenSize() const {
  return screens_ == Screens::TwoInOne ? QSizeF(width() / 2.0, height()) : QSizeF(size());
}

int LcdBoard::fare(int t) const { return t >= 1 && t <= fares_.size() ? fares_[t - 1] : 0; }
int LcdBoard::icFare(int t) const { return t >= 1 && t <= icFares_.size() ? icFares_[t - 1] : 0; }
int LcdBoard::adultFare() const { return lateNight_ ? 2 * flat_ : flat_; }
int LcdBoard::childFare() const { return lateNight_ ? 2 * child_ : child_; }

void LcdBoard::setLanguages(const QList<Lang>& langs) {
  QList<Lang> sorted = langs;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  languages_ = sorted.isEmpty() ? QList<Lang>{Ja} : sorted;
  restart();
  saveSoon();
}

void LcdBoard::setPeriods(int languageMs, int pageMs) {
  langMs_ = std::max(500, languageMs);
  pageMs_ = std::max(500, pageMs);
  restart();
  saveSoon();
}

void LcdBoard::forgetGrids() {
  ++gridVersion_;
  gridCache_.clear();
  layers_.clear();
  layerBytes_ = 0;
}

void LcdBoard::restart() {
  shownAt_ = clock_();
  page_ = 0;
  lang_ = availableLanguages().first();
  changed(Part::All);
  schedule();
  publish();
}

QString LcdBoard::destinationIn(Lang& lang) const {
  if (const QString dest = side_.destination[lang]; !dest.isEmpty()) return dest;
  lang = Ja;
  const QString dest = side_.destination[Ja];
  if (dest.isEmpty() && stopCount_ >= 1 && stopCount_ <= DataIo::kRows) return destination_;
  return dest;
}

void LcdBoard::changed(Part part) {
  // Only the parts that changed are painted again: a page turn leaves the header and the stop's
  // name alone, a phase the fare table, a picture of the right screen the left one.
  const auto region = [&](QSizeF size, bool left) -> QRect {
    const Layout L = layoutFor(size, hasIc(), int(shown_.size()));
    const double s = L.scale;
    const QRectF lower(4 * s, L.fareBar.top(), size.width() - 8 * s, size.height() - L.fareBar.top());
    switch (part) {
      case Part::All:
        return QRect(QPoint(), size.toSize() + QSize(1, 1));
      case Part::Page:
        return lower.toAlignedRect();
      case Part::Phase:
        return left ? L.nextArea.adjusted(0, 0, 0, -2 * s).toAlignedRect() : QRect();
      case Part::Picture:
        return left ? QRect() : lower.toAlignedRect();
      case Part::Clock:
        return left ? L.clock.adjusted(-8 * s, -8 * s, 8 * s, 4 * s).toAlignedRect() : QRect();
    }
    return QRect();
  };
  const QSizeF half = screenSize();
  update(region(half, true));
  if (screens_ == Screens::TwoInOne) {
    const double dx = width() - half.width();
    const QRect r = region(half, false);
    if (!r.isEmpty()) update(r.translated(int(std::floor(dx)), 0).adjusted(0, 0, 1, 0));
  } else if (screens_ == Screens::TwoWindows && right_) {
    right_->update(region(QSizeF(right_->size()), false));
  }
  emit pictureChanged();
}

void LcdBoard::publish() {
  if (theBoard == this) remote::Extras::instance().publish(QStringLiteral("lcd"), webState());
}

void LcdBoard::tick() {
  const qint64 elapsed = clock_() - shownAt_;
  const int n = pages();
  const QList<Lang> available = availableLanguages();
  const int page = screen_ == Screen::Stop ? pageAt(elapsed, n, pageMs_, int(available.size()), langMs_) : 0;
  const Lang lang = screen_ == Screen::Stop ? languageAt(elapsed, available, langMs_) : Ja;
  const int slide = screens_ != Screens::One && !slides_.isEmpty() ? int((clock_() / slideMs_) % slides_.size()) : -1;
  const bool newLang = lang != lang_, newPage = page != page_, newSlide = slide != slide_;
  page_ = page;
  lang_ = lang;
  slide_ = slide;
  if (newLang) {
    changed(Part::All);
  } else {
    if (newPage) changed(Part::Page);
    // A picture that turns behind the fare table's continuation changes nothing on the screen.
    if (newSlide && !newPage && screens_ != Screens::One &&
        !(tableContinues() && 2 * page_ + 1 < pageCount(int(shown_.size()), layoutFor(screenSize(), hasIc(), int(shown_.size())).grid.perPage())))
      changed(Part::Picture);
    if (flat()) changed(Part::Clock);
  }
  // The web page follows a new picture and the flat-fare box's minute (the rest turns there on the
  // page's own clock).
  if (newSlide || flat()) publish();
  schedule();
}

void LcdBoard::setWatched(QObject* by, bool on) {
  if (!by || on == watchers_.contains(by)) return;
  if (on) {
    watchers_.insert(by);
    connect(by, &QObject::destroyed, this, [this, by] {
      watchers_.remove(by);
      schedule();
    });
  } else {
    watchers_.remove(by);
    disconnect(by, &QObject::destroyed, this, nullptr);
  }
  // Brought up to the clock: what was due while nobody looked is shown now.
  tick();
}

void LcdBoard::schedule() {
  turn_.stop();
  // Nothing turns while nobody sees it or between stops: the board then costs no time at all.
  if ((!isVisible() && watchers_.isEmpty()) || screen_ != Screen::Stop) return;
  const qint64 elapsed = clock_() - shownAt_;
  qint64 wait = -1;
  const qint64 next = nextChange(elapsed, pages(), pageMs_, int(availableLanguages().size()), langMs_);
  if (next >= 0) wait = next - elapsed;
  // The flat-fare box's clock changes at every minute.
  if (flat()) {
    const QTime now = timeOfDay_();
    const qint64 toMinute = now.isValid() ? 60000 - now.msecsSinceStartOfDay() % 60000 : 60000;
    wait = wait < 0 ? toMinute : std::min(wait, toMinute);
  }
  // The right screen's pictures turn on the clock of their own.
  if (screens_ != Screens::One && slides_.size() > 1) {
    const qint64 toSlide = slideMs_ - clock_() % slideMs_;
    wait = wait < 0 ? toSlide : std::min(wait, toSlide);
  }
  if (wait < 0) return;
  turn_.start(int(std::max<qint64>(1, wait)));
}

// ---- the board's events ----

void LcdBoard::onRouteSet() {
  const operation::Trip& trip = operation::trip();
  sidePath_ = operation::routefiles::path(options::fareFolder(), operation::routefiles::Kind::Lcd, trip.routeText());
  side_ = readSideFile(sidePath_);
  checkIcFares(side_, trip.fareRows(), std::clamp<int>(trip.stopCount(), 0, DataIo::kRows));
  const int n = std::clamp<int>(trip.stopCount(), 0, DataIo::kRows);
  flat_ = flatFare(trip.fareRows(), n);
  checkChildFare(side_, flat_);
  child_ = side_.child > 0 ? side_.child : lcd::childFare(flat_);
  problemsPending_ = !side_.problems.isEmpty();
  tickets_ = ticketCount(trip.fareRows(), n);
  stopCount_ = trip.stopCount();
  destination_ = trip.fareRow(stopCount_).StopName;
  names_.clear();
  for (int k = 1; k <= n; ++k) names_.append(trip.fareRow(k).StopName);
  fitCache_.clear();
  forgetGrids();
}

void LcdBoard::onLampTest(bool running) {
  screen_ = running ? Screen::RouteSetting : Screen::Idle;
  if (!running) fares_.clear(), icFares_.clear(), shown_.clear();
  forgetGrids();
  restart();
}

void LcdBoard::onStopShown(const operation::StopView& v) {
  const int row = v.row;
  if (row < 1 || row > DataIo::kRows) return;
  if (tickets_ == 0) onRouteSet();  // a board made after the route was set
  const operation::Trip& trip = operation::trip();
  if (row != row_) phase_ = operation::Phase::Next;  // every stop shown starts at 次は
  row_ = row;
  origin_ = std::max<int>(1, trip.section());
  section_ = trip.section();
  name_ = v.name;
  route_ = trip.routeText().isEmpty() ? QString() : trip.routeNumber();
  // Late night as the board's refresh of this stop used it.
  lateNight_ = v.lateNight;
  loadFares(row);
  screen_ = Screen::Stop;
  restart();
  // The next stop's first screen is drawn ahead while the bus stands here.
  if (row < std::min<int>(stopCount_, DataIo::kRows)) warm_.start();
  if (problemsPending_ && isVisible()) QTimer::singleShot(0, this, &LcdBoard::reportProblems);
}

void LcdBoard::loadFares(int row) {
  const FareRow& r = operation::trip().fareRow(row);
  fares_.resize(tickets_);
  icFares_.resize(tickets_);
  const QVector<int16_t> ic = side_.ic.value(row);
  for (int t = 1; t <= tickets_; ++t) {
    fares_[t - 1] = shownFare(r.Col[size_t(t)], t, section_, lateNight_);
    icFares_[t - 1] = shownFare(t <= ic.size() ? ic[t - 1] : 0, t, section_, lateNight_);
  }
  // Only cells with a fare are drawn, so only they are paged: no page of blank cells.
  shown_.clear();
  for (int t = 1; t <= tickets_; ++t)
    if (fare(t) != 0 || icFare(t) != 0) shown_.append(t);
}

void LcdBoard::warmNextStop() {
  // The next stop's first screen drawn into a picture of the window's own format: its grids, its
  // name and labels are then in the caches when the bus gets there. The stop shown is put back.
  if (!isVisible() || screen_ != Screen::Stop || row_ >= std::min<int>(stopCount_, DataIo::kRows) ||
      paintFormat_ == QImage::Format_Invalid)
    return;
  const int row = row_;
  const QString name = name_;
  const QVector<int> fares = fares_, icFares = icFares_, shown = shown_;
  const operation::Phase phase = phase_;
  const QList<DrawnText> drawn = drawn_;
  row_ = row + 1;
  name_ = names_.value(row);
  phase_ = operation::Phase::Next;
  loadFares(row_);
  {
    QImage frame(size(), paintFormat_);
    QPainter p(&frame);
    paintFrame(p, availableLanguages().first(), 0, QRegion(rect()));
  }
  if (right_ && screens_ == Screens::TwoWindows) {
    QImage frame(right_->size(), paintFormat_);
    QPainter p(&frame);
    renderRight(p, QSizeF(right_->size()), availableLanguages().first(), 0);
  }
  row_ = row;
  name_ = name;
  fares_ = fares;
  icFares_ = icFares;
  shown_ = shown;
  phase_ = phase;
  drawn_ = drawn;
}

void LcdBoard::onPhaseChanged(operation::Phase phase, int row) {
  if (row != row_ || phase == phase_) return;
  phase_ = phase;
  changed(Part::Phase);
  publish();
}

void LcdBoard::onDisplayCleared(bool on) {
  if (on) screen_ = Screen::Blank;
  restart();
}

void LcdBoard::onBacklight(int state) {
  dimmed_ = state == 0;
  changed(Part::All);
  publish();
}

void LcdBoard::reportProblems() {
  if (!problemsPending_) return;
  problemsPending_ = false;
  QString text =
      QCoreApplication::translate("LcdBoard", "%1 に誤りがあります。正しい行だけを表示します。").arg(sidePath_);
  const int shown = std::min<int>(10, side_.problems.size());
  for (int k = 0; k < shown; ++k) text += QStringLiteral("\r\n") + side_.problems[k].message();
  if (side_.problems.size() > shown)
    text += QCoreApplication::translate("LcdBoard", "\r\n…ほか %1 件").arg(side_.problems.size() - shown);
  MsgBox(text, mb::OKOnly | mb::Exclamation, QCoreApplication::translate("LcdBoard", "液晶表示器"));
}

// ---- drawing ----

QFont LcdBoard::fitted(const QString& s, QSizeF box, Lang lang, bool bold, double maxPx) {
  return fit(s, box, lang, bold, maxPx).font;
}

LcdBoard::Fit LcdBoard::fit(const QString& s, QSizeF box, Lang lang, bool bold, double maxPx) {
  const auto tenths = [](double v) { return qint64(std::llround(v * 10)); };
  const FitKey key{s, int(lang), bold, tenths(box.width()), tenths(box.height()), tenths(maxPx)};
  auto it = fitCache_.constFind(key);
  if (it != fitCache_.constEnd()) return *it;
  const Extent e = extent(lang, bold);
  double px = std::floor(std::min(maxPx, box.height() / (e.up + e.down)));
  QFont f = face(lang, px, bold);
  Measure m = measure(s, f);
  for (int guard = 0; guard < 8 && px > 4 && m.width() > box.width(); ++guard) {
    px = std::max(4.0, std::floor(px * box.width() / m.width()) - (guard > 0 ? 1 : 0));
    f = face(lang, px, bold);
    m = measure(s, f);
  }
  // The measures too: the text is placed by its advance at every paint, and its picture is cut to
  // its ink.
  const Fit fitted{f, m.advance, m.ink};
  fitCache_.insert(key, fitted);
  return fitted;
}

void LcdBoard::text(QPainter& p, Item item, int ticket, const QString& s, const QRectF& box, Lang lang, bool bold,
                    double maxPx, Qt::Alignment align, const QColor& colour) {
  if (s.isEmpty()) return;
  const Fit fitted = fit(s, box.size(), lang, bold, maxPx);
  const QFont& f = fitted.font;
  const double advance = fitted.advance;
  const Extent e = extent(lang, bold);
  const double px = f.pixelSize();
  double x = box.left();
  if (align & Qt::AlignHCenter)
    x = box.center().x() - advance / 2;
  else if (align & Qt::AlignRight)
    x = box.right() - advance;
  x = std::max(x, box.left());
  const double y = box.top() + (box.height() - (e.up + e.down) * px) / 2 + e.up * px;
  const QPointF at(x, y);
  glyphs(p, at, s, f, colour, &fitted);
  drawn_.append({item, ticket, s, box, f, at});
}

void LcdBoard::glyphs(QPainter& p, const QPointF& at, const QString& s, const QFont& f, const QColor& colour,
                      const Fit* measured) {
  // Every text but the smallest is drawn once into an image and copied from then on: large glyphs
  // would otherwise be filled as outlines at every paint, which a full-screen board cannot afford.
  if (f.pixelSize() <= 20 && !forceSprites_) {
    p.setFont(f);
    p.setPen(colour);
    p.drawText(at, s);
    return;
  }
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The many small labels over the grid sit on whole pixels: one sprite serves them all.
  const QPointF whole = forceSprites_ ? QPointF(std::round(at.x()), std::round(at.y()))
                                      : QPointF(std::floor(at.x()), std::floor(at.y()));
  const QPointF frac = forceSprites_ ? QPointF() : at - whole;
  const SpriteKey key{s, f, colour.rgba(), int(std::lround(frac.x() * 100)), int(std::lround(frac.y() * 100)), dpr};
  auto it = spriteCache_.find(key);
  if (it == spriteCache_.end()) {
    // Bounded by count and by pixels: at full-screen sizes a stop name's sprite alone is
    // hundreds of kilobytes, and a trip's names would otherwise pile up to tens of megabytes. A
    // stop's texts in all its languages come round on every round of the languages, so the bound
    // grows with the picture drawn (two screens' texts for a window of two), and the sprites used
    // longest ago go first.
    const qint64 screenBytes = p.device() ? qint64(p.device()->width()) * p.device()->height() * 4 : 0;
    trimSprites(std::max(kSpriteCacheBytes, screenBytes));
    // Cut to the text's line and its ink (which may reach beyond the line), with a margin.
    const QFontMetricsF fm(f);
    const QRectF line = measured ? QRectF(0, -fm.ascent(), measured->advance, fm.ascent() + fm.descent())
                                 : fm.boundingRect(s);
    const QRectF ink = (line | (measured ? measured->ink : fm.tightBoundingRect(s))).adjusted(-3, -3, 3, 3).translated(frac);
    const QRect area = ink.toAlignedRect();
    Sprite sp;
    sp.offset = area.topLeft();
    sp.image = QImage((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    sp.image.setDevicePixelRatio(dpr);
    sp.image.fill(Qt::transparent);
    QPainter q(&sp.image);
    q.setRenderHint(QPainter::TextAntialiasing);
    q.setFont(f);
    q.setPen(colour);
    q.drawText(frac - QPointF(area.topLeft()), s);
    q.end();
    // The fares of a grid are drawn once into its picture: keeping their sprites would only push
    // out the names and labels that come round again.
    if (!keepSprites_) {
      p.drawImage(whole + QPointF(sp.offset), sp.image);
      return;
    }
    spriteBytes_ += sp.image.sizeInBytes();
    it = spriteCache_.insert(key, sp);
  }
  it->used = ++spriteClock_;
  p.drawImage(whole + QPointF(it->offset), it->image);
}

void LcdBoard::trimSprites(qint64 budget) {
  if (spriteCache_.size() <= kSpriteCount && spriteBytes_ <= budget) return;
  // Down to three quarters of the bound, so that the next few new texts do not trim again.
  std::vector<std::pair<quint64, SpriteKey>> byUse;
  byUse.reserve(size_t(spriteCache_.size()));
  for (auto i = spriteCache_.cbegin(); i != spriteCache_.cend(); ++i) byUse.emplace_back(i->used, i.key());
  std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [used, key] : byUse) {
    if (spriteCache_.size() <= kSpriteCount * 3 / 4 && spriteBytes_ <= budget * 3 / 4) break;
    spriteBytes_ -= spriteCache_.value(key).image.sizeInBytes();
    spriteCache_.remove(key);
  }
}

QImage LcdBoard::renderImage(QSize size, Lang lang, int page) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  render(p, QSizeF(size), lang, page);
  return img;
}

void LcdBoard::render(QPainter& p, QSizeF size, Lang lang, int page) {
  drawn_.clear();
  // Edges of fills and frames are pixel-aligned enough without antialiasing, which at full-screen
  // size costs more than the rest of the frame; rounded corners and text keep it.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing);
  const auto rounded = [&p](const QRectF& r, double radius) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawRoundedRect(r, radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
  };
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const bool ic = hasIc();
  const Layout L = layoutFor(size, ic, int(shown_.size()));
  const double s = L.scale;
  // Backlight off: every colour darker, the panel still readable in the bus's light.
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const bool grid = screen_ == Screen::Stop && !flat();
  fillBack(p, size, shade(P.back), grid ? keptGridRect(p, L) : QRect());
  if (screen_ == Screen::Blank) return;  // 表示消去: the display is dark

  renderHeader(p, L, lang);
  const bool stop = screen_ == Screen::Stop;

  // The bar over the fare grid.
  p.fillRect(L.fareBar, shade(P.bar));
  if (screen_ == Screen::RouteSetting) {
    const QRectF area(0, L.nextArea.top(), size.width(), size.height() - L.nextArea.top());
    text(p, Item::Message, 0, fixedText(Fixed::RouteSetting, Ja), area.adjusted(80 * s, 100 * s, -80 * s, -100 * s), Ja,
         true, 96 * s, Qt::AlignHCenter, shade(P.fare));
    return;
  }
  if (!stop) {
    return;
  }

  // The phase beside the name: "次は", "まもなく", "ただいま / 停車します", "発車します" at the origin,
  // with "終点" under it at the last stop; a two-line label has the taller frame.
  p.setPen(QPen(shade(P.fare), std::max(1.0, 2 * s)));
  p.setBrush(Qt::NoBrush);
  const bool last = row_ == stopCount_;
  const PhaseLabel label = phaseLabel(phase_, row_ == origin_ && stopCount_ > 1, last, lang);
  if (!label.bottom.isEmpty()) {
    rounded(L.nextLabelLast, 8 * s);
    const QRectF inner = L.nextLabelLast.adjusted(8 * s, 6 * s, -8 * s, -6 * s);
    const double half = inner.height() / 2;
    text(p, Item::NextLabel, 0, label.top, QRectF(inner.topLeft(), QSizeF(inner.width(), half)), lang, true, 40 * s,
         Qt::AlignHCenter, shade(P.fare));
    text(p, last ? Item::LastStop : Item::PhaseNote, 0, label.bottom,
         QRectF(inner.left(), inner.top() + half, inner.width(), half), lang, true, 40 * s, Qt::AlignHCenter,
         shade(P.fare));
  } else {
    rounded(L.nextLabel, 8 * s);
    text(p, Item::NextLabel, 0, label.top, L.nextLabel.adjusted(8 * s, 6 * s, -8 * s, -6 * s), lang, true, 40 * s,
         Qt::AlignHCenter, shade(P.fare));
  }
  if (lang == Ja) {
    const auto st = side_.stops.constFind(row_);
    if (st != side_.stops.constEnd())
      text(p, Item::Reading, 0, st->reading, L.reading, Ja, false, 28 * s, Qt::AlignLeft, shade(P.grey));
  }
  // A language without a name for this stop (the rotation skips it) falls back to the Japanese name.
  const QString other = lang == Ja ? QString() : side_.stops.value(row_).name[lang];
  text(p, Item::Name, 0, other.isEmpty() ? name_ : other, L.name, other.isEmpty() ? Ja : lang, true, 84 * s,
       Qt::AlignLeft, shade(P.text));

  if (flat()) {
    text(p, Item::FareTitle, 0, fixedText(Fixed::Flat, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
         shade(P.text));
    renderFlat(p, L, lang);
    return;
  }
  text(p, Item::FareTitle, 0, fixedText(Fixed::FareTable, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
       shade(P.text));
  p.setPen(Qt::NoPen);
  p.setBrush(shade(P.band));
  rounded(L.legend, 4 * s);
  text(p, Item::Legend, 0, fixedText(Fixed::TicketNo, lang), L.legend.adjusted(8 * s, 2 * s, -8 * s, -2 * s), lang,
       false, 18 * s, Qt::AlignHCenter, shade(P.bandText));

  renderGrid(p, L, lang, page);
}

QString LcdBoard::stopKey() const {
  // What a stop's grid shows besides its page and language: the route as read, the stop, the
  // section and late night (which give the fares), the backlight.
  return QStringLiteral("%1|%2|%3|%4|%5").arg(gridVersion_).arg(row_).arg(section_).arg(lateNight_).arg(dimmed_);
}

QImage LcdBoard::gridPicture(const Layout& L, Lang lang, int page, qreal dpr, QList<DrawnText>* texts) {
  // The cells of a page without their words, on a transparent picture: the cells' 現金 / IC labels
  // in the language shown go over it.
  const QRectF area = L.grid.area.adjusted(0, 0, 0, 4 * L.scale);
  const QString key = QStringLiteral("%1|%2|%3x%4|%5").arg(stopKey()).arg(page).arg(area.width()).arg(area.height()).arg(dpr);
  auto it = std::find_if(gridCache_.begin(), gridCache_.end(), [&](const GridPicture& g) { return g.key == key; });
  if (it == gridCache_.end()) {
    GridPicture g;
    g.key = key;
    g.image = QImage((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    g.image.setDevicePixelRatio(dpr);
    g.image.fill(Qt::transparent);
    QPainter q(&g.image);
    q.setRenderHint(QPainter::TextAntialiasing);
    q.translate(-area.topLeft());
    const qsizetype before = drawn_.size();
    cellPart_ = CellPart::Cells;
    keepSprites_ = false;
    renderCells(q, L, lang, page);
    keepSprites_ = true;
    cellPart_ = CellPart::All;
    q.end();
    g.texts = drawn_.mid(before);
    drawn_.resize(before);
    // A few pictures: those the grids in each language are made from.
    if (gridCache_.size() >= 4) gridCache_.removeFirst();
    gridCache_.append(std::move(g));
    it = gridCache_.end() - 1;
  }
  *texts += it->texts;
  return it->image;
}

void LcdBoard::drawGrid(QPainter& p, const Layout& L, Lang lang, int page) {
  const QRectF area = L.grid.area.adjusted(0, 0, 0, 4 * L.scale);
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  p.drawImage(area.topLeft(), gridPicture(L, lang, page, dpr, &drawn_));
  if (hasIc()) {
    cellPart_ = CellPart::Labels;
    forceSprites_ = true;
    renderCells(p, L, lang, page);
    forceSprites_ = false;
    cellPart_ = CellPart::All;
  }
}

QRect LcdBoard::keptGridRect(const QPainter& p, const Layout& L) const {
  QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
  const QTransform world = p.worldTransform();
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  if (!keepGrids_ || !target || target->devType() != QInternal::Image || world.type() > QTransform::TxTranslate || dpr != 1.0)
    return QRect();
  // The whole pixels the grid's area touches, on the device.
  const QRectF onDevice = world.mapRect(L.grid.area.adjusted(0, 0, 0, 4 * L.scale));
  const QPoint at(int(std::floor(onDevice.left())), int(std::floor(onDevice.top())));
  const QPoint end(int(std::ceil(onDevice.right())), int(std::ceil(onDevice.bottom())));
  return QRect(at, end);
}

void LcdBoard::fillBack(QPainter& p, const QSizeF& size, const QColor& colour, const QRect& kept) {
  // Where a kept grid will be copied, its own pixels (on this background) cover the screen: filling
  // there first would only double the work of the copy. The rest is filled as one rectangle would
  // fill it, the hole's edges lying on whole pixels of the device.
  const QRectF all(QPointF(), size);
  if (kept.isEmpty()) {
    p.fillRect(all, colour);
    return;
  }
  const QRectF hole = p.worldTransform().inverted().mapRect(QRectF(kept.topLeft(), QSizeF(kept.size()))) & all;
  p.fillRect(QRectF(all.left(), all.top(), all.width(), hole.top() - all.top()), colour);
  p.fillRect(QRectF(all.left(), hole.bottom(), all.width(), all.bottom() - hole.bottom()), colour);
  p.fillRect(QRectF(all.left(), hole.top(), hole.left() - all.left(), hole.height()), colour);
  p.fillRect(QRectF(hole.right(), hole.top(), all.right() - hole.right(), hole.height()), colour);
}

void LcdBoard::cachedGrid(QPainter& p, const Layout& L, Lang lang, int page) {
  // The grid of a page is drawn once and copied from then on, while nothing it shows changes: the
  // pages and languages come round again and again at a stop, and a phase changes only the label
  // beside the name. What is kept is the grid as the screen shows it, on the screen's background
  // and in the screen's pixel format, so that painting it is a plain copy. It is made by the same
  // steps as drawing the grid straight onto the screen, moved by whole pixels only, so that it is
  // the same picture pixel for pixel.
  const QRect kept = keptGridRect(p, L);
  if (kept.isEmpty()) {
    drawGrid(p, L, lang, page);
    return;
  }
  const QTransform world = p.worldTransform();
  const QImage::Format format = static_cast<QImage*>(p.paintEngine()->paintDevice())->format();
  const QRectF area = L.grid.area.adjusted(0, 0, 0, 4 * L.scale);
  const QRectF onDevice = world.mapRect(area);
  const QPoint at = kept.topLeft();
  const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6,%7|%8")
                          .arg(stopKey())
                          .arg(page)
                          .arg(hasIc() ? int(lang) : -1)
                          .arg(area.width())
                          .arg(area.height())
                          .arg(onDevice.left() - at.x(), 0, 'f', 3)
                          .arg(onDevice.top() - at.y(), 0, 'f', 3)
                          .arg(int(format));
  auto it = std::find_if(layers_.begin(), layers_.end(), [&](const GridLayer& g) { return g.key == key; });
  if (it == layers_.end()) {
    GridLayer g;
    g.key = key;
    g.image = QImage(kept.size(), format);
    const Palette& P = side_.white ? kWhiteTheme : kDark;
    QPainter q(&g.image);
    q.fillRect(g.image.rect(), dimmed_ ? P.back.darker(kDimFactor) : P.back);
    q.setRenderHints(p.renderHints());
    q.setWorldTransform(world * QTransform::fromTranslate(-at.x(), -at.y()));
    const qsizetype before = drawn_.size();
    drawGrid(q, L, lang, page);
    q.end();
    g.texts = drawn_.mid(before);
    drawn_.resize(before);
    // The grids of a stop in each of its languages, within a budget: a 1920 × 1080 screen's grid
    // takes 4 MiB.
    constexpr qsizetype kBudget = 80 << 20;
    layerBytes_ += g.image.sizeInBytes();
    while (!layers_.isEmpty() && layerBytes_ > kBudget) {
      layerBytes_ -= layers_.first().image.sizeInBytes();
      layers_.removeFirst();
    }
    layers_.append(std::move(g));
    it = layers_.end() - 1;
  } else if (it != layers_.end() - 1) {
    // The most recently used last: the oldest go first.
    GridLayer g = std::move(*it);
    layers_.erase(it);
    layers_.append(std::move(g));
    it = layers_.end() - 1;
  }
  p.save();
  p.setWorldTransform(QTransform());
  p.drawImage(at, it->image);
  p.restore();
  drawn_ += it->texts;
}

void LcdBoard::renderGrid(QPainter& p, const Layout& L, Lang lang, int page) {
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const double s = L.scale;
  const bool ic = hasIc();
  const int perPage = L.grid.perPage();
  const int n = pageCount(int(shown_.size()), perPage);
  page = std::clamp(page, 0, n - 1);
  if (n > 1)
    text(p, Item::PageMark, 0, QStringLiteral("%1/%2").arg(page + 1).arg(n), L.pageMark, Ja, true, 24 * s,
         Qt::AlignRight, shade(P.text));

  // With IC fares, which colour is which, for the cells too small for their own labels.
  if (ic) {
    const double keyX = L.legend.right() + 16 * s, keyW = 80 * s;
    text(p, Item::FareKey, 0, fixedText(Fixed::Cash, lang), QRectF(keyX, L.legend.top(), keyW, L.legend.height()), lang,
         true, 20 * s, Qt::AlignLeft, shade(P.fare));
    text(p, Item::FareKey, 0, fixedText(Fixed::Ic, lang),
         QRectF(keyX + keyW, L.legend.top(), std::min(keyW, L.pageMark.left() - keyX - keyW), L.legend.height()), lang,
         true, 20 * s, Qt::AlignLeft, shade(P.ic));
  }
  cachedGrid(p, L, lang, page);
}

void LcdBoard::renderCells(QPainter& p, const Layout& L, Lang lang, int page) {
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const double s = L.scale;
  const bool ic = hasIc();
  const int perPage = L.grid.perPage();
  page = std::clamp(page, 0, pageCount(int(shown_.size()), perPage) - 1);
  // The fare grid: ticket number in its band, the fare below (cash over IC where the route has IC).
  const auto [first, last] = pageTickets(page, int(shown_.size()), perPage);
  int digits = 4;
  for (int k = first; k <= last; ++k) {
    const int t = shown_[k - 1];
    digits = std::max({digits, int(fareText(fare(t)).size()), int(fareText(icFare(t)).size())});
  }
  const QString sample(digits, QLatin1Char('8'));
  const double gap = std::max(1.0, 2 * s);
  for (int k = first; k <= last; ++k) {
    const int t = shown_[k - 1];
    const QRectF c = L.grid.cellRect(k - first).adjusted(gap, gap, -gap, -gap);
    const double bandH = c.height() * bandShare(ic);
    const QRectF band(c.left(), c.top(), c.width(), bandH);
    const bool cellsOn = cellPart_ != CellPart::Labels, labelsOn = cellPart_ != CellPart::Cells;
    if (cellsOn) {
    p.setPen(Qt::NoPen);
    p.setBrush(shade(P.band));
    p.drawRect(band);
    p.setPen(QPen(shade(P.cellLine), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(c);
    const QRectF numberBox = band.adjusted(4 * s, 1 * s, -4 * s, -1 * s);
    const QFont numberFont = fitted(QStringLiteral("888"), numberBox.size(), Ja, true, 1000);
    p.setFont(numberFont);
    const QString number = QString::number(t);
    const QFontMetricsF nfm(numberFont);
    const Extent ne = extent(Ja, true);
    const QPointF nat(numberBox.center().x() - nfm.horizontalAdvance(number) / 2,
                      numberBox.top() + (numberBox.height() - (ne.up + ne.down) * numberFont.pixelSize()) / 2 +
                          ne.up * numberFont.pixelSize());
    p.setPen(shade(P.bandText));
    p.drawText(nat, number);
    drawn_.append({Item::TicketNumber, t, number, numberBox, numberFont, nat});
    }

    const QRectF body(c.left(), band.bottom(), c.width(), c.height() - bandH);
    auto fareLine = [&](Item item, int value, const QRectF& box, const QColor& colour) {
      const QString v = fareText(value);
      if (v.isEmpty()) return;
      const QFont f = fitted(sample, box.size(), Ja, true, 1000);
      const QFontMetricsF fm(f);
      const Extent e = extent(Ja, true);
      const double x = ic ? box.right() - fm.horizontalAdvance(v) : box.center().x() - fm.horizontalAdvance(v) / 2;
      const QPointF at(x,
                       box.top() + (box.height() - (e.up + e.down) * f.pixelSize()) / 2 + e.up * f.pixelSize());
      glyphs(p, at, v, f, colour);
      drawn_.append({item, t, v, box, f, at});
    };
    if (!ic) {
      if (cellsOn)
        fareLine(Item::Fare, fare(t), body.adjusted(c.width() * 0.14, 2 * s, -c.width() * 0.14, -2 * s), shade(P.fare));
    } else {
      const double half = body.height() / 2;
      const QRectF cash(body.left(), body.top(), body.width(), half);
      const QRectF icLine(body.left(), body.top() + half, body.width(), half);
      // Cells too small for the labels keep the lines apart by colour alone.
      const bool labels = body.width() * 0.34 - 6 * s >= 24 && half - 4 * s >= 10;
      const double labelW = labels ? body.width() * 0.34 : 4 * s;
      if (labels && labelsOn) text(p, Item::CashLabel, t, fixedText(Fixed::Cash, lang),
           QRectF(cash.left() + 4 * s, cash.top() + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s,
           Qt::AlignLeft, shade(P.grey));
      if (labels && labelsOn) text(p, Item::IcLabel, t, fixedText(Fixed::Ic, lang),
           QRectF(icLine.left() + 4 * s, icLine.top() + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s,
           Qt::AlignLeft, shade(P.grey));
      if (cellsOn) {
        fareLine(Item::Fare, fare(t), cash.adjusted(labelW, 1 * s, -6 * s, -1 * s), shade(P.fare));
        fareLine(Item::IcFare, icFare(t), icLine.adjusted(labelW, 1 * s, -6 * s, -1 * s), shade(P.ic));
      }
    }
  }
}

QImage LcdBoard::renderRightImage(QSize size, Lang lang, int page) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  renderRight(p, QSizeF(size), lang, page);
  return img;
}

void LcdBoard::renderRight(QPainter& p, QSizeF size, Lang lang, int page) {
  drawn_.clear();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing);
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const auto rounded = [&p](const QRectF& r, double radius) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawRoundedRect(r, radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
  };
  const Layout L = layoutFor(size, hasIc(), int(shown_.size()));
  const double s = L.scale;
  // The fare table's next page while the table runs on, else the stops ahead, the connections and
  // the pictures.
  const bool grid = screen_ == Screen::Stop && tableContinues() && page + 1 < pageCount(int(shown_.size()), L.grid.perPage());
  fillBack(p, size, shade(P.back), grid ? keptGridRect(p, L) : QRect());
  if (screen_ == Screen::Blank) return;
  renderHeader(p, L, lang);
  p.fillRect(L.fareBar, shade(P.bar));
  if (screen_ != Screen::Stop) return;
  // A stop's name in this language where the side file gives one, else the fare table's.
  const auto nameOf = [&](int row) -> std::pair<QString, Lang> {
    const QString other = lang == Ja ? QString() : side_.stops.value(row).name[lang];
    if (!other.isEmpty()) return {other, lang};
    return {row >= 1 && row <= names_.size() ? names_[row - 1] : QString(), Ja};
  };
  // A line's box in its colour with its name, for the connections.
  const auto chip = [&](const Transfer& t, const QRectF& box, int row) {
    const QColor fill = t.colour >= 0 ? QColor::fromRgb(QRgb(t.colour)) : P.band;
    p.setPen(Qt::NoPen);
    p.setBrush(shade(fill));
    rounded(box, 4 * s);
    text(p, Item::TransferLine, row, t.line, box.adjusted(4 * s, 2 * s, -4 * s, -2 * s), Ja, true, 100,
         Qt::AlignHCenter, shade(onFill(fill)));
  };

  // The stops after the one shown: the next two or three, each with the lines that serve it.
  p.setPen(QPen(shade(P.grey), std::max(1.0, 2 * s)));
  p.setBrush(Qt::NoBrush);
  rounded(L.nextLabel, 8 * s);
  text(p, Item::UpcomingTitle, 0, fixedText(Fixed::Upcoming, lang), L.nextLabel.adjusted(8 * s, 6 * s, -8 * s, -6 * s),
       lang, true, 32 * s, Qt::AlignHCenter, shade(P.grey));
  const int firstRow = row_ + 1, lastRow = std::min(row_ + 3, stopCount_);
  const QRectF strip(L.reading.left(), L.nextArea.top() + 14 * s, size.width() - L.reading.left() - 16 * s,
                     L.nextArea.height() - 28 * s);
  const double colW = strip.width() / 3;
  for (int row = firstRow; row <= lastRow; ++row) {
    const QRectF col(strip.left() + (row - firstRow) * colW, strip.top(), colW - 12 * s, strip.height());
    // The route runs on as a line through the stops' marks.
    p.setPen(Qt::NoPen);
    p.setBrush(shade(P.fare));
    p.drawRect(QRectF(col.left(), col.top() + 10 * s, colW, 4 * s));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawEllipse(QPointF(col.left() + 12 * s, col.top() + 12 * s), 9 * s, 9 * s);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto [name, nameLang] = nameOf(row);
    text(p, Item::Upcoming, row, name, QRectF(col.left(), col.top() + 28 * s, col.width(), 52 * s), nameLang, true,
         44 * s, Qt::AlignLeft, shade(P.text));
    const QList<Transfer> lines = side_.transfers.value(row);
    double x = col.left();
    for (const Transfer& t : lines) {
      const double w = std::min(col.right() - x, 72 * s);
      if (w < 30 * s) break;
      chip(t, QRectF(x, col.top() + 88 * s, w - 4 * s, 28 * s), row);
      x += w;
    }
  }

  // Below: the fare table's next page while the table runs on, else the connections at the stop
  // shown and the pictures.
  if (grid) {
    text(p, Item::FareTitle, 0, fixedText(Fixed::Continued, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
         shade(P.text));
    renderGrid(p, L, lang, page + 1);
    return;
  }
  // The connections at the stop shown and the next ones, each with its stop.
  struct At {
    int row;
    Transfer t;
  };
  QList<At> here;
  for (int row = row_; row <= lastRow; ++row)
    for (const Transfer& t : side_.transfers.value(row)) here.append({row, t});
  here = here.mid(0, 6);
  QRectF area = L.grid.area;
  const bool picture = slide_ >= 0 && slide_ < slides_.size();
  if (!here.isEmpty()) {
    text(p, Item::TransferTitle, 0, fixedText(Fixed::Transfer, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
         shade(P.text));
    const QRectF list = picture ? QRectF(area.left(), area.top(), area.width() / 2 - 8 * s, area.height()) : area;
    const double lineH = std::min(56 * s, list.height() / std::max<qsizetype>(4, here.size()));
    for (int k = 0; k < here.size(); ++k) {
      const QRectF line(list.left(), list.top() + k * lineH, list.width(), lineH - 6 * s);
      const double chipW = std::min(120 * s, line.width() * 0.25), stopW = std::min(200 * s, line.width() * 0.3);
      text(p, Item::Upcoming, here[k].row, nameOf(here[k].row).first,
           QRectF(line.left(), line.top(), stopW - 8 * s, line.height()), nameOf(here[k].row).second, true, 28 * s,
           Qt::AlignLeft, shade(P.grey));
      chip(here[k].t, QRectF(line.left() + stopW, line.top(), chipW, line.height()), here[k].row);
      text(p, Item::TransferText, here[k].row, here[k].t.text,
           QRectF(line.left() + stopW + chipW + 12 * s, line.top(), line.width() - stopW - chipW - 12 * s,
                  line.height()),
           Ja, true, 30 * s, Qt::AlignLeft, shade(P.text));
    }
    if (picture) area = QRectF(area.center().x() + 8 * s, area.top(), area.width() / 2 - 8 * s, area.height());
  }
  if (picture) {
    // Scaled once for its place, not at every paint.
    // Each picture scaled once for its place, not at every turn.
    const QSize fit = slides_[slide_].size().scaled(area.size().toSize(), Qt::KeepAspectRatio);
    QImage& scaled = scaled_[slide_];
    if (scaled.size() != fit) scaled = slides_[slide_].scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPointF at(area.center().x() - fit.width() / 2.0, area.center().y() - fit.height() / 2.0);
    p.drawImage(at, scaled);
    if (dimmed_) p.fillRect(QRectF(at, QSizeF(fit)), QColor(0, 0, 0, 128));
  }
}

void LcdBoard::renderHeader(QPainter& p, const Layout& L, Lang lang) {
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const auto rounded = [&p](const QRectF& r, double radius) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawRoundedRect(r, radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
  };
  const double s = L.scale;
  const bool stop = screen_ == Screen::Stop;
  // Header band: route number and destination.
  QLinearGradient g(L.header.topLeft(), L.header.bottomLeft());
  g.setColorAt(0, shade(P.headerTop));
  g.setColorAt(1, shade(P.headerBottom));
  p.fillRect(L.header, g);
  // The route box appears with the route: before route setting and during the lamp test the band
  // stays plain rather than showing an empty white box.
  if (stop && !route_.isEmpty()) {
    p.setPen(Qt::NoPen);
    // The route's own colour where the side file gives one.
    const QColor own = side_.colour >= 0 ? QColor::fromRgb(QRgb(side_.colour)) : QColor();
    const QColor fill = own.isValid() ? own : side_.white ? P.band : P.text;
    const QColor ink = own.isValid() ? onFill(own) : side_.white ? P.bandText : P.headerBottom;
    p.setBrush(shade(fill));
    rounded(L.routeBox, 6 * s);
    text(p, Item::RouteLabel, 0, fixedText(Fixed::Route, lang), L.routeLabel, lang, false, 100, Qt::AlignHCenter,
         shade(ink));
    text(p, Item::RouteNumber, 0, route_, L.routeNumber, Ja, true, 100, Qt::AlignHCenter, shade(ink));
  }
  if (stop) {
    Lang destLang = lang;
    const QString dest = destinationIn(destLang);
    text(p, Item::Destination, 0, destinationText(dest, destLang), L.destination, destLang, true, 36 * s, Qt::AlignLeft,
         shade(P.headerText));
    if (lateNight_) {
      p.setPen(Qt::NoPen);
      p.setBrush(shade(P.late));
      rounded(L.lateMark, 6 * s);
      text(p, Item::LateMark, 0, fixedText(Fixed::LateNight, lang), L.lateMark.adjusted(8 * s, 4 * s, -8 * s, -4 * s),
           lang, true, 100, Qt::AlignHCenter, shade(Qt::white));
    }
  }

}

void LcdBoard::renderFlat(QPainter& p, const Layout& L, Lang lang) {
  const Palette& P = side_.white ? kWhiteTheme : kDark;
  const double s = L.scale;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const QRectF& box = L.flatBox;
  const double half = box.width() / 2;
  // Each half: its label in a band, the fare below in the grid's colours.
  for (int k = 0; k < 2; ++k) {
    const QRectF part(box.left() + k * half, box.top(), half, box.height());
    const QRectF band(part.left(), part.top(), part.width(), L.adultFare.top() - 4 * s - part.top());
    p.setPen(Qt::NoPen);
    p.setBrush(shade(P.band));
    p.drawRect(band.adjusted(2 * s, 2 * s, -2 * s, 0));
    p.setPen(QPen(shade(P.cellLine), std::max(1.0, 2 * s)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(part.adjusted(2 * s, 2 * s, -2 * s, -2 * s));
  }
  text(p, Item::AdultLabel, 0, fixedText(Fixed::Adult, lang), L.adultLabel, lang, true, 40 * s, Qt::AlignHCenter,
       shade(P.bandText));
  text(p, Item::ChildLabel, 0, fixedText(Fixed::Child, lang), L.childLabel, lang, true, 40 * s, Qt::AlignHCenter,
       shade(P.bandText));
  // Both fares in the size of the wider one, so that they read as a pair.
  const QString adult = fareText(adultFare()), child = fareText(childFare());
  const QString sample(std::max<qsizetype>({4, adult.size(), child.size()}), QLatin1Char('8'));
  const QFont f = fitted(sample, L.adultFare.size(), Ja, true, 150 * s);
  const QFontMetricsF fm(f);
  const Extent e = extent(Ja, true);
  auto fareAt = [&](Item item, const QString& v, const QRectF& r) {
    if (v.isEmpty()) return;
    const QPointF at(r.center().x() - fm.horizontalAdvance(v) / 2,
                     r.top() + (r.height() - (e.up + e.down) * f.pixelSize()) / 2 + e.up * f.pixelSize());
    glyphs(p, at, v, f, shade(P.fare));
    drawn_.append({item, 0, v, r, f, at});
  };
  fareAt(Item::AdultFare, adult, L.adultFare);
  fareAt(Item::ChildFare, child, L.childFare);
  const QTime now = timeOfDay_();
  if (now.isValid())
    text(p, Item::Clock, 0, now.toString(QStringLiteral("hh:mm")), L.clock, Ja, false, 30 * s, Qt::AlignRight,
         shade(P.grey));
}

// ---- two screens ----

namespace {
// The right-hand screen in a window of its own: it draws what the board gives it and can fill a
// monitor of its own.
class RightWindow : public QWidget {
 public:
  // changed: its place or its full screen changed (the board keeps them in the settings).
  RightWindow(LcdBoard* board, std::function<void()> changed)
      : QWidget(nullptr, Qt::Window), board_(board), changed_(std::move(changed)) {
    setWindowTitle(QCoreApplication::translate("LcdBoard", "液晶表示器 (右画面)"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(480, 270);
    resize(int(kDesignW), int(kDesignH));
  }
  void fill(QScreen* sc) {
    if (!sc) return;
    if (full_.isEmpty()) windowed_ = geometry();
    full_ = LcdBoard::screenKey(sc);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setScreen(sc);
    setGeometry(sc->geometry());
    setCursor(Qt::BlankCursor);
    showFullScreen();
    changed_();
  }
  void leave() {
    if (full_.isEmpty()) return;
    full_.clear();
    setWindowFlag(Qt::FramelessWindowHint, false);
    unsetCursor();
    showNormal();
    if (windowed_.isValid()) setGeometry(windowed_);
    changed_();
  }
  QString full_;
  QRect windowed_;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    board_->renderRight(p, QSizeF(size()), board_->language(), 2 * board_->page());
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) leave();
    QWidget::keyPressEvent(e);
  }
  // Moved or resized by the user (onto its own monitor, say): kept for the next start.
  void moveEvent(QMoveEvent*) override { changed_(); }
  void resizeEvent(QResizeEvent*) override { changed_(); }
  void contextMenuEvent(QContextMenuEvent* e) override {
    QMenu menu;
    QMenu* screens = menu.addMenu(QCoreApplication::translate("LcdBoard", "全画面表示"));
    for (QScreen* sc : QGuiApplication::screens()) {
      QAction* a = screens->addAction(
          QStringLiteral("%1 (%2×%3)")
              .arg(sc->name().isEmpty() ? QCoreApplication::translate("LcdBoard", "画面") : sc->name())
              .arg(sc->geometry().width())
              .arg(sc->geometry().height()));
      a->setCheckable(true);
      a->setChecked(LcdBoard::screenKey(sc) == full_);
      connect(a, &QAction::triggered, this, [this, sc] {
        if (LcdBoard::screenKey(sc) == full_)
          leave();
        else
          fill(sc);
      });
    }
    menu.exec(e->globalPos());
  }

 private:
  LcdBoard* board_;
  std::function<void()> changed_;
};
}  // namespace

void LcdBoard::setScreens(Screens sc) {
  if (sc == screens_) return;
  screens_ = sc;
  if (sc == Screens::TwoWindows) {
    if (!right_) {
      right_ = new RightWindow(this, [this] { saveSoon(); });
      const std::unique_ptr<QSettings> st = appsettings::open();
      const QRect g = st->value(QStringLiteral("lcd/rightGeometry")).toRect();
      bool onScreen = false;
      for (const QScreen* q : QGuiApplication::screens()) onScreen = onScreen || q->availableGeometry().intersects(g);
      if (g.isValid() && onScreen)
        right_->setGeometry(g);
      else
        right_->move(geometry().right() + 16, geometry().top());
    }
    if (isVisible()) right_->show();
  } else if (right_) {
    right_->hide();
  }
  // A window that held both screens keeps the shape of two side by side.
  if (sc == Screens::TwoInOne && !fullScreenOn() && width() < height() * 3) resize(height() * 32 / 9, height());
  if (sc != Screens::TwoInOne && !fullScreenOn() && width() >= height() * 3) resize(height() * 16 / 9, height());
  fitCache_.clear();
  restart();
  saveSoon();
}

QWidget* LcdBoard::rightWindow() const { return screens_ == Screens::TwoWindows ? right_ : nullptr; }

void LcdBoard::enterFullScreenRight(QScreen* screen) {
  if (right_ && screens_ == Screens::TwoWindows) static_cast<RightWindow*>(right_)->fill(screen);
}

void LcdBoard::setSlideFolder(const QString& folder) {
  slideFolder_ = folder;
  loadSlides();
  restart();
  saveSoon();
}

void LcdBoard::loadSlides() {
  slides_.clear();
  slide_ = -1;
  scaled_.clear();
  if (slideFolder_.isEmpty()) return;
  // A folder of a few pictures: at most 50, each read no larger than a 4K screen, so a folder of
  // camera originals cannot take the memory.
  constexpr int kMaxSlides = 50;
  constexpr qint64 kMaxSlideBytes = 64 << 20;
  const QStringList files =
      QDir(slideFolder_).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                    QStringLiteral("*.PNG"), QStringLiteral("*.JPG"), QStringLiteral("*.JPEG")},
                                   QDir::Files, QDir::Name);
  for (const QString& f : files) {
    if (slides_.size() >= kMaxSlides) break;
    // Nor a file larger than any picture of that size needs to be.
    if (QFileInfo(QDir(slideFolder_).filePath(f)).size() > kMaxSlideBytes) continue;
    QImageReader reader(QDir(slideFolder_).filePath(f));
    reader.setAutoTransform(true);
    const QSize sz = reader.size();
    if (sz.isValid() && (sz.width() > 3840 || sz.height() > 2160))
      reader.setScaledSize(sz.scaled(QSize(3840, 2160), Qt::KeepAspectRatio));
    const QImage img = reader.read();
    if (!img.isNull()) slides_.append(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

// ---- full screen ----

QString LcdBoard::screenKey(const QScreen* screen) {
  if (!screen) return QString();
  if (!screen->name().isEmpty()) return screen->name();
  const QRect g = screen->geometry();
  return QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
}

void LcdBoard::enterFullScreen(QScreen* screen) {
  if (!screen) return;
  if (!fullScreenOn()) windowed_ = geometry();
  fullScreen_ = screenKey(screen);
  pendingFullScreen_.clear();
  // Changing the frame hides the window; it shows again filling the screen.
  setWindowFlag(Qt::FramelessWindowHint, true);
  setScreen(screen);
  setGeometry(screen->geometry());
  setCursor(Qt::BlankCursor);
  showFullScreen();
  saveSoon();
}

void LcdBoard::leaveFullScreen() {
  if (!fullScreenOn()) return;
  fullScreen_.clear();
  pendingFullScreen_.clear();
  setWindowFlag(Qt::FramelessWindowHint, false);
  unsetCursor();
  showNormal();
  if (windowed_.isValid()) setGeometry(windowed_);
  saveSoon();
}

void LcdBoard::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && fullScreenOn()) {
    leaveFullScreen();
    return;
  }
  QWidget::keyPressEvent(e);
}

void LcdBoard::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (QPaintDevice* d = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr; d && d->devType() == QInternal::Image)
    paintFormat_ = static_cast<QImage*>(d)->format();
  paintFrame(p, lang_, page_, e->region());
}

void LcdBoard::paintFrame(QPainter& p, Lang lang, int page, const QRegion& dirty) {
  if (screens_ == Screens::One) {
    render(p, QSizeF(size()), lang, page);
    return;
  }
  const QSizeF half = screenSize();
  if (screens_ == Screens::TwoInOne) {
    const double dx = width() - half.width();
    const bool left = dirty.intersects(QRect(0, 0, int(std::ceil(half.width())) + 1, height()));
    if (dirty.intersects(QRect(int(std::floor(dx)), 0, width(), height()))) {
      // The right half first: the left's texts are the ones kept for reading back.
      const QList<DrawnText> kept = left ? QList<DrawnText>() : drawn_;
      p.save();
      p.translate(dx, 0);
      renderRight(p, half, lang, 2 * page);
      p.restore();
      if (!left) drawn_ = kept;
    }
    if (!left) return;
  }
  render(p, half, lang, 2 * page);
}

void LcdBoard::resizeEvent(QResizeEvent*) {
  gridCache_.clear();
  layers_.clear();
  layerBytes_ = 0;
  fitCache_.clear();
  spriteCache_.clear();
  spriteBytes_ = 0;
  // A new size may hold more or fewer tickets a page: keep the page in range.
  page_ = std::min(page_, pages() - 1);
  tick();
  saveSoon();
}

void LcdBoard::moveEvent(QMoveEvent*) { saveSoon(); }

void LcdBoard::showEvent(QShowEvent*) {
  // Full screen as the settings left it, once the window is up, and only on a screen there is.
  if (!pendingFullScreen_.isEmpty() && !fullScreenOn())
    QTimer::singleShot(0, this, [this] {
      if (QScreen* sc = screenNamed(pendingFullScreen_); sc && isVisible() && !fullScreenOn()) enterFullScreen(sc);
    });
  if (right_ && screens_ == Screens::TwoWindows) {
    right_->show();
    // The right window back on the monitor it filled, when that monitor is there.
    if (!pendingRightFull_.isEmpty())
      QTimer::singleShot(0, this, [this] {
        auto* r = static_cast<RightWindow*>(right_);
        QScreen* sc = screenNamed(pendingRightFull_);
        if (r && sc && r->isVisible() && r->full_.isEmpty() && screens_ == Screens::TwoWindows) {
          pendingRightFull_.clear();
          r->fill(sc);
        }
      });
  }
  tick();
  saveSettings();
  if (problemsPending_ && screen_ == Screen::Stop) QTimer::singleShot(0, this, &LcdBoard::reportProblems);
}

void LcdBoard::hideEvent(QHideEvent* e) {
  if (watchers_.isEmpty()) turn_.stop();
  warm_.stop();
  if (right_ && !e->spontaneous()) right_->hide();
  // Minimising is not hiding: the board comes back at the next start only when it was open.
  if (!e->spontaneous()) saveSettings();
}

void LcdBoard::contextMenuEvent(QContextMenuEvent* e) {
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  QMenu* langs = menu_->addMenu(QCoreApplication::translate("LcdBoard", "表示する言語"));
  const char* const names[] = {QT_TRANSLATE_NOOP("LcdBoard", "日本語"), QT_TRANSLATE_NOOP("LcdBoard", "English"),
                               QT_TRANSLATE_NOOP("LcdBoard", "中文"), QT_TRANSLATE_NOOP("LcdBoard", "한국어")};
  for (int k = 0; k < kLangCount; ++k) {
    QAction* a = langs->addAction(QCoreApplication::translate("LcdBoard", names[k]));
    a->setCheckable(true);
    a->setChecked(languages_.contains(Lang(k)));
    connect(a, &QAction::triggered, this, [this, k](bool on) {
      QList<Lang> l = languages_;
      if (on)
        l.append(Lang(k));
      else
        l.removeAll(Lang(k));
      setLanguages(l);
    });
  }
  auto periods = [&](const QString& title, int current, bool language) {
    QMenu* m = menu_->addMenu(title);
    auto* group = new QActionGroup(m);
    for (int sec : {2, 3, 4, 5, 6, 8, 10}) {
      QAction* a = m->addAction(QCoreApplication::translate("LcdBoard", "%1 秒").arg(sec));
      a->setCheckable(true);
      a->setChecked(current == sec * 1000);
      group->addAction(a);
      connect(a, &QAction::triggered, this, [this, sec, language] {
        if (language)
          setPeriods(sec * 1000, pageMs_);
        else
          setPeriods(langMs_, sec * 1000);
      });
    }
  };
  // The phases by hand (a timed run and the live position set them by themselves).
  QAction* soon = menu_->addAction(QCoreApplication::translate("LcdBoard", "まもなく (M)"));
  connect(soon, &QAction::triggered, this, [] { operation::trip().setPhase(operation::Phase::Approaching); });
  QAction* now = menu_->addAction(QCoreApplication::translate("LcdBoard", "ただいま停車 (T)"));
  connect(now, &QAction::triggered, this, [] { operation::trip().setPhase(operation::Phase::AtStop); });
  menu_->addSeparator();
  periods(QCoreApplication::translate("LcdBoard", "言語の切り替え間隔"), langMs_, true);
  periods(QCoreApplication::translate("LcdBoard", "ページの切り替え間隔"), pageMs_, false);
  QMenu* count = menu_->addMenu(QCoreApplication::translate("LcdBoard", "画面の数"));
  {
    auto* group = new QActionGroup(count);
    const std::pair<const char*, Screens> choices[] = {
        {QT_TRANSLATE_NOOP("LcdBoard", "1画面"), Screens::One},
        {QT_TRANSLATE_NOOP("LcdBoard", "2画面 (1つのウィンドウ)"), Screens::TwoInOne},
        {QT_TRANSLATE_NOOP("LcdBoard", "2画面 (ウィンドウを分ける)"), Screens::TwoWindows}};
    for (const auto& [caption, which] : choices) {
      QAction* a = count->addAction(QCoreApplication::translate("LcdBoard", caption));
      a->setCheckable(true);
      a->setChecked(screens_ == which);
      group->addAction(a);
      connect(a, &QAction::triggered, this, [this, which = which] { setScreens(which); });
    }
  }
  QAction* folder = menu_->addAction(
      slideFolder_.isEmpty()
          ? QCoreApplication::translate("LcdBoard", "右画面の画像のフォルダー...")
          : QCoreApplication::translate("LcdBoard", "右画面の画像のフォルダー (%1 枚)...").arg(slides_.size()));
  connect(folder, &QAction::triggered, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(
        this, QCoreApplication::translate("LcdBoard", "右画面の画像のフォルダー"), slideFolder_);
    if (!dir.isEmpty()) setSlideFolder(dir);
  });
  if (!slideFolder_.isEmpty())
    connect(menu_->addAction(QCoreApplication::translate("LcdBoard", "右画面の画像を使わない")), &QAction::triggered,
            this, [this] { setSlideFolder(QString()); });
  menu_->addSeparator();
  // One entry per screen; the screen filled now is checked, and choosing it again leaves.
  QMenu* screens = menu_->addMenu(QCoreApplication::translate("LcdBoard", "全画面表示"));
  for (const QScreen* sc : QGuiApplication::screens()) {
    const QString name = screenKey(sc);
    QAction* a =
        screens->addAction(QStringLiteral("%1 (%2×%3)")
                               .arg(sc->name().isEmpty() ? QCoreApplication::translate("LcdBoard", "画面") : sc->name())
                               .arg(sc->geometry().width())
                               .arg(sc->geometry().height()));
    a->setCheckable(true);
    a->setChecked(name == fullScreen_);
    connect(a, &QAction::triggered, this, [this, name] {
      if (name == fullScreen_)
        leaveFullScreen();
      else if (QScreen* target = screenNamed(name))
        enterFullScreen(target);
    });
  }
  QAction* normal = menu_->addAction(QCoreApplication::translate("LcdBoard", "標準の大きさ (960×540)"));
  normal->setEnabled(!fullScreenOn());
  connect(normal, &QAction::triggered, this, [this] { resize(int(kDesignW), int(kDesignH)); });
  connect(menu_->addAction(QCoreApplication::translate("LcdBoard", "閉じる")), &QAction::triggered, this,
          &QWidget::hide);
  menu_->popup(e->globalPos());
}

// ---- settings ([lcd] in the program's own settings file) ----

void LcdBoard::saveSoon() { save_.start(); }

void LcdBoard::saveSettings() {
  save_.stop();
  const std::unique_ptr<QSettings> s = appsettings::open();
  s->beginGroup(QStringLiteral("lcd"));
  s->setValue(QStringLiteral("visible"), isVisible());
  // Full screen keeps the window's own place for when it leaves.
  s->setValue(QStringLiteral("geometry"), fullScreenOn() ? windowed_ : geometry());
  s->setValue(QStringLiteral("fullScreen"), fullScreenOn() ? fullScreen_ : pendingFullScreen_);
  s->setValue(QStringLiteral("languages"), codesFromLangs(languages_));
  s->setValue(QStringLiteral("languageSeconds"), langMs_ / 1000.0);
  s->setValue(QStringLiteral("pageSeconds"), pageMs_ / 1000.0);
  s->setValue(QStringLiteral("screens"), screens_ == Screens::One ? 1 : screens_ == Screens::TwoInOne ? 2 : 3);
  s->setValue(QStringLiteral("slideFolder"), slideFolder_);
  s->setValue(QStringLiteral("slideSeconds"), slideMs_ / 1000.0);
  if (const auto* r = static_cast<RightWindow*>(right_)) {
    s->setValue(QStringLiteral("rightGeometry"), r->full_.isEmpty() ? r->geometry() : r->windowed_);
    s->setValue(QStringLiteral("rightFullScreen"), r->full_.isEmpty() ? pendingRightFull_ : r->full_);
  }
  s->endGroup();
}

void LcdBoard::loadSettings() {
  const std::unique_ptr<QSettings> s = appsettings::open();
  s->beginGroup(QStringLiteral("lcd"));
  const QList<Lang> langs =
      langsFromCodes(s->value(QStringLiteral("languages"), QStringLiteral("ja,en,zh,ko")).toString());
  languages_ = langs.isEmpty() ? QList<Lang>{Ja} : langs;
  auto ms = [&](const char* key, int fallback) {
    bool ok = false;
    const double sec = s->value(QLatin1String(key)).toDouble(&ok);
    return ok && sec >= 0.5 && sec <= 600 ? int(std::lround(sec * 1000)) : fallback;
  };
  langMs_ = ms("languageSeconds", 4000);
  pageMs_ = ms("pageSeconds", 6000);
  const QRect g = s->value(QStringLiteral("geometry")).toRect();
  bool onScreen = false;
  for (const QScreen* sc : QGuiApplication::screens()) onScreen = onScreen || sc->availableGeometry().intersects(g);
  if (g.isValid() && onScreen) setGeometry(g);
  pendingFullScreen_ = s->value(QStringLiteral("fullScreen")).toString();
  pendingRightFull_ = s->value(QStringLiteral("rightFullScreen")).toString();
  slideMs_ = ms("slideSeconds", 8000);
  slideFolder_ = s->value(QStringLiteral("slideFolder")).toString();
  const int count = s->value(QStringLiteral("screens"), 1).toInt();
  s->endGroup();
  loadSlides();
  setScreens(count == 2 ? Screens::TwoInOne : count == 3 ? Screens::TwoWindows : Screens::One);
}

namespace {
// M and T set まもなく and ただいま while the control panel or the board has the keyboard, as the
// panel's own keys do; a held key repeats nothing.
class PhaseKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (ke->key() != Qt::Key_M && ke->key() != Qt::Key_T) return false;
    const QWidget* active = QApplication::activeWindow();
    if (!active || (active != panelmenu::panelWindow() && active != theBoard)) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != active) return false;
    if (!ke->isAutoRepeat())
      operation::trip().setPhase(ke->key() == Qt::Key_M ? operation::Phase::Approaching : operation::Phase::AtStop);
    return true;
  }
};
}  // namespace

namespace {
struct Waiting {
  QPointer<QObject> context;
  std::function<void(LcdBoard*)> f;
};
QList<Waiting>& waiting() {
  static QList<Waiting> w;
  return w;
}
}  // namespace

namespace lcd {
LcdBoard* board() { return theBoard; }

void whenInstalled(QObject* context, std::function<void(LcdBoard*)> f) {
  if (theBoard)
    f(theBoard);
  else
    waiting().append({context, std::move(f)});
}


void install() {
  if (theBoard) return;
  theBoard = new LcdBoard;
  LcdBoard* b = theBoard;
  {
    const std::unique_ptr<QSettings> s = appsettings::open();
    // First start: beside the seven-segment board, which sits at the screen's top-left.
    if (!s->contains(QStringLiteral("lcd/geometry"))) {
      const QWidget* boardWindow = panelmenu::boardWindow();
      const QRect board = boardWindow ? boardWindow->frameGeometry() : QRect();
      const QScreen* screen = boardWindow ? boardWindow->screen() : QGuiApplication::primaryScreen();
      const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
      // Right of the board where the screen has room; else below it, at the left, small enough to
      // leave the control panel at the bottom-right uncovered.
      QPoint at(board.right() + 16, board.top());
      if (at.x() + b->width() > avail.right()) {
        at = QPoint(avail.left(), board.bottom() + 16);
        int w = b->width();
        if (const QWidget* panel = panelmenu::panelWindow())
          w = std::min(w, panel->frameGeometry().left() - 16 - avail.left());
        w = std::min(w, (avail.bottom() - at.y()) * 16 / 9);
        w = std::max(w, b->minimumWidth());
        b->resize(w, w * 9 / 16);
      }
      b->move(std::max(at.x(), avail.left()), std::max(at.y(), avail.top()));
    } else if (const QWidget* boardWindow = panelmenu::boardWindow();
               boardWindow && b->geometry().intersects(boardWindow->frameGeometry())) {
      // Its saved place would cover a board that has been moved there since: beside the board instead.
      win::placeBeside(b, boardWindow);
    }
  }
  operation::Trip& trip = operation::trip();
  using operation::Trip;
  QObject::connect(&trip, &Trip::routeSet, b, [b] { b->onRouteSet(); });
  QObject::connect(&trip, &Trip::lampTest, b, &LcdBoard::onLampTest);
  QObject::connect(&trip, &Trip::stopShown, b, &LcdBoard::onStopShown);
  QObject::connect(&trip, &Trip::displayCleared, b, &LcdBoard::onDisplayCleared);
  QObject::connect(&trip, &Trip::backlightChanged, b, &LcdBoard::onBacklight);
  QObject::connect(&trip, &Trip::phaseChanged, b, &LcdBoard::onPhaseChanged);
  qApp->installEventFilter(new PhaseKeys(b));
  // The backlight state applied at start-up, before the board existed.
  b->onBacklight(trip.backlight());
  panelmenu::add({kTitle,
                  [b] {
                    if (b->isVisible()) {
                      b->hide();
                    } else {
                      b->show();
                      b->raise();
                    }
                  },
                  [b] { return b->isVisible(); }, true});
  remote::Extras::instance().setPictures(QStringLiteral("lcd"), [](int n, QByteArray* type) {
    return theBoard ? theBoard->webPicture(n, type) : QByteArray();
  });
  panelmenu::add({QStringLiteral("まもなく (M)"), [] { operation::trip().setPhase(operation::Phase::Approaching); }, {}, false});
  panelmenu::add({QStringLiteral("ただいま停車 (T)"), [] { operation::trip().setPhase(operation::Phase::AtStop); }, {}, false});
  const std::unique_ptr<QSettings> s = appsettings::open();
  if (s->value(QStringLiteral("lcd/visible"), false).toBool()) b->show();
  for (const Waiting& w : std::exchange(waiting(), {}))
    if (w.context) w.f(b);
}
}  // namespace lcd
