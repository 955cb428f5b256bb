// The settings file's byte layout: the tables' field order and sizes, texts as Shift_JIS byte counts,
// the discarded cell count, and a reader that stops at the end of the bytes with failure 62.
#include <QtTest>

#include "IniBytes.h"
#include "settings/IniRecords.h"

// Pins the settings format from two independent sides: sample() fills an IniFile by field name,
// while sampleBytes() spells out the same content by hand in file order. The writer must turn the
// first into the second; the reader is checked by parsing those bytes and serializing the result
// again. Further tests damage or extend the bytes and look at the return code and at what the
// record then holds. A layout change therefore has to be made in both helpers, or the writer test
// fails.
class tst_IniRecords : public QObject {
  Q_OBJECT
 private:
  // A file with a distinct value in every field, written from the tables.
  static IniFile sample() {
    IniFile f;
    f.DataDir = {QStringLiteral("D:\\運賃"), QStringLiteral("tape")};
    f.Panel.Check1 = 0;
    f.Panel.Command5[0] = 0x010203;
    f.Panel.Command5[1] = 0x040506;
    f.Panel.Command5[2] = 0x070809;
    f.Panel.Combo2 = 11;
    f.Panel.Check2 = 1;
    f.Panel.Option3_0 = 0, f.Panel.Option3_1 = -1, f.Panel.Option3_7 = 0, f.Panel.Option3_6 = -1;
    f.Panel.Option3_3 = -1, f.Panel.Option3_2 = 0, f.Panel.Option3_4 = 0, f.Panel.Option3_5 = -1;
    // Index 1 is left unset, so sampleBytes() must hold an empty text between the two names.
    f.Panel.txtSelectPanel[0] = QStringLiteral("off.bmp");
    f.Panel.txtSelectPanel[2] = QStringLiteral("on2.jpg");
    f.Degit.Command8[0] = 0x111111, f.Degit.Command8[1] = 0x222222, f.Degit.Command8[2] = 0x333333;
    f.Degit.Check3_0 = 1, f.Degit.Combo4_0 = 2, f.Degit.Check3_4 = 1, f.Degit.Check3_1 = 1, f.Degit.Combo4_1 = 3;
    f.Degit.Check3_2 = 1, f.Degit.Combo4_2 = 4, f.Degit.Check3_3 = 1, f.Degit.Combo4_4 = 149, f.Degit.Combo4_3 = 5;
    f.Chimei.Command9[0] = 0x444444, f.Chimei.Command9[1] = 0x555555, f.Chimei.Combo3 = 4, f.Chimei.Check4 = 1;
    f.Sound.txtSelectSound0 = QStringLiteral("s0.wav");
    f.Sound.txtSelectSound1 = QStringLiteral("s1.wav");
    f.Sound.Option2_0 = 0, f.Sound.Option2_1 = -1, f.Sound.Option6_0 = -1, f.Sound.Option6_1 = 0;
    f.Sound.txtSelectSound7 = QStringLiteral("s7.mp3");
    f.Sound.Combo1 = 77;
    f.Sound.txtSelectSound8 = QStringLiteral("s8");
    f.Sound.txtSelectSound9 = QStringLiteral("s9");
    f.Sound.txtSelectSound10 = QStringLiteral("s10");
    f.Sound.Option2_2 = 0, f.Sound.Option2_3 = -1, f.Sound.Option7_0 = 0, f.Sound.Option7_1 = -1;
    f.Sound.txtSelectSound3 = QStringLiteral("s3");
    f.Sound.txtSelectSound4 = QStringLiteral("s4");
    f.Sound.txtSelectSound5 = QStringLiteral("s5");
    f.Sound.txtSelectSound6 = QStringLiteral("s6.mid");
    f.SeirikenPrev = {1, QStringLiteral("p.4SP"), 0, 0, -1, QStringLiteral("2009/02/05")};
    f.CtrlData = {1, 1500, 2500, 1, 1, 12345, -678};
    f.Form = {70000, -15};
    for (int i = 0; i < 17; ++i) f.CustColors[i] = uint32_t(0x00100000 + i);
    // The remainders tell the three fields of a cell apart: cell 29 holds 1, 2 and 4.
    for (int i = 0; i < 30; ++i) f.Cells[i] = {int16_t(i % 4), int16_t(i % 3), int16_t(i % 5)};
    return f;
  }

  // The same file, byte by byte in the order of the tables.
  static QByteArray sampleBytes(int cellCount = 30) {
    IniBytes w;
    w.text(QStringLiteral("D:\\運賃")).text(QStringLiteral("tape"));
    w.i16(0).i32(0x010203).i32(0x040506).i32(0x070809).i16(11).i16(1);
    w.i16(0).i16(-1).i16(0).i16(-1).i16(-1).i16(0).i16(0).i16(-1);  // Option3 (0),(1),(7),(6),(3),(2),(4),(5)
    w.text(QStringLiteral("off.bmp")).text(QString()).text(QStringLiteral("on2.jpg"));
    w.i32(0x111111).i32(0x222222).i32(0x333333);
    w.i16(1).i16(2).i16(1).i16(1).i16(3).i16(1).i16(4).i16(1).i16(149).i16(5);  // column before cell
    w.i32(0x444444).i32(0x555555).i16(4).i16(1);
    w.text(QStringLiteral("s0.wav")).text(QStringLiteral("s1.wav"));
    w.i16(0).i16(-1).i16(-1).i16(0);  // Option2 (0),(1) before Option6 (0),(1)
    w.text(QStringLiteral("s7.mp3")).i16(77);
    w.text(QStringLiteral("s8")).text(QStringLiteral("s9")).text(QStringLiteral("s10"));
    w.i16(0).i16(-1).i16(0).i16(-1);  // Option2 (2),(3) before Option7 (0),(1)
    w.text(QStringLiteral("s3")).text(QStringLiteral("s4")).text(QStringLiteral("s5")).text(QStringLiteral("s6.mid"));
    w.i16(1).text(QStringLiteral("p.4SP")).i16(0).i16(0).i16(-1).text(QStringLiteral("2009/02/05"));
    w.i16(1).i32(1500).i32(2500).i16(1).i16(1).i32(12345).i32(-678);  // HiddenFace, bars, Check2, Check4, left, top
    w.i32(70000).i32(-15);
    for (int i = 0; i < 17; ++i) w.i32(0x00100000 + i);
    // Only the count varies with the argument; the 30 cells below are written regardless, so a
    // count of 5 or 300 contradicts the data that follows it.
    w.i16(cellCount);
    for (int i = 0; i < 30; ++i) w.i16(i % 4).i16(i % 3).i16(i % 5);  // Shift, ZeroMode, FillZero
    return w.b;
  }

 private slots:
  void emptyTextsMake418Bytes() {
    IniFile f;
    const QByteArray b = ini::serialize(f);
    // The 17 empty texts still cost a two-byte count each, 34 bytes; the fixed fields, the cell
    // count and 30 cells of 6 bytes make up the other 384.
    QCOMPARE(b.size(), 418);
    f.SeirikenPrev.Label10 = QStringLiteral("2024/05/06");
    // Ten ASCII characters add ten bytes, since the count field was already there.
    QCOMPARE(ini::serialize(f).size(), 428);
  }

  void writerFollowsTheTables() { QCOMPARE(ini::serialize(sample()), sampleBytes()); }

  void readerFollowsTheTables() {
    IniFile f;
    QCOMPARE(ini::parse(sampleBytes(), f), 0);
    QCOMPARE(ini::serialize(f), sampleBytes());
    // Single fields are checked too, because a reader and writer that swapped the same two fields
    // would still round-trip.
    QCOMPARE(f.Sound.Combo1, int16_t(77));
    QCOMPARE(f.Degit.Combo4_4, int16_t(149));
    QCOMPARE(f.CtrlData.Top, -678);
    QCOMPARE(f.Cells[29].FillZero, int16_t(29 % 5));
  }

  void textCountIsShiftJisBytes() {
    IniFile f;
    f.DataDir.FareDir = QStringLiteral("abc運賃");
    const QByteArray b = ini::serialize(f);
    // The length is passed explicitly because the count's high byte is zero and would otherwise
    // end the literal. Three ASCII letters and two double-byte characters give 3 + 4 = 7, low byte
    // first.
    QCOMPARE(b.left(2), QByteArray("\x07\x00", 2));
    QCOMPARE(b.mid(2, 7), QByteArray("abc\x89\x5E\x92\xC0"));
    QCOMPARE(b.size(), 418 + 7);
  }

  void cellCountIsSkipped_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
    QTest::newRow("300") << 300;
  }
  void cellCountIsSkipped() {
    QFETCH(int, count);
    IniFile f;
    QCOMPARE(ini::parse(sampleBytes(count), f), 0);
    // The writer puts 30 back, whatever count was read.
    QCOMPARE(ini::serialize(f), sampleBytes(30));
  }

  // Every cut of a good file ends in 62, and the fields read before the cut are kept.
  void shortFilesFailWith62() {
    const QByteArray full = sampleBytes();
    // Starts at the empty file and stops one byte short of the full one, which would parse with 0.
    for (qsizetype n = 0; n < full.size(); ++n) {
      IniFile f;
      QCOMPARE(ini::parse(full.left(n), f), 62);
    }
    IniFile f;
    // The last cut is repeated because the loop discards its records. One byte remains for the
    // final two-byte field, which would have been 29 % 5 = 4.
    QCOMPARE(ini::parse(full.left(full.size() - 1), f), 62);
    QCOMPARE(f.CustColors[16], 0x00100010u);
    QCOMPARE(f.Cells[28].Shift, int16_t(28 % 4));
    QCOMPARE(f.Cells[29].FillZero, int16_t(0));  // the field that ran out keeps its value
  }

  void textCountPastTheEnd_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("one past") << 2;
    QTest::newRow("far past") << 0x7FFF;
    // As a signed 16-bit number this would be -1; it must still count as too long, not as an empty
    // text.
    QTest::newRow("largest") << 0xFFFF;
  }
  void textCountPastTheEnd() {
    QFETCH(int, count);
    IniBytes w;
    // The lone x is appended raw, so one byte follows the second count and even a count of 2
    // overruns.
    w.text(QStringLiteral("ok")).i16(count).b.append('x');
    IniFile f;
    QCOMPARE(ini::parse(w.b, f), 62);
    QCOMPARE(f.DataDir.FareDir, QStringLiteral("ok"));
    // The text that ran out stays empty instead of receiving the x that was there.
    QVERIFY(f.DataDir.TapeDir.isEmpty());
  }

  void trailingBytesAreIgnored() {
    IniFile f;
    QCOMPARE(ini::parse(sampleBytes() + QByteArray(10, '\xFF'), f), 0);
    QCOMPARE(ini::serialize(f), sampleBytes());
  }
};

// No application object is created, so tests added here can't rely on one.
QTEST_APPLESS_MAIN(tst_IniRecords)
#include "tst_IniRecords.core.moc"
