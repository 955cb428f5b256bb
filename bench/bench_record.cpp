// Recording a trip: route 305 at 1920 × 1080, 30 fps, H.264 through the real 584 --record, against
// the trip's own length (real time) and against the bare encoder: the same frames, written first
// as a folder of pictures by 584 itself, fed straight to the same encoder pipeline without drawing
// or sound. The resident memory of the recording (its process and any child) is sampled while it
// runs.
//   bench_record [--long MINUTES]   also a trip of that length (60 for the hour-long one), its
//                                   memory sampled every 5 s: start, middle, end, peak and trend
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/GstModule.h"
#include "platform/VideoEncoder.h"

namespace {
const QString kApp = QStringLiteral(TARVEL_BINARY_DIR "/app/584");
constexpr int kFps = 30, kRows = 28;

// Resident memory of a process and its children in MiB (Linux), -1 where it cannot be read.
double residentMiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  double mib = -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) mib = l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  QFile kids(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
  if (mib >= 0 && kids.open(QIODevice::ReadOnly))
    for (const QByteArray& k : kids.readAll().split(' '))
      if (const qint64 child = k.trimmed().toLongLong(); child > 0) mib += std::max(0.0, residentMiB(child));
  return mib;
}

double loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').first().toDouble() : -1;
}

struct Sample {
  double at, mib;  // seconds since the start
};
struct Run {
  double seconds = 0, videoSeconds = 0;
  qint64 frames = 0;
  QList<Sample> rss;
  double loadBefore = 0, loadAfter = 0;
  bool ok = false;

  double peak() const {
    double p = 0;
    for (const Sample& s : rss) p = std::max(p, s.mib);
    return p;
  }
  // The resident size at a fraction of the way.
  double at(double fraction) const {
    return rss.isEmpty() ? -1 : rss[std::min<qsizetype>(rss.size() - 1, qsizetype(rss.size() * fraction))].mib;
  }
  // Growth in MiB per hour over the second half (least squares): what "flat" is judged by.
  double trendPerHour() const {
    const qsizetype from = rss.size() / 2;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype i = from; i < rss.size(); ++i) {
      const double x = rss[i].at / 3600.0, y = rss[i].mib;
      n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n > 2 && d > 0 ? (n * sxy - sx * sy) / d : 0;
  }
};

// The timing file: every stop stopSeconds.
void writeTiming(const QString& dir, double stopSeconds) {
  QFile timing(dir + QStringLiteral("/305jikoku.csv"));
  timing.open(QIODevice::WriteOnly);
  for (int row = 1; row <= kRows; ++row)
    timing.write(QByteArray::number(row) + ',' + QByteArray::number(stopSeconds, 'f', 3) + "\r\n");
}

// 584 --record 305 OUT at 1080p30 with both boards; the wall time and the memory on the way.
Run record(const QString& dir, const QString& out, int sampleMs) {
  Run r;
  r.loadBefore = loadAverage();
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer t;
  t.start();
  p.start(kApp, {QStringLiteral("--record"), QStringLiteral("305"), out, QStringLiteral("--size"), QStringLiteral("1920x1080"),
                 QStringLiteral("--fps"), QString::number(kFps), QStringLiteral("--board"), QStringLiteral("both")});
  p.waitForStarted();
  qint64 nextSample = 0;
  while (!p.waitForFinished(100)) {
    if (t.elapsed() >= nextSample) {
      if (const double m = residentMiB(p.processId()); m > 0) r.rss << Sample{t.elapsed() / 1000.0, m};
      nextSample += sampleMs;
    }
  }
  r.seconds = t.elapsed() / 1000.0;
  r.loadAfter = loadAverage();
  r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  // "OUT に N コマ（S 秒）、…"
  const QString said = QString::fromUtf8(p.readAllStandardOutput());
  const qsizetype at = said.indexOf(QStringLiteral(" に "));
  if (at > 0) {
    const QString rest = said.mid(at + 3);
    r.frames = rest.section(QStringLiteral(" コマ"), 0, 0).toLongLong();
    r.videoSeconds = rest.section(QStringLiteral("（"), 1).section(QLatin1Char(' '), 0, 0).toDouble();
  }
  return r;
}

// Decodes the folder's distinct pictures in their order on threads of their own, up to 48 ahead, so
// the encoder is not kept waiting for the files (a scroll of the stop name is a new picture every
// frame).
class Pictures {
 public:
  explicit Pictures(QStringList files) : files_(std::move(files)) {
    for (int i = 0; i < 6; ++i) workers_.emplace_back([this] { work(); });
  }
  ~Pictures() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  // The next picture in order; waitedSeconds grows by the time spent waiting for it.
  QImage next(double* waitedSeconds) {
    QElapsedTimer t;
    t.start();
    std::unique_lock<std::mutex> l(m_);
    const qsizetype want = taken_;
    if (want >= files_.size()) return QImage();
    cv_.wait(l, [&] { return ready_.count(want) > 0; });
    *waitedSeconds += t.nsecsElapsed() / 1e9;
    QImage img = std::move(ready_[want]);
    ready_.erase(want);
    ++taken_;
    cv_.notify_all();
    return img;
  }

 private:
  void work() {
    for (;;) {
      qsizetype i;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return stop_ || (next_ < files_.size() && next_ < taken_ + 48); });
        if (stop_ || next_ >= files_.size()) return;
        i = next_++;
      }
      QImage img(files_.at(i));
      std::lock_guard<std::mutex> l(m_);
      ready_[i] = std::move(img);
      cv_.notify_all();
    }
  }
  QStringList files_;
  std::mutex m_;
  std::condition_variable cv_;
  std::map<qsizetype, QImage> ready_;
  qsizetype next_ = 0, taken_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

struct Bare {
  double seconds = 0, waited = 0;
  qint64 frames = 0, pictures = 0;
  bool ok = false;
  QString error;
};

// The frames of the folder (a repeated frame is a second name of the same file, so it is handed to
// the encoder as the same picture again, as the recording does) into the same encoder as the
// recording's, without sound.
Bare bareEncoder(const QString& folder, const QString& out) {
  Bare b;
  const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  QStringList distinct;
  QList<bool> fresh;  // frame i shows a picture of its own
  ino_t last = 0;
  for (const QString& n : names) {
    struct stat st {};
    const QString path = QDir(folder).filePath(n);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return b;
    fresh << (st.st_ino != last);
    if (st.st_ino != last) distinct << path;
    last = st.st_ino;
  }
  QString why;
  auto* make = module::function(tarvel_gst_encoder_v1, "gst", "tarvel_gst_encoder_v1", &why);
  if (!make || names.isEmpty()) {
    b.error = why.isEmpty() ? QStringLiteral("no frames") : why;
    return b;
  }
  Pictures pictures(distinct);
  QImage first = pictures.next(&b.waited);
  media::EncodeSettings es;
  es.file = out;
  es.container = QStringLiteral("mp4");
  es.width = first.width();
  es.height = first.height();
  es.fpsNum = kFps;
  es.fpsDen = 1;
  b.waited = 0;
  QElapsedTimer t;
  t.start();
  std::unique_ptr<media::VideoEncoder> enc(make(es, &why));
  if (!enc) {
    b.error = why;
    return b;
  }
  QImage current = first;
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (i > 0 && fresh[i]) current = pictures.next(&b.waited), ++b.pictures;
    if (!enc->pushFrame(current)) {
      b.error = enc->error();
      return b;
    }
    ++b.frames;
  }
  b.ok = enc->finish();
  if (!b.ok) b.error = enc->error();
  b.seconds = t.elapsed() / 1000.0;
  ++b.pictures;
  return b;
}

void copyRoute(const QString& dir) {
  for (const char* f : {"305.hy3", "305tp.csv", "305lcd.csv"})
    QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/") + QLatin1String(f), QDir(dir).filePath(QLatin1String(f)));
}

// The trend only means something over a long run (a short one is still drawing its first stops).
QString memoryLine(const Run& r, bool trend) {
  return QStringLiteral("resident MiB (process and children): start %1, middle %2, end %3, peak %4%5 (goal: flat, "
                        "peak <= 150)")
      .arg(r.at(0.05), 0, 'f', 0)
      .arg(r.at(0.5), 0, 'f', 0)
      .arg(r.at(0.98), 0, 'f', 0)
      .arg(r.peak(), 0, 'f', 0)
      .arg(trend ? QStringLiteral("; trend %1 MiB per hour of running, over the second half").arg(r.trendPerHour(), 0, 'f', 1) : QString());
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int minutes = 0;
  const QStringList args = app.arguments();
  if (const qsizetype i = args.indexOf(QStringLiteral("--long")); i > 0 && i + 1 < args.size()) minutes = args[i + 1].toInt();
  QTemporaryDir dir;
  copyRoute(dir.path());

  // Speed: a trip of 15 s a stop (the stops wait for their announcements).
  writeTiming(dir.path(), 15);
  const Run speed = record(dir.path(), dir.filePath(QStringLiteral("trip.mp4")), 1000);
  if (!speed.ok || speed.frames <= 0) {
    std::fprintf(stderr, "bench_record: the recording failed\n");
    return 1;
  }
  // The same trip as pictures (the recording is the same frame for frame whatever the load), then
  // those frames into the encoder alone.
  const Run asPictures = record(dir.path(), dir.filePath(QStringLiteral("frames")), 1000);
  const Bare bare = bareEncoder(dir.filePath(QStringLiteral("frames")), dir.filePath(QStringLiteral("bare.mp4")));
  QDir(dir.filePath(QStringLiteral("frames"))).removeRecursively();
  std::printf("record 305 1080p30 H.264: %.1f s of video (%lld frames) in %.1f s = %.2f x real time (goal >= 4); "
              "load %.1f..%.1f\n",
              speed.videoSeconds, speed.frames, speed.seconds, speed.videoSeconds / speed.seconds, speed.loadBefore,
              speed.loadAfter);
  if (!asPictures.ok || !bare.ok || bare.frames != speed.frames) {
    std::printf("bare encoder: FAILED (%s; %lld frames against the recording's %lld)\n", qPrintable(bare.error),
                bare.frames, speed.frames);
  } else {
    const double video = double(bare.frames) / kFps;
    std::printf("bare encoder, the same %lld frames (%lld distinct pictures), no drawing, no sound: %.1f s = %.2f x real "
                "time; the recording takes %.2f x the bare encoder's time (%.1f s of the bare run waited for pictures "
                "to be read)\n",
                bare.frames, bare.pictures, bare.seconds, video / bare.seconds, speed.seconds / bare.seconds, bare.waited);
  }
  std::printf("record 305 1080p30: %s\n", qPrintable(memoryLine(speed, false)));
  std::fflush(stdout);  // before the long run

  if (minutes > 0) {
    // A trip of the given length: the first row is the starting stop, the other stops share the time.
    writeTiming(dir.path(), minutes * 60.0 / 21);
    const Run longRun = record(dir.path(), dir.filePath(QStringLiteral("long.mp4")), 5000);
    std::printf("record %d min trip: %s, %.1f s of video in %.1f s = %.2f x real time, load %.1f..%.1f; %s\n", minutes,
                longRun.ok ? "ok" : "FAILED", longRun.videoSeconds, longRun.seconds,
                longRun.videoSeconds / std::max(1.0, longRun.seconds), longRun.loadBefore, longRun.loadAfter,
                qPrintable(memoryLine(longRun, true)));
    std::printf("samples (s MiB):");
    for (const Sample& s : longRun.rss) std::printf(" %.0f %.1f", s.at, s.mib);
    std::printf("\n");
  }
  return 0;
}
