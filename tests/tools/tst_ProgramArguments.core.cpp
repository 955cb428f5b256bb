// The program's command line as a script meets it: a value that is not what its option takes and an
// argument no option takes are refused with status 2 and a line saying which, before any window or
// file is touched.
#include <QDir>
#include <QProcess>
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
};

QTEST_MAIN(tst_ProgramArguments)
#include "tst_ProgramArguments.core.moc"
