// The feed import's core over small hand-made feeds: the CSV reader, fare lookup, board names, both
// readings layouts, ticket sharing, refusals, and the announcement and side files it builds.
#include <QtTest>
#include <QBuffer>
#include <QTemporaryDir>
#include <random>

#include "import/FeedFixture.h"
#include "import/GtfsCsv.h"
#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"
#include "autorun/Timing.h"
#include "lcd/LcdSideFile.h"
#include "platform/ShiftJis.h"
#include "sound/TapeFile.h"

namespace {
// Records as "a|b|c", one a line.
QString records(const QByteArray& csv, QString* error = nullptr) {
  gtfs::Header h;
  QStringList out{h.names.join(QLatin1Char('|'))};
  QString e;
  const bool ok = gtfs::readCsv(
      csv, h,
      [&](const gtfs::Record& r) {
        QStringList fields;
        for (int i = 0; i < r.size(); ++i) fields << r.value(i);
        out << fields.join(QLatin1Char('|'));
        return true;
      },
      e);
  out[0] = h.names.join(QLatin1Char('|'));
  if (error) *error = e;
  return ok ? out.join(QLatin1Char('\n')) : QStringLiteral("ERROR");
}

gtfsimport::Result importOf(const feedfix::Spec& spec, bool replace = false) {
  gtfs::Feed feed;
  if (!feedfix::load(feedfix::files(spec), feed)) return {};
  gtfsimport::Options o;
  o.replace = replace;
  return gtfsimport::build(feed, QStringLiteral("T1"), o);
}

// The fare of each ride, boarding stop by boarding stop (i < j), read off the table: the cell of
// stop i's ticket in stop j's row.
QList<int> rides(const gtfsimport::Result& r) {
  QList<int> out;
  for (int i = 0; i + 1 < int(r.rows.size()); ++i) {
    if (!r.stops[i].boarding) continue;
    for (int j = i + 1; j < int(r.rows.size()); ++j) out << r.rows[j].Col[size_t(r.rows[i].SeiriNum)];
  }
  return out;
}

QStringList names(int n) {
  QStringList s;
  for (int i = 1; i <= n; ++i) s << QStringLiteral("停留所%1").arg(i);
  return s;
}
}  // namespace

class TestGtfsImport : public QObject {
  Q_OBJECT
 private slots:
  void csv_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("expected");
    QTest::newRow("BOM and CR LF") << QByteArray("\xEF\xBB\xBFid,name\r\n1,a\r\n2,b\r\n") << "id|name\n1|a\n2|b";
    QTest::newRow("LF, no final line end") << QByteArray("id,name\n1,a") << "id|name\n1|a";
    QTest::newRow("CR alone ends a line") << QByteArray("id,name\r1,a\r2,b") << "id|name\n1|a\n2|b";
    QTest::newRow("quoted comma") << QByteArray("id,name\n1,\"a,b\"\n") << "id|name\n1|a,b";
    QTest::newRow("doubled quote") << QByteArray("id,name\n1,\"say \"\"hi\"\"\"\n") << "id|name\n1|say \"hi\"";
    QTest::newRow("line end inside quotes") << QByteArray("id,name\n1,\"a\r\nb\"\n2,c\n") << "id|name\n1|a\r\nb\n2|c";
    QTest::newRow("blank lines skipped") << QByteArray("id,name\n\n1,a\n\r\n\n2,b\n") << "id|name\n1|a\n2|b";
    QTest::newRow("blanks around bare fields go, quoted stay")
        << QByteArray("id , name\n 1 , 139.6 ,\" x \"\n") << "id|name\n1|139.6| x ";
    QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n1,,3\n") << "a|b|c\n||\n1||3";
    QTest::newRow("ideographic spaces around bare fields go")
        << QByteArray("id,name\n\xE3\x80\x80\xE7\x9F\xA2\xE5\x90\x91\xE3\x80\x80,\" \xE3\x80\x80\"\n")
        << "id|name\n矢向| \u3000";
    QTest::newRow("a line of ideographic spaces is blank") << QByteArray("id\n\xE3\x80\x80\n1\n") << "id\n1";
    QTest::newRow("blanks of both kinds around bare fields, no quote on the line")
        << QByteArray("id,name\n\xE3\x80\x80 a\t\xE3\x80\x80 ,\t b \xE3\x80\x80" "c \xE3\x80\x80\n")
        << "id|name\na|b \u3000c";
    QTest::newRow("a CR of its own among LF lines") << QByteArray("id,name\n1,a\r2,b\n3,c\n") << "id|name\n1|a\n2|b\n3|c";
    QTest::newRow("a line of blanks and a line of commas") << QByteArray("a,b\n \t \n,\n") << "a|b\n|";
    QTest::newRow("after the closing quote") << QByteArray("id,name\n\"a\" x ,b\n") << "id|name\nax|b";
  }
  // Whole, and fed in pieces cut wherever the feed reader cuts them (after any byte below 0x40),
  // the records are the same.
  void csv() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, expected);
    QCOMPARE(records(csv), expected);
    QByteArrayView body(csv);
    if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
    for (qsizetype step = 1; step <= 3; ++step) {
      gtfs::Header h;
      QString error;
      QStringList out;
      gtfs::CsvParser parser(
          h,
          [&](const gtfs::Record& r) {
            QStringList fields;
            for (int i = 0; i < r.size(); ++i) fields << r.value(i);
            out << fields.join(QLatin1Char('|'));
            return true;
          },
          error, false);
      qsizetype from = 0, seen = 0;
      for (qsizetype i = 1; i <= body.size(); ++i)
        if (static_cast<unsigned char>(body[i - 1]) < 0x40 && ++seen % step == 0) {
          QVERIFY(parser.feed(body.data() + from, size_t(i - from)));
          from = i;
        }
      QVERIFY(parser.feed(body.data() + from, size_t(body.size() - from)));
      QVERIFY(parser.finish());
      out.prepend(h.names.join(QLatin1Char('|')));
      QCOMPARE(out.join(QLatin1Char('\n')), expected);
    }
  }

  // Trips by the day they run. T1, T3 (weekdays of 2025) and T5 (Saturdays) run stops 1-2-3, T2
  // (Saturdays) 1-2, T4 (only 2025/05/05, a Monday, from calendar_dates) 2-3; that Monday the
  // weekday service is taken off. T1 runs every ten minutes from 7:00 to 9:00.
  static QMap<QString, QByteArray> serviceFeed() {
    QMap<QString, QByteArray> f;
    f["routes.txt"] = "route_id,route_short_name\nR1,1\n";
    f["stops.txt"] = "stop_id,stop_name\nS1,一\nS2,二\nS3,三\n";
    f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,WK,T1,三\nR1,SA,T2,二\nR1,WK,T3,三\n"
                     "R1,SP,T4,三\nR1,SA,T5,三\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    const std::pair<const char*, QList<int>> trips[] = {
        {"T1", {1, 2, 3}}, {"T2", {1, 2}}, {"T3", {1, 2, 3}}, {"T4", {2, 3}}, {"T5", {1, 2, 3}}};
    for (const auto& [id, stops] : trips)
      for (int k = 0; k < stops.size(); ++k)
        times += QByteArray(id) + ",7:0" + QByteArray::number(k) + ":00,7:0" + QByteArray::number(k) + ":00,S" +
                 QByteArray::number(stops[k]) + "," + QByteArray::number(k + 1) + "\n";
    f["stop_times.txt"] = times;
    f["calendar.txt"] =
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
        "WK,1,1,1,1,1,0,0,20250101,20251231\nSA,0,0,0,0,0,1,0,20250101,20251231\n";
    f["calendar_dates.txt"] = "service_id,date,exception_type\nWK,20250505,2\nSP,20250505,1\n";
    f["frequencies.txt"] = "trip_id,start_time,end_time,headway_secs\nT1,07:00:00,09:00:00,600\n";
    f["fare_attributes.txt"] = "fare_id,price,currency_type\nF,200,JPY\n";
    return f;
  }
  void serviceDays_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("expected");  // each pattern's trip and trip count
    QTest::newRow("any day") << "" << "T1x3 T2x1 T4x1";
    QTest::newRow("平日") << "平日" << "T1x2 T4x1";
    QTest::newRow("土曜") << "土曜" << "T5x1 T2x1";
    QTest::newRow("休日") << "休日" << "";
    QTest::newRow("the Monday off") << "20250505" << "T4x1";
    QTest::newRow("a Tuesday") << "20250506" << "T1x2";
    QTest::newRow("a Saturday") << "20250510" << "T5x1 T2x1";
    QTest::newRow("after the calendar ends") << "20260105" << "";
  }
  void serviceDays() {
    QFETCH(QString, day);
    QFETCH(QString, expected);
    gtfs::Feed feed;
    QVERIFY(feedfix::load(serviceFeed(), feed));
    const std::optional<gtfs::ServiceDay> d = gtfs::ServiceDay::parse(day);
    QVERIFY(d);
    // The list is made from what is kept once the feed is listed, as the dialog keeps it.
    gtfs::keepListable(feed);
    QStringList got;
    for (const gtfs::Pattern& p : gtfs::patterns(feed, "R1", *d)) {
      got << p.tripId + "x" + QString::number(p.trips);
      QCOMPARE(p.interval, p.tripId == "T1" ? QStringLiteral("7:00-9:00 10分間隔") : QString());
      const gtfsimport::Result r = gtfsimport::build(feed, p.tripId);
      QVERIFY2(r.ok && int(r.rows.size()) == p.stopIds.size(), qPrintable(p.tripId + r.errors.join(' ')));
    }
    QCOMPARE(got.join(' '), expected);
  }
  void serviceDayParsing() {
    QVERIFY(!gtfs::ServiceDay::parse("2025-05-05"));
    QVERIFY(!gtfs::ServiceDay::parse("20250230"));
    QVERIFY(!gtfs::ServiceDay::parse("日曜"));
    QCOMPARE(gtfs::ServiceDay::parse("20250505")->label(), QStringLiteral("2025/05/05"));
  }

  // route_color goes into the LCD's side file as the route box's colour; a value that is not six
  // hex digits is left out (the board keeps its own colour).
  void routeColourForTheLcd_data() {
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<int>("colour");
    QTest::newRow("lower case") << QByteArray("1a2b3c") << 0x1A2B3C;
    QTest::newRow("upper case") << QByteArray("E60012") << 0xE60012;
    QTest::newRow("a name") << QByteArray("red") << -1;
    QTest::newRow("with #") << QByteArray("#E60012") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
  }
  void routeColourForTheLcd() {
    QFETCH(QByteArray, given);
    QFETCH(int, colour);
    auto f = feedfix::files({{"一", "二", "三"}, {}, "F,200,JPY,0,0\n"});
    f["routes.txt"] = "route_id,route_short_name,route_color\nR1,101," + given + "\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, "T1");
    QVERIFY(r.ok);
    const lcd::SideFile side = lcd::parseSideFile(r.lcd);
    QVERIFY(side.problems.isEmpty());
    QCOMPARE(side.colour, colour);
  }

  // Other routes at the trip's stops become the LCD board's connections: at the stop itself or at
  // another stop of its station, once per route however many trips it runs, never the route itself.
  void connectionsForTheLcd() {
    auto f = feedfix::files({{"一", "二", "三"}, {}, "F,200,JPY,0,0\n"});
    f["routes.txt"] = "route_id,route_short_name,route_long_name,route_color\n"
                      "R1,101,Test route,\nR2,25,駅前線,00aa00\nR3,,循環線,\n";
    // S3 and S9 are two stops of station P3.
    f["stops.txt"] = "stop_id,stop_name,zone_id,parent_station\nS1,一,S1,\nS2,二,S2,\nS3,三,S3,P3\n"
                     "S9,三 (のりば2),S9,P3\nS8,八,S8,\nP3,三,,\n";
    f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1,三\nR1,S,T5,二\nR2,S,T2,八\n"
                     "R2,S,T3,八\nR3,S,T4,八\n";
    QByteArray times = f["stop_times.txt"];
    times += "T5,07:00:00,07:00:00,S1,1\nT5,07:01:00,07:01:00,S2,2\n"
             "T2,07:00:00,07:00:00,S2,1\nT2,07:05:00,07:05:00,S8,2\n"
             "T3,08:00:00,08:00:00,S2,1\nT3,08:05:00,08:05:00,S8,2\n"
             "T4,07:00:00,07:00:00,S9,1\nT4,07:05:00,07:05:00,S8,2\n";
    f["stop_times.txt"] = times;
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, "T1");
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    const lcd::SideFile side = lcd::parseSideFile(r.lcd);
    QVERIFY(side.problems.isEmpty());
    auto at = [&](int row) {
      QStringList out;
      for (const lcd::Transfer& t : side.transfers.value(row))
        out << QStringLiteral("%1|%2|%3").arg(t.line).arg(t.colour, 0, 16).arg(t.text);
      return out.join(QLatin1Char(' '));
    };
    QCOMPARE(at(1), QString());
    QCOMPARE(at(2), QStringLiteral("25|aa00|駅前線"));
    QCOMPARE(at(3), QStringLiteral("循環線|-1|"));
  }

  // Before a route's fare file is replaced: the stop renamed and every fare cell that changes.
  void changesToTheFileThere() {
    QTemporaryDir dir;
    const gtfsimport::Result first = importOf({{"一", "二", "三"}, {}, "F,200,JPY,0,0\n"});
    QString error;
    QVERIFY2(gtfsimport::write(first, "5", dir.path(), dir.path(), error), qPrintable(error));
    QCOMPARE(gtfsimport::changes(first, "5", dir.path()), QStringList());
    QCOMPARE(gtfsimport::changes(first, "6", dir.path()), QStringList());  // nothing there
    // Every file the import wrote is named in the question before it is replaced.
    QCOMPARE(gtfsimport::existingFiles("5", dir.path(), dir.path()).join(' '),
             QStringLiteral("5.hy3 5jikoku.csv 5lcd.csv 5stops.csv 5tp.csv 5yomi.csv"));
    const gtfsimport::Result second = importOf({{"一", "仁", "三"}, {}, "F,230,JPY,0,0\n"});
    QCOMPARE(gtfsimport::changes(second, "5", dir.path()),
             (QStringList{QStringLiteral("停留所 2: 二 → 仁"),
                          QStringLiteral("運賃表で変わる欄 3 (停留所 1 (一) の整理券 1 の運賃 200 → 230、"
                                         "停留所 2 (仁) の整理券 1 の運賃 200 → 230、停留所 3 (三) の整理券 1 の運賃 200 → 230)")}));
    const gtfsimport::Result longer = importOf({{"一", "二", "三", "四"}, {}, "F,200,JPY,0,0\n"});
    QCOMPARE(gtfsimport::changes(longer, "5", dir.path()).mid(0, 2),
             (QStringList{QStringLiteral("停留所の数: 3 → 4"), QStringLiteral("停留所 4: (なし) → 四")}));
  }

  // stop_times.txt is read a piece at a time: a file of several pieces whose only byte that is not
  // UTF-8 comes in its last piece is read again whole as code page 932, nothing kept twice; every
  // row lands on its trip, in stop_sequence order, its stop and headsign kept once.
  void largeFileReadInPieces() {
    constexpr int kTrips = 2000, kStops = 25;
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,stop_headsign\n";
    QByteArray stops = "stop_id,stop_name\n";
    for (int s = 0; s < kStops; ++s) stops += "S" + QByteArray::number(s) + ",stop" + QByteArray::number(s) + "\n";
    for (int t = 0; t < kTrips; ++t) {
      const QByteArray id = "trip_with_a_long_identifier_" + QByteArray::number(t);
      trips += "R1,S," + id + ",x\n";
      // Written from the last stop back, as a feed may: the reader puts them in order.
      for (int k = kStops - 1; k >= 0; --k)
        times += id + ",07:" + QByteArray::number(10 + k) + ":00,07:" + QByteArray::number(10 + k) + ":30,S" +
                 QByteArray::number(k) + "," + QByteArray::number(k + 1) + "," +
                 (t == kTrips - 1 && k == 0 ? QByteArray("\x96\xEE\x8C\xFC") : QByteArray()) + "\n";
    }
    QVERIFY(times.size() > 2 * (1 << 20));  // more than two pieces
    QMap<QString, QByteArray> f{{"routes.txt", "route_id,route_short_name\nR1,1\n"},
                                {"trips.txt", trips},
                                {"stops.txt", stops},
                                {"stop_times.txt", times}};
    QTemporaryDir dir;
    QVERIFY(feedfix::write(f, dir.path()));
    auto folder = gtfs::folderFiles(dir.path());
    auto memory = gtfs::memoryFiles(f);
    for (gtfs::FeedFiles* src : {folder.get(), memory.get()}) {
      gtfs::Feed feed;
      QStringList errors;
      QVERIFY2(gtfs::loadFeed(*src, feed, errors), qPrintable(errors.join('\n')));
      QCOMPARE(feed.cp932Files, QStringList{"stop_times.txt"});
      QCOMPARE(feed.stopIds.size(), qsizetype(kStops));
      QCOMPARE(feed.headsigns, QStringList{QStringLiteral("矢向")});
      QCOMPARE(feed.stopTimes.size(), size_t(kTrips));
      for (int t : {0, 1, kTrips / 2, kTrips - 1}) {
        const auto& st = feed.timesOf("trip_with_a_long_identifier_" + QString::number(t));
        QCOMPARE(st.size(), size_t(kStops));
        for (int k = 0; k < kStops; ++k) {
          QCOMPARE(st[size_t(k)].sequence, k + 1);
          QCOMPARE(feed.stopIdOf(st[size_t(k)]), "S" + QString::number(k));
          QCOMPARE(st[size_t(k)].arrival, 7 * 3600 + (10 + k) * 60);
          QCOMPARE(st[size_t(k)].departure, 7 * 3600 + (10 + k) * 60 + 30);
        }
        QCOMPARE(feed.headsignOf(st[0]), t == kTrips - 1 ? QStringLiteral("矢向") : QString());
      }
    }
  }

  // stop_times.txt of many stretches, as each kind of line end: rows left out (named by their line
  // however far down), quoted headsigns holding a line end, a trip whose rows resume near the
  // end, rows of a trip trips.txt lacks (their stop is not kept) and Japanese headsigns. The
  // expected rows, stop ids and headsigns (in the order first met) come from the test's own
  // model of the file it writes.
  void largeStopTimesAsWritten_data() {
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
  }
  void largeStopTimesAsWritten() {
    QFETCH(QByteArray, eol);
    constexpr int kTrips = 5000, kStops = 20;
    struct Row {
      QString trip, stop, headsign;
      int sequence, time;
    };
    QMap<QString, QList<Row>> expected;  // by trip, in stop_sequence order
    QStringList stopOrder, headOrder, warnings;
    QByteArray trips = "route_id,service_id,trip_id\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,stop_headsign" + eol;
    int line = 1;
    QList<QByteArray> later;  // the second half of trip T0500, written at the end
    auto row = [&](const QString& trip, int k, const QString& head, bool known, bool late = false) {
      const QString stop = QStringLiteral("S%1").arg((trip.mid(1).toInt() * 7 + k * 13) % 997);
      const int time = 6 * 3600 + trip.mid(1).toInt() % 600 * 60 + k * 90;
      const QString clock = QStringLiteral("%1:%2:%3")
                                .arg(time / 3600, 2, 10, QLatin1Char('0'))
                                .arg(time / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(time % 60, 2, 10, QLatin1Char('0'));
      QString quoted = head;
      if (head.contains('\n')) quoted = '"' + head + '"';
      const QByteArray text = (trip + ',' + clock + ',' + clock + ',' + stop + ',' + QString::number(k + 1) + ',' +
                               quoted)
                                  .toUtf8() +
                              eol;
      if (late) {
        later << text;
        return;
      }
      times += text;
      line += 1 + int(head.count('\n'));
      if (!known) return;
      if (!stopOrder.contains(stop)) stopOrder << stop;
      if (!head.isEmpty() && !headOrder.contains(head)) headOrder << head;
      expected[trip] << Row{trip, stop, head, k + 1, time};
    };
    auto skipped = [&](const QByteArray& trip) {
      times += trip + ",07:00:00,07:00:00,S1,," + eol;  // no stop_sequence
      ++line;
      warnings << QStringLiteral("stop_times.txt %1 行目: trip_id か stop_sequence がないため読み飛ばしました").arg(line);
    };
    for (int t = 0; t < kTrips; ++t) {
      const QString id = QStringLiteral("T%1").arg(t, 4, 10, QLatin1Char('0'));
      trips += "R1,S," + id.toUtf8() + "\n";
      if (t == 10 || t == 2600 || t == 3900 || t == kTrips - 2) skipped(id.toUtf8());
      if (t == 900)  // a trip trips.txt lacks, its stop met nowhere else
        times += "GHOST,08:00:00,08:00:00,S_GHOST,1," + eol, ++line;
      for (int k = 0; k < kStops; ++k) {
        // Over a megabyte of rows whose headsign holds a line end: some piece and some stretch
        // ends inside the quotes.
        const QString head = t >= 1500 && t < 3500   ? QStringLiteral("上り\n快速")
                             : t >= 4000 && t < 4010 ? QStringLiteral("矢向")
                                                     : QString();
        row(id, k, head, true, t == 500 && k >= 10);
      }
    }
    for (const QByteArray& text : later) times += text;
    // The resumed rows come last in the file: their stops are met last.
    for (int k = 10; k < kStops; ++k) {
      const QString stop = QStringLiteral("S%1").arg((500 * 7 + k * 13) % 997);
      if (!stopOrder.contains(stop)) stopOrder << stop;
      expected["T0500"] << Row{"T0500", stop, QString(), k + 1, 6 * 3600 + 500 % 600 * 60 + k * 90};
    }
    QVERIFY(times.size() > 3 * (1 << 20));
    QMap<QString, QByteArray> f{{"routes.txt", "route_id,route_short_name\nR1,1\n"},
                                {"trips.txt", trips},
                                {"stops.txt", "stop_id,stop_name\nS1,a\n"},
                                {"stop_times.txt", times}};
    QTemporaryDir dir;
    QVERIFY(feedfix::write(f, dir.path()));
    auto folder = gtfs::folderFiles(dir.path());
    auto memory = gtfs::memoryFiles(f);
    for (gtfs::FeedFiles* src : {folder.get(), memory.get()}) {
      gtfs::Feed feed;
      QStringList errors;
      QVERIFY2(gtfs::loadFeed(*src, feed, errors), qPrintable(errors.join('\n')));
      QCOMPARE(feed.warnings, warnings);
      QCOMPARE(feed.stopIds, stopOrder);
      QCOMPARE(feed.headsigns, headOrder);
      for (int t = 0; t < kTrips; ++t) {
        const QString id = QStringLiteral("T%1").arg(t, 4, 10, QLatin1Char('0'));
        const auto& st = feed.timesOf(id);
        const QList<Row>& want = expected[id];
        QCOMPARE(st.size(), size_t(want.size()));
        for (int k = 0; k < want.size(); ++k) {
          const gtfs::StopTime& s = st[size_t(k)];
          if (s.sequence != want[k].sequence || feed.stopIdOf(s) != want[k].stop || s.arrival != want[k].time ||
              feed.headsignOf(s) != want[k].headsign)
            QFAIL(qPrintable(QStringLiteral("%1 row %2: %3 %4 %5 %6").arg(id).arg(k).arg(s.sequence).arg(
                feed.stopIdOf(s)).arg(s.arrival).arg(feed.headsignOf(s))));
        }
      }
    }
  }

  // A large file of random records (quoted fields holding separators, quotes and line ends in some
  // stretches, none in others, a few of a hundred kilobytes; every kind of line end, blank lines,
  // blanks of both kinds, stray quotes) reads record for record and line for line the same on
  // worker threads as in one pass.
  void parallelReadingIsTheSameAsOnePass() {
    std::mt19937 random(2112);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const QList<QByteArray> words = {"a", "Z9", "35.5", "\xE7\x9F\xA2\xE5\x90\x91", " ", "\xE3\x80\x80", "\t", "-"};
    const QList<QByteArray> ends = {"\n", "\n", "\n", "\r\n", "\r"};
    QByteArray file = "h1,h2,h3\n";
    while (file.size() < 5 * (1 << 20)) {
      const bool quotes = file.size() / (300 << 10) % 2 == 1;  // 300 KB stretches with, then without
      if (pick(50) == 0) file += ends[pick(ends.size())];      // a blank line
      if (file.size() / (1 << 20) != (file.size() + 64) / (1 << 20)) {
        // Now and then a quoted field of a hundred kilobytes of lines, with no quote in them.
        file += "\"";
        for (int k = 0; k < 2000; ++k) file += "long quoted line, " + QByteArray::number(k) + ends[pick(ends.size())];
        file += "\"" + ends[0];
      }
      const int fields = 1 + pick(5);
      for (int f = 0; f < fields; ++f) {
        if (f) file += ',';
        if (quotes && pick(4) == 0) {
          QByteArray q = "\"";
          for (int k = pick(6); k > 0; --k) {
            const int c = pick(8);
            q += c == 0 ? QByteArray("\"\"") : c == 1 ? QByteArray(",") : c == 2 ? ends[pick(ends.size())] : words[pick(words.size())];
          }
          file += q + "\"";
          if (pick(10) == 0) file += " x";  // after the closing quote
        } else {
          for (int k = pick(4); k > 0; --k) file += words[pick(words.size())];
          if (quotes && pick(40) == 0) file += "5\"";  // a quote inside a bare field
        }
      }
      file += ends[pick(ends.size())];
    }
    auto reopen = [&](QString&) -> std::unique_ptr<QIODevice> {
      auto b = std::make_unique<QBuffer>();
      b->setData(file);
      b->open(QIODevice::ReadOnly);
      return b;
    };
    auto text = [](const gtfs::Record& r) {
      QStringList fields;
      for (int i = 0; i < r.size(); ++i) fields << r.value(i);
      return fields.join(QLatin1Char('|'));
    };
    QStringList once, parallel;
    gtfs::Header h1, h2;
    bool cp932 = false;
    QString error;
    QVERIFY2(gtfs::readFeedCsv(
                 reopen, 1 << 30, h1, [] {},
                 [&](const gtfs::Record& r) {
                   once << QString::number(r.line) + ':' + text(r);
                   return true;
                 },
                 cp932, error),
             qPrintable(error));
    struct Lines : gtfs::Batch {
      QStringList& out;
      QList<QPair<int, QString>> seen;
      explicit Lines(QStringList& o) : out(o) {}
      void add(const gtfs::Record& r) override {
        QStringList fields;
        for (int i = 0; i < r.size(); ++i) fields << r.value(i);
        seen << qMakePair(r.line, fields.join(QLatin1Char('|')));
      }
      bool fold(int lineOffset, QString&) override {
        for (const auto& [line, t] : seen) out << QString::number(line + lineOffset) + ':' + t;
        return true;
      }
    };
    int batches = 0;
    QVERIFY2(gtfs::readFeedCsvInParallel(
                 reopen, 1 << 30, h2, [] {},
                 [&](bool, size_t) {
                   ++batches;
                   return std::make_unique<Lines>(parallel);
                 },
                 cp932, error),
             qPrintable(error));
    QVERIFY(batches > 10);  // the stretches without quotes went to the workers
    QCOMPARE(h2.names, h1.names);
    QCOMPARE(parallel.size(), once.size());
    for (int i = 0; i < once.size(); ++i)
      if (parallel[i] != once[i]) QFAIL(qPrintable(QStringLiteral("record %1: %2 / %3").arg(i).arg(parallel[i], once[i])));
  }

  // Coordinates of every form are the numbers Qt's own reading of the text gives (the common
  // decimal form is read off the bytes, everything else as text).
  void coordinatesAsQtReadsThem() {
    const QStringList texts = {"35.681236", "0.1", "-0.5", "12", "35.68123599999999999999",
                               "89.99999999999999999", "3.141592653589793238462643383279502884197",
                               "0035.50", "-0", "1e1", "+35.5", ".5", "35.", "0x10", "35,5", "３５.５"};
    QByteArray stops = "stop_id,stop_name,stop_lat,stop_lon\n";
    for (int i = 0; i < texts.size(); ++i)
      stops += "S" + QByteArray::number(i) + ",a,\"" + texts[i].toUtf8() + "\",\"" + texts[i].toUtf8() + "\"\n";
    auto f = feedfix::files({names(3), {}, "F,200,JPY,0,0\n"});
    f["stops.txt"] = stops;
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    for (int i = 0; i < texts.size(); ++i) {
      bool ok = false;
      const double want = texts[i].toDouble(&ok);
      const gtfs::Stop s = feed.stops.value("S" + QString::number(i));
      if (ok && std::fabs(want) <= 90) {
        QVERIFY2(s.lat == want && s.lon == want, qPrintable(texts[i]));  // exactly, not QCOMPARE's near
        QCOMPARE(std::signbit(s.lat), std::signbit(want));
      } else {
        QVERIFY2(std::isnan(s.lat), qPrintable(texts[i]));
      }
    }
  }

  void csvUnclosedQuoteNamesItsLine() {
    QString error;
    QCOMPARE(records("id,name\n1,a\n2,\"b\n3,c\n", &error), QStringLiteral("ERROR"));
    QVERIFY2(error.contains(QStringLiteral("3 行目")), qPrintable(error));
  }

  void shortRecordReadsEmpty() {
    gtfs::Feed feed;
    feedfix::Spec s{names(3), {}, "F,200,JPY,0,0\n"};
    auto f = feedfix::files(s);
    f["stops.txt"] = "stop_id,stop_name,zone_id,location_type\nS1,a\nS2,b,Z\nS3,c\n";
    QVERIFY(feedfix::load(f, feed));
    QCOMPARE(feed.stops.value("S1").zone, QString());
    QCOMPARE(feed.stops.value("S2").zone, QStringLiteral("Z"));
  }

  void missingRequiredFileIsNamed() {
    auto f = feedfix::files({names(3), {}, "F,200,JPY,0,0\n"});
    f.remove("stop_times.txt");
    auto src = gtfs::memoryFiles(f);
    gtfs::Feed feed;
    QStringList errors;
    QVERIFY(!gtfs::loadFeed(*src, feed, errors));
    QVERIFY2(errors.join(' ').contains("stop_times.txt"), qPrintable(errors.join(' ')));
  }

  void stopMissingFromStopsIsNamed() {
    auto f = feedfix::files({names(3), {}, "F,200,JPY,0,0\n"});
    f["stops.txt"] = "stop_id,stop_name\nS2,b\nS3,c\n";  // S1 is not there; S2 keeps the headsign before it
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, "T1");
    QVERIFY(!r.ok);
    QVERIFY2(r.errors.join(' ').contains("\"S1\""), qPrintable(r.errors.join(' ')));
  }

  void fareLookup_data() {
    QTest::addColumn<QByteArray>("fares");
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("expected");  // -1: no fare
    const QByteArray fares = "A,180,JPY,0,0\nB,220,JPY,0,0\nC,150,JPY,0,0\n";
    QTest::newRow("exact rule") << fares << QByteArray("B,R1,Z1,Z2\n") << "R1"
                                << "Z1"
                                << "Z2" << 220;
    QTest::newRow("other route") << fares << QByteArray("B,R2,Z1,Z2\n") << "R1"
                                 << "Z1"
                                 << "Z2" << -1;
    QTest::newRow("empty route matches") << fares << QByteArray("B,,Z1,Z2\n") << "R1"
                                         << "Z1"
                                         << "Z2" << 220;
    QTest::newRow("empty origin matches") << fares << QByteArray("B,R1,,Z2\n") << "R1"
                                          << "Z9"
                                          << "Z2" << 220;
    QTest::newRow("empty destination matches") << fares << QByteArray("A,R1,Z1,\n") << "R1"
                                               << "Z1"
                                               << "Z7" << 180;
    QTest::newRow("lowest of the matching rules") << fares << QByteArray("B,R1,Z1,Z2\nA,,,\nC,R2,Z1,Z2\n") << "R1"
                                                  << "Z1"
                                                  << "Z2" << 180;
    QTest::newRow("direction counts") << fares << QByteArray("B,R1,Z1,Z2\n") << "R1"
                                      << "Z2"
                                      << "Z1" << -1;
    QTest::newRow("rule of an unknown fare") << fares << QByteArray("X,R1,Z1,Z2\n") << "R1"
                                             << "Z1"
                                             << "Z2" << -1;
    QTest::newRow("flat fare: one fare, no rules") << QByteArray("A,210,JPY,0,0\n") << QByteArray() << "R1"
                                                   << "Z1"
                                                   << "Z2" << 210;
    QTest::newRow("several fares, no rules: each applies") << fares << QByteArray() << "R1"
                                                           << "Z1"
                                                           << "Z2" << 150;
    QTest::newRow("decimal price rounds") << QByteArray("A,210.0,JPY,0,0\n") << QByteArray("A,,,\n") << "R1"
                                          << "Z1"
                                          << "Z2" << 210;
  }
  void fareLookup() {
    QFETCH(QByteArray, fares);
    QFETCH(QByteArray, rules);
    QFETCH(QString, route);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, expected);
    gtfs::Feed feed;
    QVERIFY(feedfix::load(feedfix::files({names(2), {}, fares, rules}), feed));
    const std::optional<int> f = gtfsimport::fare(feed, route, from, to);
    QCOMPARE(f.value_or(-1), expected);
  }

  void boardName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ASCII digits") << "川崎駅西口59番のりば"
                                  << ""
                                  << "川崎駅西口";
    QTest::newRow("full-width digit") << "南幸町二丁目１番のりば"
                                      << ""
                                      << "南幸町二丁目";
    QTest::newRow("乗り場 in brackets") << "市役所前（2番乗り場）"
                                        << ""
                                        << "市役所前";
    QTest::newRow("のりば then letter") << "中央駅 のりばA"
                                        << ""
                                        << "中央駅";
    QTest::newRow("platform code") << "県庁前 3"
                                   << "3"
                                   << "県庁前";
    QTest::newRow("a name with 番 inside stays") << "一番町"
                                                 << ""
                                                 << "一番町";
    QTest::newRow("nothing but a suffix stays") << "1番のりば"
                                                << ""
                                                << "1番のりば";
    QTest::newRow("plain name") << "小倉"
                                << ""
                                << "小倉";
  }
  void boardName() {
    QFETCH(QString, name);
    QFETCH(QString, platform);
    QFETCH(QString, expected);
    gtfs::Feed feed;
    gtfs::Stop s;
    s.id = "S", s.name = name, s.platform = platform;
    QCOMPARE(gtfsimport::boardName(feed, s), expected);
  }

  void boardNameFromParentStation() {
    gtfs::Feed feed;
    feed.stops.insert("P", gtfs::Stop{"P", "川崎駅西口", "", "", "", "", 1});
    const gtfs::Stop child{"C", "川崎駅西口59番のりば東側", "Z", "P", "", "", 0};
    QCOMPARE(gtfsimport::boardName(feed, child), QStringLiteral("川崎駅西口"));
  }

  void readings_data() {
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    const QByteArray older =
        "trans_id,lang,translation\n川崎,ja-Hrkt,かわさき\n川崎駅西口,ja-Hrkt,かわさきえきにしぐち\n"
        "駅前,ja-Hrkt,えきまえ\n矢向,ja-Hrkt,やこう\n矢向,en,Yako\n駅前,en,Station\n小倉,ja-Hrkt,ｵｸﾞﾗ\n";
    QTest::newRow("older: whole name") << older << "川崎駅西口"
                                       << "ja-Hrkt"
                                       << "かわさきえきにしぐち";
    QTest::newRow("older: longest contained text first") << older << "川崎駅西口前"
                                                         << "ja-Hrkt"
                                                         << "かわさきえきにしぐち前";
    QTest::newRow("older: composed of parts") << older << "矢向駅前"
                                              << "ja-Hrkt"
                                              << "やこうえきまえ";
    QTest::newRow("older: English words spaced") << older << "矢向駅前"
                                                 << "en"
                                                 << "Yako Station";
    QTest::newRow("older: English only when whole") << older << "矢向南町"
                                                    << "en"
                                                    << "";
    QTest::newRow("older: half-width reading") << older << "小倉"
                                               << "ja-Hrkt"
                                               << "オグラ";
    QTest::newRow("older: nothing known") << older << "神田"
                                          << "ja-Hrkt"
                                          << "";
    const QByteArray newer =
        "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
        "stops,stop_name,ja-Hrkt,ちゅうおうえき,S1,,\n"
        "stops,stop_name,en,Chuo Station,,,中央駅\n"
        "stops,stop_name,ja-Hrkt,ﾁｭｳｵｳｴｷ(ﾁｶﾞｲ),,,中央駅\n"
        "stops,stop_name,KO,중앙역,S1,,\n"
        "routes,route_long_name,ja-Hrkt,まちがい,S1,,\n";
    QTest::newRow("newer: by record id") << newer << "中央駅"
                                         << "ja-Hrkt"
                                         << "ちゅうおうえき";
    QTest::newRow("newer: by field value") << newer << "中央駅"
                                           << "en"
                                           << "Chuo Station";
    QTest::newRow("newer: Korean") << newer << "中央駅"
                                   << "ko"
                                   << "중앙역";
  }
  void readings() {
    QFETCH(QByteArray, translations);
    QFETCH(QString, stopName);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    gtfs::Feed feed;
    feedfix::Spec s{{stopName, "終点"}, {}, "F,200,JPY,0,0\n"};
    s.translations = translations;
    QVERIFY(feedfix::load(feedfix::files(s), feed));
    QCOMPARE(gtfs::translate(feed, language, "stops", "stop_name", "S1", stopName, language == "ja-Hrkt"), expected);
  }

  // The first stop is a platform (S1, "矢向 1番のりば") of station P1 "矢向": texts keyed on the
  // station count first, and where it has none, the platform's own (record_id S1, its tts_stop_name).
  void readingsOfAStopWithAParent_data() {
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QByteArray>("tts");  // tts_stop_name of S1, then of P1
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("en");
    const QByteArray head = "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n";
    QTest::newRow("translations of the stop itself")
        << head + "stops,stop_name,ja-Hrkt,やこう,S1,,\nstops,stop_name,en,Yako,S1,,\n" << QByteArray(",")
        << "やこう" << "Yako";
    QTest::newRow("the stop's own tts_stop_name") << QByteArray() << QByteArray("ﾔｺｳ,") << "ヤコウ" << "";
    QTest::newRow("the station's record first")
        << head + "stops,stop_name,ja-Hrkt,やこう,P1,,\nstops,stop_name,ja-Hrkt,ちがう,S1,,\n"
                  "stops,stop_name,en,Yako Sta.,P1,,\nstops,stop_name,en,Yako 1,S1,,\n"
        << QByteArray("ちがう,") << "やこう" << "Yako Sta.";
    QTest::newRow("the station's tts before the stop's") << QByteArray() << QByteArray("ちがう,やこう") << "やこう"
                                                         << "";
    QTest::newRow("the stop's translation before the station's tts")
        << head + "stops,stop_name,ja-Hrkt,やこうえき,S1,,\n" << QByteArray(",やこう") << "やこう" << "";
  }
  void readingsOfAStopWithAParent() {
    QFETCH(QByteArray, translations);
    QFETCH(QByteArray, tts);
    QFETCH(QString, reading);
    QFETCH(QString, en);
    feedfix::Spec s{{"矢向", "終点"}, {}, "F,200,JPY,0,0\n"};
    s.translations = translations;
    auto files = feedfix::files(s);
    const QList<QByteArray> t = tts.split(',');
    files["stops.txt"] = "stop_id,stop_name,zone_id,location_type,parent_station,tts_stop_name\n"
                         "P1,矢向,,1,," + t.value(1) + "\nS1,矢向 1番のりば,S1,0,P1," + t.value(0) +
                         "\nS2,終点,S2,0,,\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(files, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, QStringLiteral("T1"));
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(r.stops[0].boardName, QStringLiteral("矢向"));
    QCOMPARE(r.stops[0].reading, reading);
    QCOMPARE(r.stops[0].en, en);
  }

  // A stops.txt in code page 932 is read as such and the summary says so; bytes that are neither
  // UTF-8 nor code page 932 are refused.
  void encoding_data() {
    QTest::addColumn<QByteArray>("name");  // the first stop's name as stops.txt holds it
    QTest::addColumn<QString>("expected");  // the board name; empty: refused
    QTest::addColumn<QString>("note");
    QTest::newRow("UTF-8") << QByteArray("\xE7\x9F\xA2\xE5\x90\x91") << "矢向" << "";
    QTest::newRow("code page 932") << QByteArray("\x96\xEE\x8C\xFC") << "矢向"
                                   << "注意: stops.txt は UTF-8 ではないため Shift_JIS (コードページ932) として読みました";
    QTest::newRow("half-width kana in 932") << QByteArray("\xD4\xBA\xB3") << "ﾔｺｳ"
                                            << "注意: stops.txt は UTF-8 ではないため Shift_JIS (コードページ932) として読みました";
    QTest::newRow("neither") << QByteArray("\x96\xEE\x8C") << "" << "";
  }
  void encoding() {
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    auto files = feedfix::files({{"X", "終点"}, {}, "F,200,JPY,0,0\n"});
    files["stops.txt"] = "stop_id,stop_name,zone_id\nS1," + name + ",S1\nS2,end,S2\n";
    gtfs::Feed feed;
    QStringList errors;
    auto src = gtfs::memoryFiles(files);
    const bool loaded = gtfs::loadFeed(*src, feed, errors);
    if (expected.isEmpty()) {
      QVERIFY(!loaded);
      QCOMPARE(errors, QStringList{QStringLiteral("stops.txt: UTF-8 ではありません（Shift_JIS の可能性があります）")});
      return;
    }
    QVERIFY2(loaded, qPrintable(errors.join('\n')));
    const gtfsimport::Result r = gtfsimport::build(feed, QStringLiteral("T1"));
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(r.stops[0].boardName, expected);
    QCOMPARE(r.summary().filter(QStringLiteral("Shift_JIS")).value(0), note);
  }

  void halfWidthKana_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("voiced marks join") << "ｶﾜｻｷｴｷﾆｼｸﾞﾁ"
                                       << "カワサキエキニシグチ";
    QTest::newRow("semi-voiced, long vowel") << "ﾊﾟｰｸ"
                                             << "パーク";
    QTest::newRow("other text untouched") << "ABC１ｱ"
                                          << "ABC１ア";
  }
  void halfWidthKana() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(gtfs::fullWidthKana(in), out);
  }

  // Zones A A B B C: fares by zone distance 170, 190, 210. Stop 2 fares as stop 1 to every later
  // stop and shares its ticket; stop 4 likewise with stop 3.
  void ticketSharing() {
    feedfix::Spec s{names(5),
                    {"A", "A", "B", "B", "C"},
                    "F0,170,JPY,0,0\nF1,190,JPY,0,0\nF2,210,JPY,0,0\n",
                    "F0,,A,A\nF0,,B,B\nF0,,C,C\nF1,,A,B\nF1,,B,C\nF2,,A,C\n"};
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(r.tickets, 2);
    const int tickets[] = {1, 1, 2, 2, 0};
    // Row by row, tickets 1 and 2 (hand-made from the zone fares).
    const int cols[5][2] = {{170, 0}, {170, 0}, {190, 170}, {190, 170}, {210, 190}};
    for (int j = 0; j < 5; ++j) {
      QCOMPARE(int(r.rows[j].SeiriNum), tickets[j]);
      QCOMPARE(int(r.rows[j].Col[1]), cols[j][0]);
      QCOMPARE(int(r.rows[j].Col[2]), cols[j][1]);
      QCOMPARE(int(r.rows[j].Col[3]), 0);
    }
    QCOMPARE(r.baseFare, 170);
  }

  // 39 stops in 13 zones of three; fare 150 + 20 per zone crossed. The stops of a zone share a
  // ticket, so the route fits the board's 30 cells.
  void thirtyNineStopsFitThirtyTickets() {
    feedfix::Spec s{names(39)};
    for (int i = 0; i < 39; ++i) s.zones << QStringLiteral("Z%1").arg(i / 3);
    for (int d = 0; d < 13; ++d)
      s.fares += "F" + QByteArray::number(d) + "," + QByteArray::number(150 + 20 * d) + ",JPY,0,0\n";
    for (int a = 0; a < 13; ++a)
      for (int b = a; b < 13; ++b)
        s.rules +=
            "F" + QByteArray::number(b - a) + ",R1,Z" + QByteArray::number(a) + ",Z" + QByteArray::number(b) + "\n";
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QVERIFY(r.tickets <= 30);
    QCOMPARE(r.tickets, 13);
    for (int i = 0; i < 38; ++i) {
      QCOMPARE(int(r.rows[i].SeiriNum), i / 3 + 1);
      for (int j = i + 1; j < 39; ++j) QCOMPARE(int(r.rows[j].Col[r.rows[i].SeiriNum]), 150 + 20 * (j / 3 - i / 3));
    }
    QVERIFY(r.warnings.isEmpty());
  }

  void moreThanThirtyTicketsGoPastTheStepColumn() {
    feedfix::Spec s{names(33)};  // every stop its own zone, fare grows each stop: 32 tickets
    for (int d = 0; d < 33; ++d)
      s.fares += "F" + QByteArray::number(d) + "," + QByteArray::number(100 + 10 * d) + ",JPY,0,0\n";
    for (int a = 1; a <= 33; ++a)
      for (int b = a; b <= 33; ++b)
        s.rules +=
            "F" + QByteArray::number(b - a) + ",,S" + QByteArray::number(a) + ",S" + QByteArray::number(b) + "\n";
    const gtfsimport::Result r = importOf(s);
    QVERIFY(r.ok);
    QCOMPARE(r.tickets, 32);
    QVERIFY(r.warnings.join(' ').contains("32"));
    // Ticket 31 sits in column 32, ticket 32 in 33; column 31 keeps the terminal's step sound.
    QCOMPARE(int(r.rows[32].Col[32]), 100 + 10 * 2);
    QCOMPARE(int(r.rows[32].Col[33]), 100 + 10 * 1);
    QCOMPARE(int(r.rows[32].Col[31]), 3);
  }

  void boardingAndAlighting() {
    // Stop 2 boarding only (no alighting), stop 3 alighting only (no boarding).
    feedfix::Spec s{names(4), {"Z", "Z", "Z", "Z"}, "F,200,JPY,0,0\n"};
    s.pickup = {0, 0, 1, 0};
    s.dropOff = {1, 1, 0, 0};
    const gtfsimport::Result r = importOf(s);
    QVERIFY(r.ok);
    QCOMPARE(r.tickets, 1);  // stop 2 fares as stop 1 to every later stop: one ticket serves both
    QCOMPARE(int(r.rows[1].SeiriNum), 1);
    QCOMPARE(int(r.rows[1].Col[1]), -1);   // no one alights at stop 2
    QCOMPARE(int(r.rows[2].SeiriNum), 0);  // no one boards at stop 3
    QCOMPARE(int(r.rows[2].Col[1]), 200);
    QCOMPARE(int(r.rows[2].Col[2]), 0);
    QCOMPARE(int(r.rows[3].SeiriNum), 0);
    QCOMPARE(int(r.rows[3].Col[1]), 200);
  }

  void missingFaresStayDarkAndAreReported() {
    feedfix::Spec s{names(3), {}, "A,200,JPY,0,0\nB,250,JPY,0,0\n", "A,,S1,S2\n"};
    const gtfsimport::Result r = importOf(s);
    QVERIFY(r.ok);
    QCOMPARE(int(r.rows[1].Col[1]), 200);
    QCOMPARE(int(r.rows[2].Col[1]), 0);
    QCOMPARE(int(r.rows[2].Col[2]), 0);
    QVERIFY2(r.warnings.join(' ').contains(QStringLiteral("2")), qPrintable(r.warnings.join(' ')));
  }

  void unwritableNameIsRefusedOrReplaced() {
    feedfix::Spec s{{"中央駅", QStringLiteral("𠮷野家前"), "終点"}, {}, "F,200,JPY,0,0\n"};
    const gtfsimport::Result refused = importOf(s);
    QVERIFY(!refused.ok);
    const QString e = refused.errors.join('\n');
    QVERIFY2(e.contains(QStringLiteral("停留所 2")) && e.contains(QStringLiteral("𠮷")) && e.contains("U+20BB7"),
             qPrintable(e));
    QVERIFY(refused.hy3.isEmpty() && refused.tp.isEmpty());
    const gtfsimport::Result replaced = importOf(s, true);
    QVERIFY(replaced.ok);
    QCOMPARE(replaced.rows[1].StopName, QStringLiteral("〓野家前"));
    QVERIFY(replaced.warnings.join(' ').contains(QStringLiteral("𠮷")));
  }

  void jisFormsAreTheCodePageCharacters() {
    // 〜 (U+301C) as typed on Linux is ～ (U+FF5E) in code page 932: the name is taken, not refused.
    feedfix::Spec s{{QStringLiteral("海岸通り〜港"), "終点"}, {}, "F,200,JPY,0,0\n"};
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(sjis::decode(sjis::encode(r.rows[0].StopName)), QStringLiteral("海岸通り～港"));
  }

  void icFaresGoToTheLcdSideFile() {
    feedfix::Spec s{names(3), {"A", "A", "B"}, "", "F0,,A,A\nF1,,A,B\n"};
    auto f = feedfix::files(s);
    f["fare_attributes.txt"] = "fare_id,price,ic_price\nF0,180,178\nF1,220,\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, "T1");
    QVERIFY(r.ok);
    const lcd::SideFile side = lcd::parseSideFile(r.lcd);
    QVERIFY(side.problems.isEmpty());
    QCOMPARE(r.tickets, 1);  // stop 2 fares as stop 1
    // Row 1: the lowest IC fare in the boarding stop's own column; row 2: 178 by IC from stop 1;
    // row 3: no IC price for A to B (0, dark).
    QCOMPARE(side.ic.value(1), (QVector<int16_t>{178}));
    QCOMPARE(side.ic.value(2), (QVector<int16_t>{178}));
    QCOMPARE(side.ic.value(3), (QVector<int16_t>{0}));
  }

  // Zones A A B B C C. A fare with contains rules applies where the zones a ride passes are
  // exactly its contains_id values (and its origin and destination, where given, match).
  void zonesPassed_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QList<int>>("expected");  // by boarding stop, then alighting stop
    const QByteArray fares = "FA,,,,A\nFB,,,,B\nFC,,,,C\nFAB,,,,A\nFAB,,,,B\nFBC,,,,B\nFBC,,,,C\n";
    const QByteArray abc = "FABC,,,,A\nFABC,,,,B\nFABC,,,,C\n";
    QTest::newRow("by the set of zones") << fares + abc
                                         << QList<int>{150, 200, 200, 250, 250, 200, 200, 250, 250,
                                                       150, 200, 200, 200, 200, 150};
    // The A-B fare only from zone B: a ride from A into B has none.
    QTest::newRow("with an origin") << QByteArray(fares).replace("FAB,,,,A\nFAB,,,,B", "FAB,,B,,A\nFAB,,B,,B") + abc
                                    << QList<int>{150, 0, 0, 250, 250, 0, 0, 250, 250, 150, 200, 200, 200, 200, 150};
    // No fare for all three zones: those rides stay dark, not the cheapest.
    QTest::newRow("a set no fare has") << fares
                                       << QList<int>{150, 200, 200, 0, 0, 200, 200, 0, 0, 150, 200, 200, 200, 200, 150};
  }
  void zonesPassed() {
    QFETCH(QByteArray, rules);
    QFETCH(QList<int>, expected);
    feedfix::Spec s{names(6), {"A", "A", "B", "B", "C", "C"},
                    "FA,150,JPY,0,0\nFB,150,JPY,0,0\nFC,150,JPY,0,0\nFAB,200,JPY,0,0\nFBC,200,JPY,0,0\n"
                    "FABC,250,JPY,0,0\n",
                    rules};
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(rides(r), expected);
  }

  // A board has no decimal point: yen as whole numbers, another currency only in its minor units.
  void currencyAndFractions_data() {
    QTest::addColumn<QByteArray>("fares");
    QTest::addColumn<bool>("minorUnits");
    QTest::addColumn<int>("expected");  // the flat fare; -1: refused
    QTest::addColumn<QString>("said");  // in the error, or in the summary when taken
    QTest::newRow("yen") << QByteArray("F,210,JPY,0,0\n") << false << 210 << "210 円";
    QTest::newRow("yen written with a point") << QByteArray("F,210.00,JPY,0,0\n") << false << 210 << "210 円";
    QTest::newRow("no currency is yen") << QByteArray("F,210,,0,0\n") << false << 210 << "210 円";
    QTest::newRow("lower-case code") << QByteArray("F,210,jpy,0,0\n") << false << 210 << "210 円";
    QTest::newRow("fractional yen") << QByteArray("F,210.5,JPY,0,0\n") << false << -1 << "210.5 JPY は小数";
    QTest::newRow("fractional yen, minor units") << QByteArray("F,210.5,JPY,0,0\n") << true << -1 << "210.5";
    QTest::newRow("dollars") << QByteArray("F,2.50,USD,0,0\n") << false << -1 << "USD";
    QTest::newRow("dollars in cents") << QByteArray("F,2.50,USD,0,0\n") << true << 250 << "USD の 1/100";
    QTest::newRow("dinars in fils") << QByteArray("F,1.250,KWD,0,0\n") << true << 1250 << "KWD の 1/1000";
    QTest::newRow("below a cent") << QByteArray("F,2.505,USD,0,0\n") << true << -1 << "2.505 USD";
    QTest::newRow("too large for a cell") << QByteArray("F,40000,JPY,0,0\n") << false << -1 << "32767";
    QTest::newRow("two currencies") << QByteArray("F1,210,JPY,0,0\nF2,2,USD,0,0\n") << true << -1 << "USD";
  }
  void currencyAndFractions() {
    QFETCH(QByteArray, fares);
    QFETCH(bool, minorUnits);
    QFETCH(int, expected);
    QFETCH(QString, said);
    gtfs::Feed feed;
    QVERIFY(feedfix::load(feedfix::files({names(3), {}, fares}), feed));
    gtfsimport::Options o;
    o.minorUnits = minorUnits;
    const gtfsimport::Result r = gtfsimport::build(feed, "T1", o);
    if (expected < 0) {
      QVERIFY(!r.ok);
      QVERIFY2(r.errors.join(' ').contains(said), qPrintable(r.errors.join(' ')));
      return;
    }
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(rides(r), (QList<int>{expected, expected, expected}));
    QVERIFY2(r.summary().join(' ').contains(said), qPrintable(r.summary().join(' ')));
  }

  // A merged feed of two operators, no fare_rules.txt: each fare without rules is its agency's.
  void faresOfTheRoutesAgency_data() {
    QTest::addColumn<QByteArray>("agency");
    QTest::addColumn<int>("expected");  // 0: none
    QTest::newRow("agency A") << QByteArray("A") << 200;
    QTest::newRow("agency B") << QByteArray("B") << 170;
    QTest::newRow("agency without a fare") << QByteArray("C") << 0;
  }
  void faresOfTheRoutesAgency() {
    QFETCH(QByteArray, agency);
    QFETCH(int, expected);
    feedfix::Spec s{names(3), {}, "FA,200,JPY,0,0,A\nFB,170,JPY,0,0,B\n"};
    s.fareHeader += ",agency_id";
    s.agencies = "A,甲交通\nB,乙バス\nC,丙観光\n";
    s.agency = agency;
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(rides(r), (QList<int>{expected, expected, expected}));
    QCOMPARE(r.warnings.isEmpty(), expected != 0);  // several prices would be said; none is
  }

  // A loop A B C D B whose rules give the long way round the same zones as the short one: each
  // ticket's fares keep rising, and the summary names the rides with two prices.
  void loopKeepsFaresRising() {
    feedfix::Spec s{names(5), {"A", "B", "C", "D", "B"},
                    "F150,150,JPY,0,0\nF200,200,JPY,0,0\nF250,250,JPY,0,0\nF300,300,JPY,0,0\n",
                    "F150,,A,B\nF300,,A,B\nF200,,A,C\nF250,,A,D\nF150,,B,C\nF200,,B,D\nF150,,B,B\nF250,,B,B\n"
                    "F150,,C,D\nF200,,C,B\nF150,,D,B\n"};
    const gtfsimport::Result r = importOf(s);
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(rides(r), (QList<int>{150, 200, 250, 300, 150, 200, 250, 150, 200, 150}));
    const QString w = r.summary().join('\n');
    QVERIFY2(w.contains(QStringLiteral("運賃が複数ある区間が 3")) &&
                 w.contains(QStringLiteral("停留所1(1) → 停留所2(2) 150 / 300 のうち 150")) &&
                 w.contains(QStringLiteral("停留所1(1) → 停留所5(5) 150 / 300 のうち 300")) &&
                 w.contains(QStringLiteral("停留所2(2) → 停留所5(5) 150 / 250 のうち 250")),
             qPrintable(w));
  }

  // Fares of rider classes for every ride: the adult one unless another is asked for.
  void riderClasses_data() {
    QTest::addColumn<QByteArray>("fares");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("taken");       // empty: refused
    QTest::addColumn<QList<int>>("expected");  // 1→2, 1→3, 2→3
    const QByteArray en = "child_100,100,JPY,0,0\nchild_120,120,JPY,0,0\nadult_200,200,JPY,0,0\nadult_240,240,JPY,0,0\n";
    QTest::newRow("adult by default") << en << "" << "adult" << QList<int>{200, 240, 240};
    QTest::newRow("child asked for") << en << "child" << "child" << QList<int>{100, 120, 120};
    QTest::newRow("a class the trip lacks") << en << "student" << "" << QList<int>{};
    const QByteArray ja = "小児100,100,JPY,0,0\n小児120,120,JPY,0,0\n大人200,200,JPY,0,0\n大人240,240,JPY,0,0\n";
    QTest::newRow("大人 by default") << ja << "" << "大人" << QList<int>{200, 240, 240};
    const QByteArray other = "y100,100,JPY,0,0\ny120,120,JPY,0,0\nx200,200,JPY,0,0\nx240,240,JPY,0,0\n";
    QTest::newRow("no adult: the first") << other << "" << "y" << QList<int>{100, 120, 120};
  }
  void riderClasses() {
    QFETCH(QByteArray, fares);
    QFETCH(QString, asked);
    QFETCH(QString, taken);
    QFETCH(QList<int>, expected);
    QList<QByteArray> ids;
    for (const QByteArray& line : fares.split('\n'))
      if (!line.isEmpty()) ids << line.split(',').front();
    // Zones A A B: the first and third fare of a class are A to A, the second and fourth A to B.
    const QByteArray rules = ids[0] + ",,A,A\n" + ids[1] + ",,A,B\n" + ids[2] + ",,A,A\n" + ids[3] + ",,A,B\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(feedfix::files({names(3), {"A", "A", "B"}, fares, rules}), feed));
    gtfsimport::Options o;
    o.fareClass = asked;
    const gtfsimport::Result r = gtfsimport::build(feed, "T1", o);
    if (taken.isEmpty()) {
      QVERIFY(!r.ok);
      QVERIFY2(r.errors.join(' ').contains(asked), qPrintable(r.errors.join(' ')));
      return;
    }
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(r.fareClasses.size(), 2);
    QCOMPARE(r.fareClass, taken);
    QCOMPARE(rides(r), expected);
    QVERIFY2(r.summary().join(' ').contains(QStringLiteral("「%1」").arg(taken)), qPrintable(r.summary().join(' ')));
  }

  // Zones A A B. Z (180, IC 178) is A to A, X (220, no IC price) A to B, Y (250, IC 247) every
  // ride of the route: the IC fare of A to B is X's (none), not Y's.
  void icFareIsTheCashFaresOwn() {
    feedfix::Spec s{names(3), {"A", "A", "B"}, "", "Z,,A,A\nX,,A,B\nY,R1,,\n"};
    auto f = feedfix::files(s);
    f["fare_attributes.txt"] = "fare_id,price,ic_price\nZ,180,178\nX,220,\nY,250,247\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(f, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, "T1");
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(rides(r), (QList<int>{180, 220, 220}));
    const lcd::SideFile side = lcd::parseSideFile(r.lcd);
    QVERIFY(side.problems.isEmpty());
    QCOMPARE(side.ic.value(1), (QVector<int16_t>{178}));
    QCOMPARE(side.ic.value(2), (QVector<int16_t>{178}));
    QCOMPARE(side.ic.value(3), (QVector<int16_t>{0}));
  }

  void noBoardingStopIsRefused() {
    feedfix::Spec s{names(4), {}, "F,200,JPY,0,0\n"};
    s.pickup = {1, 1, 1, 0};
    const gtfsimport::Result r = importOf(s);
    QVERIFY(!r.ok);
    QVERIFY(r.hy3.isEmpty());
    QVERIFY2(r.errors.join(' ').contains(QStringLiteral("乗車できる停留所がありません")), qPrintable(r.errors.join(' ')));
  }

  // The number offered: digits of the short name, else of the id, else of the long name, each only
  // where it makes a route number of at most five digits; else the first number not taken.
  void proposedNumber_data() {
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short name digits") << "川57" << "R9" << "" << "57";
    QTest::newRow("full-width digits") << "川５８" << "R9" << "" << "58";
    QTest::newRow("no short name: the id") << "" << "R12" << "桜木町線" << "12";
    QTest::newRow("six-digit id: the long name") << "" << "100310" << "3系統" << "3";
    QTest::newRow("nothing: first free") << "" << "100310" << "桜木町線" << "3";
    QTest::newRow("short name without digits") << "桜木町線" << "ABC" << "" << "3";
  }
  void proposedNumber() {
    QFETCH(QString, shortName);
    QFETCH(QString, id);
    QFETCH(QString, longName);
    QFETCH(QString, expected);
    const gtfs::Route r{id, shortName, longName, {}};
    const QStringList taken{"1", "2"};
    QCOMPARE(gtfsimport::proposedNumber(r, [&](const QString& n) { return taken.contains(n); }), expected);
  }

  // 行き is added to a headsign only where it does not already say where the bus is bound.
  void boundFor_data() {
    QTest::addColumn<QString>("headsign");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a place") << "港" << "港行き";
    QTest::newRow("ends in 行") << "終点行" << "終点行";
    QTest::newRow("ends in 行き") << "駅前行き" << "駅前行き";
    QTest::newRow("circular") << "末吉橋矢向循環" << "末吉橋矢向循環";
    QTest::newRow("行 inside") << "行田" << "行田行き";
  }
  void boundFor() {
    QFETCH(QString, headsign);
    QFETCH(QString, expected);
    auto files = feedfix::files({{"中央駅", "港"}, {}, "F,200,JPY,0,0\n"});
    files["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1," + headsign.toUtf8() + "\n";
    gtfs::Feed feed;
    QVERIFY(feedfix::load(files, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, QStringLiteral("T1"));
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QCOMPARE(r.summary().value(0), QStringLiteral("系統 101 (R1)、便 T1、") + expected);
    const tapefile::Table t = tapefile::parse(r.tp);
    QVERIFY(t.ok && !t.rows.isEmpty());
    QCOMPARE(t.rows[0].Text, QStringLiteral("毎度ご乗車ありがとうございます。このバスは、%1です。").arg(expected));
  }

  // A loop without a headsign is announced as the loop it is, not as bound for its last stop; a
  // feed in English is announced in English, its headsign given no 行き.
  void loopsAndEnglishFeedsAnnounced_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("headsign");
    QTest::addColumn<QString>("summary");  // the first summary line's end
    QTest::addColumn<QStringList>("lines");  // the announcements, each with its step flag
    QTest::newRow("loop without headsign")
        << QStringList{"中央町", "市役所前", "中央町"} << "" << "中央町循環"
        << QStringList{"0 毎度ご乗車ありがとうございます。このバスは、中央町循環です。",
                       "1 次は、市役所前です。お降りの方はお知らせください。",
                       "1 次は、終点、中央町です。お忘れ物のないよう、ご注意ください。本日もご乗車ありがとうございました。"};
    QTest::newRow("English feed")
        << QStringList{"Main St", "Elm St", "Bullfrog"} << "to Bullfrog" << "to Bullfrog"
        << QStringList{"0 This bus is bound for Bullfrog.", "1 The next stop is Elm St.",
                       "1 The next stop is Bullfrog, the last stop. Thank you for riding."};
  }
  void loopsAndEnglishFeedsAnnounced() {
    QFETCH(QStringList, names);
    QFETCH(QString, headsign);
    QFETCH(QString, summary);
    QFETCH(QStringList, lines);
    auto files = feedfix::files({names, {}, "F,200,JPY,0,0\n"});
    files["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1," + headsign.toUtf8() + "\n";
    if (names.front() == names.back()) {  // the loop ends at the stop it began from
      files["stop_times.txt"].replace(",S3,", ",S1,");
      files["stops.txt"] = "stop_id,stop_name,zone_id\nS1," + names[0].toUtf8() + ",S1\nS2," + names[1].toUtf8() + ",S2\n";
    }
    gtfs::Feed feed;
    QVERIFY(feedfix::load(files, feed));
    const gtfsimport::Result r = gtfsimport::build(feed, QStringLiteral("T1"));
    QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
    QVERIFY2(r.summary().value(0).endsWith(QStringLiteral("、") + summary), qPrintable(r.summary().value(0)));
    const tapefile::Table t = tapefile::parse(r.tp);
    QVERIFY(t.ok);
    QStringList got;
    for (const tapefile::TapeRec& rec : t.rows) got << QString::number(rec.Step) + " " + rec.Text;
    QCOMPARE(got, lines);
  }

  void announcementsAndStepColumn() {
    feedfix::Spec s{{"中央駅", "市役所前", "県庁前", "港"}, {}, "F,200,JPY,0,0\n"};
    s.headsigns = {"港行", "港行", "県庁前経由港", ""};
    s.translations = "trans_id,lang,translation\n市役所前,en,City Hall\n港,en,Minato\n";
    const gtfsimport::Result r = importOf(s);
    QVERIFY(r.ok);
    QCOMPARE(int(r.rows[0].Col[31]), 0);
    QCOMPARE(int(r.rows[1].Col[31]), 0);
    QCOMPARE(int(r.rows[2].Col[31]), 1);  // the headsign changes here
    QCOMPARE(int(r.rows[3].Col[31]), 3);  // the terminal
    const tapefile::Table t = tapefile::parse(r.tp);
    QVERIFY(t.ok);
    QVERIFY(r.tp.endsWith("\r\n") && !r.tp.contains("\n\n"));
    QStringList texts;
    QList<int> steps;
    for (const tapefile::TapeRec& rec : t.rows) texts << rec.Text, steps << rec.Step;
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts[0], QStringLiteral("毎度ご乗車ありがとうございます。このバスは、終点行です。"));
    QCOMPARE(texts[1], QStringLiteral("次は、市役所前です。お降りの方はお知らせください。"));
    QCOMPARE(texts[2], QStringLiteral("The next stop is City Hall."));
    QVERIFY2(texts[3].startsWith(QStringLiteral("次は、県庁前です。この先、県庁前経由港行きとなります。")),
             qPrintable(texts[3]));
    QVERIFY(texts[4].startsWith(QStringLiteral("次は、終点、港です。")));
    QCOMPARE(texts[5], QStringLiteral("The next stop is Minato, the last stop."));
    QCOMPARE(steps, (QList<int>{0, 1, 0, 1, 1, 0}));
  }

  // Stops 2 and 3 without times between 6:00:00 and 6:10:00: the 600 s shared by distance along the
  // trip (shape_dist_traveled, else the coordinates), else evenly.
  void timesBetweenTimepoints_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("shapeDist");
    QTest::addColumn<QStringList>("latLon");
    QTest::addColumn<QList<double>>("seconds");  // rows 1, 2, 3 of the timing file
    const QStringList gaps{"6:00:00", "", "", "6:10:00"};
    const QStringList even{"35.00,139.7", "35.01,139.7", "35.02,139.7", "35.03,139.7"};
    const QStringList meridian{"35.00,139.7", "35.03,139.7", "35.04,139.7", "35.06,139.7"};
    // 0, 1000, 2500, 6000 m: 1/6 and 2.5/6 of 600 s are 100 and 250; the coordinates would say 200 each.
    QTest::newRow("shape distances") << gaps << QStringList{"0", "1000", "2500", "6000"} << even
                                     << QList<double>{100, 150, 350};
    // Along a meridian the distance goes with the latitude: 0.03 and 0.04 of 0.06 are 300 and 400 s.
    QTest::newRow("coordinates along a meridian") << gaps << QStringList{} << meridian
                                                  << QList<double>{300, 100, 200};
    // Along the equator with the longitude: 0.01 and 0.05 of 0.06 are 100 and 500 s.
    QTest::newRow("coordinates along the equator")
        << gaps << QStringList{} << QStringList{"0,0", "0,0.01", "0,0.05", "0,0.06"} << QList<double>{100, 400, 100};
    QTest::newRow("a stop without its shape distance takes the coordinates")
        << gaps << QStringList{"0", "", "2500", "6000"} << meridian << QList<double>{300, 100, 200};
    QTest::newRow("neither: evenly") << gaps << QStringList{} << QStringList{} << QList<double>{200, 200, 200};
    QTest::newRow("a stop without coordinates: evenly")
        << gaps << QStringList{} << QStringList{"35.00,139.7", "35.03,139.7", ",", "35.06,139.7"}
        << QList<double>{200, 200, 200};
    QTest::newRow("no time after them") << QStringList{"6:00:00", "", "", ""} << QStringList{} << meridian
                                        << QList<double>{};
  }
  void timesBetweenTimepoints() {
    QFETCH(QStringList, times);
    QFETCH(QStringList, shapeDist);
    QFETCH(QStringList, latLon);
    QFETCH(QList<double>, seconds);
    feedfix::Spec s{names(4), {}, "F,200,JPY,0,0\n"};
    s.times = times, s.shapeDist = shapeDist, s.latLon = latLon;
    const gtfsimport::Result r = importOf(s);
    QVERIFY(r.ok);
    const timing::Table t = timing::parse(r.jikoku);
    QVERIFY2(t.problems.isEmpty(), qPrintable(t.problems.join(QLatin1Char('\n'))));
    QCOMPARE(t.seconds.values(), seconds);
    QCOMPARE(t.seconds.keys(), (QList<int>{1, 2, 3}).mid(0, seconds.size()));
  }
};

QTEST_APPLESS_MAIN(TestGtfsImport)
#include "tst_GtfsImport.core.moc"
