// The recording of a trip, checked with tools that did not make it: the real 584 --record on route
// 12 with a short timing file; ffprobe for the streams, ffmpeg for the frames at the event list's
// times (their fares read off the pixels and compared with the route's CSV) and for the sound (its
// onsets found by energy and compared with the cues); the subtitles against the event list; two
// lossless recordings, one of them under load, and a folder of pictures compared frame by frame; and failures that must
// leave nothing under the video's name.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "common/BoardReader.h"
#include "common/FreshStart.h"

namespace {
const QString kApp = QStringLiteral(TARVEL_BINARY_DIR "/app/584");
constexpr int kScale = 2;
constexpr int kFps = 30;
constexpr int kStopSeconds = 7;

struct Event {
  QString kind;
  qint64 frame = 0, ms = 0, endMs = -1;
  int row = 0;
  QString text;
};

// The fares each stop of route 12 shows, from the route's own CSV: cell t holds Col(t) (0 is dark).
QMap<int, QStringList> routeFares() {
  QFile f(QStringLiteral(TARVEL_SOURCE_DIR "/samples/12.csv"));
  f.open(QIODevice::ReadOnly);
  QMap<int, QStringList> out;
  int row = 0;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char(','));
    QStringList cells;
    for (int t = 1; t <= 30; ++t) cells << (fields.value(1 + t) == QLatin1String("0") ? QString() : fields.value(1 + t));
    out.insert(++row, cells);
  }
  return out;
}

// Splits one CSV line with quoted fields.
QStringList csvFields(const QString& line) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) cur += c, ++i;
      else if (c == QLatin1Char('"')) quoted = false;
      else cur += c;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

QList<Event> readEvents(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<Event> out;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList x = csvFields(lines[i]);
    if (x.size() != 7) continue;
    out << Event{x[0], x[1].toLongLong(), x[2].toLongLong(), x[4].isEmpty() ? -1 : x[4].toLongLong(), x[5].toInt(), x[6]};
  }
  return out;
}

// "HH:MM:SS.mmm" (or with a comma) in ms.
qint64 cueMs(const QString& t) {
  const QStringList p = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).split(QRegularExpression(QStringLiteral("[:.]")));
  return ((p[0].toLongLong() * 60 + p[1].toLongLong()) * 60 + p[2].toLongLong()) * 1000 + p[3].toLongLong();
}
struct Cue {
  qint64 start, end;
  QString text;
};
QList<Cue> readCues(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  static const QRegularExpression timing(QStringLiteral("^(\\S+) --> (\\S+)$"));
  QList<Cue> out;
  const QStringList lines = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (const auto m = timing.match(lines[i]); m.hasMatch()) out << Cue{cueMs(m.captured(1)), cueMs(m.captured(2)), lines[i + 1]};
  return out;
}

QByteArray run(const QString& program, const QStringList& args, int* code = nullptr, int timeoutMs = 300000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  p.waitForFinished(timeoutMs);
  if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}
}  // namespace

class tst_Record : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString work_;

  // 584 --record in the work folder (the route's files are there); the exit code, the error output.
  int record(const QStringList& args, QString* err = nullptr, const QString& shellPrefix = QString()) {
    QProcess p;
    p.setWorkingDirectory(work_);
    if (shellPrefix.isEmpty()) {
      p.start(kApp, QStringList{QStringLiteral("--record"), QStringLiteral("12")} + args);
    } else {
      QStringList quoted;
      for (const QString& a : args) quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
      p.start(QStringLiteral("bash"), {QStringLiteral("-c"), shellPrefix + QStringLiteral("; exec '") + kApp +
                                                                 QStringLiteral("' --record 12 ") + quoted.join(QLatin1Char(' '))});
    }
    p.waitForFinished(400000);
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

 private slots:
  void initTestCase() {
    for (const char* tool : {"ffprobe", "ffmpeg"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) QSKIP("ffprobe and ffmpeg are needed");
    if (QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty()) QSKIP("the Japanese voice is needed");
    QVERIFY(dir_.isValid());
    work_ = dir_.path();
    for (const char* f : {"12.hy3", "12tp.csv"})
      QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/") + QLatin1String(f), work_ + QLatin1Char('/') + QLatin1String(f)));
    // A short trip: every stop of route 12 for a few seconds.
    QFile timing(work_ + QStringLiteral("/12jikoku.csv"));
    QVERIFY(timing.open(QIODevice::WriteOnly));
    for (int row = 1; row <= 12; ++row) timing.write(QByteArray::number(row) + ',' + QByteArray::number(kStopSeconds) + "\r\n");
  }

  void trip_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::newRow("webm") << "trip.webm" << "vp9" << "opus";
    QTest::newRow("mp4") << "trip.mp4" << "h264" << "aac";
  }
  void trip() {
    QFETCH(QString, file);
    QFETCH(QString, video);
    QFETCH(QString, audio);
    const QString out = work_ + QLatin1Char('/') + file;
    QString err;
    QCOMPARE(record({out, QStringLiteral("--board"), QStringLiteral("both"), QStringLiteral("--fps"), QString::number(kFps),
                     QStringLiteral("--scale"), QString::number(kScale)},
                    &err),
             0);
    const QString base = out.chopped(file.size() - file.indexOf(QLatin1Char('.')));
    const QList<Event> events = readEvents(base + QStringLiteral(".events.csv"));
    QList<Event> steps, lines;
    for (const Event& e : events) {
      if (e.kind == QLatin1String("step")) steps << e;
      if (e.kind == QLatin1String("announcement")) lines << e;
    }
    // Every stop of route 12 once, in order, and an announcement for each step after the first.
    QCOMPARE(steps.size(), 12);
    for (int i = 0; i < steps.size(); ++i) QCOMPARE(steps[i].row, i + 1);
    QVERIFY2(lines.size() >= 12, qPrintable(err));
    QCOMPARE(events.first().kind, QStringLiteral("lamp_test"));
    QCOMPARE(events.first().endMs, 3000);

    // The streams as ffprobe reads them.
    const QJsonObject probe = QJsonDocument::fromJson(run(QStringLiteral("ffprobe"),
                                                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                                           QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), out}))
                                  .object();
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 2);
    QJsonObject v, a;
    for (const auto& s : streams)
      (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video") ? v : a) = s.toObject();
    QCOMPARE(v.value(QStringLiteral("codec_name")).toString(), video);
    QCOMPARE(a.value(QStringLiteral("codec_name")).toString(), audio);
    // Both boards side by side at twice their size: 564 + 16 + 416 by 234.
    QCOMPARE(v.value(QStringLiteral("width")).toInt(), (564 + 16 + 416) * kScale);
    QCOMPARE(v.value(QStringLiteral("height")).toInt(), 234 * kScale);
    QCOMPARE(v.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    QCOMPARE(a.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    // The trip lasts to the last line's end and the terminal's three seconds after it.
    const double duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    qint64 lastEnd = 0;
    for (const Event& e : events) lastEnd = std::max({lastEnd, e.ms, e.endMs});
    QVERIFY2(duration * 1000 > lastEnd + 3000 - 100 && duration * 1000 < lastEnd + 3000 + 1000,
             qPrintable(QStringLiteral("%1 s, last event %2 ms").arg(duration).arg(lastEnd)));

    // The frames a few frames after each step show that stop's fares, as the route's CSV gives them.
    const Windows w = freshStart();
    const QMap<int, QStringList> fares = routeFares();
    QImage lcdBefore;
    for (const Event& s : steps) {
      const QString png = work_ + QStringLiteral("/frame.png");
      QFile::remove(png);
      // The middle of the frame three frames after the step (ffmpeg seeks to it exactly).
      const double at = (double(s.frame) + 3.5) / kFps;
      run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-ss"),
                                     QString::number(at, 'f', 4), QStringLiteral("-i"), out, QStringLiteral("-frames:v"),
                                     QStringLiteral("1"), png});
      const QImage frame(png);
      QVERIFY2(!frame.isNull(), qPrintable(QStringLiteral("frame %1").arg(s.frame + 3)));
      const QImage board = frame.copy(0, 0, 564 * kScale, 234 * kScale).scaled(564, 234, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      for (int c = 1; c <= 30; ++c)
        QVERIFY2(boardreader::readCell(board, QPoint(0, 0), *w.board, c) == fares[s.row][c - 1],
                 qPrintable(QStringLiteral("stop %1 cell %2: read \"%3\", the route gives \"%4\"")
                                .arg(s.row)
                                .arg(c)
                                .arg(boardreader::readCell(board, QPoint(0, 0), *w.board, c), fares[s.row][c - 1])));
      // The LCD board beside it follows the stops too.
      const QImage lcd = frame.copy((564 + 16) * kScale, 0, 416 * kScale, 234 * kScale);
      if (!lcdBefore.isNull()) QVERIFY(lcd != lcdBefore);
      lcdBefore = lcd;
    }

    // The sound: where a line begins after silence, its energy rises within a frame of its cue.
    const QByteArray pcm = run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), out,
                                                          QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                                                          QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
                                                          QStringLiteral("-")});
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qint64 n = pcm.size() / 2;
    QVERIFY(n > 48000 * 10);
    // The onsets: the first 2 ms window above -40 dBFS (RMS) after at least 300 ms below it.
    QList<qint64> onsets;
    constexpr int kWin = 96;
    qint64 quietSince = 0;
    bool quiet = true;
    for (qint64 at = 0; at + kWin <= n; at += kWin) {
      double sum = 0;
      for (int i = 0; i < kWin; ++i) sum += double(samples[at + i]) * samples[at + i];
      const bool loud = std::sqrt(sum / kWin) > 328;
      if (loud && quiet && at - quietSince >= 48000 * 3 / 10) onsets << at * 1000 / 48000;
      if (loud) quiet = false;
      else if (!quiet) quiet = true, quietSince = at;
    }
    int checked = 0;
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0 && lines[i].ms - lines[i - 1].endMs < 400) continue;  // follows its line closely
      qint64 best = -1;
      for (qint64 o : onsets)
        if (best < 0 || std::abs(o - lines[i].ms) < std::abs(best - lines[i].ms)) best = o;
      QVERIFY2(best >= 0 && std::abs(best - lines[i].ms) <= 1000 / kFps,
               qPrintable(QStringLiteral("line %1 cued at %2 ms, heard from %3 ms").arg(i + 1).arg(lines[i].ms).arg(best)));
      ++checked;
    }
    QVERIFY(checked >= 10);

    // The subtitles give each line's text, start and end exactly as the event list does.
    for (const QString& ext : {QStringLiteral(".vtt"), QStringLiteral(".srt")}) {
      const QList<Cue> cues = readCues(base + ext);
      QCOMPARE(cues.size(), lines.size());
      for (int i = 0; i < cues.size(); ++i) {
        QCOMPARE(cues[i].start, lines[i].ms);
        QCOMPARE(cues[i].end, lines[i].endMs);
        QCOMPARE(cues[i].text, lines[i].text);
      }
    }
  }

  // The same recording twice, the second beside two busy processes, gives the same frames and sound.
  void sameTwice() {
    const QString a = work_ + QStringLiteral("/a.mkv"), b = work_ + QStringLiteral("/b.mkv");
    const QStringList opts{QStringLiteral("--board"), QStringLiteral("both"), QStringLiteral("--scale"), QStringLiteral("1"),
                           QStringLiteral("--speed-up")};
    QCOMPARE(record(QStringList{a} + opts), 0);
    QList<QProcess*> load;
    for (int i = 0; i < 2; ++i) {
      load << new QProcess(this);
      load.last()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    }
    QString err;
    const int code = record(QStringList{b} + opts, &err);
    for (QProcess* p : load) p->kill(), p->waitForFinished(), delete p;
    QVERIFY2(code == 0, qPrintable(err.right(500)));
    auto hashes = [](const QString& f) {
      QByteArray out = run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), f,
                                                     QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
      QByteArrayList lines = out.split('\n');
      lines.removeIf([](const QByteArray& l) { return l.startsWith('#') || l.isEmpty(); });
      return lines;
    };
    const QByteArrayList ha = hashes(a), hb = hashes(b);
    QVERIFY(ha.size() > 100);
    QCOMPARE(ha.size(), hb.size());
    for (int i = 0; i < ha.size(); ++i) QVERIFY2(ha[i] == hb[i], qPrintable(QStringLiteral("packet %1 differs").arg(i)));

    // The same trip into a folder of pictures: frame for frame the lossless video's pixels, a frame
    // that repeats the one before as a second name of that file.
    const QString c = work_ + QStringLiteral("/c");
    QVERIFY2(record(QStringList{c} + opts, &err) == 0, qPrintable(err.right(500)));
    auto pixels = [](const QStringList& input) {
      const QByteArray out = run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + input +
                                                               QStringList{QStringLiteral("-an"), QStringLiteral("-pix_fmt"),
                                                                           QStringLiteral("rgb24"), QStringLiteral("-f"),
                                                                           QStringLiteral("framemd5"), QStringLiteral("-")});
      QByteArrayList hashes;
      for (const QByteArray& l : out.split('\n'))
        if (!l.startsWith('#') && !l.isEmpty()) hashes << l.split(',').last().trimmed();
      return hashes;
    };
    const QByteArrayList video = pixels({QStringLiteral("-i"), a});
    const QByteArrayList folder = pixels({QStringLiteral("-framerate"), QString::number(kFps), QStringLiteral("-i"),
                                          c + QStringLiteral("/%06d.png")});
    QCOMPARE(folder.size(), video.size());
    for (int i = 0; i < video.size(); ++i) QVERIFY2(folder[i] == video[i], qPrintable(QStringLiteral("frame %1 differs").arg(i + 1)));
    QSet<quint64> files;
    for (const QFileInfo& f : QDir(c).entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
      struct stat st {};
      QVERIFY(::stat(QFile::encodeName(f.filePath()).constData(), &st) == 0);
      files.insert(quint64(st.st_ino));
    }
    QVERIFY2(files.size() > 1 && files.size() < video.size() / 2,
             qPrintable(QStringLiteral("%1 files for %2 frames").arg(files.size()).arg(video.size())));
  }

  // A write that fails (the file-size limit reached) or a recording killed halfway leaves nothing
  // under the video's name.
  void failures() {
    const QString full = work_ + QStringLiteral("/full.mp4");
    QString err;
    QVERIFY(record({full, QStringLiteral("--scale"), QStringLiteral("2")}, &err, QStringLiteral("ulimit -f 300")) != 0);
    QVERIFY2(!QFile::exists(full), qPrintable(err));
    QVERIFY(!QFile::exists(full + QStringLiteral(".part")));
    QVERIFY2(err.contains(QStringLiteral("書")) || err.contains(QStringLiteral("エンコーダー")) ||
                 err.contains(QStringLiteral("File too large")) || err.contains(QStringLiteral("write")),
             qPrintable(err));

    const QString killed = work_ + QStringLiteral("/killed.webm");
    QProcess p;
    p.setWorkingDirectory(work_);
    p.start(kApp, {QStringLiteral("--record"), QStringLiteral("12"), killed, QStringLiteral("--scale"), QStringLiteral("2")});
    QVERIFY(p.waitForStarted());
    // Killed once the trip is under way (its second stop reached).
    QString seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += QString::fromLocal8Bit(p.readAllStandardError()), seen.contains(QStringLiteral("停留所 1 /"))), 120000);
    p.kill();
    p.waitForFinished();
    QVERIFY(!QFile::exists(killed));
  }

  // A transparent background: numbered PNG files with alpha and the sound beside them, as long as
  // the frames, in a folder that appears whole.
  void transparent() {
    const QString out = work_ + QStringLiteral("/frames");
    QString err;
    QCOMPARE(record({out, QStringLiteral("--section"), QStringLiteral("11"), QStringLiteral("--board"), QStringLiteral("seg"),
                     QStringLiteral("--size"), QStringLiteral("1280x720"), QStringLiteral("--background"), QStringLiteral("alpha"),
                     QStringLiteral("--speed-up")},
                    &err),
             0);
    QVERIFY(!QFile::exists(out + QStringLiteral(".part")));
    const QStringList pngs = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QVERIFY2(pngs.size() > 10 * kFps, qPrintable(err));
    QCOMPARE(pngs.first(), QStringLiteral("000001.png"));
    // The board in the middle of the frame, nothing around it.
    const QImage frame(QDir(out).filePath(pngs[pngs.size() / 2]));
    QCOMPARE(frame.size(), QSize(1280, 720));
    QVERIFY(frame.hasAlphaChannel());
    QCOMPARE(qAlpha(frame.pixel(5, 5)), 0);                                       // around the board
    QCOMPARE(qAlpha(frame.pixel(frame.width() / 2, frame.height() / 2)), 255);  // the board
    const double seconds = run(QStringLiteral("soxi"), {QStringLiteral("-D"), QDir(out).filePath(QStringLiteral("sound.wav"))}).trimmed().toDouble();
    QVERIFY2(std::abs(seconds - double(pngs.size()) / kFps) < 1.0 / kFps,
             qPrintable(QStringLiteral("%1 s of sound, %2 frames").arg(seconds).arg(pngs.size())));
  }

  void cleanupTestCase() { Forms::destroyAll(); }

  void badOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("container") << QStringList{QStringLiteral("x.avi")};
    QTest::newRow("fps") << QStringList{QStringLiteral("x.mp4"), QStringLiteral("--fps"), QStringLiteral("29")};
    QTest::newRow("size") << QStringList{QStringLiteral("x.mp4"), QStringLiteral("--size"), QStringLiteral("1921x1080")};
    QTest::newRow("board") << QStringList{QStringLiteral("x.mp4"), QStringLiteral("--board"), QStringLiteral("tv")};
    QTest::newRow("no route") << QStringList{};
  }
  void badOptions() {
    QFETCH(QStringList, args);
    QString err;
    QVERIFY(record(args, &err) != 0);
    QVERIFY(!err.trimmed().isEmpty());
    QVERIFY(!QFile::exists(work_ + QStringLiteral("/x.mp4")) && !QFile::exists(work_ + QStringLiteral("/x.avi")));
  }
};

QTEST_MAIN(tst_Record)
#include "tst_Record.moc"
