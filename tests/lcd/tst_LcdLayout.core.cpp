// The LCD board's rules without a window: tickets of a route, the fare each ticket shows, the grid
// at several sizes, tickets into pages, and page and language turning on a given clock.
#include <QTest>

#include "lcd/LcdLayout.h"

using namespace lcd;

class TestLcdLayout : public QObject {
  Q_OBJECT
 private slots:
  void ticketsOfRoute_data() {
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("tickets");
    QTest::newRow("12 stops, tickets 1..12") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 12;
    QTest::newRow("the highest number counts, not the stop count") << QList<int>{1, 1, 2, 40, 3} << 40;
    QTest::newRow("no numbers: the board's 30") << QList<int>{0, 0, 0} << 30;
    QTest::newRow("capped at the 150 columns") << QList<int>{1, 151, 300} << 150;
  }
  void ticketsOfRoute() {
    QFETCH(QList<int>, numbers);
    std::vector<FareRow> rows(numbers.size());
    for (int k = 0; k < numbers.size(); ++k) rows[k].SeiriNum = int16_t(numbers[k]);
    QTEST(ticketCount(rows), "tickets");
  }

  // Flat when every cell with a fare holds the same value; 0 and -1 do not count; columns above the
  // route's tickets (step sounds, information digits) do not either. Child fares by hand.
  void flatFareOfRoute_data() {
    QTest::addColumn<QList<QList<int>>>("cols");  // per stop: Col 1..k
    QTest::addColumn<int>("flat");
    QTest::newRow("one fare") << QList<QList<int>>{{210}, {210, 210}, {210, 210, 210}} << 210;
    QTest::newRow("blanks and dashes ignored") << QList<QList<int>>{{0, 0}, {-1, 210}, {210, 0, 210}} << 210;
    QTest::newRow("one cell differs") << QList<QList<int>>{{210}, {210, 210}, {220, 210, 210}} << 0;
    QTest::newRow("no fare at all") << QList<QList<int>>{{0}, {-1, 0}, {0, 0, 0}} << 0;
    QTest::newRow("a column above the tickets") << QList<QList<int>>{{210, 0, 0, 7}, {210, 210, 0, 3}, {210, 210, 210}}
                                                << 210;
  }
  void flatFareOfRoute() {
    QFETCH(QList<QList<int>>, cols);
    std::vector<FareRow> rows(cols.size());
    for (int r = 0; r < cols.size(); ++r) {
      rows[r].SeiriNum = int16_t(r + 1);
      for (int c = 0; c < cols[r].size(); ++c) rows[r].Col[size_t(c + 1)] = int16_t(cols[r][c]);
    }
    QTEST(flatFare(rows), "flat");
  }
  void childFares() {
    QCOMPARE(childFare(210), 110);
    QCOMPARE(childFare(220), 110);
    QCOMPARE(childFare(230), 120);
    QCOMPARE(childFare(100), 50);
    QCOMPARE(childFare(1), 10);
    QCOMPARE(childFare(0), 0);
  }

  void fareShown_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("late");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("day fare") << 180 << 3 << 1 << false << 180 << "180";
    QTest::newRow("late night doubles") << 180 << 3 << 1 << true << 360 << "360";
    QTest::newRow("-1 is a dash, late night too") << -1 << 3 << 1 << true << -1 << "—";
    QTest::newRow("0 is blank") << 0 << 3 << 1 << false << 0 << "";
    QTest::newRow("below the section: blank") << 250 << 6 << 7 << false << 0 << "";
    QTest::newRow("at the section: shown") << 250 << 7 << 7 << false << 250 << "250";
    QTest::newRow("ticket above 30 follows the same rule") << 900 << 36 << 1 << true << 1800 << "1800";
    QTest::newRow("doubling beyond 16 bits keeps the true value") << 20000 << 1 << 1 << true << 40000 << "40000";
  }
  void fareShown() {
    QFETCH(int, value);
    QFETCH(int, ticket);
    QFETCH(int, section);
    QFETCH(bool, late);
    QFETCH(int, shown);
    QCOMPARE(shownFare(value, ticket, section, late), shown);
    QTEST(fareText(shown), "text");
  }

  // The grid sized to the tickets shown: as few cells as hold them, in the columns and rows that give
  // the largest digits, up to 60 cells a screen. The table was worked out by hand from the fare
  // line's share of a cell (the band above it 34 %, 28 % with IC; four digits 2.4 times as wide as
  // high in 72 % of the cell's width, 62 % beside the IC labels; 80 % of the line's height) in the
  // grid area of the window (960 × 540: 944 × 280).
  void grid_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ic");
    QTest::addColumn<int>("tickets");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("digitPx");
    const QSize d(960, 540), big(1920, 1080), small(640, 360);
    QTest::newRow("1 ticket fills the area") << d << false << 1 << 1 << 1 << 147;
    QTest::newRow("2 side by side") << d << false << 2 << 2 << 1 << 141;
    QTest::newRow("6: 3 x 2") << d << false << 6 << 3 << 2 << 73;
    QTest::newRow("12: 4 x 3 (was 6 x 5 at 16 px)") << d << false << 12 << 4 << 3 << 49;
    QTest::newRow("20: 7 x 3") << d << false << 20 << 7 << 3 << 40;
    QTest::newRow("30: 8 x 4") << d << false << 30 << 8 << 4 << 35;
    QTest::newRow("40: 8 x 5") << d << false << 40 << 8 << 5 << 29;
    QTest::newRow("60 on one screen") << d << false << 60 << 10 << 6 << 24;
    QTest::newRow("61: pages of 60") << d << false << 61 << 10 << 6 << 24;
    QTest::newRow("12 at 1920x1080: twice the digits") << big << false << 12 << 4 << 3 << 98;
    QTest::newRow("60 at 640x360") << small << false << 60 << 10 << 6 << 16;
    QTest::newRow("IC 2") << d << true << 2 << 2 << 1 << 80;
    QTest::newRow("IC 12: 6 x 2") << d << true << 12 << 6 << 2 << 40;
    QTest::newRow("IC 30: 10 x 3") << d << true << 30 << 10 << 3 << 24;
    QTest::newRow("IC 60: 12 x 5") << d << true << 60 << 12 << 5 << 16;
    QTest::newRow("IC 6 at 1920x1080: the same shape as at 960x540") << big << true << 6 << 3 << 2 << 80;
  }
  void grid() {
    QFETCH(QSize, size);
    QFETCH(bool, ic);
    QFETCH(int, tickets);
    const Layout l = layoutFor(QSizeF(size), ic, tickets);
    QTEST(l.grid.cols, "cols");
    QTEST(l.grid.rows, "rows");
    QTEST(int(l.grid.digitPx), "digitPx");
    QVERIFY(l.grid.perPage() >= std::min(tickets, kMaxCells));
    // The grid stays inside the window and below the next-stop area.
    const QRectF last = l.grid.cellRect(l.grid.perPage() - 1);
    QVERIFY(last.right() <= size.width() + 1e-6 && last.bottom() <= size.height() + 1e-6);
    QVERIFY(l.grid.area.top() >= l.name.bottom());
    QVERIFY(l.name.bottom() <= l.fareBar.top() + 1e-6);
  }

  // The phases of a timed stop, by the time left before its step: 次は, まもなく (approach + dwell
  // before it), ただいま (dwell before it); a stop too short for both shares four fifths of it.
  void phases_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("stopMs");
    QTest::addColumn<int>("phase");
    using operation::Phase;
    QTest::newRow("just shown") << qint64(60000) << qint64(60000) << int(Phase::Next);
    QTest::newRow("30.001 s before") << qint64(30001) << qint64(60000) << int(Phase::Next);
    QTest::newRow("30 s before: まもなく") << qint64(30000) << qint64(60000) << int(Phase::Approaching);
    QTest::newRow("10.001 s before") << qint64(10001) << qint64(60000) << int(Phase::Approaching);
    QTest::newRow("10 s before: ただいま") << qint64(10000) << qint64(60000) << int(Phase::AtStop);
    QTest::newRow("at the step") << qint64(0) << qint64(60000) << int(Phase::AtStop);
    // 15 s in all: 12 s shared 2:1 -> まもなく from 12 s before, ただいま from 4 s before.
    QTest::newRow("short stop, 12.001 s before") << qint64(12001) << qint64(15000) << int(Phase::Next);
    QTest::newRow("short stop, 12 s before") << qint64(12000) << qint64(15000) << int(Phase::Approaching);
    QTest::newRow("short stop, 4 s before") << qint64(4000) << qint64(15000) << int(Phase::AtStop);
  }
  void phases() {
    QFETCH(qint64, left);
    QFETCH(qint64, stopMs);
    QTEST(int(phaseAt(left, stopMs, PhaseTimes{20000, 10000})), "phase");
  }

  // The label of each phase, in each language, at an ordinary stop, the origin and the last stop.
  void phaseLabels() {
    using operation::Phase;
    struct Row {
      Phase phase;
      bool origin, last;
      Lang lang;
      const char* top;
      const char* bottom;
    };
    const Row rows[] = {
        {Phase::Next, false, false, Ja, "次は", ""},
        {Phase::Approaching, false, false, Ja, "まもなく", ""},
        {Phase::AtStop, false, false, Ja, "ただいま", "停車します"},
        {Phase::Next, true, false, Ja, "発車します", ""},
        {Phase::Approaching, true, false, Ja, "まもなく", ""},
        {Phase::Next, false, true, Ja, "次は", "終点"},
        {Phase::Approaching, false, true, Ja, "まもなく", "終点"},
        {Phase::AtStop, false, true, Ja, "ただいま", "終点"},
        {Phase::Next, false, false, En, "Next", ""},
        {Phase::Approaching, false, true, En, "Arriving at", "the last stop"},
        {Phase::AtStop, false, false, En, "Now at", "Stopping"},
        {Phase::Next, true, false, En, "Departing", ""},
        {Phase::Approaching, false, false, Zh, "即将到达", ""},
        {Phase::AtStop, false, true, Zh, "现在到达", "终点站"},
        {Phase::Next, true, false, Ko, "곧 출발합니다", ""},
        {Phase::AtStop, false, false, Ko, "이번 정류장", "정차합니다"},
    };
    for (const Row& r : rows) {
      const PhaseLabel l = phaseLabel(r.phase, r.origin, r.last, r.lang);
      QCOMPARE(l.top, QString::fromUtf8(r.top));
      QCOMPARE(l.bottom, QString::fromUtf8(r.bottom));
    }
  }

  void pages_data() {
    QTest::addColumn<int>("tickets");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastFirst");  // first and last ticket of the last page
    QTest::addColumn<int>("lastLast");
    QTest::newRow("12 on one page") << 12 << 30 << 1 << 1 << 12;
    QTest::newRow("30 exactly fill one") << 30 << 30 << 1 << 1 << 30;
    QTest::newRow("31 spill one over") << 31 << 30 << 2 << 31 << 31;
    QTest::newRow("36 with IC, 24 a page") << 36 << 24 << 2 << 25 << 36;
    QTest::newRow("150 by 30") << 150 << 30 << 5 << 121 << 150;
    QTest::newRow("150 by 60 (a screen's most)") << 150 << 60 << 3 << 121 << 150;
  }
  void pages() {
    QFETCH(int, tickets);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QCOMPARE(pageCount(tickets, perPage), pages);
    const auto [first, last] = pageTickets(pages - 1, tickets, perPage);
    QTEST(first, "lastFirst");
    QTEST(last, "lastLast");
    // Every ticket on exactly one page.
    int next = 1;
    for (int p = 0; p < pages; ++p) {
      const auto [f, l] = pageTickets(p, tickets, perPage);
      QCOMPARE(f, next);
      next = l + 1;
    }
    QCOMPARE(next, tickets + 1);
  }

  void turning_data() {
    QTest::addColumn<int>("languages");  // 3: Japanese, English, Korean (no Chinese name), 4 s each
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("page");  // 3 pages; 6 s each when they turn alone
    QTest::addColumn<int>("language");
    QTest::addColumn<qint64>("next");
    QTest::newRow("start") << 3 << qint64(0) << 0 << int(Ja) << qint64(4000);
    QTest::newRow("just before the first change") << 3 << qint64(3999) << 0 << int(Ja) << qint64(4000);
    QTest::newRow("English, page 1 still") << 3 << qint64(4000) << 0 << int(En) << qint64(8000);
    QTest::newRow("Korean, Chinese skipped") << 3 << qint64(8000) << 0 << int(Ko) << qint64(12000);
    QTest::newRow("page 2 with Japanese again") << 3 << qint64(12000) << 1 << int(Ja) << qint64(16000);
    QTest::newRow("page 2 in English") << 3 << qint64(19999) << 1 << int(En) << qint64(20000);
    QTest::newRow("page 3") << 3 << qint64(24000) << 2 << int(Ja) << qint64(28000);
    QTest::newRow("back to page 1") << 3 << qint64(36000) << 0 << int(Ja) << qint64(40000);
    QTest::newRow("one language: pages every 6 s") << 1 << qint64(7000) << 1 << int(Ja) << qint64(12000);
  }
  void turning() {
    QFETCH(int, languages);
    QFETCH(qint64, at);
    const QList<Lang> available = languages == 1 ? QList<Lang>{Ja} : QList<Lang>{Ja, En, Ko};
    QTEST(pageAt(at, 3, 6000, languages, 4000), "page");
    QTEST(int(languageAt(at, available, 4000)), "language");
    QTEST(nextChange(at, 3, 6000, languages, 4000), "next");
  }

  void nothingTurns() {
    QCOMPARE(nextChange(5000, 1, 6000, 1, 4000), qint64(-1));
    QCOMPARE(pageAt(123456, 1, 6000, 3, 4000), 0);
    QCOMPARE(languageAt(123456, {En}, 4000), En);
    QCOMPARE(nextChange(5000, 1, 6000, 2, 4000), qint64(8000));  // languages alone
  }

  void languageSetting() {
    QCOMPARE(langsFromCodes(QStringLiteral("ko, EN,xx,ja,ja")), (QList<Lang>{Ja, En, Ko}));
    QCOMPARE(langsFromCodes(QString()), QList<Lang>{});
    QCOMPARE(codesFromLangs({Ja, Zh}), QStringLiteral("ja,zh"));
  }
};

QTEST_APPLESS_MAIN(TestLcdLayout)
#include "tst_LcdLayout.core.moc"
