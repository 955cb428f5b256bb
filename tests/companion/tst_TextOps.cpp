// Tests of the companion library's byte-wise text operations over code page 932 bytes.
#include <QtTest>

#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"

// Checks byte counting and byte slicing on encoded text, where a character takes one or two bytes.
// Each test runs once per row of its _data partner, which Qt Test pairs by name, and fetches the
// columns by the names and types declared there, so both must change together.
class tst_TextOps : public QObject {
  Q_OBJECT
 private slots:
  void lenB_data();
  void lenB();
  void midB_data();
  void midB();
};

void tst_TextOps::lenB_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("bytes");
  QTest::newRow("empty") << QString() << 0;
  QTest::newRow("ASCII") << QStringLiteral("ABC") << 3;
  QTest::newRow("full-width") << QStringLiteral("系統選別中") << 10;
  QTest::newRow("mixed: three ASCII and two kanji") << QStringLiteral("No.系統") << 7;
  // Five half-width kana at one byte each plus two kanji at two bytes each: 5 + 4 = 9.
  QTest::newRow("half-width katakana are one byte") << QStringLiteral("ｽｸﾛｰﾙ速度") << 9;
  // The emoji is a surrogate pair, two QChars in the string, yet must encode to a single byte: 1 +
  // 1 + 1 = 3.
  QTest::newRow("outside the code page: one '?'") << QStringLiteral("A😀B") << 3;
}

void tst_TextOps::lenB() {
  QFETCH(QString, text);
  QFETCH(int, bytes);
  QCOMPARE(LenB_ASCII(sjis::encode(text)), bytes);
}

void tst_TextOps::midB_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("count");
  QTest::addColumn<QByteArray>("result");
  const QByteArray abc("ABCDE");
  const QByteArray kana = sjis::encode(QStringLiteral("あい"));  // 82 A0 82 A2
  QTest::newRow("first byte, two") << abc << 1 << 2 << QByteArray("AB");
  QTest::newRow("middle") << abc << 3 << 2 << QByteArray("CD");
  QTest::newRow("last byte") << abc << 5 << 1 << QByteArray("E");
  QTest::newRow("count past the end: shorter") << abc << 4 << 5 << QByteArray("DE");
  // Here first + count exceeds the int range, so an end position computed that way would overflow.
  QTest::newRow("huge count") << abc << 2 << INT_MAX << QByteArray("BCDE");
  // QByteArray equality treats null and empty alike, so the empty rows accept either.
  QTest::newRow("first past the end: empty") << abc << 6 << 2 << QByteArray();
  QTest::newRow("first far past the end") << abc << INT_MAX << 2 << QByteArray();
  QTest::newRow("first 0: empty") << abc << 0 << 2 << QByteArray();
  QTest::newRow("first negative: empty") << abc << -3 << 2 << QByteArray();
  QTest::newRow("count 0") << abc << 1 << 0 << QByteArray();
  QTest::newRow("count negative") << abc << 1 << -1 << QByteArray();
  QTest::newRow("empty text") << QByteArray() << 1 << 2 << QByteArray();
  QTest::newRow("one double-byte character") << kana << 3 << 2 << QByteArray("\x82\xA2", 2);
  // Positions count bytes from 1, so bytes 2 and 3 of 82 A0 82 A2 are expected, with no rounding
  // to whole characters.
  QTest::newRow("half of a double-byte character") << kana << 2 << 2 << QByteArray("\xA0\x82", 2);
  QTest::newRow("lead byte alone") << kana << 3 << 1 << QByteArray("\x82", 1);
}

void tst_TextOps::midB() {
  QFETCH(QByteArray, text);
  QFETCH(int, first);
  QFETCH(int, count);
  QFETCH(QByteArray, result);
  QCOMPARE(MidB_ASCII(text, first, count), result);
}

// No application object is created, so these tests cannot rely on an event loop.
QTEST_APPLESS_MAIN(tst_TextOps)
#include "tst_TextOps.moc"
