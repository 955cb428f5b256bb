// The program's command line as a script meets it: a value that is not what its option takes and an
// argument no option takes are refused with status 2 and a line saying which, before any window or
// file is touched.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_ProgramArguments : public QObject {
  Q_OBJECT

 private slots:
  void refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    const QString tp = QStringLiteral(TARVEL_SOURCE_DIR "/samples/12tp.csv");
    QTest::newRow("pause not a number") << QStringList{"--export-announcements", tp, "out", "--pause", "abc"}
                                        << QStringLiteral("--pause");
    QTest::newRow("negative pause") << QStringList{"--export-announcements", tp, "out", "--pause", "-5"}
                                    << QStringLiteral("--pause");
    QTest::newRow("pause of 11 minutes") << QStringList{"--export-announcements", tp, "out", "--pause", "660000"}
                                         << QStringLiteral("--pause");
    QTest::newRow("stray argument") << QStringList{"stray"} << QStringLiteral("stray");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringLiteral("bogus");
    QTest::newRow("bad port") << QStringList{"--remote-port", "99999"} << QStringLiteral("--remote-port");
  }
  void refused() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QTemporaryDir dir;  // the program's current folder: its empty fare folder setting points here
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), args);
    QVERIFY(p.waitForStarted(10000));
    QVERIFY2(p.waitForFinished(20000), "the program went on instead of refusing its command line");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.contains(says), qPrintable(err));
    QVERIFY2(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(), "something was written");
  }

  // --version and --help answer on standard output and end at once, touching nothing.
  void versionAndHelp() {
    // The version the project declares, read from its CMakeLists.txt.
    QFile cmake(QStringLiteral(TARVEL_SOURCE_DIR "/CMakeLists.txt"));
    QVERIFY(cmake.open(QIODevice::ReadOnly));
    const QString version =
        QRegularExpression(QStringLiteral("project\\(tarvel VERSION ([0-9.]+)")).match(QString::fromUtf8(cmake.readAll())).captured(1);
    QVERIFY(!version.isEmpty());
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"--help"}}) {
      QTemporaryDir dir;
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
      env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(dir.path());
      p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/584"), args);
      QVERIFY2(p.waitForFinished(20000), "the program went on running");
      QCOMPARE(p.exitCode(), 0);
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      if (args.first() == QLatin1String("--version"))
        QCOMPARE(out, QStringLiteral("584 %1\n").arg(version));
      else
        QVERIFY2(out.contains(QStringLiteral("--data")) && out.contains(QStringLiteral("F5 F6 F7")), qPrintable(out));
      QVERIFY2(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(), "something was written");
    }
  }
};

QTEST_MAIN(tst_ProgramArguments)
#include "tst_ProgramArguments.core.moc"
