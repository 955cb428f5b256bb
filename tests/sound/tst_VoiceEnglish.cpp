// English announcement lines and a route's readings: which sentences are English, the English
// synthesiser really speaking them (told apart from Open JTalk by the WAV it writes, and heard back
// as English words by a speech recogniser), and the route's reading file merged under the user's table.
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "audio/Mci.h"
#include "sound/RouteReadings.h"
#include "sound/VoiceEnglish.h"
#include "sound/VoiceJTalk.h"

namespace {
struct Wav {
  quint32 rate = 0;
  double seconds = 0, rms = 0;
};
// The header and level of a 16-bit PCM WAV, read here from the bytes.
bool readWav(const QString& file, Wav& w) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray d = f.readAll();
  if (d.size() < 44 || !d.startsWith("RIFF")) return false;
  w.rate = qFromLittleEndian<quint32>(d.constData() + 24);
  const quint32 byteRate = qFromLittleEndian<quint32>(d.constData() + 28);
  const int data = int(d.indexOf("data", 12));
  if (data < 0 || byteRate == 0) return false;
  const QByteArray pcm = d.mid(data + 8, int(qFromLittleEndian<quint32>(d.constData() + data + 4)));
  w.seconds = double(pcm.size()) / byteRate;
  double sum = 0;
  const int n = int(pcm.size() / 2);
  for (int i = 0; i < n; ++i) {
    const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
    sum += v * v;
  }
  w.rms = n ? std::sqrt(sum / n) : 0;
  return true;
}
using Table = routereadings::Table;
}  // namespace

class tst_VoiceEnglish : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void isEnglish_data() {
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("english");
    QTest::newRow("English") << "The next stop is City Hall." << true;
    QTest::newRow("Japanese") << "次は、市役所前です。" << false;
    QTest::newRow("kana only") << "ありがとう" << false;
    QTest::newRow("mixed") << "Next stop, 中央公園." << false;
    QTest::newRow("full-width letters") << "ＪＲ線" << false;
    QTest::newRow("half-width kana") << "ｱﾘｶﾞﾄｳ" << false;
    QTest::newRow("digits only") << "123" << false;
    QTest::newRow("accented Latin") << "Ōsaka Station" << true;
  }
  void isEnglish() {
    QFETCH(QString, sentence);
    QFETCH(bool, english);
    QCOMPARE(englishvoice::isEnglish(sentence), english);
  }

  void readingFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Table>("table");
    QTest::newRow("BOM, comment, CR LF") << QByteArray("\xEF\xBB\xBF# text,reading\r\n矢向,やこう\r\n")
                                         << Table{{"矢向", "やこう"}};
    QTest::newRow("quoted comma") << QByteArray("\"A,B\",えーびー\n") << Table{{"A,B", "えーびー"}};
    QTest::newRow("incomplete lines skipped")
        << QByteArray("矢向\n,やこう\n小倉,おぐら\n") << Table{{"小倉", "おぐら"}};
  }
  void readingFile() {
    QFETCH(QByteArray, file);
    QFETCH(Table, table);
    QCOMPARE(routereadings::parse(file), table);
  }

  void userEntriesWin() {
    const Table user{{"矢向", "やむかい"}, {"お降りの方", "おおりのかた"}};
    const Table route{{"矢向", "やこう"}, {"矢向駅前", "やこうえきまえ"}, {"小倉", "おぐら"}};
    const Table m = routereadings::merged(user, route);
    QCOMPARE(m, (Table{{"矢向", "やむかい"}, {"お降りの方", "おおりのかた"}, {"小倉", "おぐら"}}));
    QCOMPARE(VoiceJTalk::applyReadings("次は、矢向駅前です。小倉", m),
             QStringLiteral("次は、やむかい駅前です。おぐら"));
  }

  void englishLinesGoToTheEnglishSynthesiser() {
    if (englishvoice::executable().isEmpty()) QSKIP("flite is not installed");
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    auto voice = VoiceJTalk::create(dir_.filePath("voice.ini"), dir_.filePath("cache"));
    if (!voice) QSKIP("Open JTalk is not installed");
    voice->SetRouteReadings({{"中央公園", "ちゅうおうこうえん"}, {"Park", "パーク"}});
    const QString line = QStringLiteral("次は、中央公園です。The next stop is Chuo Park.");
    const QStringList parts = voice->spokenSentences(line, voice->settings());
    // The English sentence is left as it stands: no reading turns it into katakana.
    QCOMPARE(parts, (QStringList{"次は、ちゅうおうこうえんです。", "The next stop is Chuo Park."}));
    QSignalSpy spoken(voice.get(), &VoiceJTalk::spoken);
    voice->Speak(line);
    QVERIFY(spoken.wait(30000));
    Wav ja, en;
    QVERIFY(readWav(voice->cacheFile(voice->settings(), parts[0]), ja));
    QVERIFY(readWav(voice->cacheFile(voice->settings(), parts[1]), en));
    // Open JTalk writes 48 kHz; the English synthesiser 16 kHz. Both hold speech, not silence.
    QCOMPARE(ja.rate, 48000u);
    QCOMPARE(en.rate, 16000u);
    QVERIFY2(en.seconds > 1.0 && en.seconds < 6.0, qPrintable(QString::number(en.seconds)));
    QVERIFY(en.rms > 0.02 && ja.rms > 0.02);
    // A recogniser of English speech hears the words (it takes 16 kHz mono, as written).
    const QString recogniser = QStandardPaths::findExecutable("pocketsphinx_continuous");
    if (!recogniser.isEmpty()) {
      QProcess asr;
      asr.start(recogniser,
                {"-infile", voice->cacheFile(voice->settings(), parts[1]), "-logfn", QProcess::nullDevice()});
      QVERIFY(asr.waitForFinished(60000));
      const QString heard = QString::fromUtf8(asr.readAllStandardOutput()).toLower();
      QVERIFY2(heard.contains("next stop"), qPrintable(heard));
    }
    // A faster speaking rate makes the English line shorter.
    VoiceSettings fast = voice->settings();
    fast.speed = 1.5;
    voice->speakWith(fast, parts[1]);
    QVERIFY(spoken.wait(30000));
    Wav quick;
    QVERIFY(readWav(voice->cacheFile(fast, parts[1]), quick));
    QVERIFY2(quick.seconds < en.seconds * 0.8,
             qPrintable(QStringLiteral("%1 vs %2").arg(quick.seconds).arg(en.seconds)));
  }
};

QTEST_MAIN(tst_VoiceEnglish)
#include "tst_VoiceEnglish.moc"
