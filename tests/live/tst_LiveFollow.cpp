// Following a vehicle of a realtime feed end to end: the sample route 川57 imported by the real
// import (its stops.csv), messages written by Python's protobuf package (rtfeed.py) and served by
// Python's own HTTP server on this machine, fetched through the live module's HTTP client. At each
// poll, on a clock the test sets, the board's fare cells read off its pixels must be those of the
// expected stop, with the expected phase and state. The fare table is replaced by one whose fares
// tell every stop apart (100 × stop + ticket), so the pixels name the stop.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "common/BoardReader.h"
#include "common/FreePort.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "audio/Mci.h"
#include "live/Follower.h"
#include "live/LiveWindow.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "settings/mdlIniIo.h"

#include <QTreeWidget>

namespace {
const QString kFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/kawasaki-sample");
const QString kRtFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/live/rtfeed.py");
constexpr int kStops = 21;  // the trip of 川57
const qint64 kBase = 1800000000;
qint64 fakeNow = kBase;

QString python() {
  for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess q;
    q.start(p, {"-c", "import google.protobuf"});
    if (q.waitForFinished(20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0) return p;
  }
  return {};
}

QStringList faresOf(int s) {
  QStringList out;
  for (int c = 1; c <= 30; ++c) out << (c <= 30 && s >= 1 ? QString::number(100 * s + c) : QString());
  return out;
}
}  // namespace

class tst_LiveFollow : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString www_;
  QProcess server_;
  quint16 port_ = 0;
  Windows w_{};
  QString py_;

  QStringList boardFares() const {
    const QImage shot = w_.board->grab().toImage();
    QStringList out;
    for (int c = 1; c <= 30; ++c) out << boardreader::readCell(shot, QPoint(0, 0), *w_.board, c);
    return out;
  }
  int boardStop() const {
    const QStringList f = boardFares();
    for (int s = 1; s <= kStops; ++s)
      if (f == faresOf(s)) return s;
    return 0;
  }
  bool serve(const QJsonObject& spec) {
    QProcess p;
    p.start(py_, {kRtFeed, www_ + "/vp.pb", QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
    return p.waitForFinished(30000) && p.exitCode() == 0;
  }
  static QJsonObject vehicle(const QString& id, const QString& trip, const QString& route, int seq, const QString& status,
                             qint64 t) {
    return QJsonObject{{"vehicle_id", id}, {"label", "川57 " + id}, {"trip_id", trip}, {"route_id", route},
                       {"seq", seq}, {"status", status}, {"timestamp", t}};
  }

 private slots:
  void initTestCase() {
    py_ = python();
    if (py_.isEmpty()) QSKIP("Python's protobuf package is not installed");
    appsettings::setPathForTests(dir_.filePath("584.ini"));
    QFile ini(dir_.filePath("584.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[live]\nminInterval=1\nstaleAfter=90\ntimeoutMs=5000\n");
    ini.close();
    QFile::remove(mdlIniIo::IniFileName());
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    QProcess imp;
    imp.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"),
              {"gtfs", "import", kFeed, "--route", "川57", "--number", "57", "--out", dir_.path()});
    QVERIFY(imp.waitForFinished(60000));
    QCOMPARE(imp.exitCode(), 0);
    QVERIFY(QFile::exists(dir_.filePath("57stops.csv")));
    QVERIFY(hy3::write(dir_.filePath("57.hy3"),
                       hy3::route(kStops, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                  [](int s, int c) { return c <= 30 ? 100 * s + c : 0; })));
    www_ = dir_.filePath("www");
    QVERIFY(QDir().mkpath(www_));
    port_ = testport::freePort();
    server_.start(py_, {"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory", www_});
    QVERIFY(server_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(([this] {
                               QTcpSocket s;
                               s.connectToHost("127.0.0.1", port_);
                               return s.waitForConnected(200);
                             }()),
                             15000);
    clk::setNow([] { return QDateTime::fromSecsSinceEpoch(fakeNow); });
    w_ = freshStart();
    w_.opt->Text2[0]->setText(dir_.path());
    w_.opt->Text2[1]->setText(dir_.path());
    MsgBoxRecorder boxes;
    for (int k : {10, 5, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(int(operation::trip().stopCount()), kStops);
    QCOMPARE(boardStop(), 1);
  }

  void cleanupTestCase() {
    live::Follower::instance().stop();
    server_.kill();
    server_.waitForFinished();
    clk::setNow({});
    Forms::destroyAll();
    appsettings::setPathForTests(QString());
  }

  void followsTheVehicle() {
    live::Follower& f = live::Follower::instance();
    QSignalSpy polled(&f, &live::Follower::polled);
    const QString route = "21000-0", trip = "21000-0-平日（月～金）-001";
    // Each poll: the message (or "garbage" / "missing"), the clock's seconds past the base, then
    // what the board must show: stop, phase (N 次は, A まもなく, S ただいま), and the state.
    struct Poll {
      QJsonArray vehicles;
      QString special;
      qint64 now;
      int stop;
      operation::Phase phase;
      live::State state;
    };
    using P = operation::Phase;
    using S = live::State;
    const QJsonObject other = vehicle("K2", "X-1", "99999-0", 4, "IN_TRANSIT_TO", kBase);
    auto k1 = [&](int seq, const char* status, qint64 t) { return vehicle("K1", trip, route, seq, status, kBase + t); };
    const QJsonObject k3 = vehicle("K3", trip, route, 8, "IN_TRANSIT_TO", kBase);
    const QList<Poll> polls{
        {{k1(1, "IN_TRANSIT_TO", 0), other, k3}, {}, 2, 2, P::Next, S::Following},
        {{k1(1, "INCOMING_AT", 20), other, k3}, {}, 22, 2, P::Approaching, S::Following},
        {{k1(1, "STOPPED_AT", 40), other, k3}, {}, 42, 2, P::AtStop, S::Following},
        {{k1(3, "IN_TRANSIT_TO", 60), k3}, {}, 62, 4, P::Next, S::Following},           // stop 3 skipped
        {{k1(2, "STOPPED_AT", 80), k3}, {}, 82, 4, P::Next, S::Following},              // jumps back: ignored
        {{k1(3, "STOPPED_AT", 90), k3}, {}, 300, 4, P::Next, S::Waiting},               // stuck: too old
        {{}, "garbage", 310, 4, P::Next, S::Unreachable},
        {{}, "missing", 320, 4, P::Next, S::Unreachable},
        {{k3}, {}, 330, 4, P::Next, S::VehicleGone},
        {{k1(3, "STOPPED_AT", 335), k3}, {}, 340, 4, P::AtStop, S::Following},
        {{k1(20, "STOPPED_AT", 400), k3}, {}, 402, kStops, P::AtStop, S::Ended},  // the trip's end
    };
    QVERIFY(serve(QJsonObject{{"timestamp", kBase}, {"vehicles", polls[0].vehicles}}));
    fakeNow = kBase + polls[0].now;
    live::Source src;
    src.url = QUrl(QStringLiteral("http://127.0.0.1:%1/vp.pb?key=SECRET456").arg(port_));
    src.keyHeader = "X-Api-Key";
    src.keyValue = "SECRET123";
    src.vehicle = "K1";
    QString error;
    QVERIFY2(f.start(src, live::load(), error), qPrintable(error));
    live::LiveWindow* win = live::LiveWindow::instance();
    int n = 0;
    for (const Poll& p : polls) {
      if (n > 0) {
        if (p.special == "garbage") {
          QFile g(www_ + "/vp.pb");
          QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
          g.write("<html>busy</html>");
        } else if (p.special == "missing") {
          QVERIFY(QFile::remove(www_ + "/vp.pb"));
        } else {
          QVERIFY(serve(QJsonObject{{"timestamp", kBase + p.now - 1}, {"vehicles", p.vehicles}}));
        }
        fakeNow = kBase + p.now;
        polled.clear();
        f.pollNow();
      }
      QVERIFY2(polled.count() > 0 || polled.wait(10000), qPrintable(QStringLiteral("poll %1 never ended").arg(n + 1)));
      const QString at = QStringLiteral("poll %1: %2").arg(n + 1).arg(f.why());
      QVERIFY2(operation::trip().curStop() + 1 == p.stop, qPrintable(at));
      QTRY_COMPARE_WITH_TIMEOUT(boardStop(), p.stop, 3000);
      QVERIFY2(operation::trip().phase() == p.phase, qPrintable(at));
      QVERIFY2(f.state() == p.state, qPrintable(at + " state " + live::stateText(f.state())));
      QCOMPARE(win->stateLabel()->text(), live::stateText(p.state));
      if (n == 0) {
        // The vehicles serving the route, not the one of another route.
        QStringList keys;
        for (const live::Vehicle& v : f.vehicles()) keys << v.key();
        QCOMPARE(keys, (QStringList{"K1", "K3"}));
        QCOMPARE(win->vehicleList()->topLevelItemCount(), 2);
      }
      ++n;
    }
    QVERIFY(!f.running());
    // Nothing written shows the key, in the header or in the URL.
    const QString log = f.log().join('\n');
    QVERIFY(log.contains(QStringLiteral("送り → 4")));
    QVERIFY(!log.contains("SECRET"));
    QVERIFY(!f.sourceText().contains("SECRET"));
  }

  // A position without its stop: the vehicle's trip update says which stop comes next (the first
  // whose time is still to come), in the same message.
  void tripUpdatesGiveTheStop() {
    MsgBoxRecorder boxes;
    w_.panel->Command1_Click(1);  // リセット: back to the first stop
    QCOMPARE(operation::trip().curStop() + 1, 1);
    const QString trip = "21000-0-平日（月～金）-001";
    fakeNow = kBase + 1000;
    QJsonObject v{{"vehicle_id", "K7"}, {"trip_id", trip}, {"route_id", "21000-0"}, {"timestamp", kBase + 995}};
    QJsonArray stops{QJsonObject{{"seq", 2}, {"arrival", kBase + 900}}, QJsonObject{{"seq", 3}, {"arrival", kBase + 1100}},
                     QJsonObject{{"seq", 4}, {"arrival", kBase + 1200}}};
    QVERIFY(serve(QJsonObject{{"timestamp", kBase + 999},
                              {"vehicles", QJsonArray{v}},
                              {"trips", QJsonArray{QJsonObject{{"trip_id", trip}, {"vehicle_id", "K7"}, {"stops", stops}}}}}));
    live::Follower& f = live::Follower::instance();
    QSignalSpy polled(&f, &live::Follower::polled);
    live::Source src;
    src.url = QUrl(QStringLiteral("http://127.0.0.1:%1/vp.pb").arg(port_));
    QString error;
    QVERIFY2(f.start(src, live::load(), error), qPrintable(error));
    QVERIFY(polled.wait(10000));
    QCOMPARE(f.vehicleKey(), QStringLiteral("K7"));  // the only vehicle on the route: taken at once
    QCOMPARE(operation::trip().curStop() + 1, 4);    // stop_sequence 3 is row 4
    QTRY_COMPARE_WITH_TIMEOUT(boardStop(), 4, 3000);
    QCOMPARE(f.state(), live::State::Following);
    f.stop();
  }
};

QTEST_MAIN(tst_LiveFollow)
#include "tst_LiveFollow.moc"
