// The LCD board's layout, pages, rotation and fixed texts.
#include "lcd/LcdLayout.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/AppSettings.h"

namespace lcd {
namespace {
// The fare grid's area at the design size: below the fare bar, with a margin.
constexpr double kGridTop = 252, kMargin = 8;
}  // namespace

// The highest SeiriNum in the first n rows sets the count, wherever it stands. With none above
// zero, n = 0 included, the count is 30, and DataIo::kCols caps it.
int ticketCount(const FareRow* rows, int n) {
  int most = 0;
  for (int r = 0; r < n; ++r) most = std::max(most, int(rows[r].SeiriNum));
  return most <= 0 ? 30 : std::min(most, int(DataIo::kCols));
}

// Two values are codes, not amounts: 0 gives an empty text and -1 a dash. Anything else is printed
// as a plain number.
QString fareText(int fare) {
  if (fare == 0) return QString();
  if (fare == -1) return QStringLiteral("—");
  return QString::number(fare);
}

// Every fare of every row must agree. Cells of 210, 0, -1 and 210 give 210, while 210 and 220 give
// 0, the answer for a graded route.
int flatFare(const FareRow* rows, int n) {
  const int tickets = ticketCount(rows, n);
  int fare = 0;
  for (int r = 0; r < n; ++r)
    for (int t = 1; t <= tickets; ++t) {
      // Tickets count from 1 and index Col directly, so column 0 is never read here.
      const int v = rows[r].Col[size_t(t)];
      if (v == 0 || v == -1) continue;
      if (fare != 0 && v != fare) return 0;
      fare = v;
    }
  // With no fare found this is still 0, and a negative value other than -1 also ends as 0.
  return std::max(fare, 0);
}

// Cells fill row by row from the top left, index counting from 0: with 6 columns, index 8 is
// column 2 of row 1. cols must not be 0.
QRectF Grid::cellRect(int index) const {
  const int c = index % cols, r = index / cols;
  return QRectF(area.left() + c * cell.width(), area.top() + r * cell.height(), cell.width(), cell.height());
}

// Tries each column count from 1 to n and keeps the one whose cells allow the largest fare digits.
// tickets is clamped to kMaxCells, so a longer table needs pages.
Grid gridFor(const QRectF& area, int tickets, bool ic) {
  Grid best;
  best.area = area;
  const int n = std::clamp(tickets, 1, kMaxCells);
  const double W = area.width(), H = area.height();
  // The fare line of a cell: below the band, less a margin; four bold digits are about 2.4 times
  // as wide as they are high in the board's face.
  auto digits = [ic](double w, double h) {
    const double body = h * (1 - bandShare(ic));
    if (!ic) return std::min(body * 0.8, w * 0.72 / 2.4);
    // With IC fares two lines share the body, so each gets half its height and a narrower share of
    // the width.
    return std::min(body / 2 * 0.8, w * 0.62 / 2.4);
  };
  double bestPx = -1;
  int bestEmpty = 0;
  for (int c = 1; c <= n; ++c) {
    // Rounded up so that all tickets fit: 10 tickets in 4 columns need 3 rows and leave 2 cells
    // empty.
    const int r = (n + c - 1) / c;
    if (c > 1 && (r - 1) * c >= n) continue;  // a whole empty row
    const double px = digits(W / c, H / r);
    const int empty = c * r - n;
    // Larger digits win; within 2 %, the grid with fewer empty cells (then the one with fewer
    // columns), so that the choice is the same at every scale.
    if (px > bestPx * 1.02 || (px >= bestPx / 1.02 && empty < bestEmpty)) {
      // The larger size stays the reference even when a slightly smaller one wins for its fewer
      // empty cells. Otherwise a run of near ties could add up to far more than 2 %.
      bestPx = std::max(px, bestPx);
      bestEmpty = empty;
      best.cols = c;
      best.rows = r;
    }
  }
  best.cell = QSizeF(W / best.cols, H / best.rows);
  best.digitPx = std::floor(digits(best.cell.width(), best.cell.height()));
  best.numberPx = std::floor(std::min(best.cell.height() * bandShare(ic) * 0.8, best.cell.width() * 0.8 / 1.8));
  return best;
}

// left counts down to 0, so the dwell is the last stretch and the approach lies just before it.
operation::Phase phaseAt(qint64 left, qint64 stopMs, PhaseTimes t) {
  qint64 approach = std::max<qint64>(0, t.approachMs), dwell = std::max<qint64>(0, t.dwellMs);
  // The two phases together get at most four fifths of stopMs, keeping their proportion. With
  // stopMs 10000, approach 8000 and dwell 4000, room is 8000 and they shrink to 5333 and 2666.
  const qint64 room = stopMs * 4 / 5;
  if (approach + dwell > room && approach + dwell > 0) {
    const double k = double(std::max<qint64>(0, room)) / double(approach + dwell);
    approach = qint64(approach * k);
    dwell = qint64(dwell * k);
  }
  // A dwell of 0 switches this phase off, even when left has reached 0; the approach works
  // likewise.
  if (dwell > 0 && left <= dwell) return operation::Phase::AtStop;
  if (approach > 0 && left <= dwell + approach) return operation::Phase::Approaching;
  return operation::Phase::Next;
}

PhaseTimes phaseTimes() {
  const std::unique_ptr<QSettings> s = appsettings::open();
  auto ms = [&](const char* key, qint64 fallback) {
    bool ok = false;
    const double sec = s->value(QStringLiteral("lcd/") + QLatin1String(key)).toDouble(&ok);
    // A missing, unreadable or negative value, or one above 600 seconds, keeps the default from
    // PhaseTimes. Fractions count: 2.5 becomes 2500 ms.
    return ok && sec >= 0 && sec <= 600 ? qint64(std::llround(sec * 1000)) : fallback;
  };
  PhaseTimes t;
  t.approachMs = ms("approachSeconds", t.approachMs);
  t.dwellMs = ms("dwellSeconds", t.dwellMs);
  return t;
}

PhaseLabel phaseLabel(operation::Phase phase, bool origin, bool last, Lang lang) {
  static const char* const next[] = {"次は", "Next", "下一站", "다음 정류장"};
  static const char* const soon[] = {"まもなく", "Arriving at", "即将到达", "곧 도착"};
  static const char* const now[] = {"ただいま", "Now at", "现在到达", "이번 정류장"};
  static const char* const stopping[] = {"停車します", "Stopping", "停车", "정차합니다"};
  static const char* const departing[] = {"発車します", "Departing", "即将发车", "곧 출발합니다"};
  const auto t = [lang](const char* const* table) { return QString::fromUtf8(table[lang]); };
  const QString lastLine = last ? fixedText(Fixed::LastStop, lang) : QString();
  switch (phase) {
    case operation::Phase::Approaching:
      return {t(soon), lastLine};
    // At the last stop its own line takes the place of the stopping text, as there is room for one
    // second line.
    case operation::Phase::AtStop:
      return {t(now), last ? lastLine : t(stopping)};
    case operation::Phase::Next:
      break;
  }
  // The departing text appears only in the Next phase; a row that is both origin and last gets the
  // ordinary label.
  if (origin && !last) return {t(departing), QString()};
  return {t(next), lastLine};
}

Layout layoutFor(QSizeF window, bool ic, int tickets) {
  const double w = window.width(), h = window.height();
  // The tighter direction sets the scale, and the floor keeps it above zero for an empty window.
  // Boxes measured from w take up any extra width.
  const double s = std::max(0.01, std::min(w / kDesignW, h / kDesignH));
  Layout l;
  l.scale = s;
  auto R = [s](double x, double y, double rw, double rh) { return QRectF(x * s, y * s, rw * s, rh * s); };
  l.header = QRectF(0, 0, w, 64 * s);
  l.routeBox = R(12, 8, 124, 48);
  l.routeLabel = R(18, 10, 112, 14);
  l.routeNumber = R(18, 24, 112, 30);
  l.lateMark = QRectF(w - 132 * s, 12 * s, 120 * s, 40 * s);
  // Ends 12 design units before the late mark: at scale 1 and width 800 the mark starts at 668 and
  // this box runs from 152 to 656.
  l.destination = QRectF(152 * s, 8 * s, l.lateMark.left() - 164 * s, 48 * s);

  l.nextArea = QRectF(0, 64 * s, w, 150 * s);
  l.nextLabel = R(16, 64 + 44, 150, 64);
  // Taller for two lines, but centred at the same height as nextLabel (140 design units).
  l.nextLabelLast = R(16, 64 + 20, 150, 112);
  l.reading = QRectF(184 * s, (64 + 8) * s, w - 200 * s, 34 * s);
  l.name = QRectF(184 * s, (64 + 44) * s, w - 200 * s, 96 * s);

  l.fareBar = QRectF(0, 214 * s, w, 34 * s);
  l.fareTitle = R(16, 216, 220, 30);
  l.pageMark = QRectF(w - 136 * s, 216 * s, 120 * s, 30 * s);
  l.legend = QRectF(248 * s, 219 * s, std::min(260 * s, l.pageMark.left() - 260 * s), 24 * s);

  Grid& g = l.grid;
  g = gridFor(QRectF(kMargin * s, kGridTop * s, w - 2 * kMargin * s, h - (kGridTop + kMargin) * s), tickets, ic);

  const QRectF& b = l.flatBox = g.area;
  const double half = b.width() / 2, bandH = 60 * s, clockH = 40 * s;
  l.adultLabel = QRectF(b.left() + 12 * s, b.top() + 8 * s, half - 24 * s, bandH - 16 * s);
  l.childLabel = l.adultLabel.translated(half, 0);
  // Fills what the label band and the clock leave, with 4 design units free above and below.
  l.adultFare = QRectF(b.left() + 24 * s, b.top() + bandH + 4 * s, half - 48 * s, b.height() - bandH - clockH - 8 * s);
  l.childFare = l.adultFare.translated(half, 0);
  l.clock = QRectF(b.right() - 132 * s, b.bottom() - clockH, 120 * s, clockH - 6 * s);
  return l;
}

// Never less than 1, so an empty table still has a page; 31 tickets at 30 a page make 2.
int pageCount(int tickets, int perPage) {
  if (tickets <= 0 || perPage <= 0) return 1;
  return (tickets + perPage - 1) / perPage;
}

// page counts from 0, tickets from 1: page 1 of 40 tickets at 30 a page is 31 to 40. Past the end,
// the second number is below the first.
std::pair<int, int> pageTickets(int page, int tickets, int perPage) {
  const int first = page * perPage + 1;
  return {first, std::min(tickets, first + perPage - 1)};
}

int pageAt(qint64 elapsed, int pages, int pageMs, int languages, int langMs) {
  if (pages <= 1 || elapsed < 0) return 0;
  // A page stays until every language has had its turn, and pageMs is ignored. With 3 languages of
  // 4000 ms and 2 pages, 13000 ms is turn 3, hence page 1.
  if (languages > 1 && langMs > 0) return int((elapsed / langMs / languages) % pages);
  if (pageMs <= 0) return 0;
  return int((elapsed / pageMs) % pages);
}

Lang languageAt(qint64 elapsed, const QList<Lang>& available, int langMs) {
  if (available.isEmpty()) return Ja;
  if (available.size() == 1 || langMs <= 0 || elapsed < 0) return available.first();
  return available[int((elapsed / langMs) % available.size())];
}

// Returns a moment on the same time base as elapsed, not a delay, or -1 when nothing will change.
qint64 nextChange(qint64 elapsed, int pages, int pageMs, int languages, int langMs) {
  const qint64 t = std::max<qint64>(elapsed, 0);
  // With several languages every change, a page's too, falls on a language's turn.
  const int period = languages > 1 ? langMs : pages > 1 ? pageMs : 0;
  if (period <= 0) return -1;
  // Strictly later than t: with a period of 4000, both 8000 and 9000 give 12000.
  return (t / period + 1) * period;
}

QString fixedText(Fixed what, Lang lang) {
  static const char* const table[][kLangCount] = {
      {"次は", "Next", "下一站", "다음 정류장"},
      {"運賃表", "Fare", "票价表", "요금표"},
      {"整理券番号", "Ticket No.", "整理券号码", "정리권 번호"},
      {"系統", "Route", "线路", "노선"},
      {"現金", "Cash", "现金", "현금"},
      {"IC", "IC", "IC", "IC"},
      {"深夜", "Late night", "深夜", "심야"},
      {"系統設定中", "Setting route", "正在设定线路", "노선 설정 중"},
      // Under Next at the last stop: "次は 終点", "Next, the last stop", ...
      {"終点", "the last stop", "终点站", "종점"},
      {"おとな", "Adult", "成人", "어른"},
      {"こども", "Child", "儿童", "어린이"},
      {"運賃 (均一)", "Flat fare", "票价 (统一)", "요금 (균일)"},
      {"この先の停留所", "Coming up", "后续车站", "다음 정류장들"},
      {"のりかえ", "Transfers", "换乘", "환승"},
      {"運賃表 (つづき)", "Fare (continued)", "票价表 (续)", "요금표 (계속)"},
  };
  // The rows must follow the order of Fixed and the columns that of Lang, as both are used as
  // indexes.
  return QString::fromUtf8(table[int(what)][lang]);
}

QString destinationText(const QString& place, Lang lang) {
  if (place.isEmpty()) return QString();
  switch (lang) {
    case En:
      return QStringLiteral("For ") + place;
    case Zh:
      return QStringLiteral("开往 ") + place;
    case Ko:
      return place + QStringLiteral(" 행");
    case Ja:
      break;
  }
  return place + QStringLiteral(" 行");
}

QString langCode(Lang lang) {
  static const char* const codes[] = {"ja", "en", "zh", "ko"};
  return QString::fromLatin1(codes[lang]);
}

// Case and spaces don't matter, and unknown or repeated codes are dropped: "EN, ja,xx,en" gives
// Ja, En. The result can be empty.
QList<Lang> langsFromCodes(const QString& codes) {
  QList<Lang> out;
  for (const QString& part : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString c = part.trimmed().toLower();
    for (int k = 0; k < kLangCount; ++k)
      if (c == langCode(Lang(k)) && !out.contains(Lang(k))) out.append(Lang(k));
  }
  // The rotation keeps the board's order whatever order the setting lists them in.
  std::sort(out.begin(), out.end());
  return out;
}

QString codesFromLangs(const QList<Lang>& langs) {
  QStringList parts;
  for (Lang l : langs) parts << langCode(l);
  return parts.join(QLatin1Char(','));
}
}  // namespace lcd
