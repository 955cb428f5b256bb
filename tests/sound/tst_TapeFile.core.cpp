// The announcement file reader: rows, flags and every way a file is refused.
#include <QTemporaryDir>
#include <QtTest>

#include "platform/ShiftJis.h"
#include "sound/TapeFile.h"

class tst_TapeFile : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
  void missingFile();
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

QTEST_APPLESS_MAIN(tst_TapeFile)
#include "tst_TapeFile.core.moc"
