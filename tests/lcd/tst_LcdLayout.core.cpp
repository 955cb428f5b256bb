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

  // Cells: 6 × 5 at the 16:9 design size whatever the scale, more columns when wider, more rows
  // when taller, 6 × 4 when each ticket carries a cash and an IC line.
  void grid_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ic");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("960x540") << QSize(960, 540) << false << 6 << 5;
    QTest::newRow("640x360") << QSize(640, 360) << false << 6 << 5;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false << 6 << 5;
    QTest::newRow("961x541 (a pixel over)") << QSize(961, 541) << false << 6 << 5;
    QTest::newRow("1280x540 wider") << QSize(1280, 540) << false << 8 << 5;
    QTest::newRow("1920x540 twice as wide") << QSize(1920, 540) << false << 12 << 5;
    QTest::newRow("960x720 taller") << QSize(960, 720) << false << 6 << 8;
    QTest::newRow("960x540 IC") << QSize(960, 540) << true << 6 << 4;
    QTest::newRow("640x360 IC") << QSize(640, 360) << true << 6 << 4;
  }
  void grid() {
    QFETCH(QSize, size);
    QFETCH(bool, ic);
    const Layout l = layoutFor(QSizeF(size), ic);
    QTEST(l.grid.cols, "cols");
    QTEST(l.grid.rows, "rows");
    // The grid stays inside the window and below the next-stop area.
    const QRectF last = l.grid.cellRect(l.grid.perPage() - 1);
    QVERIFY(last.right() <= size.width() + 1e-6 && last.bottom() <= size.height() + 1e-6);
    QVERIFY(l.grid.area.top() >= l.name.bottom());
    QVERIFY(l.name.bottom() <= l.fareBar.top() + 1e-6);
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
    QTest::newRow("150 by 60 (wide window)") << 150 << 60 << 3 << 121 << 150;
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
