// The set-up script's choice of package source for Debian's contrib component: taken from the
// system's own apt sources (deb822 and one-line), never made up, and a clear stop when there is none.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs tarvel.sh under bash as a child process and judges it from outside, by exit code, standard
// output and standard error; the last test reads the script as text instead. Qt Test calls a slot
// once for each row that the function of the same name plus _data adds. Each of those runs builds
// a temporary directory of its own, so rows share no files. The child gets a copy of the system
// environment in which just the variables under test are changed.
class tst_setup : public QObject {
  Q_OBJECT

 private slots:
  // files: name, then its text, in turn.
  void sources_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("chosen");  // empty: none found
    const QString key = QStringLiteral("/usr/share/keyrings/test-archive.gpg");
    // Three stanzas must be passed over before the fourth counts. There Types holds deb beside
    // deb-src, and Suites names bookworm-updates first, yet plain bookworm is expected, so taking
    // the first word of a field is not enough.
    QTest::newRow("deb822: disabled, security and source entries skipped")
        << QStringList{"sources.list.d/debian.sources",
                       "Types: deb\nURIs: http://old.example/debian\nSuites: bookworm\nComponents: main\nEnabled: no\n"
                       "\n"
                       "Types: deb\n# a comment line\nURIs: http://mirror.example/debian-security\n"
                       "Suites: bookworm-security\nComponents: main\n"
                       "\n"
                       "Types: deb-src\nURIs: http://src.example/debian\nSuites: bookworm\nComponents: main\n"
                       "\n"
                       "Types: deb deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm-updates bookworm\n"
                       "Components: main non-free-firmware\nSigned-By: " +
                           key + "\n"}
        << "deb822\thttp://mirror.example/debian\tbookworm\t" + key;
    // The expected text still ends in a tab: the key field is empty, not left out, so a result has
    // four fields either way.
    QTest::newRow("deb822: a key written into the file is not carried over")
        << QStringList{"sources.list.d/x.sources",
                       "Types: deb\nURIs: http://mirror.example/debian\nSuites: trixie\nComponents: main\n"
                       "Signed-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n abc\n"}
        << "deb822\thttp://mirror.example/debian\ttrixie\t";
    // The first line that starts with deb names bookworm-updates and must lose to the one after
    // it. In that line the bracketed options push the address one place along, and the key comes
    // from inside them.
    QTest::newRow("one-line list with options")
        << QStringList{"sources.list",
                       "# deb http://old.example/debian bookworm main\n"
                       "deb-src http://src.example/debian bookworm main\n"
                       "deb http://mirror.example/debian bookworm-updates main\n"
                       "deb [arch=amd64 signed-by=" +
                           key + "] http://mirror.example/debian bookworm main contrib\n"}
        << "list\thttp://mirror.example/debian\tbookworm\t" + key;
    QTest::newRow("one-line list in sources.list.d")
        << QStringList{"sources.list.d/mirror.list", "deb http://mirror.example/debian stable main\n"}
        << "list\thttp://mirror.example/debian\tstable\t";
    // Each line fails on one count: the first has main but a security suite, the second a plain
    // suite but no main.
    QTest::newRow("only security and other components")
        << QStringList{"sources.list",
                       "deb http://mirror.example/debian-security bookworm-security main\n"
                       "deb http://mirror.example/debian bookworm contrib\n"}
        << "";
    QTest::newRow("no sources at all") << QStringList{} << "";
  }
  void sources() {
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QTemporaryDir apt;
    // QFile does not create parent folders, so without this the rows that write into
    // sources.list.d would fail at open.
    QVERIFY(QDir(apt.path()).mkpath(QStringLiteral("sources.list.d")));
    // Steps over name and text in pairs; an empty list writes nothing and leaves an empty apt
    // folder for the script.
    for (int i = 0; i + 1 < files.size(); i += 2) {
      // f closes at the end of each pass, which flushes the text to disk before bash starts.
      QFile f(apt.filePath(files[i]));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(files[i + 1].toUtf8());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_APT_DIR"), apt.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(TARVEL_SOURCE_DIR "/tarvel.sh"), QStringLiteral("sources")});
    // Also false when bash cannot be started, so the exit code below belongs to a run that ended.
    QVERIFY(p.waitForFinished(30000));
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Takes off one newline only. Trimming would also remove the closing tab of a row without a
    // key, and would hide extra blank lines.
    if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (chosen.isEmpty()) {
      QCOMPARE(p.exitCode(), 1);
      QVERIFY(out.isEmpty());
      QVERIFY2(err.contains(QStringLiteral("no Debian package source")), qPrintable(err));
    } else {
      QCOMPARE(p.exitCode(), 0);
      QCOMPARE(out, chosen);
    }
  }

  // ./tarvel.sh run stops with a plain message, before installing or building anything, when there
  // is no display or when build/ was made for the project in another folder.
  void runStopsWithAPlainMessage_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("buildHome");  // the CMAKE_HOME_DIRECTORY of a build/ there; empty: none
    QTest::addColumn<QString>("says");
    QTest::newRow("no display") << "" << "" << "there is no display";
    // The display value only has to be non-empty here, so that the missing display is not what
    // stops the run.
    QTest::newRow("build/ of another folder") << ":99" << "/somewhere/else" << "build/ was made for the project in /somewhere/else";
  }
  void runStopsWithAPlainMessage() {
    QFETCH(QString, display);
    QFETCH(QString, buildHome);
    QFETCH(QString, says);
    QTemporaryDir project;
    // Running a copy puts the script in a folder where the test can lay down a build/ of its own.
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/tarvel.sh"), project.filePath(QStringLiteral("tarvel.sh"))));
    if (!buildHome.isEmpty()) {
      QVERIFY(QDir(project.path()).mkpath(QStringLiteral("build")));
      QFile cache(project.filePath(QStringLiteral("build/CMakeCache.txt")));
      QVERIFY(cache.open(QIODevice::WriteOnly));
      cache.write("CMAKE_HOME_DIRECTORY:INTERNAL=" + buildHome.toUtf8() + "\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A desktop session may set these two; they are removed so that the display column alone
    // decides what the script sees.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display.isEmpty())
      env.remove(QStringLiteral("DISPLAY"));
    else
      env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {project.filePath(QStringLiteral("tarvel.sh")), QStringLiteral("run")});
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains(says), qPrintable(err));
    // CMake's Ninja generator writes build.ninja when it configures, so its absence shows that the
    // script stopped before that step.
    QVERIFY2(!QFileInfo::exists(project.filePath(QStringLiteral("build/build.ninja"))), "it went on to build");
  }

  // The script carries no package mirror's address of its own.
  void noMirrorInTheScript() {
    QFile f(QStringLiteral(TARVEL_SOURCE_DIR "/tarvel.sh"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Matches anywhere in the text, so an address in one of the script's comments fails the test
    // too.
    static const QRegularExpression address(QStringLiteral("(https?|ftp)://"));
    QVERIFY2(!text.contains(address), qPrintable(address.match(text).captured()));
  }
};

// Uses QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(tst_setup)
#include "tst_setup.core.moc"
