// Benchmark of live following. Decoding and matching: a realtime message of 5,000 vehicles
// (made with the protobuf library's generated classes) decoded and every vehicle matched by a
// tracker of its own, per poll, with the memory it leaves behind. Following: the processor time
// of the program between two polls (board, panel and status window on a real X display, its own
// Xvfb, following a vehicle), against a bare Qt window idling in the same run. Run by
// "./tarvel.sh bench"; not part of the tests.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "OwnDisplay.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "live/Follower.h"
#include "live/LiveNet.h"
#include "live/LiveWindow.h"
#include "live/Realtime.h"
#include "live/Tracker.h"
#include "live/realtime.pb.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "settings/mdlIniIo.h"

namespace {
constexpr int kVehicles = 5000, kStops = 20;

live::RouteStops route() {
  QByteArray csv = "trip,R,T\n";
  // Row r carries r - 1 as its fourth field and lies 0.003 degrees further north than the row
  // before: row 1 reads "stop,1,S1,0,35.503000,139.7", row 20 has 19 and 35.560000. feed() uses
  // the same numbers, so the two must change together.
  for (int r = 1; r <= kStops; ++r)
    csv += QStringLiteral("stop,%1,S%1,%2,%3,139.7\n").arg(r).arg(r - 1).arg(35.5 + 0.003 * r, 0, 'f', 6).toUtf8();
  return live::parseStops(csv);
}

// Each poll moves a vehicle one place on, from 19 back to 0: vehicle 3 is at place 3 in poll 0 and
// place 4 in poll 1. Place k has the latitude of row k but the sequence number that route() gives
// row k + 1, so the vehicle stands at one stop while in transit to the next.
QByteArray feed(int poll) {
  tarvel::rt::FeedMessage m;
  m.mutable_header()->set_gtfs_realtime_version("2.0");
  m.mutable_header()->set_timestamp(1800000000 + poll * 10);
  for (int i = 0; i < kVehicles; ++i) {
    auto* e = m.add_entity();
    e->set_id("e" + std::to_string(i));
    auto* v = e->mutable_vehicle();
    v->mutable_trip()->set_trip_id("T" + std::to_string(i));
    // Odd vehicles run on R, the route that route() names; even ones are on another route.
    v->mutable_trip()->set_route_id(i % 2 ? "R" : "Q");
    v->mutable_vehicle()->set_id("V" + std::to_string(i));
    v->mutable_vehicle()->set_label("川57 " + std::to_string(i));
    // Vehicles 0, 3, 6 and so on carry no sequence or status, leaving their position as the only
    // sign of where they are.
    if (i % 3) {
      v->set_current_stop_sequence((i + poll) % kStops);
      v->set_current_status(tarvel::rt::VehiclePosition::IN_TRANSIT_TO);
    }
    v->mutable_position()->set_latitude(float(35.5 + 0.003 * ((i + poll) % kStops)));
    v->mutable_position()->set_longitude(139.7f);
    v->mutable_position()->set_speed(5);
    v->set_timestamp(1800000000 + poll * 10);
  }
  std::string s;
  m.SerializeToString(&s);
  // The length is passed because the serialized message is binary and may hold zero bytes.
  return QByteArray(s.data(), qsizetype(s.size()));
}

// On Linux this is the peak in KiB, which never falls, so a difference of two readings shows only
// growth beyond the earlier peak.
long maxRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void decodeAndMatch() {
  const live::RouteStops stops = route();
  std::vector<live::Tracker> trackers(kVehicles, live::Tracker(stops));
  // The row each tracker decided last, handed back to it at the next poll; all start at row 1.
  std::vector<int> boards(kVehicles, 1);
  std::vector<QByteArray> polls;
  // Built ahead of the first memory reading and outside the timed part.
  for (int p = 0; p < 40; ++p) polls.push_back(feed(p));
  const long start = maxRssKiB();
  long warm = 0;
  std::vector<double> ms;
  const int rounds = 200;  // the 40 messages five times over
  for (int p = 0; p < rounds; ++p) {
    // By now each distinct message has been decoded once, so later growth comes from repeating
    // them.
    if (p == 40) warm = maxRssKiB();
    QElapsedTimer t;
    t.start();
    const live::Feed f = live::decode(polls[size_t(p % 40)]);
    // Trackers are paired by index, which relies on feed() writing the vehicles in the same order
    // in each poll.
    for (int i = 0; i < int(f.vehicles.size()); ++i) {
      const live::Decision d = trackers[size_t(i)].update(live::observationOf(f.vehicles[i]), boards[size_t(i)],
                                                           1800000000 + p * 10 + 1);
      boards[size_t(i)] = d.row;
    }
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("decode+match, %d vehicles (%lld bytes): median %.1f ms, worst %.1f ms per poll (goal < 50 ms)\n",
              kVehicles, polls[0].size(), ms[ms.size() / 2], ms.back());
  std::printf("memory: peak +%ld KiB over the first 40 polls, then +%ld KiB over the next %d\n", warm - start,
              maxRssKiB() - warm, rounds - 40);
}

// Serves one fixed message, as the feed's server would, without a network.
class FixedNet : public live::Net {
 public:
  QByteArray body;
  void get(const live::HttpRequest&, std::function<void(const live::HttpReply&)> done) override {
    // The reply comes from the event loop after get() has returned, and body is read only then, so
    // this object must outlive the pending timer.
    QTimer::singleShot(0, [this, done] { done({true, 200, body, {}}); });
  }
  void cancel() override {}
  void openGpsd(const QString&, quint16, std::function<void(const QByteArray&)>, std::function<void(const QString&)>) override {}
  void closeGpsd() override {}
};

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
// Processor time of the whole process, all threads together; time spent waiting adds nothing.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

int child(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget bare;
  bare.resize(400, 300);
  bare.show();
  runFor(1500);
  double c0 = cpuSeconds();
  runFor(8000);
  // 0.04 s of processor time in the 8 s would give 0.5 %.
  const double bareCpu = (cpuSeconds() - c0) / 8.0 * 100;
  bare.hide();

  QTemporaryDir dir;
  appsettings::setPathForTests(dir.filePath("584.ini"));
  QFile ini(dir.filePath("584.ini"));
  ini.open(QIODevice::WriteOnly);
  // Settling (1.5 s) and measuring (8 s) take 9.5 s together, so a shorter interval would let a
  // second poll into the measurement.
  ini.write("[live]\nminInterval=10\n");
  ini.close();
  QFile::remove(mdlIniIo::IniFileName());
  hy3::write(dir.filePath("57.hy3"), hy3::route(kStops, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                                [](int s, int c) { return c <= 30 ? 100 * s + c : 0; }));
  QFile side(dir.filePath("57stops.csv"));
  side.open(QIODevice::WriteOnly);
  side.write(live::formatStops(route()));
  side.close();
  Windows w = freshStart();
  w.opt->Text2[0]->setText(dir.path());
  w.opt->Text2[1]->setText(dir.path());
  MsgBoxRecorder boxes;
  for (int k : {10, 5, 7, 11, 1}) w.panel->CommandButton1_Click(k);
  w.panel->Command1_Click(1);
  FixedNet net;
  net.body = feed(0);
  live::Follower& f = live::Follower::instance();
  // Set before start(), so that the first poll already gets the fixed message.
  f.setNetForTests(&net);
  live::LiveWindow::instance()->show();
  live::Source src;
  src.url = QUrl("http://127.0.0.1/vp.pb");
  // In feed(0) this vehicle is on route R at the latitude of row 1, with sequence 1.
  src.vehicle = "V1";
  QString error;
  if (!f.start(src, live::load(), error)) {
    std::printf("bench_live: %s\n", qPrintable(error));
    std::_Exit(1);
  }
  runFor(1500);  // the first poll and its steps
  c0 = cpuSeconds();
  runFor(8000);  // between that poll and the next (10 s)
  const double followCpu = (cpuSeconds() - c0) / 8.0 * 100;
  std::printf("following, between polls: %.2f %% of a core; a bare Qt window: %.2f %% (goal < 0.5 %%)\n", followCpu,
              bareCpu);
  // _Exit does not flush stdio, so without this the result could be lost when the output is a
  // pipe.
  std::fflush(stdout);
  std::_Exit(0);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--child") return child(argc, argv);
  QCoreApplication app(argc, argv);
  // Runs here in the parent, so its memory readings include none of the child's windows.
  decodeAndMatch();
  return owndisplay::runChild("bench_live", 120000);
}
