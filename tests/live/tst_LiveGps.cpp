// Following the machine's own GPS receiver through gpsd: a track written by the test as NMEA along
// the first stops of the sample route 川57 (with noise, a long stop, a halt at a red light and a
// detour off the road) is replayed by gpsfake, which runs a gpsd of its own; the program listens to
// it as to any gpsd. The board must step at each stop exactly once and never back.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <random>

#include "audio/Mci.h"
#include "common/BoardReader.h"
#include "common/FreePort.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "live/Follower.h"
#include "live/RouteStops.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "settings/mdlIniIo.h"

namespace {
const QString kFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/kawasaki-sample");
constexpr int kStops = 21;
constexpr int kLast = 7;  // the track ends standing at this row

QString sentence(const QString& body) {
  int c = 0;
  for (QChar ch : body) c ^= ch.toLatin1();
  return QStringLiteral("$%1*%2\r\n").arg(body, QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}
QString degMin(double v, bool lat) {
  const double a = std::fabs(v);
  const int d = int(a);
  const double m = (a - d) * 60;
  return QStringLiteral("%1%2,%3")
      .arg(d, lat ? 2 : 3, 10, QLatin1Char('0'))
      .arg(m, 7, 'f', 4, QLatin1Char('0'))
      .arg(lat ? (v >= 0 ? "N" : "S") : (v >= 0 ? "E" : "W"));
}
}  // namespace

class tst_LiveGps : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  Windows w_{};

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("gpsfake").isEmpty() || QStandardPaths::findExecutable("gpsd").isEmpty() &&
                                                                    !QFile::exists("/usr/sbin/gpsd"))
      QSKIP("gpsfake (gpsd-clients) and gpsd are not installed");
    appsettings::setPathForTests(dir_.filePath("584.ini"));
    QFile::remove(mdlIniIo::IniFileName());
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    QProcess imp;
    imp.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"),
              {"gtfs", "import", kFeed, "--route", "川57", "--number", "57", "--out", dir_.path()});
    QVERIFY(imp.waitForFinished(60000));
    QCOMPARE(imp.exitCode(), 0);
    QVERIFY(hy3::write(dir_.filePath("57.hy3"),
                       hy3::route(kStops, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                  [](int s, int c) { return c <= 30 ? 100 * s + c : 0; })));
    w_ = freshStart();
    w_.opt->Text2[0]->setText(dir_.path());
    w_.opt->Text2[1]->setText(dir_.path());
    MsgBoxRecorder boxes;
    for (int k : {10, 5, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    QCOMPARE(int(operation::trip().stopCount()), kStops);
  }
  void cleanupTestCase() {
    live::Follower::instance().stop();
    Forms::destroyAll();
    appsettings::setPathForTests(QString());
  }

  void stepsAtEachStopOnce() {
    const live::RouteStops stops = live::readStops(dir_.filePath("57stops.csv"));
    QVERIFY(stops.problems.isEmpty());
    // The track: a fix a second as RMC and GGA sentences.
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 5);
    QString nmea;
    int second = 0;
    auto fix = [&](double lat, double lon, double speed) {
      const double mLat = 111320, mLon = 111320 * std::cos(lat * M_PI / 180);
      lat += noise(rng) / mLat;
      lon += noise(rng) / mLon;
      const QString t = QStringLiteral("%1%2%3.00").arg(10 + second / 3600, 2, 10, QLatin1Char('0'))
                            .arg(second / 60 % 60, 2, 10, QLatin1Char('0')).arg(second % 60, 2, 10, QLatin1Char('0'));
      ++second;
      const QString pos = degMin(lat, true) + "," + degMin(lon, false);
      nmea += sentence(QStringLiteral("GPRMC,%1,A,%2,%3,0.0,201226,,,A").arg(t, pos).arg(speed / 0.514444, 0, 'f', 1));
      nmea += sentence(QStringLiteral("GPGGA,%1,%2,1,08,1.0,10.0,M,40.0,M,,").arg(t, pos));
    };
    auto along = [&](int row, double f, double off, double speed) {
      const live::RouteStop& a = stops.stops[row - 1];
      const live::RouteStop& b = stops.stops[row];
      const double mLat = 111320, mLon = 111320 * std::cos(a.lat * M_PI / 180);
      const double dx = (b.lon - a.lon) * mLon, dy = (b.lat - a.lat) * mLat, len = std::hypot(dx, dy);
      fix(a.lat + (b.lat - a.lat) * f + (dx / len) * off / mLat, a.lon + (b.lon - a.lon) * f - (dy / len) * off / mLon, speed);
    };
    for (int i = 0; i < 40; ++i) along(1, 0, 0, 0);  // waiting at the first stop (and for gpsd's client)
    for (int row = 1; row < kLast; ++row) {
      for (int i = 1; i < 16; ++i) {
        const double f = i / 16.0;
        along(row, f, row == 3 && i > 5 && i < 12 ? 220 : 0, 7);  // a detour between rows 3 and 4
        if (row == 4 && i == 8)
          for (int k = 0; k < 12; ++k) along(row, f, 0, 0);  // a red light half way
      }
      for (int i = 0; i < (row + 1 == 3 ? 40 : 5); ++i) along(row, 1, 0, 0);  // a long stop at row 3
    }
    for (int i = 0; i < 20; ++i) along(kLast - 1, 1, 0, 0);
    QFile track(dir_.filePath("track.nmea"));
    QVERIFY(track.open(QIODevice::WriteOnly));
    track.write(nmea.toLatin1());
    track.close();

    QList<int> shown;
    connect(&operation::trip(), &operation::Trip::stopShown, this, [&](const operation::StopView& v) { shown << v.row; });
    const quint16 port = testport::freePort();
    QProcess fake;
    fake.setProcessChannelMode(QProcess::MergedChannels);
    fake.start("gpsfake", {"-1", "-q", "-P", QString::number(port), "-c", "0.02", track.fileName()});
    QVERIFY(fake.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(([port] {
                               QTcpSocket s;
                               s.connectToHost("127.0.0.1", port);
                               return s.waitForConnected(200);
                             }()),
                             15000);
    live::Source src;
    src.kind = live::Settings::Source::Gpsd;
    src.gpsdHost = "127.0.0.1";
    src.gpsdPort = port;
    QString error;
    live::Follower& f = live::Follower::instance();
    QVERIFY2(f.start(src, live::load(), error), qPrintable(error));
    // The replay ends with gpsfake.
    QTRY_VERIFY_WITH_TIMEOUT(fake.state() == QProcess::NotRunning, 120000);
    QTest::qWait(300);
    f.stop();
    QList<int> expected;
    for (int r = 2; r <= kLast; ++r) expected << r;
    QCOMPARE(shown, expected);
    QCOMPARE(operation::trip().phase(), operation::Phase::AtStop);
    const QImage shot = w_.board->grab().toImage();
    QCOMPARE(boardreader::readCell(shot, QPoint(0, 0), *w_.board, 1), QString::number(100 * kLast + 1));
  }
};

QTEST_MAIN(tst_LiveGps)
#include "tst_LiveGps.moc"
