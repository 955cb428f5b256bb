// The LCD board's side file: a good file read whole (quoting, BOM, CR LF, comments), bad lines each
// named by line and column while the good ones stay, and the template hy3tool writes.
#include <QTest>

#include "lcd/LcdLayout.h"
#include "lcd/LcdSideFile.h"

using namespace lcd;

class TestLcdSideFile : public QObject {
  Q_OBJECT
 private slots:
  void goodFile() {
    const QByteArray csv =
        "\xEF\xBB\xBF# route 12\r\n"
        "destination,ひばりが丘団地,Hibarigaoka Danchi,云雀丘住宅区,히바리가오카 단지\r\n"
        "\r\n"
        "stop,1,ちゅうおうえきまえ,Chuo Station,中央站前,주오역 앞\r\n"
        "stop,2,ほんちょう,\"Honcho, 2-chome\",,\r\n"
        "stop, 3 ,しやくしょまえ,\"City \"\"Hall\"\"\"\n"
        "stop,4,,\"Two\nlines\"\n"
        "ic,1,168,0,-1,,\n"
        "# ic,2,999\n";
    const SideFile f = parseSideFile(csv);
    QCOMPARE(f.problems.size(), 0);
    QCOMPARE(f.destination[Ja], QStringLiteral("ひばりが丘団地"));
    QCOMPARE(f.destination[Ko], QStringLiteral("히바리가오카 단지"));
    QCOMPARE(f.stops.size(), 4);
    QCOMPARE(f.stops[1].reading, QStringLiteral("ちゅうおうえきまえ"));
    QCOMPARE(f.stops[1].name[Zh], QStringLiteral("中央站前"));
    QCOMPARE(f.stops[2].name[En], QStringLiteral("Honcho, 2-chome"));
    QCOMPARE(f.stops[2].name[Ko], QString());
    QCOMPARE(f.stops[3].name[En], QStringLiteral("City \"Hall\""));
    QCOMPARE(f.stops[4].name[En], QStringLiteral("Two\nlines"));
    QCOMPARE(f.ic[1], (QVector<int16_t>{168, 0, -1, 0, 0}));
    QVERIFY(!f.ic.contains(2));
    QVERIFY(f.hasIc());
  }

  // The route's colour, the style and the connections: colours as "#RRGGBB" or as a feed writes
  // them (no "#", either case); a connection without a colour keeps -1.
  void colourStyleTransfers() {
    const SideFile f = parseSideFile(
        "colour,00873c\n"
        "style,White\n"
        "transfer,1,JR線,#1E50A2,中央駅 JR線・地下鉄のりかえ\n"
        "transfer,1,地下鉄,,\"地下鉄, 中央駅\"\n"
        "transfer,4,25,D7003A,港方面\n");
    QCOMPARE(f.problems.size(), 0);
    QCOMPARE(f.colour, 0x00873C);
    QVERIFY(f.white);
    QCOMPARE(f.transfers.size(), 2);
    QCOMPARE(f.transfers[1].size(), 2);
    QCOMPARE(f.transfers[1][0].line, QStringLiteral("JR線"));
    QCOMPARE(f.transfers[1][0].colour, 0x1E50A2);
    QCOMPARE(f.transfers[1][0].text, QStringLiteral("中央駅 JR線・地下鉄のりかえ"));
    QCOMPARE(f.transfers[1][1].colour, -1);
    QCOMPARE(f.transfers[1][1].text, QStringLiteral("地下鉄, 中央駅"));
    QCOMPARE(f.transfers[4][0].colour, 0xD7003A);
    QVERIFY(!parseSideFile("style,dark\n").white);
    QVERIFY(!parseSideFile("").white);
    QCOMPARE(parseSideFile("").colour, -1);
  }

  // Bad colour, style and transfer lines: named by line and column, the rest kept.
  void badColourStyleTransfer_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("colour of five digits") << QByteArray("stop,1,いち\ncolour,#12345\n") << 2 << 2;
    QTest::newRow("colour not hexadecimal") << QByteArray("stop,1,いち\ncolour,#12345G\n") << 2 << 2;
    QTest::newRow("colour with a sign") << QByteArray("stop,1,いち\ncolour,+12345\n") << 2 << 2;
    QTest::newRow("colour twice") << QByteArray("colour,#000000\ncolour,#FFFFFF\n") << 2 << 1;
    QTest::newRow("style unknown") << QByteArray("stop,1,いち\nstyle,blue\n") << 2 << 2;
    QTest::newRow("transfer without a line") << QByteArray("stop,1,いち\ntransfer,1,,#000000,x\n") << 2 << 3;
    QTest::newRow("transfer colour bad") << QByteArray("stop,1,いち\ntransfer,1,JR,red,x\n") << 2 << 4;
    QTest::newRow("transfer row 0") << QByteArray("stop,1,いち\ntransfer,0,JR,,x\n") << 2 << 2;
    QTest::newRow("seventh transfer at a stop")
        << QByteArray("transfer,1,a\ntransfer,1,b\ntransfer,1,c\ntransfer,1,d\ntransfer,1,e\ntransfer,1,f\n"
                      "transfer,1,g\n")
        << 7 << 1;
  }
  void badColourStyleTransfer() {
    QFETCH(QByteArray, csv);
    const SideFile f = parseSideFile(csv);
    QCOMPARE(f.problems.size(), 1);
    QTEST(f.problems[0].line, "line");
    QTEST(f.problems[0].column, "column");
  }

  // Each bad file: the line and column named first, and what of the file survives.
  void badLines_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("stopsKept");
    QTest::addColumn<int>("icKept");
    const QByteArray good = "stop,1,いち,One\n";
    QTest::newRow("unknown kind") << good + "stp,2,に,Two\n" << 2 << 1 << 1 << 0;
    QTest::newRow("row not a number") << good + "stop,x,に,Two\n" << 2 << 2 << 1 << 0;
    QTest::newRow("row 0") << good + "stop,0,に\n" << 2 << 2 << 1 << 0;
    QTest::newRow("row 302") << good + "stop,302,に\n" << 2 << 2 << 1 << 0;
    QTest::newRow("row missing") << good + "stop\n" << 2 << 2 << 1 << 0;
    QTest::newRow("reading in kanji") << good + "stop,2,二丁目,Two\n" << 2 << 3 << 1 << 0;
    QTest::newRow("too many fields") << good + "stop,2,に,Two,二,이,extra\n" << 2 << 7 << 1 << 0;
    QTest::newRow("same row twice: first kept") << good + "stop,1,いち,Again\n" << 2 << 2 << 1 << 0;
    QTest::newRow("IC fare not a number") << good + "ic,1,170,abc,190\n" << 2 << 4 << 1 << 0;
    QTest::newRow("IC fare below -1") << good + "ic,1,170,-5\n" << 2 << 4 << 1 << 0;
    QTest::newRow("more than 150 IC fares") << good + "ic,1" + QByteArray(",1").repeated(151) + "\n"
                                            << 2 << 153 << 1 << 0;
    QTest::newRow("text after a closing quote") << good + "stop,2,\"に\"x,Two\n" << 2 << 3 << 1 << 0;
    QTest::newRow("quote never closed") << good + "ic,2,1\nstop,3,\"さん,Three\n" << 3 << 3 << 1 << 1;
    QTest::newRow("bad UTF-8") << good + "stop,2,\xff\xfe,Two\n" << 2 << 3 << 1 << 0;
    QTest::newRow("destination twice") << "destination,A\r\n" + good + "destination,B\r\n" << 3 << 1 << 1 << 0;
    QTest::newRow("child fare not a number") << good + "child,abc\n" << 2 << 2 << 1 << 0;
    QTest::newRow("child fare 0") << good + "child,0\n" << 2 << 2 << 1 << 0;
    QTest::newRow("child fare missing") << good + "child\n" << 2 << 2 << 1 << 0;
    QTest::newRow("child with a second fare") << good + "child,110,120\n" << 2 << 3 << 1 << 0;
    QTest::newRow("child twice") << "child,110\n" + good + "child,120\n" << 3 << 1 << 1 << 0;
    QTest::newRow("the line of a record after a quoted line break")
        << QByteArray("stop,1,いち,\"One\nmore\"\nstop,2,に,Two,,,x\n") << 3 << 7 << 1 << 0;
  }
  void badLines() {
    QFETCH(QByteArray, csv);
    const SideFile f = parseSideFile(csv);
    QVERIFY(!f.problems.isEmpty());
    QTEST(f.problems.first().line, "line");
    QTEST(f.problems.first().column, "column");
    QTEST(int(f.stops.size()), "stopsKept");
    QTEST(int(f.ic.size()), "icKept");
    QCOMPARE(f.stops.value(1).name[En],
             csv.contains("One\nmore") ? QStringLiteral("One\nmore") : QStringLiteral("One"));
    const QString message = f.problems.first().message();
    QVERIFY2(message.startsWith(
                 QStringLiteral("%1行目 %2列目: ").arg(f.problems.first().line).arg(f.problems.first().column)),
             qPrintable(message));
  }

  // A quote left open takes the rest of the file: the message says which lines are lost.
  void quoteLeftOpen_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stopsKept");
    const QString open = QStringLiteral("2行目 3列目: 引用符 \" が閉じられていません");
    QTest::newRow("LF") << QByteArray("stop,1,いち,One\nstop,2,\"に,Two\nstop,3,さん,Three\nstop,4,よん,Four\n")
                        << open + QStringLiteral(": 2行目から最後 (4行目) までの 3 行を使いません") << 1;
    QTest::newRow("CR LF, no last line end")
        << QByteArray("stop,1,いち,One\r\nstop,2,\"に,Two\r\n\r\nstop,4,よん,Four")
        << open + QStringLiteral(": 2行目から最後 (4行目) までの 3 行を使いません") << 1;
    QTest::newRow("on the last line") << QByteArray("stop,1,いち,One\nstop,2,\"に,Two\n") << open << 1;
  }
  void quoteLeftOpen() {
    QFETCH(QByteArray, csv);
    const SideFile f = parseSideFile(csv);
    QCOMPARE(f.problems.size(), 1);
    QTEST(f.problems[0].message(), "message");
    QTEST(int(f.stops.size()), "stopsKept");
  }

  // The child fare of a flat-fare route: read with a spreadsheet's padding, the first of two kept;
  // against a graded route (no flat fare) it is dropped and named by its line.
  void childFare() {
    SideFile f = parseSideFile("stop,1,いち\nchild,120,,\nchild,130\n");
    QCOMPARE(f.child, 120);
    QCOMPARE(f.problems.size(), 1);
    checkChildFare(f, 250);
    QCOMPARE(f.child, 120);
    QCOMPARE(f.problems.size(), 1);
    checkChildFare(f, 0);
    QCOMPARE(f.child, 0);
    QCOMPARE(f.problems.size(), 2);
    QVERIFY2(f.problems[0].message().startsWith(QStringLiteral("2行目: child は均一運賃")),
             qPrintable(f.problems[0].message()));
  }

  void destinationTwiceKeepsFirst() {
    const SideFile f = parseSideFile("destination,A\ndestination,B\n");
    QCOMPARE(f.destination[Ja], QStringLiteral("A"));
  }

  void missingAndUnreadable() {
    QVERIFY(readSideFile(QStringLiteral("no/such/12lcd.csv")).problems.isEmpty());
    const SideFile dir = readSideFile(QStringLiteral("."));  // a folder by that name cannot be read
    QCOMPARE(dir.problems.size(), 1);
  }

  // The sample routes' side files: read without a fault, a stop line for every stop; the Chinese
  // names in simplified characters (none of the Japanese forms listed), the Korean ones in Hangul.
  void samples_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("allLanguages");
    QTest::addColumn<bool>("ic");
    QTest::newRow("12") << "12" << 12 << true << false;
    QTest::newRow("305") << "305" << 22 << false << false;
    QTest::newRow("51") << "51" << 36 << false << true;
  }
  void samples() {
    QFETCH(QString, route);
    QFETCH(int, stops);
    QFETCH(bool, allLanguages);
    QFETCH(bool, ic);
    const SideFile f = readSideFile(QStringLiteral(TARVEL_SOURCE_DIR "/samples/") + route + QStringLiteral("lcd.csv"));
    for (const SideProblem& p : f.problems) qWarning("%s", qPrintable(p.message()));
    QCOMPARE(f.problems.size(), 0);
    QCOMPARE(f.stops.size(), stops);
    QCOMPARE(f.stops.lastKey(), stops);
    QVERIFY(!f.destination[Ja].isEmpty() && !f.destination[En].isEmpty());
    QCOMPARE(f.hasIc(), ic);
    if (ic) QCOMPARE(f.ic.size(), stops);
    // Japanese forms that simplified Chinese writes otherwise (駅 站, 県 县, 館 馆, 東 东, 橋 桥, 緑 绿,
    // 園 园, 団 团, 庁 厅 ...), and kana.
    const QString japaneseOnly = QStringLiteral("駅県館東橋緑園団庁役ノヶ");
    for (auto it = f.stops.begin(); it != f.stops.end(); ++it) {
      const StopText& s = it.value();
      QVERIFY2(!s.reading.isEmpty() && !s.name[En].isEmpty(), qPrintable(QString::number(it.key())));
      if (!allLanguages) continue;
      QVERIFY(!s.name[Zh].isEmpty() && !s.name[Ko].isEmpty());
      for (QChar c : s.name[Zh]) {
        QVERIFY2(!japaneseOnly.contains(c), qPrintable(s.name[Zh]));
        QVERIFY2(c.unicode() < 0x3040 || c.unicode() > 0x30FF, qPrintable(s.name[Zh]));
      }
      for (QChar c : s.name[Ko])
        QVERIFY2((c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) || c.isDigit() || c == QLatin1Char(' '),
                 qPrintable(s.name[Ko]));
    }
  }

  void templateReadsBack() {
    std::vector<FareRow> rows(3);
    rows[0].StopName = QStringLiteral("中央駅前");
    rows[1].StopName = QStringLiteral("本町, 二丁目");
    rows[2].StopName = QStringLiteral("#終点");
    for (int r = 0; r < 3; ++r) {
      rows[r].SeiriNum = int16_t(r + 1);
      for (int t = 1; t <= r + 1; ++t) rows[r].Col[t] = int16_t(170 + 10 * (r + 1 - t));
    }
    const QByteArray tpl = sideTemplate(rows);
    const SideFile f = parseSideFile(tpl);
    QCOMPARE(f.problems.size(), 0);
    QCOMPARE(f.destination[Ja], QStringLiteral("#終点"));
    QCOMPARE(f.stops.keys(), (QList<int>{1, 2, 3}));
    QVERIFY(!f.hasIc());  // the IC lines start commented out
    // Uncommenting an IC line gives the row's cash fares as its IC fares.
    QByteArray uncommented = tpl;
    uncommented.replace("#ic,3,", "ic,3,");
    QCOMPARE(parseSideFile(uncommented).ic.value(3), (QVector<int16_t>{190, 180, 170}));
  }
};

QTEST_APPLESS_MAIN(TestLcdSideFile)
#include "tst_LcdSideFile.core.moc"
