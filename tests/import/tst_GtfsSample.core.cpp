// The shipped sample feed (route 川57) through the built hy3tool: every fare of the table against
// the feed's own rules (read here with a reader of the test's own), a zip and a folder giving the
// same files, the listing, and a refused feed that writes nothing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <set>

#include "autorun/Timing.h"
#include "common/FileBytes.h"
#include "import/FeedFixture.h"
#include "lcd/LcdSideFile.h"
#include "operation/DataIo.h"
#include "platform/ShiftJis.h"

namespace {
const QString kFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/kawasaki-sample");

struct Run {
  int code = -1;
  QString out, err;
};
Run hy3tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"), args);
  Run r;
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.code = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// The sample's files hold no quoted fields: a plain split reads them, independently of the import.
std::vector<std::map<QString, QString>> table(const QString& file, const QString& feed = kFeed) {
  QString text = QString::fromUtf8(readAll(feed + "/" + file));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList lines = text.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
  const QStringList head = lines.takeFirst().split(',');
  std::vector<std::map<QString, QString>> out;
  for (const QString& l : lines) {
    const QStringList f = l.split(',');
    std::map<QString, QString> rec;
    for (int i = 0; i < head.size(); ++i) rec[head[i].trimmed()] = i < f.size() ? f[i].trimmed() : QString();
    out.push_back(rec);
  }
  return out;
}
}  // namespace

class TestGtfsSample : public QObject {
  Q_OBJECT
  QTemporaryDir tmp;

 private slots:
  void route57FaresMatchTheFeedsRules() {
    const QString out = tmp.filePath("folder");
    QVERIFY(QDir().mkpath(out));
    const Run r = hy3tool({"gtfs", "import", kFeed, "--route", "川57", "--number", "57", "--out", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("停留所 21")), qPrintable(r.out));

    // The trip the route stands for, its stops, their zones and the prices of the rules.
    const QString trip = QStringLiteral("21000-0-平日（月～金）-001");
    std::vector<std::map<QString, QString>> times;
    for (auto& t : table("stop_times.txt"))
      if (t["trip_id"] == trip) times.push_back(t);
    std::sort(times.begin(), times.end(),
              [](auto& a, auto& b) { return a["stop_sequence"].toInt() < b["stop_sequence"].toInt(); });
    QCOMPARE(int(times.size()), 21);
    std::map<QString, QString> zone;
    for (auto& s : table("stops.txt")) zone[s["stop_id"]] = s["zone_id"];
    std::map<QString, int> price;
    for (auto& f : table("fare_attributes.txt")) price[f["fare_id"]] = f["price"].toInt();
    const auto rules = table("fare_rules.txt");
    auto expected = [&](const QString& a, const QString& b) {
      int best = 0;
      for (auto rule : rules)
        if ((rule["route_id"].isEmpty() || rule["route_id"] == "21000-0") &&
            (rule["origin_id"].isEmpty() || rule["origin_id"] == a) &&
            (rule["destination_id"].isEmpty() || rule["destination_id"] == b))
          if (best == 0 || price[rule["fare_id"]] < best) best = price[rule["fare_id"]];
      return best;
    };

    const DataIo::ReadResult res = DataIo::ParseFareBytes(readAll(out + "/57.hy3"), 1);
    QCOMPARE(res.kind, DataIo::ReadResult::Ok);
    QCOMPARE(int(res.stopCount), 21);
    int checked = 0;
    for (int i = 0; i < 21; ++i) {
      if (times[i]["pickup_type"] == "1" || i == 20) {
        QCOMPARE(int(res.rows[i].SeiriNum), 0);
        continue;
      }
      const int t = res.rows[i].SeiriNum;
      QVERIFY(t >= 1 && t <= 30);
      for (int j = i + 1; j < 21; ++j) {
        const int want = expected(zone[times[i]["stop_id"]], zone[times[j]["stop_id"]]);
        QVERIFY2(want > 0, "the sample has a rule for every pair");
        QCOMPARE(int(res.rows[j].Col[t]), want);
        ++checked;
      }
    }
    QCOMPARE(checked, 20 * 21 / 2);
    // The board names, by hand from stops.txt: platform suffixes gone, the station's name for 59番.
    const QStringList names = {
        "川崎駅西口",   "南幸町二丁目",       "南幸町",    "尻手駅前",   "矢向南町",     "汐田総合病院前",
        "矢向西町",     "電気の史料館入口",   "末吉橋",    "ロクゴー前", "南加瀬交番前", "中之原住宅前",
        "南加瀬住宅前", "夢見ヶ崎動物公園前", "小倉",      "神田",       "矢向駅前",     "静翁寺前",
        "幸警察署前",   "南幸町二丁目",       "川崎駅西口"};
    for (int i = 0; i < 21; ++i) QCOMPARE(res.rows[i].StopName, names[i]);
    QCOMPARE(int(res.rows[0].Col[1]), 190);  // the boarding stop's own column: the lowest fare
    QCOMPARE(int(res.rows[20].Col[31]), 3);
    QCOMPARE(int(res.rows[12].Col[31]), 1);  // the headsign changes at 南加瀬住宅前

    // The readings of the feed, in kana, for the voice.
    const QString yomi = QString::fromUtf8(readAll(out + "/57yomi.csv"));
    QVERIFY2(yomi.contains(QStringLiteral("川崎駅西口,かわさきえきにしぐち")), qPrintable(yomi));
    QVERIFY(yomi.contains(QStringLiteral("末吉橋,すえよしばし")));
    // Announcements in Shift_JIS with CR LF; the English name after the Japanese line.
    const QString tp = sjis::decode(readAll(out + "/57tp.csv"));
    QVERIFY(tp.contains(QStringLiteral(
        "次は、末吉橋です。お降りの方はお知らせください。,1,0\r\nThe next stop is SueyoshiBashi.,0,0\r\n")));

    // The side files, read by the readers of the LCD board and of the demonstration run.
    const lcd::SideFile side = lcd::parseSideFile(readAll(out + "/57lcd.csv"));
    QVERIFY(side.problems.isEmpty());
    QCOMPARE(side.destination[lcd::Ja], QStringLiteral("末吉橋矢向循環"));
    QCOMPARE(side.stops.size(), 21);
    QCOMPARE(side.stops.value(9).reading, QStringLiteral("すえよしばし"));
    QCOMPARE(side.stops.value(1).name[lcd::En], QStringLiteral("Kawasaki Station West Gate"));
    const timing::Table times57 = timing::parse(readAll(out + "/57jikoku.csv"));
    QVERIFY(times57.problems.isEmpty());
    QCOMPARE(times57.seconds.size(), 20);     // every stop but the terminal
    QCOMPARE(times57.forRow(1, -1), 120.0);   // 6:27 to 6:29
    QCOMPARE(times57.forRow(3, -1), 0.0);     // 6:30 to 6:30
    QCOMPARE(times57.forRow(20, -1), 120.0);  // 6:52 to 6:54
  }

  void zipAndFolderGiveTheSameFiles() {
    const QString zip = tmp.filePath("feed.zip");
    QProcess z;
    z.setWorkingDirectory(kFeed);
    z.start("zip", {"-q", "-X", zip, "routes.txt", "trips.txt", "stop_times.txt", "stops.txt", "fare_attributes.txt",
                    "fare_rules.txt", "translations.txt"});
    QVERIFY(z.waitForFinished(30000) && z.exitCode() == 0);
    // A feed zipped with its folder has its files one level down.
    const QString nested = tmp.filePath("nested.zip");
    QProcess zn;
    zn.setWorkingDirectory(QFileInfo(kFeed).path());
    zn.start("zip", {"-q", "-r", "-X", nested, "kawasaki-sample"});
    QVERIFY(zn.waitForFinished(30000) && zn.exitCode() == 0);
    const QString a = tmp.filePath("a");
    QVERIFY(QDir().mkpath(a));
    QCOMPARE(hy3tool({"gtfs", "import", kFeed, "--route", "21000-0", "--number", "57", "--out", a}).code, 0);
    for (const QString& feed : {zip, nested}) {
      const QString b = tmp.filePath(QFileInfo(feed).baseName());
      QVERIFY(QDir().mkpath(b));
      const Run r = hy3tool({"gtfs", "import", feed, "--route", "21000-0", "--number", "57", "--out", b});
      QVERIFY2(r.code == 0, qPrintable(r.err));
      for (const char* f : {"57.hy3", "57tp.csv", "57yomi.csv", "57jikoku.csv", "57lcd.csv"}) {
        const QByteArray x = readAll(a + "/" + f);
        QVERIFY2(!x.isEmpty(), f);
        QCOMPARE(readAll(b + "/" + f), x);
      }
    }
  }

  // A stop_times.txt of several megabytes, inflated from the zip a piece at a time while the
  // pieces before are read: the list (every pattern with its trip count) and an import are those
  // of the same feed as a folder, and the counts are the ones written.
  void largeZipReadAhead() {
    const QString folder = tmp.filePath("large");
    QVERIFY(QDir().mkpath(folder));
    auto f = feedfix::files({{"一", "二", "三", "四"}, {}, "F,200,JPY,0,0\n"});
    QByteArray trips = "route_id,service_id,trip_id,trip_headsign\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    constexpr int kTrips = 30000;  // about 4 MB of stop times
    for (int t = 0; t < kTrips; ++t) {
      const QByteArray id = "trip_" + QByteArray::number(t).rightJustified(6, '0');
      trips += "R1,S," + id + ",四\n";
      const int stops = t % 3 == 0 ? 3 : 4;  // a third of the trips stop short
      for (int k = 1; k <= stops; ++k)
        times += id + ",06:0" + QByteArray::number(k) + ":00,06:0" + QByteArray::number(k) + ":00,S" +
                 QByteArray::number(k) + "," + QByteArray::number(k) + "\n";
    }
    QVERIFY(times.size() > 3 * (1 << 20));
    f["trips.txt"] = trips;
    f["stop_times.txt"] = times;
    QVERIFY(feedfix::write(f, folder));
    const QString zip = tmp.filePath("large.zip");
    QProcess z;
    z.setWorkingDirectory(folder);
    z.start("zip", QStringList{"-q", "-X", zip} + QDir(folder).entryList(QDir::Files));
    QVERIFY(z.waitForFinished(60000) && z.exitCode() == 0);
    const Run a = hy3tool({"gtfs", "list", folder});
    const Run b = hy3tool({"gtfs", "list", zip});
    QVERIFY2(a.code == 0 && b.code == 0, qPrintable(a.err + b.err));
    QCOMPARE(b.out, a.out);
    QVERIFY2(a.out.contains(QStringLiteral("便 trip_000001  行先 四  停留所 4  便数 20000  区間 1")) &&
                 a.out.contains(QStringLiteral("便 trip_000000  行先 四  停留所 3  便数 10000  区間 1")),
             qPrintable(a.out));
  }

  // Where in a zip the feed may lie: the one folder holding a feed is read at any depth; a zip with
  // none, or with two, says it holds no feed rather than listing missing files.
  void feedInsideTheZip_data() {
    QTest::addColumn<QStringList>("folders");  // where copies of a small feed go, under the zipped folder
    QTest::addColumn<QString>("error");        // empty: read
    QTest::newRow("one level down") << QStringList{"top"} << "";
    QTest::newRow("two levels down") << QStringList{"top/feed"} << "";
    QTest::newRow("no feed") << QStringList{} << "この zip にはフィードが見つかりません";
    QTest::newRow("two feeds") << QStringList{"top/a", "top/b"}
                               << "この zip にはフィードが見つかりません (フィードらしいフォルダーが 2 つあります: "
                                  "top/a、top/b)";
  }
  void feedInsideTheZip() {
    QFETCH(QStringList, folders);
    QFETCH(QString, error);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("top"));
    QFile readme(root.filePath("top/readme.txt"));
    QVERIFY(readme.open(QIODevice::WriteOnly) && readme.write("feed\n") == 5);
    readme.close();
    for (const QString& f : folders) {
      QVERIFY(QDir(root.path()).mkpath(f));
      QVERIFY(feedfix::write(feedfix::files({{"中央駅", "港"}, {}, "F,200,JPY,0,0\n"}), root.filePath(f)));
    }
    const QString zip = tmp.filePath(QStringLiteral("inside-%1.zip").arg(QTest::currentDataTag()).replace(' ', '-'));
    QProcess z;
    z.setWorkingDirectory(root.path());
    z.start("zip", {"-q", "-r", "-X", zip, "top"});
    QVERIFY(z.waitForFinished(30000) && z.exitCode() == 0);
    const Run r = hy3tool({"gtfs", "list", zip});
    if (error.isEmpty()) {
      QVERIFY2(r.code == 0, qPrintable(r.err));
      QVERIFY2(r.out.contains(QStringLiteral("系統 R1  番号 101")), qPrintable(r.out));
    } else {
      QVERIFY(r.code != 0);
      QCOMPARE(r.err.trimmed(), QStringLiteral("hy3tool: ") + error);
    }
  }

  void listShowsRoutesAndPatterns() {
    const Run r = hy3tool({"gtfs", "list", kFeed});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("系統 21000-0  番号 川57  末吉橋矢向循環")), qPrintable(r.out));
    QVERIFY(r.out.contains(
        QStringLiteral("便 21000-0-平日（月～金）-001  行先 末吉橋矢向循環  停留所 21  便数 3  区間 1")));
  }

  // The sample runs 川57's trips on weekdays (平日（月～金）) only: listed for a Tuesday, not for a
  // Sunday; a day that is none is refused.
  void listByDay() {
    const Run weekday = hy3tool({"gtfs", "list", kFeed, "--date", "平日"});
    QCOMPARE(weekday.code, 0);
    QVERIFY2(weekday.out.contains(QStringLiteral("運行日 平日 に走る便")) &&
                 weekday.out.contains(QStringLiteral("便 21000-0-平日（月～金）-001")),
             qPrintable(weekday.out));
    const Run sunday = hy3tool({"gtfs", "list", kFeed, "--date", "休日"});
    QCOMPARE(sunday.code, 0);
    QVERIFY2(!sunday.out.contains(QStringLiteral("便 21000-0-平日")), qPrintable(sunday.out));
    const Run bad = hy3tool({"gtfs", "list", kFeed, "--date", "2025-01-01"});
    QCOMPARE(bad.code, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("YYYYMMDD")), qPrintable(bad.err));
  }

  void refusedFeedWritesNothing() {
    // A stop renamed with a character code page 932 cannot hold: refused, the old files stay.
    const QString feed = tmp.filePath("bad");
    QVERIFY(QDir().mkpath(feed));
    for (const QString& f : QDir(kFeed).entryList({"*.txt"}, QDir::Files)) {
      QByteArray bytes = readAll(kFeed + "/" + f);
      if (f == "stops.txt")
        bytes.replace(QStringLiteral("小倉２番のりば").toUtf8(), QStringLiteral("小倉𠮷２番のりば").toUtf8());
      QFile out(feed + "/" + f);
      QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    const QString dir = tmp.filePath("keep");
    QVERIFY(QDir().mkpath(dir));
    {
      QFile old(dir + "/57.hy3");
      QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    const Run r = hy3tool({"gtfs", "import", feed, "--route", "川57", "--number", "57", "--out", dir});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("小倉𠮷")) && r.err.contains(QStringLiteral("「𠮷」")), qPrintable(r.err));
    QCOMPARE(readAll(dir + "/57.hy3"), QByteArray("old"));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"57.hy3"});
    // With --replace it builds, but the file there is replaced only with --overwrite, after what
    // changes is printed (here: the file there cannot be read).
    const Run asked = hy3tool({"gtfs", "import", feed, "--route", "川57", "--number", "57", "--out", dir, "--replace"});
    QCOMPARE(asked.code, 1);
    QVERIFY2(asked.err.contains("--overwrite") && asked.out.contains(QStringLiteral("57.hy3) はすでにあります")) &&
                 asked.out.contains(QStringLiteral("読めない")),
             qPrintable(asked.out + asked.err));
    QCOMPARE(readAll(dir + "/57.hy3"), QByteArray("old"));
    // With both it goes in, the character replaced and a warning printed.
    const Run w = hy3tool(
        {"gtfs", "import", feed, "--route", "川57", "--number", "57", "--out", dir, "--replace", "--overwrite"});
    QVERIFY2(w.code == 0, qPrintable(w.err));
    QVERIFY(w.out.contains(QStringLiteral("〓")));
    QCOMPARE(DataIo::ParseFareBytes(readAll(dir + "/57.hy3"), 1).rows[14].StopName, QStringLiteral("小倉〓"));
  }

  // A feed in dollars: refused naming the currency, taken in cents with --minor-units; rider
  // classes chosen with --fare-class.
  void currencyAndClassOnTheCommandLine() {
    const QString feed = tmp.filePath("usd"), dir = tmp.filePath("usd-out");
    QVERIFY(QDir().mkpath(feed) && QDir().mkpath(dir));
    feedfix::Spec s{{"Main St", "Elm St", "Depot"}, {"A", "A", "B"},
                    "adult_1,2.50,USD,0,0\nadult_2,3.25,USD,0,0\nchild_1,1.25,USD,0,0\nchild_2,1.50,USD,0,0\n",
                    "adult_1,,A,A\nadult_2,,A,B\nchild_1,,A,A\nchild_2,,A,B\n"};
    QVERIFY(feedfix::write(feedfix::files(s), feed));
    const QStringList args{"gtfs", "import", feed, "--trip", "T1", "--number", "5", "--out", dir};
    const Run refused = hy3tool(args);
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("運賃の通貨が USD")), qPrintable(refused.err));
    QVERIFY(QDir(dir).isEmpty());
    const Run cents = hy3tool(args + QStringList{"--minor-units"});
    QVERIFY2(cents.code == 0, qPrintable(cents.err));
    QVERIFY2(cents.out.contains(QStringLiteral("最低運賃 250 (USD の 1/100 単位)")), qPrintable(cents.out));
    DataIo::ReadResult res = DataIo::ParseFareBytes(readAll(dir + "/5.hy3"), 1);
    QCOMPARE(res.kind, DataIo::ReadResult::Ok);
    QCOMPARE(int(res.rows[1].Col[1]), 250);  // adult, A to A
    QCOMPARE(int(res.rows[2].Col[1]), 325);  // adult, A to B
    const Run child = hy3tool(args + QStringList{"--minor-units", "--fare-class", "child", "--overwrite"});
    QVERIFY2(child.code == 0, qPrintable(child.err));
    res = DataIo::ParseFareBytes(readAll(dir + "/5.hy3"), 1);
    QCOMPARE(int(res.rows[1].Col[1]), 125);
    QCOMPARE(int(res.rows[2].Col[1]), 150);
  }

  // The ferry's fares are adult, child and student fares of each cabin, one fare_id each: every
  // one is taken when asked for by its class, and the adult fare first in the file by default.
  void ferryFareClasses() {
    const QString ferry = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/miyako-muroran-ferry");
    const QString dir = tmp.filePath("ferry");
    QVERIFY(QDir().mkpath(dir));
    const QStringList args{"gtfs", "import", ferry, "--trip", "to_miyako", "--number", "3", "--out", dir};
    QString firstAdult;
    int checked = 0;
    for (auto f : table("fare_attributes.txt", ferry)) {
      // Each fare has a rule from Muroran to Miyako on the route (the test reads them, too).
      bool ruled = false;
      for (auto r : table("fare_rules.txt", ferry))
        ruled |= r["fare_id"] == f["fare_id"] && r["origin_id"] == "silver_muroran" && r["destination_id"] == "silver_miyako";
      QVERIFY(ruled);
      if (firstAdult.isEmpty() && f["fare_id"].contains("adult")) firstAdult = f["price"];
      const Run r = hy3tool(args + QStringList{"--fare-class", f["fare_id"], "--overwrite"});
      QVERIFY2(r.code == 0, qPrintable(r.err));
      QVERIFY2(r.out.contains(QStringLiteral("「%1」").arg(f["fare_id"])), qPrintable(r.out));
      QCOMPARE(int(DataIo::ParseFareBytes(readAll(dir + "/3.hy3"), 1).rows[1].Col[1]), f["price"].toInt());
      ++checked;
    }
    QCOMPARE(checked, 10);
    const Run r = hy3tool(args + QStringList{"--overwrite"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(int(DataIo::ParseFareBytes(readAll(dir + "/3.hy3"), 1).rows[1].Col[1]), firstAdult.toInt());
  }

  // A loop of a real feed (東町ターミナル round to itself, past 東町中央 twice) whose rules give
  // two prices for the same zones, the short way and the long way round. Every cell is one of
  // the rules' prices for its ride (read here from the files), a ticket's fares never fall, and
  // where a ride has one price it is that one.
  void loopOfARealFeed() {
    const QString loop = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/donanbus-loop");
    const QString dir = tmp.filePath("loop");
    QVERIFY(QDir().mkpath(dir));
    const Run r = hy3tool({"gtfs", "import", loop, "--trip", "106700_weekday_1", "--number", "4", "--out", dir});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("運賃が複数ある区間")), qPrintable(r.out));

    auto times = table("stop_times.txt", loop);
    std::sort(times.begin(), times.end(),
              [](auto& a, auto& b) { return a["stop_sequence"].toInt() < b["stop_sequence"].toInt(); });
    const int n = int(times.size());
    std::map<QString, std::map<QString, QString>> stops;
    for (auto& st : table("stops.txt", loop)) stops[st["stop_id"]] = st;
    auto zone = [&](const QString& id) {
      const QString z = stops[id]["zone_id"];
      return z.isEmpty() ? stops[stops[id]["parent_station"]]["zone_id"] : z;
    };
    std::map<QString, int> price;
    for (auto& f : table("fare_attributes.txt", loop)) price[f["fare_id"]] = f["price"].toInt();
    std::map<std::pair<QString, QString>, std::set<int>> prices;  // by origin and destination zone
    for (auto& rule : table("fare_rules.txt", loop))
      if (rule["route_id"] == "106700") prices[{rule["origin_id"], rule["destination_id"]}].insert(price[rule["fare_id"]]);

    const DataIo::ReadResult res = DataIo::ParseFareBytes(readAll(dir + "/4.hy3"), 1);
    QCOMPARE(res.kind, DataIo::ReadResult::Ok);
    QCOMPARE(int(res.stopCount), n);
    int checked = 0, longWay = 0;
    for (int i = 0; i + 1 < n; ++i) {
      if (times[i]["pickup_type"] == "1") continue;
      const int t = res.rows[i].SeiriNum;
      QVERIFY(t >= 1 && t <= 30);
      int before = 0;
      for (int j = i + 1; j < n; ++j) {
        const int cell = res.rows[j].Col[t];
        if (times[j]["drop_off_type"] == "1") {
          QCOMPARE(cell, -1);
          continue;
        }
        const std::set<int>& p = prices[{zone(times[i]["stop_id"]), zone(times[j]["stop_id"])}];
        QVERIFY2(p.count(cell), qPrintable(QStringLiteral("%1 → %2: %3").arg(i + 1).arg(j + 1).arg(cell)));
        QVERIFY2(cell >= before, qPrintable(QStringLiteral("%1 → %2 falls to %3").arg(i + 1).arg(j + 1).arg(cell)));
        if (p.size() == 1) QCOMPARE(cell, *p.begin());
        if (*p.begin() < before) ++longWay;  // the lowest price would have fallen here
        before = cell;
        ++checked;
      }
    }
    QVERIFY(checked > 300);
    QVERIFY(longWay > 0);
    // By hand from the files: 東町ターミナル to 東町中央 the second time round is the long way.
    QCOMPARE(res.rows[30].StopName, QStringLiteral("東町中央"));
    QCOMPARE(int(res.rows[30].Col[1]), 320);
    QCOMPARE(int(res.rows[1].Col[1]), 210);
  }

  void badCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no such route") << QStringList{"gtfs",     "import", kFeed,   "--route", "川99",
                                                  "--number", "1",      "--out", "."}
                                   << 1;
    QTest::newRow("no such trip") << QStringList{"gtfs", "import", kFeed, "--trip", "x", "--number", "1", "--out", "."}
                                  << 1;
    QTest::newRow("route number not digits")
        << QStringList{"gtfs", "import", kFeed, "--route", "川57", "--number", "57a", "--out", "."} << 2;
    QTest::newRow("both trip and route") << QStringList{"gtfs", "import",   kFeed, "--trip", "a", "--route",
                                                        "b",    "--number", "1",   "--out",  "."}
                                         << 2;
    QTest::newRow("feed missing") << QStringList{"gtfs", "list", "/nonexistent/feed"} << 1;
    QTest::newRow("not a zip") << QStringList{"gtfs", "list", kFeed + "/LICENSE"} << 1;
    QTest::newRow("folder without the feed's files") << QStringList{"gtfs", "list", QFileInfo(kFeed).path()} << 1;
  }
  void badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run r = hy3tool(args);
    QCOMPARE(r.code, code);
    QVERIFY(r.out.isEmpty());
  }
};

QTEST_APPLESS_MAIN(TestGtfsSample)
#include "tst_GtfsSample.core.moc"
