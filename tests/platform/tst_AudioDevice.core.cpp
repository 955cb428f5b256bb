// Whether there is somewhere to play sound, for each way a system offers one, in a made-up tree.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/AudioDevice.h"

// Asks audiodevice whether there is a place to play sound, and checks how it reports that there is
// none. The table-driven test builds a small tree of empty files under a temporary root and passes
// its folders to present(). The other test runs a sequence of soundStarting() calls while
// descriptor 2 points at a file, and keeps what it sees in locals. The redirected stderr, the
// receiver and the places outlast a single call, so that test puts them back before it checks the
// results.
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
    // Both folders exist whatever the row lists, so the first row is about empty folders, not
    // absent ones.
    QDir(root.path()).mkpath(QStringLiteral("run"));
    QDir(root.path()).mkpath(QStringLiteral("snd"));
    for (const QString& f : files) {
      QDir().mkpath(QFileInfo(root.filePath(f)).absolutePath());
      QFile file(root.filePath(f));
      // Opening for writing creates an empty regular file: present() gets the name in the tree,
      // not a real socket or device.
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(audiodevice::present({root.filePath(QStringLiteral("run")), pulseServer, root.filePath(QStringLiteral("snd"))}),
             present);
  }

  // Said once a run, on stderr and to whoever shows it (also when the sound came before it); a sound
  // for another output asks nothing; a device that is there says nothing.
  void missingSaidOnce() {
    QTemporaryDir dir;
    const QString errFile = dir.filePath(QStringLiteral("stderr"));
    std::fflush(stderr);
    const int saved = dup(2);
    const int err = ::open(QFile::encodeName(errFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && err >= 0 && dup2(err, 2) == 2);
    int shown = 0;
    audiodevice::setPlacesForTests(audiodevice::Places{});  // nowhere to play
    audiodevice::soundStarting(QStringLiteral("fakesink sync=false"));
    const bool toldForSink = audiodevice::missingTold();
    audiodevice::soundStarting(QString());
    // The sound before this was already reported, so setting the receiver calls it at once and
    // shown becomes 1; the two sounds after it leave it at 1.
    audiodevice::setMissingReceiver([&shown] { ++shown; });
    const int afterReceiver = shown;
    audiodevice::soundStarting(QString());
    audiodevice::soundStarting(QString());
    const int afterMore = shown;
    audiodevice::setPlacesForTests(audiodevice::Places{QString(), QStringLiteral("tcp:localhost"), QString()});
    audiodevice::soundStarting(QString());
    const bool toldWithDevice = audiodevice::missingTold();
    // Flushed while descriptor 2 still points at the file, or buffered text could land on the real
    // stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(err);
    audiodevice::setMissingReceiver({});
    audiodevice::setPlacesForTests(std::nullopt);
    // A failed check returns from the function, so these wait until stderr and the settings are
    // restored.
    QVERIFY(!toldForSink);
    QCOMPARE(afterReceiver, 1);
    QCOMPARE(afterMore, 1);
    QVERIFY(!toldWithDevice);
    QCOMPARE(shown, 1);
    QFile f(errFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("584: 音声出力装置が見つかりません\n"));
  }
};

QTEST_GUILESS_MAIN(tst_AudioDevice)
#include "tst_AudioDevice.core.moc"
