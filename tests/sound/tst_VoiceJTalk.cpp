// The Open JTalk voice: sentences, readings, its settings file, real synthesis into the cache,
// playback to the end, getting a route ready in the background, stop, and the failed state.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "audio/Mci.h"
#include "platform/AudioDevice.h"
#include "sound/VoiceDialog.h"
#include "sound/VoiceJTalk.h"

namespace {
// Seconds and RMS (0..1) of a 16-bit PCM WAV as open_jtalk writes it.
bool wavStats(const QString& file, double& seconds, double& rms) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray d = f.readAll();
  if (d.size() < 44 || !d.startsWith("RIFF")) return false;
  const auto u32 = [&d](int at) { return qFromLittleEndian<quint32>(d.constData() + at); };
  const quint32 byteRate = u32(28);
  const int data = int(d.indexOf("data", 12));
  if (data < 0 || byteRate == 0) return false;
  const QByteArray pcm = d.mid(data + 8, int(u32(data + 4)));
  seconds = double(pcm.size()) / byteRate;
  double sum = 0;
  const int n = int(pcm.size() / 2);
  for (int i = 0; i < n; ++i) {
    const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
    sum += v * v;
  }
  rms = n ? std::sqrt(sum / n) : 0;
  return true;
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(10);
  return done();
}

const QString kTwo = QStringLiteral("次は、市役所前です。お降りの方はお知らせください。");
}  // namespace

class tst_VoiceJTalk : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void sentences_data();
  void sentences();
  void readings();
  void settingsFile();
  void speaksToTheEnd();
  void preparedSpeaksFromCache();
  void stopEndsSpeechAndItsSynthesis();
  void noDeviceSaidForTheVoice();
  void failedState();
  void dialogKeepsSettings();
  void cacheTrimmedOldestFirst();

 private:
  QString settingsPath() const { return dir_.filePath(QStringLiteral("584.voice.ini")); }
  QTemporaryDir dir_;
  std::unique_ptr<VoiceJTalk> voice_;
};

void tst_VoiceJTalk::initTestCase() {
  QVERIFY(dir_.isValid());
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  voice_ = VoiceJTalk::create(settingsPath(), dir_.filePath(QStringLiteral("cache")));
  if (!voice_) QSKIP("Open JTalk is not installed (open_jtalk, its naist-jdic dictionary or an .htsvoice voice)");
}

void tst_VoiceJTalk::sentences_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("parts");
  QTest::newRow("two") << kTwo << QStringList{"次は、市役所前です。", "お降りの方はお知らせください。"};
  QTest::newRow("no end mark") << "次は、終点" << QStringList{"次は、終点"};
  QTest::newRow("closing bracket stays") << "「まもなく終点です。」ご乗車ありがとうございました！"
                                         << QStringList{"「まもなく終点です。」", "ご乗車ありがとうございました！"};
  QTest::newRow("marks only") << "。、！" << QStringList{};
  QTest::newRow("empty") << "" << QStringList{};
}

void tst_VoiceJTalk::sentences() {
  QFETCH(QString, text);
  QFETCH(QStringList, parts);
  QCOMPARE(VoiceJTalk::sentences(text), parts);
}

void tst_VoiceJTalk::readings() {
  const QList<QPair<QString, QString>> table{{"お降りの方", "おおりのかた"}, {"降り", "おり"}, {"駅", "えき"}};
  QCOMPARE(VoiceJTalk::applyReadings(QStringLiteral("お降りの方は、駅で降りてください。"), table),
           QStringLiteral("おおりのかたは、えきでおりてください。"));
  QCOMPARE(VoiceJTalk::applyReadings(QStringLiteral("本町"), table), QStringLiteral("本町"));
}

void tst_VoiceJTalk::settingsFile() {
  // A first start writes nothing; its defaults hold the sample reading.
  QVERIFY(!QFileInfo::exists(settingsPath()));
  const VoiceSettings d = voice_->settings();
  QVERIFY(d.readings.contains(qMakePair(QStringLiteral("お降りの方"), QStringLiteral("おおりのかた"))));
  QVERIFY(QFileInfo(d.voice).isFile());
  VoiceSettings s = d;
  s.speed = 1.25;
  s.pitch = -2;
  s.volume = 3;
  s.readings = {{"市役所前", "しやくしょまえ"}, {"本町", "ほんまち"}};
  const QString other = dir_.filePath(QStringLiteral("other.ini"));
  VoiceJTalk::saveSettings(other, s);
  QCOMPARE(VoiceJTalk::loadSettings(other), s);
  // A removed voice falls back to an installed one; values out of range are held in range.
  VoiceJTalk::saveSettings(other, VoiceSettings{QStringLiteral("/nowhere/x.htsvoice"), 9.0, 0, 0, {}});
  const VoiceSettings back = VoiceJTalk::loadSettings(other);
  QCOMPARE(back.voice, d.voice);
  QCOMPARE(back.speed, 2.0);
  QVERIFY(back.readings.isEmpty());
}

void tst_VoiceJTalk::speaksToTheEnd() {
  QSignalSpy spoken(voice_.get(), &VoiceJTalk::spoken);
  voice_->Speak(kTwo);
  QVERIFY(!voice_->GetState());
  QVERIFY(voice_->isSpeaking());
  QVERIFY(spoken.wait(30000));
  QVERIFY(!voice_->isSpeaking());
  // Each sentence is a cached WAV of speech, the second one with its reading put in.
  const VoiceSettings& s = voice_->settings();
  double total = 0;
  for (const QString& part :
       {QStringLiteral("次は、市役所前です。"), QStringLiteral("おおりのかたはお知らせください。")}) {
    double sec = 0, rms = 0;
    QVERIFY2(wavStats(voice_->cacheFile(s, part), sec, rms), qPrintable(part));
    QVERIFY2(sec > 0.8 && sec < 8, qPrintable(QString::number(sec)));
    QVERIFY2(rms > 0.01, qPrintable(QString::number(rms)));  // speech, not silence
    total += sec;
  }
  QVERIFY(!QFileInfo::exists(voice_->cacheFile(s, QStringLiteral("お降りの方はお知らせください。"))));
  // Both sentences came out of the sink.
  QVERIFY2(voice_->renderedMs() >= total * 1000 * 0.9, qPrintable(QString::number(voice_->renderedMs())));
  QVERIFY(voice_->firstBufferNs() > 0);
}

void tst_VoiceJTalk::preparedSpeaksFromCache() {
  const QStringList route{QStringLiteral("次は、本町三丁目です。"), QStringLiteral("次は、終点、中央駅前です。")};
  voice_->Prepare(route);
  QVERIFY(voice_->runningSyntheses() > 0);  // in the background: Prepare returned before any was done
  QVERIFY(waitFor([&] { return voice_->runningSyntheses() == 0; }, 30000));
  for (const QString& t : route) QVERIFY(QFileInfo::exists(voice_->cacheFile(voice_->settings(), t)));
  QSignalSpy spoken(voice_.get(), &VoiceJTalk::spoken);
  voice_->Speak(route[1]);
  QCOMPARE(voice_->runningSyntheses(), 0);  // nothing left to synthesise
  QVERIFY(spoken.wait(30000));
  QVERIFY(voice_->renderedMs() > 800);
}

void tst_VoiceJTalk::stopEndsSpeechAndItsSynthesis() {
  QSignalSpy spoken(voice_.get(), &VoiceJTalk::spoken);
  voice_->Speak(QStringLiteral("この文は、止められるまで話すための、少し長い試しの文です。"));
  QCOMPARE(voice_->runningSyntheses(), 1);
  voice_->Stop();
  QCOMPARE(voice_->runningSyntheses(), 0);
  QVERIFY(!voice_->isSpeaking());
  QVERIFY(!spoken.wait(500));
  voice_->Stop();  // harmless when silent
  // Stopped while playing: the rest does not come out.
  voice_->Speak(kTwo);  // cached by now
  QVERIFY(waitFor([&] { return voice_->renderedMs() > 0; }, 10000));
  voice_->Stop();
  QVERIFY(!voice_->isSpeaking());
  QVERIFY(!spoken.wait(500));
}

// With nowhere to play sound, the voice's first sentence to the desktop's output says so; a voice
// playing into a sink of its own asks nothing.
void tst_VoiceJTalk::noDeviceSaidForTheVoice() {
  audiodevice::setPlacesForTests(audiodevice::Places{});
  const QString line = QStringLiteral("次は、終点です。");
  QSignalSpy spoken(voice_.get(), &VoiceJTalk::spoken);
  voice_->Speak(line);
  QVERIFY(spoken.wait(30000));
  const bool toldForSink = audiodevice::missingTold();
  mci::setAudioSink(QString());
  const std::unique_ptr<VoiceJTalk> desk = VoiceJTalk::create(settingsPath(), dir_.filePath(QStringLiteral("cache")));
  QVERIFY(desk);
  desk->Speak(line);  // in the cache already: it goes to the output at once
  const bool told = QTest::qWaitFor([] { return audiodevice::missingTold(); }, 10000);
  desk->Stop();
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  audiodevice::setPlacesForTests(std::nullopt);
  QVERIFY(!toldForSink);
  QVERIFY(told);
}

void tst_VoiceJTalk::failedState() {
  VoiceSettings bad = voice_->settings();
  bad.voice = dir_.filePath(QStringLiteral("gone.htsvoice"));
  voice_->speakWith(bad, kTwo);
  QVERIFY(voice_->GetState());
  QVERIFY(!voice_->isSpeaking());
  // A voice file that open_jtalk cannot use fails once its synthesis ends.
  QFile junk(dir_.filePath(QStringLiteral("junk.htsvoice")));
  QVERIFY(junk.open(QIODevice::WriteOnly));
  junk.write("not a voice");
  junk.close();
  bad.voice = junk.fileName();
  voice_->speakWith(bad, QStringLiteral("こんにちは。"));
  QVERIFY(!voice_->GetState());
  QVERIFY(waitFor([&] { return voice_->GetState(); }, 10000));
  QVERIFY(!voice_->isSpeaking());
  voice_->Speak(QStringLiteral("こんにちは。"));
  QVERIFY(!voice_->GetState());  // a new speech starts from a good state
  voice_->Stop();
}

void tst_VoiceJTalk::dialogKeepsSettings() {
  VoiceDialog dlg(*voice_);
  QCOMPARE(dlg.settings(), voice_->settings());
  dlg.spnSpeed->setValue(1.5);
  dlg.cmdAddReading->click();
  const int r = dlg.tblReading->rowCount() - 1;
  dlg.tblReading->setItem(r, 0, new QTableWidgetItem(QStringLiteral("中央駅")));
  dlg.tblReading->setItem(r, 1, new QTableWidgetItem(QStringLiteral("ちゅうおうえき")));
  dlg.cmdAddReading->click();  // an empty row is dropped
  const VoiceSettings s = dlg.settings();
  QCOMPARE(s.speed, 1.5);
  QCOMPARE(s.readings.last(), qMakePair(QStringLiteral("中央駅"), QStringLiteral("ちゅうおうえき")));
  voice_->setSettings(s);
  QCOMPARE(VoiceJTalk::loadSettings(settingsPath()), s);
  // The test button speaks with what the dialog shows.
  dlg.cmdTest_Click();
  QVERIFY(voice_->isSpeaking());
  QVERIFY(QFileInfo::exists(voice_->cacheFile(s, QStringLiteral("次は、市役所前です。"))) ||
          voice_->runningSyntheses() > 0);
  voice_->Stop();
}

QTEST_MAIN(tst_VoiceJTalk)
#include "tst_VoiceJTalk.moc"

// Past 256 MiB the oldest files go, never one newer than the engine; the listing runs beside the start.
void tst_VoiceJTalk::cacheTrimmedOldestFirst() {
  QTemporaryDir cache;
  const QDateTime now = QDateTime::currentDateTime();
  // Sparse files, 600 MiB in all: the three made before the engine go, oldest first; the one made
  // after it stays although the cache is still past the limit without it.
  const struct {
    const char* name;
    qint64 ageSeconds, mebibytes;
    bool kept;
  } files[] = {{"old.wav", 3 * 3600, 100, false},
               {"older.wav", 4 * 3600, 100, false},
               {"recent.wav", 3600, 100, false},
               {"later.wav", -3600, 300, true}};
  for (const auto& f : files) {
    QFile w(cache.filePath(QString::fromLatin1(f.name)));
    QVERIFY(w.open(QIODevice::ReadWrite));
    QVERIFY(w.resize(f.mebibytes * 1024 * 1024));
    QVERIFY(w.setFileTime(now.addSecs(-f.ageSeconds), QFileDevice::FileModificationTime));
  }
  {
    const std::unique_ptr<VoiceJTalk> v = VoiceJTalk::create(settingsPath(), cache.path());
    QVERIFY(v);
  }  // the engine's end waits for the trim
  for (const auto& f : files) QCOMPARE(QFileInfo::exists(cache.filePath(QString::fromLatin1(f.name))), f.kept);
}
