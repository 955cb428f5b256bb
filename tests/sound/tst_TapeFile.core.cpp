// The announcement file reader: rows, flags and every way a file is refused.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/FileBytes.h"
#include "platform/ShiftJis.h"
#include "sound/TapeFile.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class tst_TapeFile : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
  void missingFile();
  void utf8Files_data();
  void utf8Files();
  void whatIsNoAnnouncementFile();
};

// rows: "text|step|sound" per row, in order.
void tst_TapeFile::parse_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("rows");

  QTest::newRow("two rows") << QStringLiteral("次は、市役所前です。,1,0\r\n次は、終点です。,0,2\r\n") << true << 2
                            << QStringList{QStringLiteral("次は、市役所前です。|1|0"),
                                           QStringLiteral("次は、終点です。|0|2")};
  QTest::newRow("quoted comma, no last line end")
      << QStringLiteral("\"次は、駅前, 終点です\",1,3\r\n\"a\",0,1") << true << 2
      << QStringList{QStringLiteral("次は、駅前, 終点です|1|3"), QStringLiteral("a|0|1")};
  QTest::newRow("16-bit ends and blanks")
      << QStringLiteral(" a , -32768 , 32767 \r\n") << true << 1 << QStringList{QStringLiteral("a|-32768|32767")};
  QTest::newRow("empty flags read as 0") << QStringLiteral("a,,\r\n") << true << 1
                                         << QStringList{QStringLiteral("a|0|0")};
  QTest::newRow("blank line counts") << QStringLiteral("a,1,1\r\n\r\nb,0,0\r\n") << true << 3
                                     << QStringList{QStringLiteral("a|1|1"), QStringLiteral("b|0|0"),
                                                    QStringLiteral("|0|0")};
  QTest::newRow("LF-only lines") << QStringLiteral("a,1,0\nb,0,1\n") << true << 2
                                 << QStringList{QStringLiteral("a|1|0"), QStringLiteral("b|0|1")};
  QTest::newRow("empty file") << QString() << false << 0 << QStringList();
  QTest::newRow("flag above 16 bits") << QStringLiteral("a,32768,0\r\n") << false << 1 << QStringList();
  QTest::newRow("flag below 16 bits") << QStringLiteral("a,0,-32769\r\n") << false << 1 << QStringList();
  QTest::newRow("flag not a number") << QStringLiteral("a,x,0\r\n") << false << 1 << QStringList();
  QTest::newRow("short row in the middle") << QStringLiteral("a,1\r\nb,0,0\r\n") << false << 2 << QStringList();
  QTest::newRow("short last row") << QStringLiteral("a,1,0\r\nb,1\r\n") << false << 2 << QStringList();
  QTest::newRow("more rows than lines") << QStringLiteral("a,1,0,b,0,0\r\n") << false << 1 << QStringList();
}

void tst_TapeFile::parse() {
  QFETCH(QString, file);
  QFETCH(bool, ok);
  QFETCH(int, count);
  QFETCH(QStringList, rows);
  const tapefile::Table t = tapefile::parse(sjis::encode(file));
  QCOMPARE(t.ok, ok);
  QCOMPARE(t.count, count);
  if (!ok) return;
  QCOMPARE(t.rows.size(), qsizetype(count));
  QStringList got;
  for (const tapefile::TapeRec& r : t.rows) got << QStringLiteral("%1|%2|%3").arg(r.Text).arg(r.Step).arg(r.Sound);
  QCOMPARE(got, rows);
}

void tst_TapeFile::missingFile() {
  QTemporaryDir dir;
  QVERIFY(!tapefile::read(dir.filePath(QStringLiteral("12tp.csv"))).ok);
  QVERIFY(!tapefile::read(QString()).ok);
  QFile f(dir.filePath(QStringLiteral("5tp.csv")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(sjis::encode(QStringLiteral("お降りの方は、ボタンでお知らせください。,0,1\r\n")));
  f.close();
  const tapefile::Table t = tapefile::read(f.fileName());
  QVERIFY(t.ok);
  QCOMPARE(t.rows[0].Text, QStringLiteral("お降りの方は、ボタンでお知らせください。"));
}

namespace {
QStringList rowsOf(const tapefile::Table& t) {
  QStringList out;
  for (const tapefile::TapeRec& r : t.rows) out << QStringLiteral("%1|%2|%3").arg(r.Text).arg(r.Step).arg(r.Sound);
  return out;
}
}  // namespace

// The sample files saved as UTF-8 (with and without a byte-order mark) read as their Shift_JIS
// originals do; text that is valid in both stays Shift_JIS.
void tst_TapeFile::utf8Files_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("rows");
  for (const char* route : {"12", "305"}) {
    const QByteArray sjisBytes = readAll(QStringLiteral(TARVEL_SOURCE_DIR "/samples/%1tp.csv").arg(route));
    QVERIFY(!sjisBytes.isEmpty());
    // The UTF-8 copy comes from iconv, not from the reader's own decoder.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "CP932", "-t", "UTF-8"});
    iconv.write(sjisBytes);
    iconv.closeWriteChannel();
    QVERIFY(iconv.waitForFinished(10000) && iconv.exitCode() == 0);
    const QByteArray utf8 = iconv.readAllStandardOutput();
    QVERIFY(utf8 != sjisBytes);
    const QStringList rows = rowsOf(tapefile::parse(sjisBytes));
    QVERIFY(rows.size() > 5);
    QTest::addRow("%stp.csv as Shift_JIS", route) << sjisBytes << rows;
    QTest::addRow("%stp.csv as UTF-8", route) << utf8 << rows;
    QTest::addRow("%stp.csv as UTF-8 with BOM", route) << "\xEF\xBB\xBF" + utf8 << rows;
  }
  QTest::newRow("ASCII") << QByteArray("Next stop,1,0\r\n") << QStringList{"Next stop|1|0"};
  // "～" as code page 932 writes it (81 60) and as UTF-8 writes U+FF5E (EF BD 9E).
  QTest::newRow("wave dash, Shift_JIS") << QByteArray("\x81\x60,0,0\r\n") << QStringList{"\uFF5E|0|0"};
  QTest::newRow("wave dash, UTF-8") << QByteArray("\xEF\xBD\x9E,0,0\r\n") << QStringList{"\uFF5E|0|0"};
  // Bytes that are Shift_JIS (ｱ then 駅) and happen to be no UTF-8 at all.
  QTest::newRow("not UTF-8") << QByteArray("\xB1\x89\x77,1,1\r\n") << QStringList{"\uFF71\u99C5|1|1"};
}

void tst_TapeFile::utf8Files() {
  QFETCH(QByteArray, bytes);
  const tapefile::Table t = tapefile::parse(bytes);
  QVERIFY(t.ok);
  QTEST(rowsOf(t), "rows");
}

// Files over the size cap and files that are no regular file are refused without being read whole.
// The cap is the README's: announcement files up to 4 MiB are read.
void tst_TapeFile::whatIsNoAnnouncementFile() {
  constexpr qint64 kCap = 4 * 1024 * 1024;
  QTemporaryDir dir;
  QFile big(dir.filePath(QStringLiteral("1tp.csv")));
  QVERIFY(big.open(QIODevice::WriteOnly));
  const QByteArray row = "a,0,0\r\n";
  QVERIFY(big.write(QByteArray(kCap - row.size(), '\n')) > 0);
  QVERIFY(big.write(row) == row.size());
  big.close();
  const tapefile::Table atCap = tapefile::read(big.fileName());
  QVERIFY(atCap.ok);  // as large as allowed
  QVERIFY(big.open(QIODevice::Append));
  big.write("\n");
  big.close();
  QVERIFY(!tapefile::read(big.fileName()).ok);
  QVERIFY(!tapefile::read(dir.path()).ok);  // a folder
#ifdef Q_OS_UNIX
  const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("2tp.csv")));
  QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
  QVERIFY(!tapefile::read(QString::fromLocal8Bit(fifo)).ok);  // returns at once: no writer needed
#endif
}

QTEST_APPLESS_MAIN(tst_TapeFile)
#include "tst_TapeFile.core.moc"
