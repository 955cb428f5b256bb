// Without the sound module beside the program: it runs silent, and the first sound that cannot open
// says why in one message box a run, naming the missing module; the announcement export says why too.
#include <QTemporaryDir>
#include <QtTest>

#include "audio/Engine.h"
#include "audio/Mci.h"
#include "common/MsgBoxRecorder.h"
#include "export/AnnouncementExport.h"
#include "sound/SoundFiles.h"
#include "sound/mdlSndAPI.h"

namespace {
const QString kModule = QStringLiteral("libtarvel_gst.so");
}

class tst_NoSoundModule : public QObject {
  Q_OBJECT
 private slots:
  void soundsSayWhyOnce();
};

void tst_NoSoundModule::soundsSayWhyOnce() {
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("a.wav"));
  QVERIFY2(testsounds::tone(wav, 200), "sox could not write a WAV");
  MsgBoxRecorder boxes;
  mci::setAudioSink(QStringLiteral("fakesink sync=false"));
  mci::setRecording(true);

  QVERIFY(!audio::engine());
  QVERIFY2(audio::engineError().contains(kModule), qPrintable(audio::engineError()));
  for (const char* channel : {"S1", "S2", "S1"}) mdlSndAPI::PlaySnd(wav, QLatin1String(channel), 1, 0);
  QTest::qWait(50);  // the box is shown after the caller has gone on
  QCOMPARE(boxes.boxes.size(), 1);
  QVERIFY2(boxes.boxes[0].prompt.contains(kModule), qPrintable(boxes.boxes[0].prompt));
  // Each sound was tried, failed to open and was not played.
  int opens = 0, plays = 0;
  for (const QByteArray& c : mci::recorded()) {
    opens += c.startsWith("open ");
    plays += c.startsWith("play ");
  }
  QCOMPARE(opens, 3);
  QCOMPARE(plays, 0);
  const QByteArray open = "open \"" + wav.toLocal8Bit() + "\" type waveaudio alias x wait";
  QCOMPARE(mciSendStringA(open), int(mci::DeviceFailure));
  QVERIFY(mciSendStringA("status x mode") != 0);  // no alias was left behind

  wav::Pcm pcm;
  QString why;
  QVERIFY(!annexport::decode(wav, 48000, pcm, &why));
  QVERIFY2(why.contains(kModule), qPrintable(why));
  QTest::qWait(50);
  QCOMPARE(boxes.boxes.size(), 1);
}

QTEST_MAIN(tst_NoSoundModule)
#include "tst_NoSoundModule.nomodules.moc"
