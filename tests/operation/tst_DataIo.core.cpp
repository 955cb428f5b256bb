// The fare table and its file reader: refusals and their messages, boundaries, names byte for byte,
// and that a refused or broken file leaves the table and the route state exactly as they were.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/MsgBoxRecorder.h"
#include "operation/DataIo.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"

using namespace DataIo;

namespace {
// The route the loader fills, as route setting hands it over.
Route route;
}  // namespace

namespace {
// Values that differ per file, row and column, negatives included, so a misplaced cell shows.
int16_t cell(int tag, int row, int col) { return int16_t(tag * 997 + row * 151 + col * 7 - 20000); }

// Appends v low byte first, as two's complement, so 5 becomes 05 00 and -3 becomes FD FF. It takes
// an int so that callers can pass counts without a cast; anything above 16 bits is dropped.
void putI16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

// One stop as the file holds it: name length, name, row number, 150 fares. For tag 2, row 1 the
// name is 9 bytes, so the record is 2 + 9 + 2 + 300 = 313 bytes; the cut positions in
// refusals_data rest on this.
QByteArray record(const QByteArray& name, int tag, int row) {
  QByteArray out;
  // The length is in bytes of the encoded name, not in characters; a wrong count would shift the
  // number and all fares after it.
  putI16(out, int(name.size()));
  out.append(name);
  putI16(out, row);  // SeiriNum
  for (int c = 1; c <= 150; ++c) putI16(out, cell(tag, row, c));
  return out;
}

// Tag and row are both in the name, so a row from another file or another place shows. Rows 1 to 9
// give names of equal length, which the cuts into short files rely on.
QByteArray stopName(int tag, int row) { return sjis::encode(QStringLiteral("停留所%1-%2").arg(tag).arg(row)); }

// A file that says it holds n stops and carries `records` of them.
QByteArray fareFile(int n, int records, int tag) {
  // The count in the header and the records that follow are set apart, so a test can write a
  // header that does not match its data, such as 32767 stops and no record.
  QByteArray out;
  putI16(out, n);
  for (int r = 1; r <= records; ++r) out.append(record(stopName(tag, r), tag, r));
  return out;
}
// The honest file, with as many records as it announces. Mind the arguments: fareFile(5, 2) is
// five stops of tag 2, while fareFile(0, 2, 2) announces none and carries two.
QByteArray fareFile(int n, int tag) { return fareFile(n, n, tag); }

// The route tag's rows 1..n are in the table and every row after them is empty, up to the 301 stops
// of 150 columns each that docs/hy3-format.md allows a route.
void verifyTable(int n, int tag) {
  constexpr int kStops = 301, kColumns = 150;
  // Index 0 is not counted as a stop or column: the vectors have 302 and 151 elements, and rows
  // and columns are numbered from 1.
  QCOMPARE(int(route.FareData.size()) - 1, kStops);
  QCOMPARE(int(route.FareData[1].Col.size()) - 1, kColumns);
  for (int r = 1; r <= kStops; ++r) {
    const FareRow& row = route.FareData[size_t(r)];
    if (r <= n) {
      QCOMPARE(row.StopName, sjis::decode(stopName(tag, r)));
      QCOMPARE(row.SeiriNum, int16_t(r));
      // A plain comparison with QFAIL names the row and column that differ. For tag 7, cell passes
      // 32767 near the end (row 301, column 150 gives 33480) and is narrowed to int16_t, but file
      // and check both use cell, so they still agree.
      for (int c = 1; c <= kColumns; ++c)
        if (row.Col[size_t(c)] != cell(tag, r, c)) QFAIL(qPrintable(QStringLiteral("row %1 Col(%2)").arg(r).arg(c)));
    } else {
      if (!row.StopName.isEmpty() || row.SeiriNum != 0) QFAIL(qPrintable(QStringLiteral("row %1 not empty").arg(r)));
      for (int c = 1; c <= kColumns; ++c)
        if (row.Col[size_t(c)] != 0) QFAIL(qPrintable(QStringLiteral("row %1 Col(%2) not empty").arg(r).arg(c)));
    }
  }
}
}  // namespace

class tst_DataIo : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }
  // A failed check in here returns only from this helper; QtTest records the failure, but the
  // caller runs on. The file is closed when f goes out of scope, before the reader opens it.
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
  }
  // The route set before each case: 40 stops of tag 1, at section 3.
  void setPrevious() {
    // Forty stops are more than most cases load, so rows left over from this route would show up
    // in verifyTable.
    write(QStringLiteral("prev.hy3"), fareFile(40, 1));
    MsgBoxRecorder boxes;
    QVERIFY(LoadFareFile(route, path(QStringLiteral("prev.hy3")), 3));
    QVERIFY(boxes.boxes.isEmpty());
    // CurStop counts from 0 and the section from 1, hence 2 for section 3.
    QCOMPARE(route.CurStop, int16_t(2));
    QCOMPARE(route.StopCount, int16_t(40));
  }
  // Called after each refusal: position, count and every cell must still be those of setPrevious,
  // so a half-read file has not been copied into the route.
  void verifyPrevious() {
    QCOMPARE(route.CurStop, int16_t(2));
    QCOMPARE(route.StopCount, int16_t(40));
    verifyTable(40, 1);
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  // QtTest runs this before every data row too. The route is shared by all cases, so each one has
  // to begin from the same known state.
  void init() {
    ClearFareData(route);
    // Zeroed first so that the checks in setPrevious cannot pass on values left by the case
    // before.
    route.CurStop = route.StopCount = 0;
    setPrevious();
  }

  void refusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");  // written to file unless empty and named "-"
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    const QString empty = QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
    const QString sec =
        QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
    const QString eof = rtDescription(rt::PastEndOfFile);
    QTest::newRow("N = 0") << "a.hy3" << QByteArray(2, '\0') << 1 << empty << int(ReadResult::Empty);
    QTest::newRow("N = 0 with records") << "a.hy3" << fareFile(0, 2, 2) << 1 << empty << int(ReadResult::Empty);
    // A section lies between two neighbouring stops, so N stops have N - 1 sections: five stops
    // end at section 4, and a single stop has none.
    QTest::newRow("N = 5, section 5") << "a.hy3" << fareFile(5, 2) << 5 << sec << int(ReadResult::SectionTooLarge);
    QTest::newRow("N = 1") << "a.hy3" << fareFile(1, 2) << 1 << sec << int(ReadResult::SectionTooLarge);
    QTest::newRow("N negative") << "a.hy3" << fareFile(-3, 0, 2) << 1 << sec << int(ReadResult::SectionTooLarge);
    // The lowest 16-bit count: N - 1 kept in 16 bits would wrap to 32767 and let section 1
    // through.
    QTest::newRow("N = -32768") << "a.hy3" << fareFile(-32768, 0, 2) << 1 << sec << int(ReadResult::SectionTooLarge);
    // Checked before a single record is read: the header alone is enough to refuse.
    QTest::newRow("N = 302, complete") << "a.hy3" << fareFile(302, 2) << 1
                                       << QStringLiteral(
                                              "指定した系統はデータの数が多すぎます(301件まで)...\r\n"
                                              "  解決法：停留所の数を301以下にして下さい.")
                                       << int(ReadResult::TooManyStops);
    QTest::newRow("N = 32767, header only") << "a.hy3" << fareFile(32767, 0, 2) << 1
                                            << QStringLiteral(
                                                   "指定した系統はデータの数が多すぎます(301件まで)...\r\n"
                                                   "  解決法：停留所の数を301以下にして下さい.")
                                            << int(ReadResult::TooManyStops);
    const QByteArray five = fareFile(5, 2);
    // Records 1 and 2 are equally long, so 2 + 2 * rec is where record 3 starts: 2 + 626 = 628.
    // Adding 100 cuts among its fares, adding 4 cuts after two of the nine name bytes.
    const qint64 rec = record(stopName(2, 1), 2, 1).size();
    QTest::newRow("cut inside record 3") << "a.hy3" << five.left(2 + 2 * rec + 100) << 1 << eof
                                         << int(ReadResult::Failure);
    QTest::newRow("cut inside the name of record 3")
        << "a.hy3" << five.left(2 + 2 * rec + 4) << 1 << eof << int(ReadResult::Failure);
    QTest::newRow("last byte missing") << "a.hy3" << five.chopped(1) << 1 << eof << int(ReadResult::Failure);
    // Too short even for the two-byte count, so it ends as a read past the end and not as an empty
    // route.
    QTest::newRow("one byte") << "a.hy3" << QByteArray(1, '\5') << 1 << eof << int(ReadResult::Failure);
    QTest::newRow("zero bytes") << "a.hy3" << QByteArray() << 1 << eof << int(ReadResult::Failure);
    QTest::newRow("missing file") << "missing.hy3" << QByteArray("-") << 1
                                  << QStringLiteral("指定した系統のデータがありません...") << int(ReadResult::Missing);
    // A missing folder is reported as a Failure with the runtime's own text, unlike a missing file
    // in an existing folder, which has its own kind and message.
    QTest::newRow("missing folder") << "nofolder/12.hy3" << QByteArray("-") << 1 << rtDescription(rt::PathNotFound)
                                    << int(ReadResult::Failure);
    QTest::newRow("a folder of that name")
        << "folder.hy3" << QByteArray("-") << 1 << rtDescription(rt::PathFileAccess) << int(ReadResult::Failure);
  }
  void refusals() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, section);
    QFETCH(QString, message);
    QFETCH(int, kind);
    // Only "-" means that no file is written. An empty array does write a file of zero bytes,
    // which the "zero bytes" case needs.
    if (bytes != "-") write(file, bytes);
    if (file == QLatin1String("folder.hy3")) QVERIFY(QDir(dir_.path()).mkpath(file));

    // The pure reader says the same and shows nothing.
    {
      // This recorder ends with the block, so the one below counts only the box that LoadFareFile
      // shows.
      MsgBoxRecorder boxes;
      const ReadResult res = ReadFareFile(path(file), int16_t(section));
      QCOMPARE(int(res.kind), kind);
      QCOMPARE(res.message, message);
      QVERIFY(boxes.boxes.isEmpty());
      // The parser working on bytes in memory must reach the same kind as the reader working on
      // the file; the "-" cases have no bytes to give it.
      if (bytes != "-") QCOMPARE(int(ParseFareBytes(bytes, int16_t(section)).kind), kind);
    }
    MsgBoxRecorder boxes;
    QVERIFY(!LoadFareFile(route, path(file), int16_t(section)));
    QCOMPARE(boxes.boxes.size(), 1);
    // The box adds, on a line of its own, the file and folder looked in or the sections there are.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The tag is tested before the kind because "N = 5, section 5" is the only SectionTooLarge
    // case with sections to list; the others have fewer than two stops. Cases without an extra
    // line keep the bare message.
    QString extra;
    if (tag == QLatin1String("N = 5, section 5"))
      extra = QStringLiteral("区間は 1〜4");
    else if (kind == int(ReadResult::SectionTooLarge))
      extra = QStringLiteral("この系統には区間がありません（停留所が 2 つ未満）");
    else if (tag == QLatin1String("missing file"))
      extra = QStringLiteral("missing.hy3 がありません（フォルダー: %1）").arg(dir_.path());
    else if (tag == QLatin1String("missing folder"))
      extra = QStringLiteral("12.hy3 のフォルダーがありません（フォルダー: %1/nofolder）").arg(dir_.path());
    QCOMPARE(boxes.boxes[0].prompt, extra.isEmpty() ? message : message + QStringLiteral("\r\n") + extra);
    QCOMPARE(boxes.boxes[0].buttons, int(mb::OKOnly));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("TarvelRiz4"));
    verifyPrevious();
    // The folder case is left out because the test itself made that folder.
    if (bytes == "-" && !file.startsWith(QLatin1String("folder"))) {
      // Looking for a missing file must not leave one (or its folder) behind.
      QVERIFY(!QFileInfo::exists(path(file)));
      QVERIFY(!QFileInfo::exists(path(QStringLiteral("nofolder"))));
    }
  }

  void accepted_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("curStop");
    QTest::newRow("N = 2, section 1") << 2 << 1 << 0;
    QTest::newRow("N = 5, section 4") << 5 << 4 << 3;
    QTest::newRow("N = 10 after 40") << 10 << 1 << 0;
    QTest::newRow("N = 301, section 300") << 301 << 300 << 299;
    // Route setting limits the section; a caller that does not gets the same limits here.
    QTest::newRow("section 0 taken as 1") << 5 << 0 << 0;
    // 999 is brought down to 300, the last section of a 301-stop route, so CurStop is 299.
    QTest::newRow("section 999 taken as 300") << 301 << 999 << 299;
  }
  void accepted() {
    QFETCH(int, n);
    QFETCH(int, section);
    QFETCH(int, curStop);
    // Tag 7 differs from the previous route's tag 1 in every cell, so a cell that was not
    // overwritten cannot pass.
    QByteArray bytes = fareFile(n, 7);
    bytes.append("trailing bytes are never read");
    write(QStringLiteral("b.hy3"), bytes);
    MsgBoxRecorder boxes;
    QVERIFY(LoadFareFile(route, path(QStringLiteral("b.hy3")), int16_t(section)));
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(route.CurStop, int16_t(curStop));
    QCOMPARE(route.StopCount, int16_t(n));
    verifyTable(n, 7);  // also: rows after N are empty again (the 40-stop route is gone)
  }

  void stopNames_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("L = 0") << QByteArray() << QString();
    // "ソ" ends in 0x5C and "表" in 0x5C: trail bytes that are a backslash in ASCII.
    QTest::newRow("mixed") << QByteArray("JR\x92\x86\x89\x9b\x89\x77 2-\x83\x5c\x95\x5c\xb1\xb2\x81\x60")
                           << QStringLiteral("JR中央駅 2-ソ表ｱｲ～");
    QTest::newRow("ASCII only") << QByteArray("Stop 12 (north)") << QStringLiteral("Stop 12 (north)");
  }
  void stopNames() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QByteArray file;
    putI16(file, 2);
    // In the "mixed" case the name is 19 bytes but 13 characters, so a reader that took the length
    // as characters would lose its place.
    file.append(record(bytes, 3, 1));
    file.append(record("x", 3, 2));
    write(QStringLiteral("c.hy3"), file);
    QVERIFY(LoadFareFile(route, path(QStringLiteral("c.hy3")), 1));
    QCOMPARE(route.FareData[1].StopName, name);
    // Encoding the decoded name must give back the file's bytes, which shows that decoding lost
    // nothing.
    QCOMPARE(sjis::encode(route.FareData[1].StopName), bytes);
    QCOMPARE(route.FareData[1].Col[150], cell(3, 1, 150));  // the name's length put everything after it in place
    QCOMPARE(route.FareData[2].StopName, QStringLiteral("x"));
  }

  void brokenFileThenGoodFile() {
    // Cut inside record 3, then the same name written whole: the first attempt left the file closed.
    const QByteArray whole = fareFile(6, 4);
    // Six equal records of 313 bytes follow the header, so 2 * 1878 / 6 = 626 is two records and
    // the cut falls 50 bytes into the third.
    write(QStringLiteral("12.hy3"), whole.left(2 + 2 * (whole.size() - 2) / 6 + 50));
    MsgBoxRecorder boxes;
    QVERIFY(!LoadFareFile(route, path(QStringLiteral("12.hy3")), 1));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].prompt, rtDescription(rt::PastEndOfFile));
    verifyPrevious();
    QVERIFY(QFile::remove(path(QStringLiteral("12.hy3"))));
    write(QStringLiteral("12.hy3"), whole);
    QVERIFY(LoadFareFile(route, path(QStringLiteral("12.hy3")), 2));
    // Still the one box of the first attempt: the good load showed none.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(route.CurStop, int16_t(1));
    QCOMPARE(route.StopCount, int16_t(6));
    verifyTable(6, 4);
  }

  void setFareDataRange_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("row 0") << 0 << 3;
    QTest::newRow("row 302") << 302 << 3;
    QTest::newRow("row -1") << -1 << 1;
    QTest::newRow("col 0") << 1 << 0;
    // Column 1 is the name, 2 the number and 3 to 152 are Col(1) to Col(150), so 153 is the first
    // column past the end, here on the last valid row.
    QTest::newRow("col 153") << 301 << 153;
  }
  void setFareDataRange() {
    QFETCH(int, row);
    QFETCH(int, col);
    try {
      SetFareData(route, row, col, 5);
      QFAIL("no failure raised");
    } catch (const RtException& e) {
      QCOMPARE(e.number(), int(rt::OutOfRange));
    }
    verifyPrevious();
  }

  void setFareDataValues_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("failure");  // 0: stored
    QTest::addColumn<int>("stored");
    QTest::newRow("ticket number") << 2 << QVariant(17) << 0 << 17;
    QTest::newRow("Col(150)") << 152 << QVariant(-1) << 0 << -1;
    QTest::newRow("32767") << 3 << QVariant(32767) << 0 << 32767;
    QTest::newRow("-32768") << 3 << QVariant(-32768) << 0 << -32768;
    QTest::newRow("32768") << 3 << QVariant(32768) << int(rt::Overflow) << 0;
    QTest::newRow("-32769") << 2 << QVariant(-32769) << int(rt::Overflow) << 0;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, where ordinary rounding
    // would give 3 and 4.
    QTest::newRow("2.5 rounds to even") << 3 << QVariant(2.5) << 0 << 2;
    QTest::newRow("3.5 rounds to even") << 3 << QVariant(3.5) << 0 << 4;
    QTest::newRow("numeric text") << 3 << QVariant(QStringLiteral(" 180 ")) << 0 << 180;
    QTest::newRow("text") << 3 << QVariant(QStringLiteral("abc")) << int(rt::TypeMismatch) << 0;
  }
  void setFareDataValues() {
    QFETCH(int, col);
    QFETCH(QVariant, value);
    QFETCH(int, failure);
    QFETCH(int, stored);
    // A copy taken before the call, to compare with after a failure. Row 5 is filled (Col(1) holds
    // -18241), so a refused value that left a zero behind would show.
    const FareRow before = route.FareData[5];
    int raised = 0;
    try {
      SetFareData(route, 5, col, value);
    } catch (const RtException& e) {
      raised = e.number();
    }
    QCOMPARE(raised, failure);
    const int16_t got = col == 2 ? route.FareData[5].SeiriNum : route.FareData[5].Col[size_t(col - 2)];
    const int16_t was = col == 2 ? before.SeiriNum : before.Col[size_t(col - 2)];
    // After a failure the old value must still be there and the "stored" column is ignored.
    QCOMPARE(got, failure ? was : int16_t(stored));
  }

  void setFareDataName() {
    // Row 301 lies beyond the route's 40 stops: the setter is bound by the size of the table, not
    // by StopCount.
    SetFareData(route, 301, 1, QStringLiteral("湯川温泉駅"));
    QCOMPARE(route.FareData[301].StopName, QStringLiteral("湯川温泉駅"));
    ClearFareData(route);
    // With n = 0 every row must be empty, the name just set in row 301 included; the tag then
    // plays no part.
    verifyTable(0, 0);
  }
};

// No application object is created, so what is tested here has to work without an event loop.
QTEST_APPLESS_MAIN(tst_DataIo)
#include "tst_DataIo.core.moc"
