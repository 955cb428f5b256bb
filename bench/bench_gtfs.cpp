// The feed import on a whole operator's feed: synthetic feeds of 2 M and 6 M stop times (as a
// folder and as a zip) are written by the benchmark, then listed (read and its patterns found, as
// the import dialog does) and imported (listed, the longest pattern of a route built and its files
// written), each in a process of its own so its peak memory is its own. Beside them, in the same
// run, the time a plain streaming read of the same files takes (every line read and split at its
// commas). Goals: peak memory at most 1.5x the largest file, list and import within 3x the plain read.
// Each form is measured several times (plain, list, import one after another each time, so that
// whatever else the machine does falls on all three alike; the files are in the page cache for
// all of them after the first, untimed reading): medians, and the spread of the ratio over the runs.
//
//   bench_gtfs [--sizes 2000000,6000000] [--runs 5] [--dir DIR] [--keep]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "import/FeedZip.h"
#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"

namespace {
const char* const kFiles[] = {"agency.txt", "routes.txt", "trips.txt", "stops.txt", "stop_times.txt",
                              "fare_attributes.txt", "fare_rules.txt"};

// Kilobytes of /proc/self/status's field (VmRSS, VmHWM).
long statusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A feed of about stopTimes rows: 200 routes, each with an outbound and an inbound pattern of 20 to
// 39 stops over a city of 6000 stops in 40 fare zones, trips every few minutes all day, rows as
// published feeds write them.
void writeFeed(const QString& dir, long stopTimes) {
  QDir().mkpath(dir);
  auto open = [&](const char* name) {
    auto f = std::make_unique<QFile>(QDir(dir).filePath(QLatin1String(name)));
    if (!f->open(QIODevice::WriteOnly)) qFatal("cannot write %s", name);
    return f;
  };
  constexpr int kRoutes = 200, kStops = 6000, kZones = 40;
  {
    auto f = open("agency.txt");
    f->write("agency_id,agency_name,agency_url,agency_timezone\nA1,合成バス,https://example.org/,Asia/Tokyo\n");
  }
  {
    auto f = open("routes.txt");
    f->write("route_id,agency_id,route_short_name,route_long_name,route_type\n");
    for (int r = 0; r < kRoutes; ++r)
      f->write(QStringLiteral("R%1,A1,%2,合成線%2,3\n").arg(r, 3, 10, QLatin1Char('0')).arg(r + 1).toUtf8());
  }
  {
    auto f = open("stops.txt");
    f->write("stop_id,stop_name,stop_lat,stop_lon,zone_id\n");
    for (int s = 0; s < kStops; ++s)
      f->write(QStringLiteral("S%1_01,停留所%1,%2,%3,Z%4\n")
                   .arg(s, 5, 10, QLatin1Char('0'))
                   .arg(35.0 + s * 1e-4, 0, 'f', 6)
                   .arg(139.0 + s * 1e-4, 0, 'f', 6)
                   .arg(s * kZones / kStops)
                   .toUtf8());
  }
  {
    auto fa = open("fare_attributes.txt");
    auto fr = open("fare_rules.txt");
    fa->write("fare_id,price,currency_type,payment_method,transfers\n");
    fr->write("fare_id,origin_id,destination_id\n");
    for (int d = 0; d < kZones; ++d) fa->write(QStringLiteral("F%1,%2,JPY,0,0\n").arg(d).arg(180 + 30 * d).toUtf8());
    for (int a = 0; a < kZones; ++a)
      for (int b = 0; b < kZones; ++b) fr->write(QStringLiteral("F%1,Z%2,Z%3\n").arg(std::abs(a - b)).arg(a).arg(b).toUtf8());
  }
  auto trips = open("trips.txt");
  auto times = open("stop_times.txt");
  trips->write("route_id,service_id,trip_id,trip_headsign,direction_id\n");
  times->write("trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n");
  QByteArray buf;
  long rows = 0;
  for (int trip = 0; rows < stopTimes; ++trip) {
    const int route = trip % kRoutes, dir = (trip / kRoutes) % 2;
    const int n = 20 + route % 20;
    const int first = (route * 29) % (kStops - 40);
    const QByteArray id = QStringLiteral("R%1_%2_%3").arg(route, 3, 10, QLatin1Char('0')).arg(dir).arg(trip, 7, 10, QLatin1Char('0')).toLatin1();
    trips->write(QStringLiteral("R%1,平日,%2,合成%3行き,%4\n")
                     .arg(route, 3, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(id))
                     .arg(dir ? first : first + n - 1)
                     .arg(dir)
                     .toUtf8());
    int t = 5 * 3600 + (trip / kRoutes) * 120 % (18 * 3600);
    for (int k = 0; k < n && rows < stopTimes; ++k, ++rows) {
      const int stop = dir ? first + n - 1 - k : first + k;
      char line[128];
      const int len = std::snprintf(line, sizeof line, "%s,%02d:%02d:%02d,%02d:%02d:%02d,S%05d_01,%d,0,0\n",
                                    id.constData(), t / 3600, t / 60 % 60, t % 60, t / 3600, t / 60 % 60, t % 60,
                                    stop, k + 1);
      buf.append(line, len);
      t += 90;
    }
    if (buf.size() > (1 << 20)) {
      times->write(buf);
      buf.clear();
    }
  }
  times->write(buf);
}

void zipFolder(const QString& dir, const QString& zipPath) {
  QuaZip zip(zipPath);
  if (!zip.open(QuaZip::mdCreate)) qFatal("cannot create the zip");
  for (const char* name : kFiles) {
    QFile in(QDir(dir).filePath(QLatin1String(name)));
    if (!in.open(QIODevice::ReadOnly)) qFatal("cannot read %s", name);
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(QLatin1String(name)), nullptr, 0, Z_DEFLATED, 1))
      qFatal("cannot add %s", name);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) out.write(chunk);
    out.close();
  }
  zip.close();
}

// The plain read: every line of every file, from the folder or the zip, split at its commas.
long plainRead(const QString& path) {
  const bool zipped = QFileInfo(path).isFile();
  long fields = 0;
  for (const char* name : kFiles) {
    std::unique_ptr<QIODevice> dev;
    if (zipped)
      dev = std::make_unique<QuaZipFile>(path, QLatin1String(name));
    else
      dev = std::make_unique<QFile>(QDir(path).filePath(QLatin1String(name)));
    if (!dev->open(QIODevice::ReadOnly)) qFatal("cannot read %s", name);
    char line[4096];
    qint64 len;
    while ((len = dev->readLine(line, sizeof line)) > 0)
      for (qint64 i = 0; i < len; ++i) fields += line[i] == ',';
  }
  return fields;
}

// One measurement in this process: prints "seconds base_kb peak_kb after_kb" (after: once the
// feed is gone and its memory given back, as when the dialog closes).
int measure(const QString& what, const QString& path, const QString& outDir) {
  const long base = statusKb("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  double seconds = 0;
  if (what == QLatin1String("plain")) {
    if (plainRead(path) <= 0) return 1;
    seconds = double(timer.nsecsElapsed()) / 1e9;
  } else {
    QString error;
    std::unique_ptr<gtfs::FeedFiles> files = gtfs::openFeed(path, error);
    if (!files) qFatal("%s", qPrintable(error));
    auto owned = std::make_unique<gtfs::Feed>();
    gtfs::Feed& feed = *owned;
    QStringList errors;
    if (!gtfs::loadFeed(*files, feed, errors)) qFatal("%s", qPrintable(errors.join(QLatin1Char('\n'))));
    const QVector<QVector<gtfs::Pattern>> listed = gtfs::allPatterns(feed);
    gtfs::keepListable(feed);
    if (what == QLatin1String("import")) {
      const gtfsimport::Result res = gtfsimport::build(feed, listed.front().front().tripId);
      if (!res.ok) qFatal("%s", qPrintable(res.errors.join(QLatin1Char('\n'))));
      if (!gtfsimport::write(res, QStringLiteral("1"), outDir, outDir, error)) qFatal("%s", qPrintable(error));
    }
    seconds = double(timer.nsecsElapsed()) / 1e9;
    owned.reset();
    gtfs::releaseMemory();
  }
  std::printf("%.3f %ld %ld %ld\n", seconds, base, statusKb("VmHWM:"), statusKb("VmRSS:"));
  return 0;
}

struct Figure {
  double seconds = 0;
  double peakMb = 0;
  double afterMb = 0;  // left above the start once the feed is gone
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Figure runChild(const QString& what, const QString& path, const QString& outDir) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), what, path, outDir});
  if (!p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(what), qPrintable(path), p.readAllStandardError().constData());
    return {};
  }
  const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
  return {v.value(0).toDouble(), (v.value(2).toDouble() - v.value(1).toDouble()) / 1024.0,
          (v.value(3).toDouble() - v.value(1).toDouble()) / 1024.0};
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QLatin1String("--measure")) return measure(args[2], args[3], args[4]);
  QList<long> sizes{2000000, 6000000};
  int runs = 5;
  QString root;
  bool keep = false;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
      sizes.clear();
      for (const QString& s : args[++i].split(QLatin1Char(','))) sizes << s.toLong();
    } else if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) {
      root = args[++i];
    } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
      runs = std::max(1, args[++i].toInt());
    } else if (args[i] == QLatin1String("--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: bench_gtfs [--sizes N,N] [--runs N] [--dir DIR] [--keep]\n");
      return 2;
    }
  }
  QTemporaryDir tmp(root.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_gtfs-XXXXXX")
                                   : root + QStringLiteral("/bench_gtfs-XXXXXX"));
  tmp.setAutoRemove(!keep);
  std::printf("feed import on synthetic feeds (times in s; peak: memory above the process's own at start;\n"
              "closed: what is left above it once the feed is gone, as when the dialog closes)\n");
  std::printf("(%d runs: median times; ratio: the median of each run's slower step over its plain read, and\n"
              "its lowest and highest)\n", runs);
  std::printf("%-12s %-6s %9s %9s | %8s %8s %8s %13s | %8s %8s %8s | %9s %9s\n", "stop times", "form", "largest",
              "plain", "list", "import", "ratio", "(spread)", "list pk", "imp pk", "closed", "pk/file", "goal");
  bool met = true;
  for (long n : sizes) {
    const QString dir = tmp.filePath(QStringLiteral("feed%1").arg(n));
    const QString zip = dir + QStringLiteral(".zip");
    writeFeed(dir, n);
    zipFolder(dir, zip);
    const double largestMb = double(QFileInfo(QDir(dir).filePath(QStringLiteral("stop_times.txt"))).size()) / (1024.0 * 1024.0);
    for (const QString& path : {dir, zip}) {
      const QString out = tmp.filePath(QStringLiteral("out"));
      QDir().mkpath(out);
      runChild(QStringLiteral("plain"), path, out);  // into the page cache, untimed
      std::vector<double> plains, lists, imports, ratios;
      double listPeak = 0, impPeak = 0, after = 0;
      for (int run = 0; run < runs; ++run) {
        const Figure plain = runChild(QStringLiteral("plain"), path, out);
        const Figure list = runChild(QStringLiteral("list"), path, out);
        const Figure imp = runChild(QStringLiteral("import"), path, out);
        plains.push_back(plain.seconds);
        lists.push_back(list.seconds);
        imports.push_back(imp.seconds);
        ratios.push_back(std::max(list.seconds, imp.seconds) / plain.seconds);
        listPeak = std::max(listPeak, list.peakMb);
        impPeak = std::max(impPeak, imp.peakMb);
        after = std::max(after, imp.afterMb);
      }
      const double ratio = median(ratios);
      const double peak = std::max(listPeak, impPeak) / largestMb;
      const bool ok = ratio <= 3.0 && peak <= 1.5;
      met = met && ok;
      char spread[32];
      std::snprintf(spread, sizeof spread, "(%.2f-%.2f)", *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
      std::printf("%-12ld %-6s %7.1fMB %8.2fs | %7.2fs %7.2fs %7.2fx %13s | %6.0fMB %6.0fMB %6.0fMB | %8.2fx %9s\n",
                  n, path == zip ? "zip" : "folder", largestMb, median(plains), median(lists), median(imports), ratio,
                  spread, listPeak, impPeak, after, peak, ok ? "met" : "missed");
      std::fflush(stdout);
    }
    if (!keep) {
      QDir(dir).removeRecursively();
      QFile::remove(zip);
    }
  }
  std::printf("goals (time <= 3x the plain read, peak <= 1.5x the largest file; peak: the highest of the runs): %s\n",
              met ? "met" : "missed");
  return 0;
}
