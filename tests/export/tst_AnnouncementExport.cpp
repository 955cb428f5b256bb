// The announcement export with the real voice, read back with sox: every line's file and its length
// in list.csv, all.wav's length with the pauses and the sounds before the lines, silence in the pauses,
// and the sound's tone where the desk plays it (before the voice, or under it).
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QProgressDialog>
#include <QPushButton>

#include "common/MsgBoxRecorder.h"
#include "export/AnnouncementExport.h"
#include "platform/AppSettings.h"
#include "autorun/Timing.h"
#include "platform/ShiftJis.h"
#include "sound/SoundFiles.h"
#include "sound/TapeFile.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"

namespace {
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}
qint64 samples(const QString& file) {
  return run(QStringLiteral("soxi"), {QStringLiteral("-s"), file}).trimmed().toLongLong();
}
// A value of "sox FILE -n [trim ...] stat", e.g. "RMS     amplitude" or "Rough   frequency".
double stat(const QString& file, const QString& key, qint64 from = -1, qint64 len = 0) {
  QStringList args{file, QStringLiteral("-n")};
  if (from >= 0) args << QStringLiteral("trim") << QStringLiteral("%1s").arg(from) << QStringLiteral("%1s").arg(len);
  args << QStringLiteral("stat");
  for (const QString& line : run(QStringLiteral("sox"), args).split(QLatin1Char('\n')))
    if (line.startsWith(key)) return line.section(QLatin1Char(':'), 1).trimmed().toDouble();
  return -1;
}
}  // namespace

class tst_AnnouncementExport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void resampleMatchesSox_data();
  void resampleMatchesSox();
  void soundBeforeVoice();
  void soundUnderVoice();
  void badSoundStops();
  void englishAsTheDeskSpeaksIt();
  void replacesTheEarlierSet();
  void deskExportCanBeStopped();
  void commandLine();
  void midiSoundKeepsItsTempo();

 private:
  annexport::Result exportWith(bool synchronous, const QString& out);
  QTemporaryDir dir_;
  std::unique_ptr<VoiceJTalk> voice_;
  tapefile::Table table_;
  QString chime_, chime44_;
};

void tst_AnnouncementExport::initTestCase() {
  QVERIFY(dir_.isValid());
  if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()) QSKIP("sox is not installed");
  voice_ = VoiceJTalk::create(dir_.filePath(QStringLiteral("voice.ini")), dir_.filePath(QStringLiteral("cache")));
  if (!voice_) QSKIP("Open JTalk is not installed (open_jtalk, its dictionary or a voice)");
  // Two tones made by sox: 0.5 s of 1000 Hz at half scale (48 kHz mono, the voice's own format), and
  // 0.25 s of 500 Hz in 44.1 kHz stereo, which the export must bring to the voice's format.
  chime_ = dir_.filePath(QStringLiteral("chime.wav"));
  chime44_ = dir_.filePath(QStringLiteral("chime44.wav"));
  run(QStringLiteral("sox"),
      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("1"),
       QStringLiteral("-b"), QStringLiteral("16"), chime_, QStringLiteral("synth"), QStringLiteral("0.5"),
       QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
  run(QStringLiteral("sox"),
      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("2"),
       QStringLiteral("-b"), QStringLiteral("16"), chime44_, QStringLiteral("synth"), QStringLiteral("0.25"),
       QStringLiteral("sine"), QStringLiteral("500"), QStringLiteral("vol"), QStringLiteral("0.5")});
  QCOMPARE(samples(chime_), 24000);
  // Line 1: no sound; line 2: sound 1 (the 1000 Hz tone); line 3 (two sentences, a comma in it): sound 2.
  table_ =
      tapefile::parse(sjis::encode(QStringLiteral("次は、本町です。,1,0\r\n毎度ご乗車ありがとうございます。,0,1\r\n"
                                                  "\"次は、駅前、終点です。お忘れ物のないように。\",1,2\r\n")));
  QVERIFY(table_.ok);
  QCOMPARE(table_.count, 3);
}

annexport::Result tst_AnnouncementExport::exportWith(bool synchronous, const QString& out) {
  annexport::Params p;
  p.pauseMs = 700;
  const std::array<QString, 4> files{QString(), chime_, chime44_, QString()};
  p.soundFor = [files](int, int flag) { return mdlM_Tape::PreSound(false, int16_t(flag), files); };
  p.soundSynchronous = synchronous;
  return annexport::exportTable(table_, *voice_, voice_->settings(), p, out);
}

// wav::resample against sox's own tones: a tone brought to another rate is the same tone made at
// that rate (length, pitch and phase), and one above the new rate's half is gone.
void tst_AnnouncementExport::resampleMatchesSox_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<int>("hz");
  QTest::addColumn<bool>("kept");
  QTest::newRow("16 kHz voice to 48 kHz") << 16000 << 48000 << 440 << true;
  QTest::newRow("22.05 kHz to 48 kHz") << 22050 << 48000 << 1000 << true;
  QTest::newRow("44.1 kHz to 48 kHz") << 44100 << 48000 << 3000 << true;
  QTest::newRow("48 kHz to 16 kHz") << 48000 << 16000 << 440 << true;
  QTest::newRow("above the new half is cut") << 48000 << 16000 << 10000 << false;
}

void tst_AnnouncementExport::resampleMatchesSox() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(int, hz);
  QFETCH(bool, kept);
  auto tone = [&](int rate, const QString& name) {
    const QString file = dir_.filePath(name);
    run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                                QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), file,
                                QStringLiteral("synth"), QStringLiteral("0.5"), QStringLiteral("sine"),
                                QString::number(hz), QStringLiteral("vol"), QStringLiteral("0.5")});
    wav::Pcm pcm;
    QString why;
    [&] { QVERIFY2(wav::read(file, pcm, &why), qPrintable(why)); }();
    return pcm;
  };
  const wav::Pcm source = tone(from, QStringLiteral("from.wav"));
  const wav::Pcm want = tone(to, QStringLiteral("to.wav"));
  const wav::Pcm got = wav::resample(source, to);
  QCOMPARE(got.rate, to);
  QCOMPARE(got.frames(), qint64(to) / 2);
  // The ends ring a little (the source starts and stops abruptly): the middle is compared.
  double err = 0, energy = 0;
  for (qint64 i = to / 20; i < got.frames() - to / 20; ++i) {
    const double g = got.samples[i] / 32768.0, w = want.samples[i] / 32768.0;
    err = std::max(err, std::abs(kept ? g - w : g));
    energy += g * g;
  }
  QVERIFY2(err < 0.005, qPrintable(QStringLiteral("largest difference %1").arg(err)));
  if (kept) QVERIFY(energy > 0);
}

void tst_AnnouncementExport::soundBeforeVoice() {
  const QString out = dir_.filePath(QStringLiteral("sync"));
  const annexport::Result r = exportWith(true, out);
  QVERIFY2(r.ok, qPrintable(r.error));
  const QStringList names{QStringLiteral("001.wav"), QStringLiteral("002.wav"), QStringLiteral("003.wav"),
                          QStringLiteral("all.wav"), QStringLiteral("list.csv")};
  QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), names);

  // list.csv: number, text, step, sound, length in ms as sox measures the file, start in all.wav.
  QFile csv(QDir(out).filePath(QStringLiteral("list.csv")));
  QVERIFY(csv.open(QIODevice::ReadOnly));
  const QList<timing::Record> rec = timing::parseCsv(csv.readAll());
  QCOMPARE(rec.size(), 4);
  QCOMPARE(rec[0].fields, QStringList({"number", "text", "step", "sound", "ms", "start_ms"}));
  qint64 lines[3];
  for (int i = 0; i < 3; ++i) {
    const QString file = QDir(out).filePath(names[i]);
    lines[i] = samples(file);
    QVERIFY2(lines[i] > 48000 / 2, qPrintable(file));  // at least half a second of speech
    QCOMPARE(run(QStringLiteral("soxi"), {QStringLiteral("-r"), file}).trimmed(), QStringLiteral("48000"));
    QCOMPARE(rec[i + 1].fields[0], QString::number(i + 1));
    QCOMPARE(rec[i + 1].fields[1], table_.rows[i].Text);
    QCOMPARE(rec[i + 1].fields[2].toInt(), int(table_.rows[i].Step));
    QCOMPARE(rec[i + 1].fields[3].toInt(), int(table_.rows[i].Sound));
    QCOMPARE(rec[i + 1].fields[4].toLongLong(), lines[i] * 1000 / 48000);
    QVERIFY(stat(file, QStringLiteral("RMS     amplitude")) > 0.01);  // speech, not silence
  }
  // all.wav: line 1, pause, tone 1, line 2, pause, tone 2 (0.25 s at 48 kHz), line 3.
  const QString all = QDir(out).filePath(QStringLiteral("all.wav"));
  const qint64 pause = 700 * 48;
  const qint64 tone2 = 12000;
  QVERIFY(qAbs(samples(all) - (lines[0] + pause + 24000 + lines[1] + pause + tone2 + lines[2])) <= 4);
  // The first pause is silent; the tone follows it at its own level and pitch.
  QCOMPARE(stat(all, QStringLiteral("Maximum amplitude"), lines[0] + 100, pause - 200), 0.0);
  const qint64 tone = lines[0] + pause;
  QVERIFY(qAbs(stat(all, QStringLiteral("RMS     amplitude"), tone + 1000, 20000) - 0.5 / std::sqrt(2.0)) < 0.01);
  QVERIFY(qAbs(stat(all, QStringLiteral("Rough   frequency"), tone + 1000, 20000) - 1000) < 30);
  QVERIFY(qAbs(stat(all, QStringLiteral("Rough   frequency"), tone + 24000 + lines[1] + pause + 500, 11000) - 500) <
          20);
  // start_ms: where each line's voice starts in all.wav, after its sound.
  const qint64 starts[3] = {0, lines[0] + pause + 24000, lines[0] + pause + 24000 + lines[1] + pause + tone2};
  for (int i = 0; i < 3; ++i)
    QVERIFY2(qAbs(rec[i + 1].fields[5].toLongLong() - starts[i] * 1000 / 48000) <= 1, qPrintable(rec[i + 1].fields[5]));
  // The voice is there: the 20 ms before line 2's start are the tone's end, the 20 ms after hold speech
  // but no 1000 Hz tone of that level.
  QVERIFY(stat(all, QStringLiteral("RMS     amplitude"), starts[1] - 960, 960) > 0.3);
}

// Played under the voice, the tone starts with the line: all.wav is no longer than the lines and
// pauses, and all.wav minus the line alone is the tone.
void tst_AnnouncementExport::soundUnderVoice() {
  const QString out = dir_.filePath(QStringLiteral("async"));
  const annexport::Result r = exportWith(false, out);
  QVERIFY2(r.ok, qPrintable(r.error));
  const QString all = QDir(out).filePath(QStringLiteral("all.wav"));
  const QString line2 = QDir(out).filePath(QStringLiteral("002.wav"));
  qint64 lines[3];
  for (int i = 0; i < 3; ++i)
    lines[i] = samples(QDir(out).filePath(QStringLiteral("%1.wav").arg(i + 1, 3, 10, QLatin1Char('0'))));
  const qint64 pause = 700 * 48;
  QVERIFY(qAbs(samples(all) - (lines[0] + lines[1] + lines[2] + 2 * pause)) <= 4);
  const qint64 at = lines[0] + pause;
  const QString part = dir_.filePath(QStringLiteral("part.wav"));
  const QString diff = dir_.filePath(QStringLiteral("diff.wav"));
  run(QStringLiteral("sox"),
      {all, part, QStringLiteral("trim"), QStringLiteral("%1s").arg(at), QStringLiteral("24000s")});
  run(QStringLiteral("sox"), {QStringLiteral("-m"), part, QStringLiteral("-v"), QStringLiteral("-1"), line2, diff,
                              QStringLiteral("trim"), QStringLiteral("0s"), QStringLiteral("24000s")});
  QVERIFY(qAbs(stat(diff, QStringLiteral("RMS     amplitude"), 1000, 20000) - 0.5 / std::sqrt(2.0)) < 0.02);
  QVERIFY(qAbs(stat(diff, QStringLiteral("Rough   frequency"), 1000, 20000) - 1000) < 30);
}

void tst_AnnouncementExport::badSoundStops() {
  const QString bad = dir_.filePath(QStringLiteral("bad.wav"));
  QFile f(bad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("not a sound at all");
  f.close();
  annexport::Params p;
  p.soundFor = [bad](int, int flag) { return flag == 1 ? bad : QString(); };
  const annexport::Result r =
      annexport::exportTable(table_, *voice_, voice_->settings(), p, dir_.filePath(QStringLiteral("bad")));
  QVERIFY(!r.ok);
  QVERIFY2(r.error.contains(QStringLiteral("bad.wav")), qPrintable(r.error));
  QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("bad/all.wav"))));
}

// An English line goes to the English synthesiser, as on the desk: its file is that synthesiser's
// own sound (16 kHz) brought to 48 kHz, as sox brings it, and a desk that has cached it keeps
// hearing that voice. The Japanese line beside it keeps the Japanese voice.
void tst_AnnouncementExport::englishAsTheDeskSpeaksIt() {
  const QString flite = QStandardPaths::findExecutable(QStringLiteral("flite"));
  if (flite.isEmpty()) QSKIP("flite is not installed");
  const QString english = QStringLiteral("Next stop, City Hall.");
  const tapefile::Table table = tapefile::parse(
      sjis::encode(QStringLiteral("次は、本町です。,1,0\r\n\"") + english + QStringLiteral("\",0,0\r\n")));
  QVERIFY(table.ok);
  annexport::Params p;
  p.pauseMs = 500;
  const QString out = dir_.filePath(QStringLiteral("english"));
  const annexport::Result r = annexport::exportTable(table, *voice_, voice_->settings(), p, out);
  QVERIFY2(r.ok, qPrintable(r.error));
  // The synthesiser itself, run by the test, and sox's rate change.
  const QString ref = dir_.filePath(QStringLiteral("flite.wav"));
  const QString ref48 = dir_.filePath(QStringLiteral("flite48.wav"));
  run(flite, {QStringLiteral("-voice"), QStringLiteral("slt"), QStringLiteral("-o"), ref, QStringLiteral("-t"), english});
  QCOMPARE(run(QStringLiteral("soxi"), {QStringLiteral("-r"), ref}).trimmed(), QStringLiteral("16000"));
  run(QStringLiteral("sox"), {ref, QStringLiteral("-r"), QStringLiteral("48000"), ref48});
  const QString line = QDir(out).filePath(QStringLiteral("002.wav"));
  QCOMPARE(run(QStringLiteral("soxi"), {QStringLiteral("-r"), line}).trimmed(), QStringLiteral("48000"));
  QVERIFY(qAbs(samples(line) - 3 * samples(ref)) <= 3);
  const QString diff = dir_.filePath(QStringLiteral("english-diff.wav"));
  run(QStringLiteral("sox"), {QStringLiteral("-m"), line, QStringLiteral("-v"), QStringLiteral("-1"), ref48, diff});
  const double level = stat(ref48, QStringLiteral("RMS     amplitude"));
  QVERIFY(level > 0.01);
  QVERIFY2(stat(diff, QStringLiteral("RMS     amplitude")) < 0.05 * level,
           qPrintable(QString::number(stat(diff, QStringLiteral("RMS     amplitude")))));
  // all.wav holds it at its length, not a third of it.
  const qint64 first = samples(QDir(out).filePath(QStringLiteral("001.wav")));
  QVERIFY(qAbs(samples(QDir(out).filePath(QStringLiteral("all.wav"))) - (first + 500 * 48 + samples(line))) <= 4);
  // The cache the desk plays from: the English sentence as the English synthesiser wrote it, under
  // a key of its own; the Japanese one as the Japanese voice did.
  const QString cachedEnglish = voice_->cacheFile(voice_->settings(), english);
  QCOMPARE(run(QStringLiteral("soxi"), {QStringLiteral("-r"), cachedEnglish}).trimmed(), QStringLiteral("16000"));
  QCOMPARE(samples(cachedEnglish), samples(ref));
  const QString japanese = voice_->spokenSentences(QStringLiteral("次は、本町です。"), voice_->settings()).first();
  QCOMPARE(run(QStringLiteral("soxi"), {QStringLiteral("-r"), voice_->cacheFile(voice_->settings(), japanese)}).trimmed(),
           QStringLiteral("48000"));
}

// A second export into the same folder leaves its own set only: the earlier take's extra lines go,
// other files stay. One cancelled half-way leaves the earlier set as it was.
void tst_AnnouncementExport::replacesTheEarlierSet() {
  const QString out = dir_.filePath(QStringLiteral("again"));
  annexport::Params p;
  p.pauseMs = 100;
  QVERIFY(annexport::exportTable(table_, *voice_, voice_->settings(), p, out).ok);
  QVERIFY(QFile(QDir(out).filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly));
  tapefile::Table one = table_;
  one.rows.resize(1);
  one.count = 1;
  const annexport::Result r = annexport::exportTable(one, *voice_, voice_->settings(), p, out);
  QVERIFY2(r.ok, qPrintable(r.error));
  const QStringList want{QStringLiteral("001.wav"), QStringLiteral("all.wav"), QStringLiteral("list.csv"),
                         QStringLiteral("notes.txt")};
  QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), want);
  QCOMPARE(samples(QDir(out).filePath(QStringLiteral("all.wav"))), samples(QDir(out).filePath(QStringLiteral("001.wav"))));

  auto bytes = [&out](const QString& name) {
    QFile f(QDir(out).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray all = bytes(QStringLiteral("all.wav")), list = bytes(QStringLiteral("list.csv"));
  int asked = 0;
  p.cancelled = [&asked] { return ++asked > 2; };
  const annexport::Result stopped = annexport::exportTable(table_, *voice_, voice_->settings(), p, out);
  QVERIFY(!stopped.ok);
  QVERIFY(stopped.cancelled);
  QVERIFY(stopped.error.isEmpty());
  QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), want);
  QCOMPARE(bytes(QStringLiteral("all.wav")), all);
  QCOMPARE(bytes(QStringLiteral("list.csv")), list);
}

// 放送を書き出す from the voice dialog: the windows go on while the lines are synthesised (a timer of
// the test's keeps its pace), and 中止 ends the export with the earlier set untouched.
void tst_AnnouncementExport::deskExportCanBeStopped() {
  QTemporaryDir work;
  appsettings::setPathForTests(work.filePath(QStringLiteral("584.ini")));
  const QString out = work.filePath(QStringLiteral("out"));
  appsettings::open()->setValue(QStringLiteral("announcements/folder"), out);
  // A fresh cache, so every sentence is synthesised now; long lines of several sentences each.
  auto voice = VoiceJTalk::create(work.filePath(QStringLiteral("voice.ini")), work.filePath(QStringLiteral("cache")));
  QVERIFY(voice);
  QString lines;
  for (int i = 1; i <= 6; ++i)
    lines += QStringLiteral("\"本日も市営バスをご利用いただきまして、まことにありがとうございます。次は、%1丁目です。"
                            "お降りの方は、お近くのボタンを押してお知らせください。走行中は危険ですので席をお立ちにならないでください。\",1,0\r\n")
                 .arg(i);
  const QString tp = work.filePath(QStringLiteral("8tp.csv"));
  QFile f(tp);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(sjis::encode(lines));
  f.close();
  QCOMPARE(mdlM_Tape::LoadTapeData(tp, QString()), mdlM_Tape::Load::Loaded);
  QCOMPARE(mdlM_Tape::GetTapeCount(), 6);
  // The earlier set.
  tapefile::Table one;
  one.ok = true;
  one.count = 1;
  one.rows.push_back({QStringLiteral("前の書き出しです。"), 0, 0});
  QVERIFY(annexport::exportTable(one, *voice, voice->settings(), annexport::Params(), out).ok);
  const QStringList before = QDir(out).entryList(QDir::Files, QDir::Name);

  MsgBoxRecorder boxes;
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  int ticks = 0;
  QString cancelText;
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (ticks++ > 0) longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.start();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
        if (progress->value() >= 2 && !progress->wasCanceled()) {
          for (QPushButton* b : progress->findChildren<QPushButton*>()) {
            cancelText = b->text();
            b->click();
          }
        }
      } else if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->windowTitle() == QStringLiteral("放送を書き出す")) {
        if (auto* box = dlg->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
      }
    }
  });
  driver.start();
  QElapsedTimer took;
  took.start();
  annexport::exportFromDesk(nullptr, *voice, voice->settings());
  driver.stop();
  appsettings::setPathForTests(QString());
  QCOMPARE(cancelText, QStringLiteral("中止"));
  QCOMPARE(boxes.boxes.size(), 1);
  QVERIFY2(boxes.boxes[0].prompt.contains(QStringLiteral("中止しました")), qPrintable(boxes.boxes[0].prompt));
  QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), before);
  QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("%1 ms without events in %2 ms").arg(longestGap).arg(took.elapsed())));
}

// The real program, without a display: a copy beside which no settings file lies, so no sound goes
// before the lines; the voice's cache in a folder of the test's.
void tst_AnnouncementExport::commandLine() {
  QTemporaryDir work;
  for (const char* f : {"584", "libTZP4Res.so", "libtarvel_gst.so"})
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/") + QLatin1String(f), work.filePath(QLatin1String(f))));
  QFile::setPermissions(work.filePath(QStringLiteral("584")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile tp(work.filePath(QStringLiteral("3tp.csv")));
  QVERIFY(tp.open(QIODevice::WriteOnly));
  tp.write(sjis::encode(QStringLiteral("次は、本町です。,1,0\r\n毎度ご乗車ありがとうございます。,0,1\r\n"
                                       "次は、桜台です。,1,0\r\n")));
  tp.close();
  // The route's own reading of a stop, as the desk applies it.
  QFile yomi(work.filePath(QStringLiteral("3yomi.csv")));
  QVERIFY(yomi.open(QIODevice::WriteOnly));
  yomi.write(QStringLiteral("桜台,さくらのうてな\n").toUtf8());
  yomi.close();
  auto run584 = [&](const QStringList& args, int* code) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(work.filePath(QStringLiteral("584")), args);
    p.waitForFinished(120000);
    *code = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
  };
  int code = -1;
  QString out = run584({QStringLiteral("--export-announcements"), work.filePath(QStringLiteral("3tp.csv")),
                        QStringLiteral("out"), QStringLiteral("--pause"), QStringLiteral("300")},
                       &code);
  QVERIFY2(code == 0, qPrintable(out));
  // Into a log, the count is a line a step.
  QVERIFY2(out.contains(QStringLiteral("1 / 3\n2 / 3\n3 / 3\n")) && !out.contains(QLatin1Char('\r')), qPrintable(out));
  const QString dir = work.filePath(QStringLiteral("out"));
  QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name),
           QStringList({"001.wav", "002.wav", "003.wav", "all.wav", "list.csv"}));
  const qint64 a = samples(QDir(dir).filePath(QStringLiteral("001.wav")));
  const qint64 b = samples(QDir(dir).filePath(QStringLiteral("002.wav")));
  const qint64 c = samples(QDir(dir).filePath(QStringLiteral("003.wav")));
  QCOMPARE(samples(QDir(dir).filePath(QStringLiteral("all.wav"))), a + 300 * 48 + b + 300 * 48 + c);
  // Line 3 with the route's reading: the Japanese engine itself, run by the test on the text so read.
  const QString ref = work.filePath(QStringLiteral("ref.wav"));
  QProcess jtalk;
  jtalk.start(voice_->synth().executable, {QStringLiteral("-x"), voice_->synth().dictionary, QStringLiteral("-m"),
                                           VoiceJTalk::defaultSettings().voice, QStringLiteral("-ow"), ref});
  QVERIFY(jtalk.waitForStarted());
  jtalk.write(QStringLiteral("次は、さくらのうてなです。\n").toUtf8());
  jtalk.closeWriteChannel();
  QVERIFY(jtalk.waitForFinished(60000));
  QCOMPARE(c, samples(ref));

  // The route by its number, from the announcement folder (the current folder without settings).
  out = run584({QStringLiteral("--export-announcements"), QStringLiteral("3"), QStringLiteral("by-number")}, &code);
  QVERIFY2(code == 0, qPrintable(out));
  QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("by-number/all.wav"))));
  out = run584({QStringLiteral("--export-announcements"), QStringLiteral("99"), QStringLiteral("none")}, &code);
  QCOMPARE(code, 1);
  QVERIFY2(out.contains(QStringLiteral("99tp.csv")), qPrintable(out));
  QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("none"))));
  run584({QStringLiteral("--export-announcements"), QStringLiteral("3")}, &code);
  QCOMPARE(code, 2);  // no output folder
}

// A MIDI sound before a line is decoded with its tempo change: hits at 0, 0.6 and 1.2 s at 100 beats
// a minute, then 0.4 s apart at 150, the whole 2 s long.
void tst_AnnouncementExport::midiSoundKeepsItsTempo() {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("tempo.mid")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(testsounds::midiFile(1, {{0, 600000}, {960, 400000}}, {{0, 480}, {480, 480}, {960, 480}, {1440, 480}}));
  f.close();
  wav::Pcm pcm;
  QString why;
  QVERIFY2(annexport::decode(f.fileName(), 44100, pcm, &why), qPrintable(why));
  testsounds::Pcm got;
  got.rate = pcm.rate;
  for (qint16 s : pcm.samples) got.samples.append(s / 32768.0f);
  QVERIFY2(got.ms() >= 1950 && got.ms() <= 4100, qPrintable(QString::number(got.ms())));
  const QList<int> onsets = got.onsetsMs();
  QString list;
  for (int v : onsets) list += QString::number(v) + QLatin1Char(' ');
  QCOMPARE(onsets.size(), 4);
  const int expected[] = {0, 600, 1200, 1600};
  for (int i = 1; i < 4; ++i) QVERIFY2(std::abs(onsets[i] - onsets[0] - expected[i]) <= 25, qPrintable(list));
}

QTEST_MAIN(tst_AnnouncementExport)
#include "tst_AnnouncementExport.moc"
