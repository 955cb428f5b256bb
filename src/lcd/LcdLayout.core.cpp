// The LCD board's layout, pages, rotation and fixed texts.
#include "lcd/LcdLayout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace lcd {
namespace {
// The fare grid's cell at the design size: 6 × 5 = 30 tickets in the design's fare area, or 6 × 4
// when each ticket carries a cash and an IC line.
constexpr double kGridTop = 252, kMargin = 8;
constexpr double kCellW = (kDesignW - 2 * kMargin) / 6;
constexpr double kCellH = (kDesignH - kGridTop - kMargin) / 5;
constexpr double kCellHIc = (kDesignH - kGridTop - kMargin) / 4;

// How many cells of size unit fit in length; a hair of tolerance so that exact sizes count whole.
int fit(double length, double unit) { return std::max(1, int(std::floor(length / unit + 1e-6))); }
}  // namespace

int ticketCount(const FareRow* rows, int n) {
  int most = 0;
  for (int r = 0; r < n; ++r) most = std::max(most, int(rows[r].SeiriNum));
  return most <= 0 ? 30 : std::min(most, int(DataIo::kCols));
}

QString fareText(int fare) {
  if (fare == 0) return QString();
  if (fare == -1) return QStringLiteral("—");
  return QString::number(fare);
}

int flatFare(const FareRow* rows, int n) {
  const int tickets = ticketCount(rows, n);
  int fare = 0;
  for (int r = 0; r < n; ++r)
    for (int t = 1; t <= tickets; ++t) {
      const int v = rows[r].Col[size_t(t)];
      if (v == 0 || v == -1) continue;
      if (fare != 0 && v != fare) return 0;
      fare = v;
    }
  return std::max(fare, 0);
}

QRectF Grid::cellRect(int index) const {
  const int c = index % cols, r = index / cols;
  return QRectF(area.left() + c * cell.width(), area.top() + r * cell.height(), cell.width(), cell.height());
}

Layout layoutFor(QSizeF window, bool ic) {
  const double w = window.width(), h = window.height();
  const double s = std::max(0.01, std::min(w / kDesignW, h / kDesignH));
  Layout l;
  l.scale = s;
  auto R = [s](double x, double y, double rw, double rh) { return QRectF(x * s, y * s, rw * s, rh * s); };
  l.header = QRectF(0, 0, w, 64 * s);
  l.routeBox = R(12, 8, 124, 48);
  l.routeLabel = R(18, 10, 112, 14);
  l.routeNumber = R(18, 24, 112, 30);
  l.lateMark = QRectF(w - 132 * s, 12 * s, 120 * s, 40 * s);
  l.destination = QRectF(152 * s, 8 * s, l.lateMark.left() - 164 * s, 48 * s);

  l.nextArea = QRectF(0, 64 * s, w, 150 * s);
  l.nextLabel = R(16, 64 + 44, 150, 64);
  l.nextLabelLast = R(16, 64 + 20, 150, 112);
  l.reading = QRectF(184 * s, (64 + 8) * s, w - 200 * s, 34 * s);
  l.name = QRectF(184 * s, (64 + 44) * s, w - 200 * s, 96 * s);

  l.fareBar = QRectF(0, 214 * s, w, 34 * s);
  l.fareTitle = R(16, 216, 220, 30);
  l.pageMark = QRectF(w - 136 * s, 216 * s, 120 * s, 30 * s);
  l.legend = QRectF(248 * s, 219 * s, std::min(260 * s, l.pageMark.left() - 260 * s), 24 * s);

  Grid& g = l.grid;
  g.area = QRectF(kMargin * s, kGridTop * s, w - 2 * kMargin * s, h - (kGridTop + kMargin) * s);
  g.cols = fit(g.area.width(), kCellW * s);
  g.rows = fit(g.area.height(), (ic ? kCellHIc : kCellH) * s);
  g.cell = QSizeF(g.area.width() / g.cols, g.area.height() / g.rows);

  const QRectF& b = l.flatBox = g.area;
  const double half = b.width() / 2, bandH = 60 * s, clockH = 40 * s;
  l.adultLabel = QRectF(b.left() + 12 * s, b.top() + 8 * s, half - 24 * s, bandH - 16 * s);
  l.childLabel = l.adultLabel.translated(half, 0);
  l.adultFare = QRectF(b.left() + 24 * s, b.top() + bandH + 4 * s, half - 48 * s, b.height() - bandH - clockH - 8 * s);
  l.childFare = l.adultFare.translated(half, 0);
  l.clock = QRectF(b.right() - 132 * s, b.bottom() - clockH, 120 * s, clockH - 6 * s);
  return l;
}

int pageCount(int tickets, int perPage) {
  if (tickets <= 0 || perPage <= 0) return 1;
  return (tickets + perPage - 1) / perPage;
}

std::pair<int, int> pageTickets(int page, int tickets, int perPage) {
  const int first = page * perPage + 1;
  return {first, std::min(tickets, first + perPage - 1)};
}

int pageAt(qint64 elapsed, int pages, int pageMs, int languages, int langMs) {
  if (pages <= 1 || elapsed < 0) return 0;
  if (languages > 1 && langMs > 0) return int((elapsed / langMs / languages) % pages);
  if (pageMs <= 0) return 0;
  return int((elapsed / pageMs) % pages);
}

Lang languageAt(qint64 elapsed, const QList<Lang>& available, int langMs) {
  if (available.isEmpty()) return Ja;
  if (available.size() == 1 || langMs <= 0 || elapsed < 0) return available.first();
  return available[int((elapsed / langMs) % available.size())];
}

qint64 nextChange(qint64 elapsed, int pages, int pageMs, int languages, int langMs) {
  const qint64 t = std::max<qint64>(elapsed, 0);
  // With several languages every change, a page's too, falls on a language's turn.
  const int period = languages > 1 ? langMs : pages > 1 ? pageMs : 0;
  if (period <= 0) return -1;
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
  };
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
