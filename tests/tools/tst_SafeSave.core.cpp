// Saves that run out of room: every tool that writes a file, and the program's announcement export,
// run under a file-size limit smaller than their output, fail with a message and leave the file
// that was there before untouched.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "common/FileBytes.h"
#include "platform/SafeSave.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#endif

namespace {
constexpr rlim_t kLimit = 1024;

struct Run {
  bool finished = false;
  int code = -1;
  QByteArray err;
};

// Runs program with args (OUT stands for out) under the size limit when limited; the size-limit
// signal is ignored when ignoreSignal, else left at its default, which ends a process that does not
// see to it itself.
Run run(const QString& program, QStringList args, const QString& out, bool limited, bool ignoreSignal) {
  args.replaceInStrings(QStringLiteral("OUT"), out);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  if (limited)
    p.setChildProcessModifier([ignoreSignal] {
      const rlimit limit{kLimit, kLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
    });
  p.start(program, args);
  Run r;
  r.finished = p.waitForFinished(60000);
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.err = p.readAllStandardError();
  return r;
}
}  // namespace

class tst_SafeSave : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QByteArray csv;
    for (int r = 1; r <= 10; ++r) csv += "stop" + QByteArray::number(r) + ',' + QByteArray::number(r) + ",170\n";
    QVERIFY(writeAll(dir_.filePath(QStringLiteral("route.csv")), csv));
    // The program keeps its settings beside itself: a copy of it, so none are left in the build.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("app")));
    for (const char* f : {"584", "libTZP4Res.so", "libtarvel_gst.so"})
      QVERIFY(QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/app/") + f, dir_.filePath(QStringLiteral("app/")) + f));
    QVERIFY(writeAll(dir_.filePath(QStringLiteral("12tp.csv")), "次は、市役所前です。,1,0\r\n"));
  }

  void toolsUnderASizeLimit_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ignoreSignal");
    QTest::addColumn<QString>("inFolder");  // OUT is a folder, and this the file in it that must stay
    const QString csv = dir_.filePath(QStringLiteral("route.csv"));
    const QString app = QStringLiteral(TARVEL_BINARY_DIR "/app/");
    const QString shots = QStringLiteral(TARVEL_BINARY_DIR "/shots/");
    for (bool ignore : {true, false}) {
      const char* how = ignore ? "signal ignored" : "signal at its default";
      QTest::addRow("hy3tool encode, %s", how)
          << app + "hy3tool" << QStringList{"encode", csv, "OUT"} << ignore << QString();
      QTest::addRow("panelgen, %s", how) << app + "panelgen" << QStringList{"OUT"} << ignore << QString();
      QTest::addRow("picture, %s", how) << shots + "shot_degit" << QStringList{"OUT"} << ignore << QString();
      QTest::addRow("announcement export, %s", how)
          << dir_.filePath(QStringLiteral("app/584"))
          << QStringList{"--export-announcements", dir_.filePath(QStringLiteral("12tp.csv")), "OUT"} << ignore
          << QStringLiteral("001.wav");
    }
  }
  void toolsUnderASizeLimit() {
#ifdef Q_OS_UNIX
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(bool, ignoreSignal);
    QFETCH(QString, inFolder);
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    if (program.endsWith(QLatin1String("/584")) &&
        QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty())
      QSKIP("the announcement export needs Open JTalk");
    // Unlimited, the tool writes more than the limit allows: the limit really bites below.
    QTemporaryDir scratch;
    const QString whole = inFolder.isEmpty() ? scratch.filePath(QStringLiteral("whole.out")) : scratch.path();
    Run r = run(program, args, whole, false, false);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    const QString written = inFolder.isEmpty() ? whole : scratch.filePath(inFolder);
    QVERIFY2(QFileInfo(written).size() > qint64(kLimit), qPrintable(QString::number(QFileInfo(written).size())));

    QTemporaryDir target;
    const QString kept = target.filePath(inFolder.isEmpty() ? QStringLiteral("kept.out") : inFolder);
    const QString out = inFolder.isEmpty() ? kept : target.path();
    QVERIFY(writeAll(kept, "the previous file"));
    r = run(program, args, out, true, ignoreSignal);
    QVERIFY(r.finished);
    QCOMPARE(r.code, 1);
    QVERIFY2(QString::fromLocal8Bit(r.err).contains(QFileInfo(kept).fileName()), r.err.constData());
    QCOMPARE(readAll(kept), QByteArray("the previous file"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});
#else
    QSKIP("needs a per-process file size limit");
#endif
  }

  // In process: a folder that cannot take the file fails with the system's reason, and a save
  // that succeeds replaces the old file whole.
  void writeReportsTheReason() {
    QString why;
    QVERIFY(!safesave::write(dir_.filePath(QStringLiteral("no-such-folder/x.bin")), "abc", &why));
    QVERIFY(!why.isEmpty());
    const QString path = dir_.filePath(QStringLiteral("x.bin"));
    QVERIFY(writeAll(path, QByteArray(5000, 'o')));
    QVERIFY(safesave::write(path, "new", &why));
    QCOMPARE(readAll(path), QByteArray("new"));
  }
};

QTEST_GUILESS_MAIN(tst_SafeSave)
#include "tst_SafeSave.core.moc"
