// Whether there is somewhere to play sound, for each way a system offers one, in a made-up tree.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/AudioDevice.h"

class tst_AudioDevice : public QObject {
  Q_OBJECT

 private slots:
  void present_data() {
    QTest::addColumn<QStringList>("files");  // under the temporary root: run/... and snd/...
    QTest::addColumn<QString>("pulseServer");
    QTest::addColumn<bool>("present");
    QTest::newRow("nothing at all") << QStringList{} << "" << false;
    QTest::newRow("a PulseAudio socket") << QStringList{"run/pulse/native"} << "" << true;
    QTest::newRow("a PipeWire socket") << QStringList{"run/pipewire-0"} << "" << true;
    QTest::newRow("a server named by hand") << QStringList{} << "tcp:localhost" << true;
    QTest::newRow("an ALSA playback device") << QStringList{"snd/controlC0", "snd/pcmC0D0p"} << "" << true;
    QTest::newRow("ALSA capture only") << QStringList{"snd/controlC0", "snd/pcmC0D0c", "snd/timer"} << "" << false;
    QTest::newRow("a pulse folder without its socket") << QStringList{"run/pulse/pid"} << "" << false;
  }
  void present() {
    QFETCH(QStringList, files);
    QFETCH(QString, pulseServer);
    QFETCH(bool, present);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("run"));
    QDir(root.path()).mkpath(QStringLiteral("snd"));
    for (const QString& f : files) {
      QDir().mkpath(QFileInfo(root.filePath(f)).absolutePath());
      QFile file(root.filePath(f));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(audiodevice::present({root.filePath(QStringLiteral("run")), pulseServer, root.filePath(QStringLiteral("snd"))}),
             present);
  }
};

QTEST_GUILESS_MAIN(tst_AudioDevice)
#include "tst_AudioDevice.core.moc"
