// The LCD board's rules as pure functions: which tickets a route has and what each shows, where
// everything sits at a window size, how the tickets fall into pages, and how pages and languages
// turn with time.
#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <utility>
#include <vector>

#include "lcd/LcdSideFile.h"
#include "operation/Trip.h"

namespace lcd {
// The numbered tickets of a route: the highest ticket number its stops issue, at most the 150
// columns of the fare file; 30 (the seven-segment board's cells) when the stops carry no numbers.
int ticketCount(const FareRow* rows, int n);
inline int ticketCount(const std::vector<FareRow>& rows) { return ticketCount(rows.data(), int(rows.size())); }

// What ticket t shows for a column value v, by the seven-segment board's refresh rule: tickets below
// the section keep the blank of route setting (0), -1 passes unchanged, late night doubles the rest.
inline int shownFare(int v, int ticket, int section, bool lateNight) {
  if (ticket < section) return 0;
  return lateNight && v != -1 ? 2 * v : v;
}
// The text of a fare: 0 blank, -1 a dash, else the number.
QString fareText(int fare);

// The one fare of a flat-fare route: every cell of tickets 1..ticketCount at every stop that holds
// a fare (neither 0 nor -1) holds this same value. 0 when the cells differ or none holds a fare.
int flatFare(const FareRow* rows, int n);
inline int flatFare(const std::vector<FareRow>& rows) { return flatFare(rows.data(), int(rows.size())); }
// A child's fare: half the adult's, rounded up to 10 yen.
inline int childFare(int adult) { return adult <= 0 ? 0 : (adult + 19) / 20 * 10; }

// The design size; every other size scales it by min(width / 960, height / 540).
inline constexpr double kDesignW = 960, kDesignH = 540;

struct Grid {
  QRectF area;
  int cols = 1, rows = 1;
  QSizeF cell;
  double digitPx = 0;   // the height of a fare's digits in a cell (of each line when cash over IC)
  double numberPx = 0;  // the height of the ticket number in its band
  int perPage() const { return cols * rows; }
  QRectF cellRect(int index) const;  // index on the page, row by row
};

// The most cells one screen holds before the tickets turn pages.
inline constexpr int kMaxCells = 60;
// The fare grid for the tickets shown in an area: as few cells as hold them (at most kMaxCells, the
// rest on further pages), in the columns and rows that give the largest digits, so that a few
// tickets fill the area with large fares and the cells shrink as more tickets have fares. ic: each
// cell carries a cash and an IC line. The digit height is that of four digits ("1280") fitting the
// cell's fare line.
Grid gridFor(const QRectF& area, int tickets, bool ic);
// The share of a cell the ticket number's band takes.
inline double bandShare(bool ic) { return ic ? 0.28 : 0.34; }

struct Layout {
  double scale = 1;
  QRectF header, routeBox, routeLabel, routeNumber, destination, lateMark;
  QRectF nextArea, nextLabel, reading, name;
  QRectF nextLabelLast;  // the taller label of the last stop: "次は" over "終点"
  QRectF fareBar, fareTitle, legend, pageMark;
  Grid grid;
  // A flat-fare route shows one box instead of the grid: adult on the left, child on the right,
  // the clock in its bottom-right corner.
  QRectF flatBox, adultLabel, adultFare, childLabel, childFare, clock;
};
// Where everything sits in a window of this size; ic: each ticket has a cash and an IC line;
// tickets: how many the stop shows (the grid is sized to them).
Layout layoutFor(QSizeF window, bool ic, int tickets = 30);

// ---- the ride's phases ----
// How long before the next step of a timed trip the board says まもなく, and how long before it
// ただいま (the bus stands at the stop until the step takes it on to the next one).
struct PhaseTimes {
  qint64 approachMs = 20000;  // まもなく lasts this long before the bus stands at the stop
  qint64 dwellMs = 10000;     // ただいま: the time the bus stands at the stop before the step
};
// The phase timing of a timed trip, from approachSeconds and dwellSeconds of [lcd] in 584.ini
// (0..600 s each; the defaults where a value is missing or out of range).
PhaseTimes phaseTimes();
// The phase of a stop shown for stopMs in all, left ms before the next step: 次は, then まもなく
// approach + dwell before the step, then ただいま dwell before it. When the stop's time is too short
// for both, they share the last four fifths of it in their proportion.
operation::Phase phaseAt(qint64 left, qint64 stopMs, PhaseTimes times);
// The label beside the stop's name: its first line and, for the taller label, its second one
// (empty for one line). origin: the stop shown is the trip's first; last: it is the last one.
struct PhaseLabel {
  QString top, bottom;
};
PhaseLabel phaseLabel(operation::Phase phase, bool origin, bool last, Lang lang);

int pageCount(int tickets, int perPage);
// The first and last ticket (1-based) on page (0-based); first > last for an empty page.
std::pair<int, int> pageTickets(int page, int tickets, int perPage);

// Which page and language show after elapsed ms since the stop was shown; available are the
// languages with a name, languages their count. The languages turn every langMs, round and round.
// With more than one, a page stays for one whole round and turns as the first language comes back,
// so that each page is seen once in every language; with one, the pages turn every pageMs.
int pageAt(qint64 elapsed, int pages, int pageMs, int languages, int langMs);
Lang languageAt(qint64 elapsed, const QList<Lang>& available, int langMs);
// The elapsed time of the next change of page or language after elapsed; -1 when nothing turns.
qint64 nextChange(qint64 elapsed, int pages, int pageMs, int languages, int langMs);

// The board's fixed texts in each language.
enum class Fixed {
  Next, FareTable, TicketNo, Route, Cash, Ic, LateNight, RouteSetting, LastStop, Adult, Child, Flat,
  Upcoming, Transfer, Continued
};
QString fixedText(Fixed what, Lang lang);
// The destination line: "<place> 行" and its forms in the other languages.
QString destinationText(const QString& place, Lang lang);

// Language codes as the settings write them ("ja", "en", "zh", "ko"), and back (unknown ones dropped).
QString langCode(Lang lang);
QList<Lang> langsFromCodes(const QString& codes);
QString codesFromLangs(const QList<Lang>& langs);
}  // namespace lcd
