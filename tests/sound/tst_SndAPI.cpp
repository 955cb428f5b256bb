// The sound player and the command strings under it: what is sent, and what really plays.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "SoundFiles.h"
#include "audio/Engine.h"
#include "audio/Mci.h"
#include "audio/MidiRender.h"
#include "platform/Paths.h"
#include "platform/Wait.h"
#include "sound/mdlSndAPI.h"

namespace {
QByteArray alias(const char* suffix) { return mdlSndAPI::Alias(QLatin1String(suffix)).toLocal8Bit(); }

QByteArray status(const QByteArray& a, const char* item) {
  char buf[64] = "?";
  if (mciSendStringA("status " + a + ' ' + item, buf, sizeof buf) != 0) return QByteArray();
  return QByteArray(buf);
}

// Waits (with the event loop running) until every alias has played out, at most limitMs.
bool waitStopped(const QList<QByteArray>& aliases, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < limitMs) {
    bool all = true;
    for (const QByteArray& a : aliases) all = all && status(a, "mode") == "stopped";
    if (all) return true;
    wait::Wait(10);
  }
  return false;
}
}  // namespace

class tst_SndAPI : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup();
  void commands_data();
  void commands();
  void closeAllWithNothingOpen();
  void playsToTheEnd_data();
  void playsToTheEnd();
  void twoChannelsTogether();
  void sameChannelReplaces();
  void aliasLifecycle();
  void capturedSound_data();
  void capturedSound();
  void soundFontLoadedOnce();
  void defaultSinkIsBuilt();

 private:
  QString file(const char* name) const { return dir_.filePath(QLatin1String(name)); }
  QTemporaryDir dir_;
};

void tst_SndAPI::initTestCase() {
  QVERIFY(dir_.isValid());
  QVERIFY2(testsounds::tone(file("a.Wav"), 400), "sox could not write a WAV");
  QVERIFY2(testsounds::tone(file("A.MP3"), 500, 440), "sox could not write an MP3 (libsox-fmt-mp3)");
  QVERIFY(testsounds::midiNote(file("b.mid"), 500));
  QVERIFY(testsounds::tone(file("click.wav"), 40, 2000));
  QVERIFY(QFile::copy(file("a.Wav"), file("c.wave")));
  QVERIFY(QFile::copy(file("b.mid"), file("d.midi")));
  QVERIFY(QFile::copy(file("a.Wav"), file("q\"x.wav")));
  QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.wav")));
  QFile bad(file("bad.wav"));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("this is no sound at all\n");
  bad.close();
  QVERIFY2(!paths::generalMidiSoundFont().isEmpty(), "the General MIDI sound font (fluid-soundfont-gm) is missing");
  mci::setRecording(true);
}

void tst_SndAPI::cleanup() {
  mdlSndAPI::CloseAllSnd();
  mci::clearRecorded();
  mci::setAudioSink(QString());
}

// PATH stands for the file's full path, ALIAS for the channel's alias.
void tst_SndAPI::commands_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("sync");
  QTest::addColumn<QStringList>("sent");
  const QStringList none;
  QTest::newRow("wav, synchronous") << "a.Wav"
                                    << "S2" << 1
                                    << QStringList{"close ALIAS", "open \"PATH\" type waveaudio alias ALIAS wait",
                                                   "play ALIAS from 0 wait"};
  QTest::newRow("mp3, asynchronous") << "A.MP3"
                                     << "S1" << 0
                                     << QStringList{"close ALIAS", "open \"PATH\" type mpegvideo alias ALIAS wait",
                                                    "stop ALIAS", "play ALIAS from 0"};
  QTest::newRow("midi, synchronous") << "b.mid"
                                     << "S3" << 1
                                     << QStringList{"close ALIAS", "open \"PATH\" type sequencer alias ALIAS wait",
                                                    "play ALIAS from 0 wait"};
  QTest::newRow("c.wave closes only") << "c.wave"
                                      << "S2" << 0 << QStringList{"close ALIAS"};
  QTest::newRow("d.midi closes only") << "d.midi"
                                      << "S3" << 0 << QStringList{"close ALIAS"};
  QTest::newRow("double quote in the name") << "q\"x.wav"
                                            << "S1" << 0 << QStringList{"close ALIAS"};
  QTest::newRow("unreadable file: open fails, no play")
      << "bad.wav"
      << "S1" << 1 << QStringList{"close ALIAS", "open \"PATH\" type waveaudio alias ALIAS wait"};
  QTest::newRow("empty name") << ""
                              << "S1" << 1 << none;
  QTest::newRow("missing file") << "missing.wav"
                                << "S1" << 1 << none;
  QTest::newRow("a folder") << "folder.wav"
                            << "S1" << 1 << none;
}

void tst_SndAPI::commands() {
  QFETCH(QString, name);
  QFETCH(QString, suffix);
  QFETCH(int, sync);
  QFETCH(QStringList, sent);
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  const QString path = name.isEmpty() ? QString() : dir_.filePath(name);
  mdlSndAPI::PlaySnd(path, suffix, int16_t(sync), 0);
  QStringList expected;
  for (QString s : sent)
    expected << s.replace(QLatin1String("PATH"), path).replace(QLatin1String("ALIAS"), mdlSndAPI::Alias(suffix));
  QStringList got;
  for (const QByteArray& c : mci::recorded()) got << QString::fromLocal8Bit(c);
  QCOMPARE(got, expected);
  QCOMPARE(mdlSndAPI::Alias(suffix), paths::exeBaseName() + suffix);
}

void tst_SndAPI::closeAllWithNothingOpen() {
  mdlSndAPI::CloseAllSnd();
  QCOMPARE(mci::recorded(), (QList<QByteArray>{"close " + alias("S1"), "close " + alias("S2"), "close " + alias("S3"),
                                               "close " + alias("S4")}));
  QVERIFY(mciSendStringA("close " + alias("S4")) != 0);  // the error the player ignores
}

void tst_SndAPI::playsToTheEnd_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("ms");
  QTest::addColumn<int>("tailMs");  // what a synthesiser may add after the last note
  QTest::newRow("wav") << "a.Wav" << 400 << 0;
  QTest::newRow("mp3") << "A.MP3" << 500 << 60;
  QTest::newRow("midi") << "b.mid" << 500 << 1500;
}

// Synchronous play returns only after the whole sound came out of the sink; a replay rewinds.
void tst_SndAPI::playsToTheEnd() {
  QFETCH(QString, name);
  QFETCH(int, ms);
  QFETCH(int, tailMs);
  mci::setAudioSink(QStringLiteral("fakesink sync=true"));
  for (int round = 0; round < 2; ++round) {
    QElapsedTimer t;
    t.start();
    mdlSndAPI::PlaySnd(dir_.filePath(name), QStringLiteral("S2"), 1, 0);
    const qint64 took = t.elapsed();
    const qint64 out = mci::renderedMs(alias("S2"));
    QVERIFY2(out >= ms * 9 / 10 && out <= ms + tailMs + 100, qPrintable(QStringLiteral("%1 ms came out").arg(out)));
    QVERIFY2(took >= out * 8 / 10, qPrintable(QStringLiteral("returned after %1 ms of %2").arg(took).arg(out)));
    // The open channel plays again from the start.
    QVERIFY(mciSendStringA("play " + alias("S2") + " from 0 wait") == 0);
    QVERIFY(mci::renderedMs(alias("S2")) >= ms * 9 / 10);
  }
}

void tst_SndAPI::twoChannelsTogether() {
  mci::setAudioSink(QStringLiteral("fakesink sync=true"));
  mdlSndAPI::PlaySnd(file("a.Wav"), QStringLiteral("S1"), 0, 0);
  mdlSndAPI::PlaySnd(file("A.MP3"), QStringLiteral("S2"), 0, 0);
  QCOMPARE(status(alias("S1"), "mode"), QByteArray("playing"));
  QCOMPARE(status(alias("S2"), "mode"), QByteArray("playing"));
  // An empty or missing name sends nothing, so the channel's sound goes on.
  mci::clearRecorded();
  mdlSndAPI::PlaySnd(QString(), QStringLiteral("S1"), 0, 0);
  mdlSndAPI::PlaySnd(file("none.wav"), QStringLiteral("S1"), 0, 0);
  QVERIFY(mci::recorded().isEmpty());
  QCOMPARE(status(alias("S1"), "mode"), QByteArray("playing"));
  QVERIFY(waitStopped({alias("S1"), alias("S2")}, 5000));
  QVERIFY(mci::renderedMs(alias("S1")) >= 360);
  QVERIFY(mci::renderedMs(alias("S2")) >= 450);
}

void tst_SndAPI::sameChannelReplaces() {
  mci::setAudioSink(QStringLiteral("fakesink sync=true"));
  mdlSndAPI::PlaySnd(file("A.MP3"), QStringLiteral("S1"), 0, 0);
  mdlSndAPI::PlaySnd(file("click.wav"), QStringLiteral("S1"), 0, 0);
  QVERIFY(waitStopped({alias("S1")}, 5000));
  const qint64 out = mci::renderedMs(alias("S1"));
  QVERIFY2(out >= 30 && out < 200, qPrintable(QString::number(out)));  // the click alone, the tone was cut
  // An unsupported file on the channel silences it: the alias is gone.
  mdlSndAPI::PlaySnd(file("A.MP3"), QStringLiteral("S1"), 0, 0);
  mdlSndAPI::PlaySnd(file("c.wave"), QStringLiteral("S1"), 0, 0);
  QCOMPARE(mci::renderedMs(alias("S1")), qint64(-1));
}

void tst_SndAPI::aliasLifecycle() {
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  const QByteArray open = "open \"" + file("a.Wav").toLocal8Bit() + "\" type waveaudio alias tst wait";
  QCOMPARE(mciSendStringA(open), 0);
  QCOMPARE(mciSendStringA(open), int(mci::AliasInUse));
  QVERIFY(!status("TST", "length").isEmpty());  // aliases ignore case
  QCOMPARE(status("tst", "length").toInt() / 10, 40);
  QCOMPARE(mciSendStringA("close tst"), 0);
  QVERIFY(mciSendStringA("close tst") != 0);
  QCOMPARE(mciSendStringA(open), 0);  // a closed alias can be opened again
  QCOMPARE(mciSendStringA("play tst from 0 wait"), 0);
  QCOMPARE(mciSendStringA("stop tst"), 0);
  QCOMPARE(mciSendStringA("close tst"), 0);
  QVERIFY(mciSendStringA("play tst") != 0);
  QVERIFY(mciSendStringA("open \"" + file("missing.wav").toLocal8Bit() + "\" type waveaudio alias t2 wait") != 0);
  QVERIFY(mciSendStringA("open \"" + file("a.Wav").toLocal8Bit() + "\" type cdaudio alias t2 wait") != 0);
  QVERIFY(mciSendStringA("open \"unclosed type waveaudio alias t2") != 0);
  QVERIFY(mciSendStringA("rewind tst") != 0);
  QVERIFY(mciSendStringA("close t2") != 0);  // none of the failed opens left an alias behind
}

// What really comes out, captured into a WAV file at the pace of the clock: the whole length at an
// audible level, notes where the file's tempo map puts them, and a synchronous play that returns
// only at the end.
void tst_SndAPI::capturedSound_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("ms");      // as written in the file
  QTest::addColumn<int>("tailMs");  // what may follow: a synthesiser's release, an encoder's padding
  QTest::addColumn<double>("minRms");
  QTest::addColumn<QList<int>>("onsets");  // note starts in ms, none to check when empty
  QVERIFY(testsounds::tone(file("tone16.wav"), 800, 440));
  QVERIFY(testsounds::tone(file("ima.wav"), 1000, 440, QStringLiteral("ima-adpcm"), 22050));
  QVERIFY(testsounds::tone(file("ms.wav"), 1000, 440, QStringLiteral("ms-adpcm"), 22050));
  // 480 ticks a quarter; a hit on every quarter; the tempo changes at the third.
  const QList<std::pair<int, int>> hits{{0, 480}, {480, 480}, {960, 480}, {1440, 480}};
  const QList<std::pair<int, int>> faster{{0, 600000}, {960, 400000}};  // 100, then 150 beats a minute
  const QList<std::pair<int, int>> slower{{0, 400000}, {960, 600000}};  // 150, then 100
  const auto writeMidi = [&](const char* name, const QByteArray& bytes) {
    QFile f(file(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  QVERIFY(writeMidi("f0-faster.mid", testsounds::midiFile(0, faster, hits)));
  QVERIFY(writeMidi("f0-slower.mid", testsounds::midiFile(0, slower, hits)));
  QVERIFY(writeMidi("f1-faster.mid", testsounds::midiFile(1, faster, hits)));
  QVERIFY(writeMidi("f1-slower.mid", testsounds::midiFile(1, slower, hits)));
  QTest::newRow("16-bit PCM") << "tone16.wav" << 800 << 20 << 0.3 << QList<int>{};
  QTest::newRow("IMA ADPCM, mono") << "ima.wav" << 1000 << 30 << 0.3 << QList<int>{};
  QTest::newRow("MS ADPCM, mono") << "ms.wav" << 1000 << 30 << 0.3 << QList<int>{};
  QTest::newRow("MP3") << "A.MP3" << 500 << 80 << 0.3 << QList<int>{};
  // 100 bpm: 600 ms a quarter; 150 bpm: 400 ms. Both files last 2000 ms.
  QTest::newRow("MIDI format 0, faster") << "f0-faster.mid" << 2000 << 2100 << 0.003 << QList<int>{0, 600, 1200, 1600};
  QTest::newRow("MIDI format 0, slower") << "f0-slower.mid" << 2000 << 2100 << 0.003 << QList<int>{0, 400, 800, 1400};
  QTest::newRow("MIDI format 1, faster") << "f1-faster.mid" << 2000 << 2100 << 0.003 << QList<int>{0, 600, 1200, 1600};
  QTest::newRow("MIDI format 1, slower") << "f1-slower.mid" << 2000 << 2100 << 0.003 << QList<int>{0, 400, 800, 1400};
}

void tst_SndAPI::capturedSound() {
  QFETCH(QString, name);
  QFETCH(int, ms);
  QFETCH(int, tailMs);
  QFETCH(double, minRms);
  QFETCH(QList<int>, onsets);
  const QString captured = file("captured.wav");
  QFile::remove(captured);
  mci::setAudioSink(QStringLiteral("audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=1 ! "
                                   "wavenc ! filesink sync=true location=\"%1\"")
                        .arg(captured));
  QElapsedTimer t;
  t.start();
  mdlSndAPI::PlaySnd(file(qPrintable(name)), QStringLiteral("S2"), 1, 0);
  const qint64 took = t.elapsed();
  const int length = status(alias("S2"), "length").toInt();  // what a caller is told to wait for
  mdlSndAPI::CloseAllSnd();
  const testsounds::Pcm pcm = testsounds::readWav(captured);
  QCOMPARE(pcm.rate, 44100);
  const QString said = QStringLiteral("%1 ms captured at RMS %2, play returned after %3 ms, length %4 ms")
                           .arg(pcm.ms(), 0, 'f', 0)
                           .arg(pcm.rms(), 0, 'f', 4)
                           .arg(took)
                           .arg(length);
  QVERIFY2(pcm.ms() >= ms * 0.97 && pcm.ms() <= ms + tailMs, qPrintable(said));
  QVERIFY2(pcm.rms() >= minRms, qPrintable(said));
  QVERIFY2(took >= ms * 0.9, qPrintable(said));
  QVERIFY2(length >= ms * 0.97 && length <= ms + tailMs, qPrintable(said));
  if (onsets.isEmpty()) return;
  const QList<int> got = pcm.onsetsMs();
  QString list;
  for (int v : got) list += QString::number(v) + QLatin1Char(' ');
  QCOMPARE(got.size(), onsets.size());
  QVERIFY2(got[0] <= 60, qPrintable(list));
  for (int i = 1; i < onsets.size(); ++i) QVERIFY2(std::abs((got[i] - got[0]) - onsets[i]) <= 25, qPrintable(list));
}

// The sound font is loaded by the first MIDI sound, not again for every open.
void tst_SndAPI::soundFontLoadedOnce() {
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  mdlSndAPI::PlaySnd(file("b.mid"), QStringLiteral("S3"), 0, 0);
  const int loads = midirender::soundFontLoads();
  QCOMPARE(loads, 1);
  for (const char* a : {"S1", "S3", "S4"}) mdlSndAPI::PlaySnd(file("b.mid"), QLatin1String(a), 0, 0);
  QCOMPARE(midirender::soundFontLoads(), loads);
}

// The desktop's own output is what users hear: its sink is built, and a sound opens on it.
void tst_SndAPI::defaultSinkIsBuilt() {
  mci::setAudioSink(QString());
  audio::Engine* engine = audio::engine();
  QVERIFY2(engine, qPrintable(audio::engineError()));
  QString why;
  const std::unique_ptr<audio::Player> player = engine->newPlayer(mci::audioSink(), &why);
  QVERIFY2(player, qPrintable(why));
  const QByteArray open = "open \"" + file("a.Wav").toLocal8Bit() + "\" type waveaudio alias dflt wait";
  QCOMPARE(mciSendStringA(open), 0);
  QCOMPARE(mciSendStringA("close dflt"), 0);
}

QTEST_MAIN(tst_SndAPI)
#include "tst_SndAPI.moc"
