// The user's folders: which folder the settings and routes go to for each way the program is laid
// out, the samples copied into the data folder without ever overwriting what the user changed, and
// one program per settings folder, tried with the real program.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>

#include "platform/Home.h"

namespace {
void write(const QString& file, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
QByteArray read(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

class tst_Home : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The platform's locations come from these, as in every test's own folder.
    QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    QVERIFY(!qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
  }

  // Each layout of the program and where it keeps the settings and the routes.
  void folders_data() {
    QTest::addColumn<QStringList>("files");  // made under the temporary root
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("settings");  // "@config", "@data" or a path under root
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("samples");
    const QString config = QStringLiteral("@config"), data = QStringLiteral("@data");
    QTest::newRow("a copy in a folder of its own")
        << QStringList{"copy/584"} << "copy" << "" << int(home::Mode::BesideProgram) << "copy" << "" << "";
    QTest::newRow("built in build/") << QStringList{"build/CMakeCache.txt", "build/app/584", "build/samples/12.hy3"}
                                     << "build/app" << "" << int(home::Mode::User) << config << data << "build/samples";
    QTest::newRow("built, with settings beside it from before")
        << QStringList{"build/CMakeCache.txt", "build/app/584", "build/app/tst_Home.in4"} << "build/app" << ""
        << int(home::Mode::User) << "build/app" << data << "";
    QTest::newRow("installed") << QStringList{"usr/bin/584", "usr/share/tarvel/samples/12.hy3"} << "usr/bin" << ""
                               << int(home::Mode::User) << config << data << "usr/share/tarvel/samples";
    QTest::newRow("given folder wins") << QStringList{"usr/bin/584", "usr/share/tarvel/samples/12.hy3"} << "usr/bin"
                                       << "mine" << int(home::Mode::Given) << "mine" << "mine"
                                       << "usr/share/tarvel/samples";
  }
  void folders() {
    QFETCH(QStringList, files);
    QFETCH(QString, exeDir);
    QFETCH(QString, given);
    QFETCH(int, mode);
    QFETCH(QString, settings);
    QFETCH(QString, data);
    QFETCH(QString, samples);
    QTemporaryDir root;
    for (const QString& f : files) write(root.filePath(f), "x");
    auto resolve = [&](const QString& s) {
      if (s.isEmpty()) return QString();
      if (s == QLatin1String("@config")) return QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tarvel");
      if (s == QLatin1String("@data")) return QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME") + "/Tarvel");
      return QDir::cleanPath(root.filePath(s));
    };
    const home::Folders f =
        home::decide(root.filePath(exeDir), given.isEmpty() ? QString() : root.filePath(given));
    QCOMPARE(int(f.mode), mode);
    QCOMPARE(f.settings, resolve(settings));
    QCOMPARE(f.data, resolve(data));
    if (!samples.isEmpty() || mode != int(home::Mode::User)) QCOMPARE(f.samples, resolve(samples));
  }

  void settingsFilesFollowTheFolders() {
    QTemporaryDir root;
    home::Folders f;
    f.mode = home::Mode::Given;
    f.settings = root.path();
    home::use(f);
    QCOMPARE(home::settingsFile(QStringLiteral(".in4")), root.filePath(QStringLiteral("tst_Home.in4")));
    home::use({});
    QCOMPARE(home::settingsFile(QStringLiteral(".ini")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/tst_Home.ini"));
  }

  // The samples: copied into a new folder; on a later start with newer samples only the copies the
  // user left alone are replaced, a deleted one stays deleted, a new one is added.
  void samplesNeverOverwriteTheUsers() {
    QTemporaryDir root;
    const QString s = root.filePath(QStringLiteral("samples")), d = root.filePath(QStringLiteral("data"));
    write(s + "/12.hy3", "route 12 v1");
    write(s + "/12tp.csv", "announcements v1");
    write(s + "/305.hy3", "route 305 v1");
    write(s + "/sounds/chime.wav", "chime v1");
    write(s + "/cmake_install.cmake", "# the build's");  // a build tree's samples folder holds these too
    write(s + "/CMakeFiles/samples.dir/build.make", "# the build's");
    home::SeedResult r = home::seedSamples(s, d);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.copied, (QStringList{"12.hy3", "12tp.csv", "305.hy3", "sounds/chime.wav"}));
    QCOMPARE(read(d + "/sounds/chime.wav"), QByteArray("chime v1"));
    // The manifest holds each copy's SHA-256, computed here independently.
    const QByteArray manifest = read(d + "/" + home::manifestName());
    QVERIFY2(manifest.contains(QCryptographicHash::hash("route 12 v1", QCryptographicHash::Sha256).toHex() + "  12.hy3\n"),
             manifest.constData());

    // The user edits 12.hy3 and deletes 305.hy3; the program's next version brings new samples.
    write(d + "/12.hy3", "my own route 12");
    QVERIFY(QFile::remove(d + "/305.hy3"));
    write(s + "/12.hy3", "route 12 v2");
    write(s + "/12tp.csv", "announcements v2");
    write(s + "/305.hy3", "route 305 v2");
    write(s + "/51.hy3", "route 51 v1");
    r = home::seedSamples(s, d);
    QCOMPARE(r.error, QString());
    QCOMPARE(read(d + "/12.hy3"), QByteArray("my own route 12"));
    QCOMPARE(r.kept, QStringList{"12.hy3"});
    QCOMPARE(read(d + "/12tp.csv"), QByteArray("announcements v2"));
    QCOMPARE(r.updated, QStringList{"12tp.csv"});
    QVERIFY(!QFile::exists(d + "/305.hy3"));
    QCOMPARE(read(d + "/51.hy3"), QByteArray("route 51 v1"));
    QCOMPARE(r.copied, QStringList{"51.hy3"});
    // Once more with nothing new: nothing is written.
    r = home::seedSamples(s, d);
    QVERIFY(r.copied.isEmpty() && r.updated.isEmpty());
    QCOMPARE(read(d + "/12.hy3"), QByteArray("my own route 12"));
  }

  // A --data folder holds the program's lock and settings before the first copy: still a new folder.
  void givenFolderWithTheProgramsOwnFiles() {
    QTemporaryDir root;
    const QString s = root.filePath(QStringLiteral("samples")), d = root.filePath(QStringLiteral("data"));
    write(s + "/12.hy3", "sample");
    write(d + "/584.lock", "1234");
    write(d + "/584.ini", "[lcd]\n");
    const home::SeedResult r = home::seedSamples(s, d);
    QCOMPARE(r.copied, QStringList{"12.hy3"});
    QCOMPARE(read(d + "/12.hy3"), QByteArray("sample"));
  }

  // A folder of the user's own that this program did not fill (no manifest) is never written to.
  void foreignFolderUntouched() {
    QTemporaryDir root;
    const QString s = root.filePath(QStringLiteral("samples")), d = root.filePath(QStringLiteral("data"));
    write(s + "/12.hy3", "sample");
    write(d + "/99.hy3", "the user's");
    const home::SeedResult r = home::seedSamples(s, d);
    QVERIFY(r.copied.isEmpty());
    QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"99.hy3"});
  }

  // Two real programs on one settings folder: the second says so, asks the first to the front and
  // ends; the first keeps running. The first here is this test (its lock and its pipe), the program
  // started after it is the real 584; then two real 584s, and a lock left by a killed one. The lock
// is seen from outside through its file, written once the program holds it.
  void onlyOneProgramPerFolder() {
    QTemporaryDir dir;
    int raised = 0;
    {
      home::Instance first(dir.path(), [&raised] { ++raised; }, QStringLiteral("584"));
      QVERIFY(first.acquired());
      QProcess second;
      second.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), {QStringLiteral("--data"), dir.path()});
      QVERIFY(second.waitForFinished(30000));
      const QString err = QString::fromUtf8(second.readAllStandardError());
      QCOMPARE(second.exitCode(), 1);
      QVERIFY2(err.contains(QStringLiteral("Tarvel はすでに起動しています")), qPrintable(err));
      QVERIFY2(err.contains(dir.path()), qPrintable(err));
      QTRY_COMPARE(raised, 1);
      home::Instance other(dir.path(), {}, QStringLiteral("584"));
      QVERIFY(!other.acquired());
      QCOMPARE(other.holder(), QCoreApplication::applicationPid());
    }

    // Two real programs: the first runs on, the second ends with the message.
    QProcess a;
    a.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), {QStringLiteral("--data"), dir.path()});
    QVERIFY(a.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("584.lock"))), 30000);
    QProcess b;
    b.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), {QStringLiteral("--data"), dir.path()});
    QVERIFY(b.waitForFinished(30000));
    QCOMPARE(b.exitCode(), 1);
    QVERIFY(QString::fromUtf8(b.readAllStandardError()).contains(QStringLiteral("すでに起動しています")));
    // In English when asked for, the folder named all the same.
    QProcess english;
    english.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), {QStringLiteral("--data"), dir.path(), QStringLiteral("--lang"), QStringLiteral("en")});
    QVERIFY(english.waitForFinished(30000));
    QCOMPARE(english.exitCode(), 1);
    const QString said = QString::fromUtf8(english.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("584: Tarvel is already running (Settings folder: %1 (process %2))")
                               .arg(QDir::toNativeSeparators(dir.path()))
                               .arg(a.processId())),
             qPrintable(said));
    QCOMPARE(a.state(), QProcess::Running);
    // Killed without a chance to let go: its lock is stale and the next one takes it over.
    ::kill(pid_t(a.processId()), SIGKILL);
    QVERIFY(a.waitForFinished());
    home::Instance after(dir.path(), {}, QStringLiteral("584"));
    QVERIFY(after.acquired());
  }
};

QTEST_GUILESS_MAIN(tst_Home)
#include "tst_Home.core.moc"
