// How the voice reads the sample announcements: every line, with the default reading table applied,
// goes through Open JTalk's own text analysis (its trace output), and the kana it chose must be the
// reading written here by hand.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Paths.h"
#include "sound/TapeFile.h"
#include "sound/VoiceJTalk.h"

namespace {
// The readings the trace gives each word of text (punctuation left out), run together.
QString traceReading(const QString& voice, const QString& text, const QString& traceFile) {
  QProcess p;
  p.start(paths::openJTalkExecutable(),
          {"-x", paths::openJTalkDictionary(), "-m", voice, "-ow", QProcess::nullDevice(), "-ot", traceFile});
  p.write(text.toUtf8() + '\n');
  p.closeWriteChannel();
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("(open_jtalk failed)");
  QFile f(traceFile);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(no trace)");
  QString out;
  // "[Text analysis result]": one word a line, surface, part of speech, ..., then its reading in
  // kana (field 9; 一 in 一丁目 is イチ there, the sound change comes later).
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("[Output label]"))) break;
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() > 9 && fields[1] != QStringLiteral("記号")) out += fields[8];
  }
  return out;
}

const QString kOsirase = QStringLiteral("オオリノカタハオシラセクダサイ");
QString next(const char* stop) { return QStringLiteral("ツギハ") + QString::fromUtf8(stop) + QStringLiteral("デス"); }
}  // namespace

class tst_Readings : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  VoiceSettings settings_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    if (paths::openJTalkExecutable().isEmpty() || paths::openJTalkDictionary().isEmpty() ||
        VoiceJTalk::installedVoices().isEmpty())
      QSKIP("Open JTalk is not installed (open_jtalk, its naist-jdic dictionary or an .htsvoice voice)");
    settings_ = VoiceJTalk::defaultSettings();
  }

  void sampleLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    const QString ride = QStringLiteral("マイドゴジョウシャアリガトウゴザイマスコノバスハ");
    const QString forget = QStringLiteral("オワスレモノノナイヨウゴチュウイクダサイ");
    const QString thanks = QStringLiteral("ホンジツモゴジョウシャアリガトウゴザイマシタシュウテン");
    const QString only = QStringLiteral("ジョウシャセンヨウデス");
    const QMap<QString, QStringList> expected{
        {"12",
         {ride + "シヤクショマエチュウオウコウエンケイユヒバリガオカダンチユキデス",
          next("ホンチョウニチョウメ") + kOsirase,
          next("シヤクショマエ") + "シヤクショチュウオウトショカンヘオイデノカタハコチラデオオリクダサイ",
          next("ケンチョウマエ") + kOsirase, next("オオテマチ") + kOsirase, next("ブンカカイカンマエ") + kOsirase,
          next("チュウオウコウエン") + "ネクストストップチュウオーパーク",
          "バスガカンゼンニテイシャシテカラセキヲオタチクダサイ", next("ヒガシコウコウマエ") + kOsirase,
          next("ミドリチョウ") + kOsirase, next("シンカワバシ") + kOsirase, next("ヒバリガオカ") + kOsirase,
          next("シュウテンヒバリガオカダンチ") + forget, thanks + "ヒバリガオカダンチデス"}},
        {"305",
         {ride + "シリツソウゴウイリョウセンターワカバダイニュータウンケイユユカワオンセンエキユキデス",
          "ケンチョウヒガシグチマデハ" + only + "オオリニナレマセンノデゴチュウイクダサイ",
          next("ホンチョウイチチョウメ") + only,
          next("シヤクショマエ") + only,
          next("ケンチョウヒガシグチ") + only,
          next("テンジンバシ") + kOsirase,
          next("サクラギチョウ") + kOsirase,
          next("ホクブエイギョウショマエ") + kOsirase,
          next("シリツソウゴウイリョウセンターマエ") + "ネクストストップシティーゼネラルメディカルセンター",
          next("サンノウグチ") + kOsirase,
          next("オオイケ") + kOsirase,
          next("ウエノハラ") + kOsirase,
          next("ワカバダイニュータウン") + "ワカバダイホウメンヘオノリカエノカタハコチラデオオリクダサイ",
          next("ワカバダイチュウガッコウマエ") + kOsirase,
          next("ハチマンジンジャマエ") + kOsirase,
          next("ヒガシハラ") + kOsirase,
          "コレヨリサキヤマミチデユレルコトガゴザイマスオタチノオキャクサマハツリカワテスリニオツカマリクダサイ",
          next("シミズ") + kOsirase,
          next("オチアイ") + kOsirase,
          next("ユノサワ") + kOsirase,
          next("オンセンキョウイリグチ") + kOsirase,
          next("カジカバシ") + kOsirase,
          next("ユカワオンセン") + "リョカンガイヘオイデノカタハコチラガベンリデス",
          next("シュウテンユカワオンセンエキ") + forget,
          thanks + "ユカワオンセンエキデス"}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      const tapefile::Table t = tapefile::read(QStringLiteral(TARVEL_SOURCE_DIR "/samples/%1tp.csv").arg(it.key()));
      QVERIFY(t.ok);
      // Every line of the file has its reading here: a line added to a sample needs one too.
      QCOMPARE(t.rows.size(), it.value().size());
      for (int i = 0; i < t.rows.size(); ++i)
        QTest::addRow("%stp.csv line %d", qPrintable(it.key()), i + 1) << t.rows[i].Text << it.value()[i];
    }
  }
  // Sentence by sentence, as the voice speaks them.
  void sampleLines() {
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QString got;
    for (const QString& s : VoiceJTalk::sentences(VoiceJTalk::applyReadings(text, settings_.readings)))
      got += traceReading(settings_.voice, s, dir_.filePath(QStringLiteral("trace.txt")));
    QCOMPARE(got, reading);
  }

  // The general entries read the person 方 in phrases beyond the samples, and leave the
  // direction 方 of a compound alone.
  void personAndDirection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::newRow("お持ちの方") << "定期券をお持ちの方は"
                                << "テイキケンヲオモチノカタハ";
    QTest::newRow("お急ぎの方") << "お急ぎの方は"
                                << "オイソギノカタハ";
    QTest::newRow("ご利用の方") << "ご利用の方は"
                                << "ゴリヨウノカタハ";
    QTest::newRow("お求めの方") << "お求めの方は"
                                << "オモトメノカタハ";
    QTest::newRow("お越しの方") << "お越しの方は"
                                << "オコシノカタハ";
    QTest::newRow("お連れの方") << "お連れの方"
                                << "オツレノカタ";
    QTest::newRow("方面") << "駅方面へ"
                          << "エキホウメンヘ";
    QTest::newRow("奥の方") << "奥の方へお進みください"
                            << "オクノホウヘオススミクダサイ";
  }
  void personAndDirection() {
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QCOMPARE(traceReading(settings_.voice, VoiceJTalk::applyReadings(text, settings_.readings),
                          dir_.filePath(QStringLiteral("trace.txt"))),
             reading);
  }
};

QTEST_GUILESS_MAIN(tst_Readings)
#include "tst_Readings.moc"
