// Recording a trip: route 305 at 1920 × 1080, 30 fps, H.264 through the real 584 --record, against
// the trip's own length (real time); and the resident memory of a long trip sampled once a second
// while it records.
//   bench_record [MINUTES]   the long trip's length (default 60; 0 skips it)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>


namespace {
const QString kApp = QStringLiteral(TARVEL_BINARY_DIR "/app/584");
constexpr int kFps = 30, kStops = 27;

// Resident memory of a process in MiB (Linux), -1 where it cannot be read.
double residentMiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}

struct Run {
  double seconds = 0, videoSeconds = 0;
  QList<double> rss;  // one sample a second
  bool ok = false;
};

// 584 --record 305 with every stop lasting stopSeconds; the wall time and the memory on the way.
Run record(const QString& dir, double stopSeconds, const QString& out) {
  QFile timing(dir + QStringLiteral("/305jikoku.csv"));
  timing.open(QIODevice::WriteOnly);
  for (int row = 1; row <= kStops + 1; ++row) timing.write(QByteArray::number(row) + ',' + QByteArray::number(stopSeconds) + "\r\n");
  timing.close();
  Run r;
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer t;
  t.start();
  p.start(kApp, {QStringLiteral("--record"), QStringLiteral("305"), out, QStringLiteral("--size"), QStringLiteral("1920x1080"),
                 QStringLiteral("--fps"), QStringLiteral("30"), QStringLiteral("--board"), QStringLiteral("both")});
  p.waitForStarted();
  qint64 nextSample = 0;
  while (!p.waitForFinished(100)) {
    if (t.elapsed() >= nextSample) {
      r.rss << residentMiB(p.processId());
      nextSample += 1000;
    }
  }
  r.seconds = t.elapsed() / 1000.0;
  r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  const QByteArray out2 = p.readAllStandardOutput();
  const int at = out2.indexOf("コマ（");
  if (at > 0) r.videoSeconds = out2.mid(at + int(strlen("コマ（"))).split(' ').first().toDouble();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
  QTemporaryDir dir;
  for (const char* f : {"305.hy3", "305tp.csv", "305lcd.csv"})
    QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/") + QLatin1String(f), dir.filePath(QLatin1String(f)));

  // Speed: a trip of 15 s a stop (the stops wait for their announcements).
  const QString video = dir.filePath(QStringLiteral("trip.mp4"));
  const Run speed = record(dir.path(), 15, video);
  if (!speed.ok) {
    std::fprintf(stderr, "bench_record: the recording failed\n");
    return 1;
  }
  const double recordFps = speed.videoSeconds * kFps / speed.seconds;
  double peakSpeed = 0;
  for (double m : speed.rss) peakSpeed = std::max(peakSpeed, m);
  std::printf("record 305 1080p30 H.264: %.1f s of video in %.1f s = %.2f x real time (goal >= 4); %.1f frames/s; "
              "peak resident %.0f MiB\n",
              speed.videoSeconds, speed.seconds, speed.videoSeconds / speed.seconds, recordFps, peakSpeed);

  if (minutes > 0) {
    // Memory: a trip of the given length; the resident size at each tenth of the way.
    const Run longRun = record(dir.path(), minutes * 60.0 / kStops, dir.filePath(QStringLiteral("long.mp4")));
    double peak = 0;
    for (double m : longRun.rss) peak = std::max(peak, m);
    std::printf("record %d min trip: %s, %.1f s of video in %.1f s; resident MiB over the run:", minutes,
                longRun.ok ? "ok" : "FAILED", longRun.videoSeconds, longRun.seconds);
    for (int i = 1; i <= 10; ++i)
      if (!longRun.rss.isEmpty()) std::printf(" %.0f", longRun.rss[std::min<qsizetype>(longRun.rss.size() - 1, longRun.rss.size() * i / 10)]);
    std::printf("; peak %.0f (goal: flat, <= 150)\n", peak);
  }
  return 0;
}
