// The LCD fare display window: follows the seven-segment board's route state, draws the header,
// the next stop and the fare grid with QPainter, and turns pages and languages from a clock.
#include "lcd/LcdBoard.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>

#include "board/Form1.h"
#include "operation/RouteFiles.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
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

// Colours of the display.
const QColor kBack(0x07, 0x0a, 0x10);
const QColor kHeaderTop(0x1b, 0x4f, 0x9c), kHeaderBottom(0x0c, 0x2a, 0x5e);
const QColor kBar(0x1a, 0x23, 0x31);
const QColor kBand(0x2b, 0x4c, 0x82);
const QColor kCellLine(0x2a, 0x36, 0x48);
const QColor kAmber(0xff, 0xc8, 0x2a);
const QColor kIcColour(0x62, 0xd2, 0xff);
const QColor kWhite(0xf4, 0xf6, 0xfa);
const QColor kGrey(0xa8, 0xb2, 0xc0);
const QColor kLate(0xd6, 0x2e, 0x2e);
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
  setWindowTitle(kTitle);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The panel keeps the keyboard (and the pedals that send keys) when the board opens.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(480, 270);
  resize(int(kDesignW), int(kDesignH));
  turn_.setSingleShot(true);
  connect(&turn_, &QTimer::timeout, this, &LcdBoard::tick);
  save_.setSingleShot(true);
  save_.setInterval(400);
  connect(&save_, &QTimer::timeout, this, &LcdBoard::saveSettings);
  // A monitor unplugged under the full-screen board gives the window back.
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* sc) {
    if (screenKey(sc) == fullScreen_) leaveFullScreen();
  });
  loadSettings();
}

LcdBoard::~LcdBoard() {
  if (theBoard == this) theBoard = nullptr;
}

void LcdBoard::setClock(std::function<qint64()> clock) {
  clock_ = std::move(clock);
  restart();
}

void LcdBoard::setTimeOfDay(std::function<QTime()> timeOfDay) {
  timeOfDay_ = std::move(timeOfDay);
  update();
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
  const Layout l = layoutFor(size(), hasIc());
  return pageCount(int(shown_.size()), l.grid.perPage());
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

void LcdBoard::restart() {
  shownAt_ = clock_();
  page_ = 0;
  lang_ = availableLanguages().first();
  update();
  schedule();
}

void LcdBoard::tick() {
  const qint64 elapsed = clock_() - shownAt_;
  const int n = pages();
  const QList<Lang> available = availableLanguages();
  const int page = screen_ == Screen::Stop ? pageAt(elapsed, n, pageMs_, int(available.size()), langMs_) : 0;
  const Lang lang = screen_ == Screen::Stop ? languageAt(elapsed, available, langMs_) : Ja;
  if (page != page_ || lang != lang_ || flat()) {
    page_ = page;
    lang_ = lang;
    update();
  }
  schedule();
}

void LcdBoard::schedule() {
  turn_.stop();
  // Nothing turns while hidden or between stops: the board then costs no time at all.
  if (!isVisible() || screen_ != Screen::Stop) return;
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
  fitCache_.clear();
}

void LcdBoard::onLampTest(bool running) {
  screen_ = running ? Screen::RouteSetting : Screen::Idle;
  if (!running) fares_.clear(), icFares_.clear(), shown_.clear();
  restart();
}

void LcdBoard::onStopShown(const operation::StopView& v) {
  const int row = v.row;
  if (row < 1 || row > DataIo::kRows) return;
  if (tickets_ == 0) onRouteSet();  // a board made after the route was set
  const operation::Trip& trip = operation::trip();
  const FareRow& r = trip.fareRow(row);
  row_ = row;
  name_ = v.name;
  route_ = trip.routeText().isEmpty() ? QString() : trip.routeNumber();
  // Late night as the board's refresh of this stop used it.
  lateNight_ = v.lateNight;
  fares_.resize(tickets_);
  icFares_.resize(tickets_);
  const QVector<int16_t> ic = side_.ic.value(row);
  for (int t = 1; t <= tickets_; ++t) {
    fares_[t - 1] = shownFare(r.Col[size_t(t)], t, trip.section(), lateNight_);
    icFares_[t - 1] = shownFare(t <= ic.size() ? ic[t - 1] : 0, t, trip.section(), lateNight_);
  }
  // Only cells with a fare are drawn, so only they are paged: no page of blank cells.
  shown_.clear();
  for (int t = 1; t <= tickets_; ++t)
    if (fare(t) != 0 || icFare(t) != 0) shown_.append(t);
  screen_ = Screen::Stop;
  restart();
  if (problemsPending_ && isVisible()) QTimer::singleShot(0, this, &LcdBoard::reportProblems);
}

void LcdBoard::onDisplayCleared(bool on) {
  if (on) screen_ = Screen::Blank;
  restart();
}

void LcdBoard::onBacklight(int state) {
  dimmed_ = state == 0;
  update();
}

void LcdBoard::reportProblems() {
  if (!problemsPending_) return;
  problemsPending_ = false;
  QString text = QStringLiteral("%1 に誤りがあります。正しい行だけを表示します。").arg(sidePath_);
  const int shown = std::min<int>(10, side_.problems.size());
  for (int k = 0; k < shown; ++k) text += QStringLiteral("\r\n") + side_.problems[k].message();
  if (side_.problems.size() > shown) text += QStringLiteral("\r\n…ほか %1 件").arg(side_.problems.size() - shown);
  MsgBox(text, mb::OKOnly | mb::Exclamation, kTitle);
}

// ---- drawing ----

QFont LcdBoard::fitted(const QString& s, QSizeF box, Lang lang, bool bold, double maxPx) {
  const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(s)
                          .arg(int(lang))
                          .arg(bold)
                          .arg(box.width(), 0, 'f', 1)
                          .arg(box.height(), 0, 'f', 1)
                          .arg(maxPx, 0, 'f', 1);
  auto it = fitCache_.constFind(key);
  if (it != fitCache_.constEnd()) return *it;
  const Extent e = extent(lang, bold);
  double px = std::floor(std::min(maxPx, box.height() / (e.up + e.down)));
  QFont f = face(lang, px, bold);
  for (int guard = 0; guard < 8 && px > 4; ++guard) {
    const QFontMetricsF fm(f);
    const QRectF ink = fm.tightBoundingRect(s);
    const double width = std::max(fm.horizontalAdvance(s), ink.right()) - std::min(0.0, ink.left());
    if (width <= box.width()) break;
    px = std::max(4.0, std::floor(px * box.width() / width) - (guard > 0 ? 1 : 0));
    f = face(lang, px, bold);
  }
  fitCache_.insert(key, f);
  return f;
}

void LcdBoard::text(QPainter& p, Item item, int ticket, const QString& s, const QRectF& box, Lang lang, bool bold,
                    double maxPx, Qt::Alignment align, const QColor& colour) {
  if (s.isEmpty()) return;
  const QFont f = fitted(s, box.size(), lang, bold, maxPx);
  const QFontMetricsF fm(f);
  const Extent e = extent(lang, bold);
  const double px = f.pixelSize();
  const double advance = fm.horizontalAdvance(s);
  double x = box.left();
  if (align & Qt::AlignHCenter)
    x = box.center().x() - advance / 2;
  else if (align & Qt::AlignRight)
    x = box.right() - advance;
  x = std::max(x, box.left());
  const double y = box.top() + (box.height() - (e.up + e.down) * px) / 2 + e.up * px;
  const QPointF at(x, y);
  glyphs(p, at, s, f, colour);
  drawn_.append({item, ticket, s, box, f, at});
}

void LcdBoard::glyphs(QPainter& p, const QPointF& at, const QString& s, const QFont& f, const QColor& colour) {
  // Every text but the smallest is drawn once into an image and copied from then on: large glyphs
  // would otherwise be filled as outlines at every paint, which a full-screen board cannot afford.
  if (f.pixelSize() <= 20) {
    p.setFont(f);
    p.setPen(colour);
    p.drawText(at, s);
    return;
  }
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QPointF whole(std::floor(at.x()), std::floor(at.y()));
  const QPointF frac = at - whole;
  const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(s, f.key())
                          .arg(colour.rgba())
                          .arg(frac.x(), 0, 'f', 2)
                          .arg(frac.y(), 0, 'f', 2)
                          .arg(dpr);
  auto it = spriteCache_.constFind(key);
  if (it == spriteCache_.constEnd()) {
    if (spriteCache_.size() > 400) spriteCache_.clear();
    const QFontMetricsF fm(f);
    const QRectF ink = (fm.boundingRect(s) | fm.tightBoundingRect(s)).adjusted(-3, -3, 3, 3).translated(frac);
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
    it = spriteCache_.insert(key, sp);
  }
  p.drawImage(whole + QPointF(it->offset), it->image);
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
  const bool ic = hasIc();
  const Layout L = layoutFor(size, ic);
  const double s = L.scale;
  // Backlight off: every colour darker, the panel still readable in the bus's light.
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  p.fillRect(QRectF(QPointF(), size), shade(kBack));
  if (screen_ == Screen::Blank) return;  // 表示消去: the display is dark

  // Header band: route number and destination.
  QLinearGradient g(L.header.topLeft(), L.header.bottomLeft());
  g.setColorAt(0, shade(kHeaderTop));
  g.setColorAt(1, shade(kHeaderBottom));
  p.fillRect(L.header, g);
  const bool stop = screen_ == Screen::Stop;
  // The route box appears with the route: before route setting and during the lamp test the band
  // stays plain rather than showing an empty white box.
  if (stop && !route_.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(shade(kWhite));
    rounded(L.routeBox, 6 * s);
    text(p, Item::RouteLabel, 0, fixedText(Fixed::Route, lang), L.routeLabel, lang, false, 100, Qt::AlignHCenter,
         shade(kHeaderBottom));
    text(p, Item::RouteNumber, 0, route_, L.routeNumber, Ja, true, 100, Qt::AlignHCenter, shade(kHeaderBottom));
  }
  if (stop) {
    QString dest = side_.destination[lang];
    Lang destLang = lang;
    if (dest.isEmpty()) {
      destLang = Ja;
      dest = side_.destination[Ja];
      if (dest.isEmpty() && stopCount_ >= 1 && stopCount_ <= DataIo::kRows) dest = destination_;
    }
    text(p, Item::Destination, 0, destinationText(dest, destLang), L.destination, destLang, true, 36 * s, Qt::AlignLeft,
         shade(kWhite));
    if (lateNight_) {
      p.setPen(Qt::NoPen);
      p.setBrush(shade(kLate));
      rounded(L.lateMark, 6 * s);
      text(p, Item::LateMark, 0, fixedText(Fixed::LateNight, lang), L.lateMark.adjusted(8 * s, 4 * s, -8 * s, -4 * s),
           lang, true, 100, Qt::AlignHCenter, shade(kWhite));
    }
  }

  // The bar over the fare grid.
  p.fillRect(L.fareBar, shade(kBar));
  if (screen_ == Screen::RouteSetting) {
    const QRectF area(0, L.nextArea.top(), size.width(), size.height() - L.nextArea.top());
    text(p, Item::Message, 0, fixedText(Fixed::RouteSetting, Ja), area.adjusted(80 * s, 100 * s, -80 * s, -100 * s), Ja,
         true, 96 * s, Qt::AlignHCenter, shade(kAmber));
    return;
  }
  if (!stop) {
    return;
  }

  // Next stop: "次は", the reading above the name.
  p.setPen(QPen(shade(kAmber), std::max(1.0, 2 * s)));
  p.setBrush(Qt::NoBrush);
  if (row_ == stopCount_) {
    // The last stop: "次は" with "終点" below it, in a taller frame.
    rounded(L.nextLabelLast, 8 * s);
    const QRectF inner = L.nextLabelLast.adjusted(8 * s, 6 * s, -8 * s, -6 * s);
    const double half = inner.height() / 2;
    text(p, Item::NextLabel, 0, fixedText(Fixed::Next, lang), QRectF(inner.topLeft(), QSizeF(inner.width(), half)),
         lang, true, 40 * s, Qt::AlignHCenter, shade(kAmber));
    text(p, Item::LastStop, 0, fixedText(Fixed::LastStop, lang),
         QRectF(inner.left(), inner.top() + half, inner.width(), half), lang, true, 40 * s, Qt::AlignHCenter,
         shade(kAmber));
  } else {
    rounded(L.nextLabel, 8 * s);
    text(p, Item::NextLabel, 0, fixedText(Fixed::Next, lang), L.nextLabel.adjusted(8 * s, 6 * s, -8 * s, -6 * s),
         lang, true, 40 * s, Qt::AlignHCenter, shade(kAmber));
  }
  if (lang == Ja) {
    const auto st = side_.stops.constFind(row_);
    if (st != side_.stops.constEnd())
      text(p, Item::Reading, 0, st->reading, L.reading, Ja, false, 28 * s, Qt::AlignLeft, shade(kGrey));
  }
  // A language without a name for this stop (the rotation skips it) falls back to the Japanese name.
  const QString other = lang == Ja ? QString() : side_.stops.value(row_).name[lang];
  text(p, Item::Name, 0, other.isEmpty() ? name_ : other, L.name, other.isEmpty() ? Ja : lang, true, 84 * s,
       Qt::AlignLeft, shade(kWhite));

  if (flat()) {
    text(p, Item::FareTitle, 0, fixedText(Fixed::Flat, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
         shade(kWhite));
    renderFlat(p, L, lang);
    return;
  }
  text(p, Item::FareTitle, 0, fixedText(Fixed::FareTable, lang), L.fareTitle, lang, true, 24 * s, Qt::AlignLeft,
       shade(kWhite));
  p.setPen(Qt::NoPen);
  p.setBrush(shade(kBand));
  rounded(L.legend, 4 * s);
  text(p, Item::Legend, 0, fixedText(Fixed::TicketNo, lang), L.legend.adjusted(8 * s, 2 * s, -8 * s, -2 * s), lang,
       false, 18 * s, Qt::AlignHCenter, shade(kWhite));

  const int perPage = L.grid.perPage();
  const int n = pageCount(int(shown_.size()), perPage);
  page = std::clamp(page, 0, n - 1);
  if (n > 1)
    text(p, Item::PageMark, 0, QStringLiteral("%1/%2").arg(page + 1).arg(n), L.pageMark, Ja, true, 24 * s,
         Qt::AlignRight, shade(kWhite));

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
    const double bandH = c.height() * (ic ? 0.28 : 0.36);
    const QRectF band(c.left(), c.top(), c.width(), bandH);
    p.setPen(Qt::NoPen);
    p.setBrush(shade(kBand));
    p.drawRect(band);
    p.setPen(QPen(shade(kCellLine), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(c);
    const QRectF numberBox = band.adjusted(4 * s, 1 * s, -4 * s, -1 * s);
    const QFont numberFont = fitted(QStringLiteral("888"), numberBox.size(), Ja, true, 100);
    p.setFont(numberFont);
    const QString number = QString::number(t);
    const QFontMetricsF nfm(numberFont);
    const Extent ne = extent(Ja, true);
    const QPointF nat(numberBox.center().x() - nfm.horizontalAdvance(number) / 2,
                      numberBox.top() + (numberBox.height() - (ne.up + ne.down) * numberFont.pixelSize()) / 2 +
                          ne.up * numberFont.pixelSize());
    p.setPen(shade(kWhite));
    p.drawText(nat, number);
    drawn_.append({Item::TicketNumber, t, number, numberBox, numberFont, nat});

    const QRectF body(c.left(), band.bottom(), c.width(), c.height() - bandH);
    auto fareLine = [&](Item item, int value, const QRectF& box, const QColor& colour) {
      const QString v = fareText(value);
      if (v.isEmpty()) return;
      const QFont f = fitted(sample, box.size(), Ja, true, 100);
      const QFontMetricsF fm(f);
      const Extent e = extent(Ja, true);
      const QPointF at(box.right() - fm.horizontalAdvance(v),
                       box.top() + (box.height() - (e.up + e.down) * f.pixelSize()) / 2 + e.up * f.pixelSize());
      glyphs(p, at, v, f, colour);
      drawn_.append({item, t, v, box, f, at});
    };
    if (!ic) {
      fareLine(Item::Fare, fare(t), body.adjusted(c.width() * 0.14, 2 * s, -c.width() * 0.14, -2 * s), shade(kAmber));
    } else {
      const double half = body.height() / 2;
      const QRectF cash(body.left(), body.top(), body.width(), half);
      const QRectF icLine(body.left(), body.top() + half, body.width(), half);
      const double labelW = body.width() * 0.34;
      text(p, Item::CashLabel, t, fixedText(Fixed::Cash, lang),
           QRectF(cash.left() + 4 * s, cash.top() + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s,
           Qt::AlignLeft, shade(kGrey));
      text(p, Item::IcLabel, t, fixedText(Fixed::Ic, lang),
           QRectF(icLine.left() + 4 * s, icLine.top() + 2 * s, labelW - 6 * s, half - 4 * s), lang, false, 16 * s,
           Qt::AlignLeft, shade(kGrey));
      fareLine(Item::Fare, fare(t), cash.adjusted(labelW, 1 * s, -6 * s, -1 * s), shade(kAmber));
      fareLine(Item::IcFare, icFare(t), icLine.adjusted(labelW, 1 * s, -6 * s, -1 * s), shade(kIcColour));
    }
  }
}

void LcdBoard::renderFlat(QPainter& p, const Layout& L, Lang lang) {
  const double s = L.scale;
  const auto shade = [this](const QColor& c) { return dimmed_ ? c.darker(kDimFactor) : c; };
  const QRectF& box = L.flatBox;
  const double half = box.width() / 2;
  // Each half: its label in a band, the fare below in the grid's colours.
  for (int k = 0; k < 2; ++k) {
    const QRectF part(box.left() + k * half, box.top(), half, box.height());
    const QRectF band(part.left(), part.top(), part.width(), L.adultFare.top() - 4 * s - part.top());
    p.setPen(Qt::NoPen);
    p.setBrush(shade(kBand));
    p.drawRect(band.adjusted(2 * s, 2 * s, -2 * s, 0));
    p.setPen(QPen(shade(kCellLine), std::max(1.0, 2 * s)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(part.adjusted(2 * s, 2 * s, -2 * s, -2 * s));
  }
  text(p, Item::AdultLabel, 0, fixedText(Fixed::Adult, lang), L.adultLabel, lang, true, 40 * s, Qt::AlignHCenter,
       shade(kWhite));
  text(p, Item::ChildLabel, 0, fixedText(Fixed::Child, lang), L.childLabel, lang, true, 40 * s, Qt::AlignHCenter,
       shade(kWhite));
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
    glyphs(p, at, v, f, shade(kAmber));
    drawn_.append({item, 0, v, r, f, at});
  };
  fareAt(Item::AdultFare, adult, L.adultFare);
  fareAt(Item::ChildFare, child, L.childFare);
  const QTime now = timeOfDay_();
  if (now.isValid())
    text(p, Item::Clock, 0, now.toString(QStringLiteral("hh:mm")), L.clock, Ja, false, 30 * s, Qt::AlignRight,
         shade(kGrey));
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

void LcdBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  render(p, QSizeF(size()), lang_, page_);
}

void LcdBoard::resizeEvent(QResizeEvent*) {
  fitCache_.clear();
  spriteCache_.clear();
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
  tick();
  saveSettings();
  if (problemsPending_ && screen_ == Screen::Stop) QTimer::singleShot(0, this, &LcdBoard::reportProblems);
}

void LcdBoard::hideEvent(QHideEvent* e) {
  turn_.stop();
  // Minimising is not hiding: the board comes back at the next start only when it was open.
  if (!e->spontaneous()) saveSettings();
}

void LcdBoard::contextMenuEvent(QContextMenuEvent* e) {
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  QMenu* langs = menu_->addMenu(QStringLiteral("表示する言語"));
  const char* const names[] = {"日本語", "English", "中文", "한국어"};
  for (int k = 0; k < kLangCount; ++k) {
    QAction* a = langs->addAction(QString::fromUtf8(names[k]));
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
      QAction* a = m->addAction(QStringLiteral("%1 秒").arg(sec));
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
  periods(QStringLiteral("言語の切り替え間隔"), langMs_, true);
  periods(QStringLiteral("ページの切り替え間隔"), pageMs_, false);
  menu_->addSeparator();
  // One entry per screen; the screen filled now is checked, and choosing it again leaves.
  QMenu* screens = menu_->addMenu(QStringLiteral("全画面表示"));
  for (const QScreen* sc : QGuiApplication::screens()) {
    const QString name = screenKey(sc);
    QAction* a = screens->addAction(QStringLiteral("%1 (%2×%3)")
                                        .arg(sc->name().isEmpty() ? QStringLiteral("画面") : sc->name())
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
  QAction* normal = menu_->addAction(QStringLiteral("標準の大きさ (960×540)"));
  normal->setEnabled(!fullScreenOn());
  connect(normal, &QAction::triggered, this, [this] { resize(int(kDesignW), int(kDesignH)); });
  connect(menu_->addAction(QStringLiteral("閉じる")), &QAction::triggered, this, &QWidget::hide);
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
  s->endGroup();
}

namespace lcd {
LcdBoard* board() { return theBoard; }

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
  const std::unique_ptr<QSettings> s = appsettings::open();
  if (s->value(QStringLiteral("lcd/visible"), false).toBool()) b->show();
}
}  // namespace lcd
