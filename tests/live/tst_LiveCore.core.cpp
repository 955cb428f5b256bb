// The live following's core: the side file <route>stops.csv as the import writes it and as it is
// read back, the realtime decoder on messages made by Python's protobuf package (tests/live/rtfeed.py
// builds its schema from the format's field numbers, not from the program's .proto), and the
// tracker's rules on the sample route's real stop coordinates.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <map>
#include <random>

#include "live/Realtime.h"
#include "live/RouteStops.h"
#include "live/Tracker.h"

namespace {
const QString kFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/kawasaki-sample");
const QString kRtFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/live/rtfeed.py");

// The Python that has the protobuf package (the system's, ahead of any other on PATH).
QString python() {
  for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess q;
    q.start(p, {"-c", "import google.protobuf"});
    if (q.waitForFinished(20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0) return p;
  }
  return {};
}

QByteArray message(const QJsonObject& spec) {
  static const QString py = python();
  QTemporaryDir dir;
  const QString out = dir.filePath("m.pb");
  QProcess p;
  p.start(py, {kRtFeed, out, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    qWarning() << p.readAllStandardError();
    return {};
  }
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample's files hold no quoted fields: a plain split reads them, independently of the import.
std::vector<std::map<QString, QString>> table(const QString& file) {
  QFile f(kFeed + "/" + file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList lines = text.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
  const QStringList head = lines.takeFirst().split(',');
  std::vector<std::map<QString, QString>> out;
  for (const QString& l : lines) {
    const QStringList v = l.split(',');
    std::map<QString, QString> row;
    for (int i = 0; i < head.size(); ++i) row[head[i]] = i < v.size() ? v[i] : QString();
    out.push_back(row);
  }
  return out;
}

struct Step {
  int row;
  live::Phase phase;
};
char phaseChar(live::Phase p) { return p == live::Phase::Next ? 'N' : p == live::Phase::Approaching ? 'A' : 'S'; }
}  // namespace

class tst_LiveCore : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  live::RouteStops stops_;

 private slots:
  void initTestCase() {
    if (python().isEmpty()) QSKIP("Python's protobuf package is not installed");
    // The real import writes the side file beside the route's other files.
    QProcess p;
    p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"),
            {"gtfs", "import", kFeed, "--route", "川57", "--number", "57", "--out", dir_.path()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    stops_ = live::readStops(dir_.filePath("57stops.csv"));
  }

  // Every stop of the trip in its order, with the ids and coordinates of the feed's own files.
  void sideFileFromImport() {
    for (const live::Problem& pr : stops_.problems) qWarning() << pr.message();
    QVERIFY(stops_.problems.isEmpty());
    QVERIFY(!stops_.tripId.isEmpty());
    QString routeId;
    for (auto& r : table("routes.txt"))
      if (r["route_short_name"] == "川57") routeId = r["route_id"];
    QCOMPARE(stops_.routeId, routeId);
    std::map<QString, std::pair<double, double>> coords;
    for (auto& s : table("stops.txt")) coords[s["stop_id"]] = {s["stop_lat"].toDouble(), s["stop_lon"].toDouble()};
    std::map<int, QString> seq;
    for (auto& t : table("stop_times.txt"))
      if (t["trip_id"] == stops_.tripId) seq[t["stop_sequence"].toInt()] = t["stop_id"];
    QCOMPARE(stops_.stops.size(), qsizetype(seq.size()));
    int row = 1;
    for (const auto& [sq, id] : seq) {
      const live::RouteStop& s = stops_.stops[row - 1];
      QCOMPARE(s.row, row);
      QCOMPARE(s.sequence, sq);
      QCOMPARE(s.stopId, id);
      QVERIFY(s.hasPosition);
      QVERIFY(std::fabs(s.lat - coords[id].first) < 1e-6 && std::fabs(s.lon - coords[id].second) < 1e-6);
      ++row;
    }
    QCOMPARE(stops_.rowOf(5, {}), 6);
    QCOMPARE(stops_.rowOf(-1, seq.rbegin()->second), int(seq.size()));
  }

  void sideFileProblems_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message");
    const QByteArray head = "trip,R,T\nstop,1,A,0,35.5,139.7\n";
    QTest::newRow("gap") << head + "stop,3,C,2,35.5,139.7\n" << 1 << "3行目 2列目: 行番号 3 の前に行 2 がありません (行は 1 から順に書きます)";
    QTest::newRow("latitude") << head + "stop,2,B,1,95,139.7\n" << 1 << "3行目 5列目: 緯度「95」は -90〜90 の数ではありません";
    QTest::newRow("half a position") << head + "stop,2,B,1,35.5,\n" << 1 << "3行目 6列目: 緯度と経度は両方書きます";
    QTest::newRow("no stop id") << head + "stop,2,,1\n" << 1 << "3行目 3列目: stop_id がありません";
    QTest::newRow("sequence") << head + "stop,2,B,-4\n" << 1 << "3行目 4列目: stop_sequence「-4」は 0 以上の整数ではありません";
    QTest::newRow("unknown record") << head + "stops,2,B\n" << 1 << "3行目 1列目: 「stops」は trip か stop ではありません";
    QTest::newRow("too many") << head + "stop,2,B,1,35,139,0,x\n" << 1 << "3行目 8列目: 項目が多すぎます (この行は 7 項目まで)";
    QTest::newRow("second trip") << head + "trip,X,Y\nstop,2,B\n" << 2 << "3行目 1列目: trip は一度だけ書けます (最初の行を使います)";
    QTest::newRow("open quote") << head + "stop,2,\"B,1\n" << 1 << "";
    QTest::newRow("no position is fine") << head + "stop,2,B\n" << 2 << "";
  }
  void sideFileProblems() {
    QFETCH(QByteArray, text);
    QFETCH(int, kept);
    QFETCH(QString, message);
    const live::RouteStops s = live::parseStops(text);
    QCOMPARE(s.stops.size(), kept);
    QCOMPARE(s.tripId, QStringLiteral("T"));
    if (QTest::currentDataTag() == QByteArray("open quote")) {
      QCOMPARE(s.problems.size(), 1);  // the reader's own quoting message
    } else if (message.isEmpty()) {
      QVERIFY(s.problems.isEmpty());
    } else {
      QCOMPARE(s.problems.size(), 1);
      QCOMPARE(s.problems[0].message(), message);
    }
  }

  void formatRoundTrip() {
    const live::RouteStops back = live::parseStops(live::formatStops(stops_));
    QVERIFY(back.problems.isEmpty());
    QCOMPARE(back.stops.size(), stops_.stops.size());
    QCOMPARE(back.stops.last().stopId, stops_.stops.last().stopId);
  }

  void decodeVehicles() {
    const QJsonObject spec{
        {"timestamp", 1700000100},
        {"vehicles",
         QJsonArray{QJsonObject{{"vehicle_id", "K1"}, {"label", "川57 い-1"}, {"trip_id", "T1"}, {"route_id", "R"},
                                {"seq", 3}, {"stop_id", "2070-01"}, {"status", "STOPPED_AT"}, {"lat", 35.5}, {"lon", 139.7},
                                {"speed", 2.5}, {"timestamp", 1700000090}},
                    QJsonObject{{"label", "L2"}, {"trip_id", "T2"}},  // status not given: in transit
                    QJsonObject{{"vehicle_id", "bad"}, {"lat", 95.0}, {"lon", 139.7}},
                    QJsonObject{{"vehicle_id", QString(300, 'x')}}}},
        {"trips", QJsonArray{QJsonObject{{"trip_id", "T1"}, {"vehicle_id", "K1"},
                                         {"stops", QJsonArray{QJsonObject{{"seq", 4}, {"arrival", 1700000200}}}}}}}};
    const live::Feed f = live::decode(message(spec));
    QVERIFY2(f.ok, qPrintable(f.error));
    QCOMPARE(f.timestamp, qint64(1700000100));
    QCOMPARE(f.vehicles.size(), 2);
    QCOMPARE(f.dropped, 2);  // latitude out of range, an id too long
    const live::Vehicle& v = f.vehicles[0];
    QCOMPARE(v.key(), QStringLiteral("K1"));
    QCOMPARE(v.label, QStringLiteral("川57 い-1"));
    QCOMPARE(v.sequence, 3);
    QCOMPARE(v.stopId, QStringLiteral("2070-01"));
    QCOMPARE(v.status, live::StopStatus::StoppedAt);
    QVERIFY(v.hasPosition && std::fabs(v.lat - 35.5) < 1e-5 && std::fabs(v.speed - 2.5) < 1e-5);
    QCOMPARE(v.timestamp, qint64(1700000090));
    QCOMPARE(f.vehicles[1].key(), QStringLiteral("L2"));
    QCOMPARE(f.vehicles[1].status, live::StopStatus::InTransitTo);
    QCOMPARE(f.vehicles[1].sequence, -1);
    QCOMPARE(f.trips.size(), 1);
    QCOMPARE(f.trips[0].stops.value(0).arrival, qint64(1700000200));
  }

  void decodeRefuses_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = message(QJsonObject{{"timestamp", 1700000000},
                                                {"vehicles", QJsonArray{QJsonObject{{"vehicle_id", "K1"}, {"seq", 1}}}}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() - 3);
    QTest::newRow("text") << QByteArray("<html>503 Service Unavailable</html>");
    QTest::newRow("no header") << QByteArray::fromHex("1204 0a02 7631");  // entity { id: "v1" } only
    QTest::newRow("wrong wire type") << QByteArray::fromHex("0d01020304");  // header as a fixed32
    QByteArray deep;  // entity { vehicle { trip { ... nested far deeper than any schema } } }
    for (int i = 0; i < 200; ++i) deep = QByteArray::fromHex("12") + char(deep.size() < 127 ? deep.size() : 0) + deep;
    QTest::newRow("nested") << deep;
    QTest::newRow("length past the end") << QByteArray::fromHex("0aff ffff ff0f 00");
  }
  void decodeRefuses() {
    QFETCH(QByteArray, bytes);
    const live::Feed f = live::decode(bytes);
    QVERIFY(!f.ok);
    QVERIFY(!f.error.isEmpty());
    QVERIFY(f.vehicles.isEmpty());
  }

  // The tracker on what a feed says of the stops (stop_sequence or stop id, and the status).
  void followByStop_data() {
    // per poll: seconds when measured ("5/200": measured at 5, polled at 200), the sequence or
    // "id:STOP", the status (I, S, T; "@TRIP" for another trip)
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");  // per poll: the row the board shows and its phase
    // Rows are the sample trip's: row = stop_sequence + 1.
    QTest::newRow("stop by stop") << "0 1 T|10 1 I|20 1 S|30 2 T|40 2 S|50 3 T" << "2N 2A 2S 3N 3S 4N";
    QTest::newRow("by stop id") << "0 id:1535-01 T|10 id:1535-01 S|20 id:1540-01 T" << "3N 3S 4N";
    QTest::newRow("skipping a stop") << "0 1 S|10 3 T|20 3 S" << "2S 4N 4S";
    QTest::newRow("jumping back") << "0 4 T|10 2 T|20 2 S|30 4 S|40 5 T" << "5N 5N 5N 5S 6N";
    QTest::newRow("older data") << "20 2 T|10 5 T|30 3 T" << "3N 3N 4N";
    QTest::newRow("stale") << "0 1 T|5/200 5 T|210 2 S" << "2N 2N! 3S";
    QTest::newRow("trip ends at the last stop") << "0 19 T|10 20 T|20 20 S|30 20 S" << "20N 21N 21S$ 21S$";
    QTest::newRow("next trip") << "0 3 T|10 0 T@T2" << "4N 4N$";
    QTest::newRow("stop not on the route") << "0 99 T|10 id:nowhere T|20 1 T" << "1N 1N 2N";
  }
  void followByStop() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    live::Tracker t(stops_);
    int board = 1;
    QStringList got;
    const qint64 base = 1700000000;
    for (const QString& poll : script.split('|')) {
      QStringList f = poll.split(' ');
      live::Observation o;
      QString status = f[2];
      o.tripId = QStringLiteral("T1");
      if (status.contains('@')) {
        o.tripId = status.section('@', 1);
        status = status.section('@', 0, 0);
      }
      const qint64 at = f[0].section('/', 0, 0).toLongLong();
      o.time = base + at;
      if (f[1].startsWith("id:"))
        o.stopId = f[1].mid(3);
      else
        o.sequence = f[1].toInt();
      o.status = status == "I" ? live::StopStatus::IncomingAt : status == "S" ? live::StopStatus::StoppedAt
                                                                            : live::StopStatus::InTransitTo;
      const qint64 now = f[0].contains('/') ? base + f[0].section('/', 1).toLongLong() : base + at + 2;
      const live::Decision d = t.update(o, board, now);
      board = d.row;
      got << QString::number(d.row) + phaseChar(d.phase) + (d.stale ? "!" : "") + (d.ended ? "$" : "");
    }
    QCOMPARE(got.join(' '), expected);
  }

  // By position only: a track along the first stops with noise, a long stop, a halt at a signal
  // between stops and a detour away from the road. The board steps at each stop exactly once.
  void followByPosition() {
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 6);  // metres
    const int last = 8;
    struct Fix {
      double lat, lon, speed;
    };
    QVector<Fix> track;
    auto at = [&](int row, double f, double off) {  // f along the way from row to row + 1, off metres sideways
      const live::RouteStop& a = stops_.stops[row - 1];
      const live::RouteStop& b = stops_.stops[row];
      const double mLat = 111320, mLon = 111320 * std::cos(a.lat * M_PI / 180);
      double lat = a.lat + (b.lat - a.lat) * f, lon = a.lon + (b.lon - a.lon) * f;
      const double dx = (b.lon - a.lon) * mLon, dy = (b.lat - a.lat) * mLat, len = std::hypot(dx, dy);
      lat += (dx / len) * off / mLat + noise(rng) / mLat;
      lon += (-dy / len) * off / mLon + noise(rng) / mLon;
      return std::pair(lat, lon);
    };
    for (int row = 1; row < last; ++row) {
      const int dwell = row == 3 ? 30 : 4;  // a long stop at row 3
      for (int i = 0; i < dwell; ++i) {
        auto [la, lo] = at(row, 0, 0);
        track.append({la, lo, 0});
      }
      for (int i = 1; i < 20; ++i) {
        const double f = i / 20.0;
        const double off = row == 4 && i > 6 && i < 14 ? 250 : 0;  // a detour between rows 4 and 5
        auto [la, lo] = at(row, f, off);
        track.append({la, lo, 8});
        if (row == 5 && i == 10)  // a red light half way
          for (int k = 0; k < 15; ++k) {
            auto [la2, lo2] = at(row, f, 0);
            track.append({la2, lo2, 0});
          }
      }
    }
    for (int i = 0; i < 5; ++i) {
      auto [la, lo] = at(last - 1, 1, 0);
      track.append({la, lo, 0});
    }
    live::Tracker t(stops_);
    int board = 1;
    QList<int> rows{1};
    QStringList phases;
    qint64 now = 1700000000;
    for (const Fix& f : track) {
      live::Observation o;
      o.hasPosition = true;
      o.lat = f.lat;
      o.lon = f.lon;
      o.speed = f.speed;
      o.time = ++now;
      const live::Decision d = t.update(o, board, now);
      QVERIFY2(d.row >= board, "the board went back");
      QVERIFY2(d.row <= board + 1, "the board skipped a stop");
      if (d.row != board) rows << d.row;
      if (d.row == 6 && (phases.isEmpty() || phases.last() != QString(phaseChar(d.phase)))) phases << QString(phaseChar(d.phase));
      board = d.row;
    }
    QList<int> expected;
    for (int r = 1; r <= last; ++r) expected << r;
    QCOMPARE(rows, expected);
    QCOMPARE(phases.join(""), QStringLiteral("NAS"));
  }

  // A step by hand wins: following goes on from the row the board shows.
  void handStepWins() {
    live::Tracker t(stops_);
    live::Observation o;
    o.time = 1700000000;
    o.sequence = 2;  // row 3
    live::Decision d = t.update(o, 1, o.time);
    QCOMPARE(d.row, 3);
    // The driver steps on to row 5 by hand; the feed still says row 3, then row 4: the board waits.
    o.time += 10;
    d = t.update(o, 5, o.time);
    QCOMPARE(d.row, 5);
    o.sequence = 3;
    o.time += 10;
    QCOMPARE(t.update(o, 5, o.time).row, 5);
    // The vehicle passes the board's row: following goes on.
    o.sequence = 5;
    o.time += 10;
    QCOMPARE(t.update(o, 5, o.time).row, 6);
  }
};

QTEST_GUILESS_MAIN(tst_LiveCore)
#include "tst_LiveCore.core.moc"
