// The route authoring tool, run as the built program: CSV round trip, bad input named by line and
// column with no file written, the check's report, and the sample routes it builds.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "common/FileBytes.h"
#include "lcd/LcdSideFile.h"
#include "operation/DataIo.h"
#include "platform/ShiftJis.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
struct Run {
  int code = -1;
  QByteArray out, err;
};

// Every message the tool printed on standard error in this test ("hy3tool: ..." lines).
QStringList& messages() {
  static QStringList all;
  return all;
}

// Kana or kanji: the tool's messages are Japanese, as the simulator's are.
bool japanese(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF);
  });
}

Run hy3tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"), args);
  Run r;
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.code = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  for (const QString& line : QString::fromUtf8(r.err).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("hy3tool: "))) messages() << line;
  return r;
}

QByteArray manyColumns(int n) {
  QByteArray line = "a,1";
  for (int c = 1; c <= n; ++c) line += ',' + QByteArray::number(c);
  return line + '\n';
}

QByteArray manyStops(int n) {
  QByteArray csv = "# a comment does not count as a stop\n";
  for (int r = 1; r <= n; ++r) csv += "s" + QByteArray::number(r) + ',' + QByteArray::number(r) + ",170\n";
  return csv;
}
}  // namespace

class tst_hy3tool : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool")).isExecutable(), "hy3tool not built");
  }

  // One language for every message: each error and warning the cases below made the tool print,
  // and every line of check's report (checked where it runs), is Japanese.
  void cleanupTestCase() {
    for (const QString& m : messages()) QVERIFY2(japanese(m.mid(9)), qPrintable(m));
  }

  void roundTrip() {
    // BOM, CR LF, a comment, a blank line, quotes with a comma and a quote, spaces around numbers,
    // a short row (the rest 0), and a row that fills Col(150).
    QByteArray csv =
        "\xEF\xBB\xBF# route 12\r\n"
        "\"JR中央駅前, 北口\",1,170\r\n"
        "\r\n"
        "\"\"\"本町\"\" 2丁目\", 2 , 180 , 170\r\n"
        "ｿﾌﾄ表示～ﾃｽﾄ,0,-1,-1,0";
    for (int c = 4; c <= 150; ++c) csv += ',' + QByteArray::number(c == 31 ? 3 : c * 100 - 7000);
    csv += "\r\n";
    QVERIFY(writeAll(path("in.csv"), csv));
    Run r = hy3tool({"encode", path("in.csv"), path("a.hy3")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());

    const QByteArray hy3 = readAll(path("a.hy3"));
    const DataIo::ReadResult res = DataIo::ParseFareBytes(hy3, 1);
    QCOMPARE(int(res.kind), int(DataIo::ReadResult::Ok));
    QCOMPARE(res.bytesUsed, hy3.size());
    QCOMPARE(int(res.rows.size()), 3);
    QCOMPARE(res.rows[0].StopName, QStringLiteral("JR中央駅前, 北口"));
    QCOMPARE(res.rows[1].StopName, QStringLiteral("\"本町\" 2丁目"));
    QCOMPARE(res.rows[2].StopName, QStringLiteral("ｿﾌﾄ表示～ﾃｽﾄ"));
    QCOMPARE(sjis::encode(res.rows[2].StopName), QByteArray("\xbf\xcc\xc4\x95\x5c\x8e\xa6\x81\x60\xc3\xbd\xc4"));
    QCOMPARE(res.rows[1].SeiriNum, int16_t(2));
    QCOMPARE(res.rows[1].Col[1], int16_t(180));
    QCOMPARE(res.rows[1].Col[2], int16_t(170));
    QCOMPARE(res.rows[1].Col[3], int16_t(0));
    QCOMPARE(res.rows[2].Col[1], int16_t(-1));
    QCOMPARE(res.rows[2].Col[31], int16_t(3));
    QCOMPARE(res.rows[2].Col[150], int16_t(150 * 100 - 7000));

    r = hy3tool({"decode", path("a.hy3")});
    QCOMPARE(r.code, 0);
    QVERIFY(writeAll(path("back.csv"), r.out));
    QCOMPARE(hy3tool({"encode", path("back.csv"), path("b.hy3")}).code, 0);
    QCOMPARE(readAll(path("b.hy3")), hy3);
  }

  void badInput_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    const QByteArray two = "a,1,170\nb,2,180,170\n";
    QTest::newRow("not a number") << two + "c,3,19O,180\n"
                                  << "3 行目 3 列目 (Col(1)): 整数ではありません: \"19O\"";
    QTest::newRow("decimal") << two + "c,3,190.5\n"
                             << "3 行目 3 列目 (Col(1)): 整数ではありません";
    QTest::newRow("empty cell") << two + "c,3,190,,170\n"
                                << "3 行目 4 列目 (Col(2)): 空です";
    QTest::newRow("above 16 bits") << two + "c,3,32768\n"
                                   << "3 行目 3 列目 (Col(1)): 32768 は 16 ビットの範囲";
    QTest::newRow("below 16 bits") << "x,-32769,0\n" + two << "1 行目 2 列目 (整理券番号): -32769";
    QTest::newRow("151 columns") << two + manyColumns(151) << "3 行目 153 列目 (Col(151)): 列が多すぎます";
    QTest::newRow("302 stops") << manyStops(302) << "303 行目: 停留所が多すぎます";
    QTest::newRow("no ticket number") << two + "c\n"
                                      << "3 行目 2 列目 (整理券番号): 停留所には停留所名と整理券番号が必要です";
    QTest::newRow("name outside Shift_JIS") << two + "서울역,3,190\n"
                                            << "3 行目 1 列目 (停留所名): \"서\" (U+C11C) は Shift_JIS にない文字です";
    QTest::newRow("emoji in name") << QByteArray("a,1\nb🚌,2\n") << "2 行目 1 列目 (停留所名): \"🚌\" (U+1F68C)";
    // A byte-order mark inside a name is a character like any other, and not one of the code page.
    QTest::newRow("U+FEFF in name") << QByteArray("a,1\nb\xEF\xBB\xBF,2\n")
                                    << "2 行目 1 列目 (停留所名): \"\uFEFF\" (U+FEFF) は Shift_JIS にない";
    QTest::newRow("not UTF-8") << QByteArray("a,1\n\x92\x86\x89\x9b,2\n")
                               << "2 行目 1 列目 (停留所名): UTF-8 として正しくありません";
    QTest::newRow("open quote") << two + "\"c,3,190\n"
                                << "3 行目 1 列目 (停留所名): ここで開いた引用符";
    QTest::newRow("text after quote") << "\"a\"b,1\n" + two << "1 行目 1 列目 (停留所名): 閉じた引用符のあとに";
    QTest::newRow("one stop") << QByteArray("# only one\na,1,170\n") << "2 か所以上必要です (1 か所しかありません)";
    QTest::newRow("empty file") << QByteArray() << "2 か所以上必要です (0 か所しかありません)";
  }
  void badInput() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    QVERIFY(writeAll(path("bad.csv"), csv));
    QFile::remove(path("bad.hy3"));
    const Run r = hy3tool({"encode", path("bad.csv"), path("bad.hy3")});
    QCOMPARE(r.code, 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(!QFileInfo::exists(path("bad.hy3")));
    // An older file of that name stays whole.
    QVERIFY(writeAll(path("old.hy3"), "old"));
    QCOMPARE(hy3tool({"encode", path("bad.csv"), path("old.hy3")}).code, 1);
    QCOMPARE(readAll(path("old.hy3")), QByteArray("old"));
  }

  void checkAndDecode_data() {
    QTest::addColumn<QByteArray>("hy3");
    QTest::addColumn<int>("checkCode");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("decodeCode");
    QTest::addColumn<QString>("decodeErr");
    QVERIFY(writeAll(path("g.csv"), manyStops(5)));
    QCOMPARE(hy3tool({"encode", path("g.csv"), path("g.hy3")}).code, 0);
    const QByteArray good = readAll(path("g.hy3"));
    const qint64 rec = (good.size() - 2) / 5;
    QByteArray bigN = good;
    bigN[0] = char(0x2E);  // 302
    bigN[1] = char(0x01);
    QByteArray one = good.left(2 + rec);
    one[0] = 1;
    QByteArray cheap = good;
    cheap[2 + 2 + 2 + 2] = char(0xFE);  // record 1, Col(1) = -2
    cheap[2 + 2 + 2 + 2 + 1] = char(0xFF);
    QTest::newRow("good") << good << 0 << "読み込める区間: 1〜4\n" << 0 << "";
    QTest::newRow("refused above") << good << 0 << "読み込めない区間: 5〜300: 指定した区間は" << 0 << "";
    QTest::newRow("cut in record 3") << good.left(2 + 2 * rec + 9) << 1 << "レコード 3 が途中で切れています" << 1
                                     << "レコード 3 (全 5) が途中で切れています";
    QTest::newRow("one byte") << QByteArray(1, '\0') << 1 << "どの区間も読み込めません: ファイルにこれ以上" << 1
                              << "2 バイトの停留所数より短い";
    QTest::newRow("N = 0") << QByteArray(2, '\0') << 1 << "どの区間も読み込めません: 指定した系統はデータの数が0" << 1
                           << "停留所がありません";
    QTest::newRow("N = 1") << one << 1 << "どの区間も読み込めません: 指定した区間は" << 0 << "";
    QTest::newRow("N = 302") << bigN << 1 << "どの区間も読み込めません: 指定した系統はデータの数が多すぎます" << 1
                             << "停留所が 302 か所あり";
    QTest::newRow("trailing bytes") << good + "xyz" << 1 << "問題: レコード 5 のあとの 3 バイトは読まれません" << 0
                                    << "";
    QTest::newRow("fare below -1") << cheap << 1 << "問題: レコード 1、Col(1): 運賃 -2 が -1 より小さい" << 0 << "";
    QTest::newRow("bad name bytes") << good.left(4) + "\xff" + good.mid(5) << 1
                                    << "問題: レコード 1: 停留所名が Shift_JIS として正しくありません" << 0
                                    << "レコード 1: 停留所名が Shift_JIS として正しくありません";
  }
  void checkAndDecode() {
    QFETCH(QByteArray, hy3);
    QFETCH(int, checkCode);
    QFETCH(QString, report);
    QFETCH(int, decodeCode);
    QFETCH(QString, decodeErr);
    QVERIFY(writeAll(path("c.hy3"), hy3));
    Run r = hy3tool({"check", path("c.hy3")});
    QCOMPARE(r.code, checkCode);
    QVERIFY2(QString::fromUtf8(r.out).contains(report), r.out.constData());
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      QVERIFY2(japanese(line.section(QStringLiteral(".hy3: "), 1)), qPrintable(line));
    r = hy3tool({"decode", path("c.hy3")});
    QCOMPARE(r.code, decodeCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(decodeErr), r.err.constData());
    QCOMPARE(r.out.isEmpty(), decodeCode != 0);
  }

  // The LCD side-file template of a sample route: the reader takes it whole, one stop line per stop,
  // the last stop as the destination; an existing side file is never overwritten.
  void lcdTemplate() {
    const QString route = QStringLiteral(TARVEL_BINARY_DIR "/samples/12.hy3");
    Run r = hy3tool({"lcd-template", route});
    QCOMPARE(r.code, 0);
    const lcd::SideFile f = lcd::parseSideFile(r.out);
    QCOMPARE(f.problems.size(), 0);
    QCOMPARE(f.stops.size(), 12);
    QCOMPARE(f.destination[lcd::Ja], QStringLiteral("ひばりが丘団地"));
    QVERIFY(r.out.contains("#ic,12,270,270,260"));  // the cash fares to start the IC row from

    QCOMPARE(hy3tool({"lcd-template", route, path("12lcd.csv")}).code, 0);
    QCOMPARE(readAll(path("12lcd.csv")), r.out);
    QVERIFY(writeAll(path("12lcd.csv"), "stop,1,てがき\n"));
    r = hy3tool({"lcd-template", route, path("12lcd.csv")});
    QCOMPARE(r.code, 1);
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("すでにあります")));
    QCOMPARE(readAll(path("12lcd.csv")), QByteArray("stop,1,てがき\n"));
    QVERIFY(writeAll(path("short.hy3"), QByteArray("\x02\x00", 2)));
    QCOMPARE(hy3tool({"lcd-template", path("short.hy3")}).code, 1);
  }

  // 2 is for a command line the tool does not understand; an input it cannot read is a failure.
  void usageAndUnreadableInput() {
    QCOMPARE(hy3tool({}).code, 2);
    QCOMPARE(hy3tool({"encode", path("x.csv")}).code, 2);
    QCOMPARE(hy3tool({"frobnicate", path("x.csv")}).code, 2);
    for (const char* cmd : {"check", "decode"}) {
      const Run r = hy3tool({cmd, path("does-not-exist.hy3")});
      QCOMPARE(r.code, 1);
      QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("開けません")), r.err.constData());
      QVERIFY(messages().last().endsWith(QString::fromUtf8(r.err).trimmed().section(QStringLiteral("hy3tool: "), 1)));
      QCOMPARE(hy3tool({cmd, dir_.path()}).code, 1);  // a folder
    }
    QCOMPARE(hy3tool({"encode", path("does-not-exist.csv"), path("x.hy3")}).code, 1);
    QVERIFY(!QFileInfo::exists(path("x.hy3")));
  }

  // A gtfs command line that lacks something or has too much: status 2, what is wrong named on the
  // first line, before the usage (the feed is never read, so it need not exist).
  void gtfsCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    const QString feed = QStringLiteral("feed.zip"), out = QStringLiteral("out");
    QTest::newRow("no --number") << QStringList{"gtfs", "import", feed, "--route", "7", "--out", out}
                                 << "--number がありません";
    QTest::newRow("no feed") << QStringList{"gtfs", "import", "--route", "7", "--number", "7", "--out", out}
                             << "フィード (FEED) がありません";
    QTest::newRow("no trip or route") << QStringList{"gtfs", "import", feed, "--number", "7", "--out", out}
                                      << "--trip か --route がありません";
    QTest::newRow("trip and route") << QStringList{"gtfs", "import",   feed, "--trip", "t", "--route",
                                                   "7",    "--number", "7",  "--out",  out}
                                    << "--trip と --route はどちらか一方だけ指定します";
    QTest::newRow("--out without value") << QStringList{"gtfs", "import",   feed, "--route",
                                                        "7",    "--number", "7",  "--out"}
                                         << "--out の値がありません";
    QTest::newRow("unknown option") << QStringList{"gtfs",     "import", feed,    "--route", "7",
                                                   "--number", "7",      "--out", out,       "--frobnicate"}
                                    << "--frobnicate というオプションはありません";
    QTest::newRow("list, --date without value")
        << QStringList{"gtfs", "list", feed, "--date"} << "--date の値がありません";
    QTest::newRow("list, two feeds") << QStringList{"gtfs", "list", feed, "other.zip"} << "余分な引数 other.zip";
    QTest::newRow("list, no feed") << QStringList{"gtfs", "list"} << "フィード (FEED) がありません";
  }
  void gtfsCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    const Run r = hy3tool(args);
    QCOMPARE(r.code, 2);
    const QStringList lines = QString::fromUtf8(r.err).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("hy3tool: ") + named);
    QCOMPARE(lines.value(1), QStringLiteral("使い方:"));
  }

  // Help is asked for, not a mistake: on standard output with status 0, the whole usage or one
  // command's lines; the version is the project's (read from its CMakeLists.txt).
  void helpAndVersion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shows");  // what standard output holds
    QTest::addColumn<QStringList>("lacks");  // and what it does not
    const QStringList all = {"hy3tool encode", "hy3tool decode", "hy3tool check", "hy3tool gtfs import", "hy3tool lcd-template"};
    QTest::newRow("--help") << QStringList{"--help"} << (all + QStringList{"使い方:"}) << QStringList{};
    QTest::newRow("help") << QStringList{"help"} << all << QStringList{};
    QTest::newRow("help check") << QStringList{"help", "check"} << QStringList{"hy3tool check IN.hy3"}
                                << QStringList{"encode", "gtfs"};
    QTest::newRow("gtfs --help") << QStringList{"gtfs", "--help"} << QStringList{"hy3tool gtfs list", "--fare-class"}
                                 << QStringList{"encode"};
    QTest::newRow("encode x --help") << QStringList{"encode", "x.csv", "--help"} << QStringList{"ROUTE.csv OUT.hy3"}
                                     << QStringList{"check"};
  }
  void helpAndVersion() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, shows);
    QFETCH(QStringList, lacks);
    const Run r = hy3tool(args);
    QCOMPARE(r.code, 0);
    for (const QString& s : shows) QVERIFY2(r.out.contains(s.toUtf8()), r.out.constData());
    for (const QString& s : lacks) QVERIFY2(!r.out.contains(s.toUtf8()), r.out.constData());
    QVERIFY(r.err.isEmpty());
  }
  void versionAndUnknownHelp() {
    QFile cmake(QStringLiteral(TARVEL_SOURCE_DIR "/CMakeLists.txt"));
    QVERIFY(cmake.open(QIODevice::ReadOnly));
    const QByteArray version = QRegularExpression(QStringLiteral("project\\(tarvel VERSION ([0-9.]+)"))
                                   .match(QString::fromUtf8(cmake.readAll()))
                                   .captured(1)
                                   .toUtf8();
    QVERIFY(!version.isEmpty());
    const Run v = hy3tool({"--version"});
    QCOMPARE(v.code, 0);
    QCOMPARE(v.out, "hy3tool " + version + "\n");
    const Run h = hy3tool({"help", "frobnicate"});
    QCOMPARE(h.code, 2);
    QVERIFY2(QString::fromUtf8(h.err).contains(QStringLiteral("frobnicate というコマンドはありません")),
             h.err.constData());
  }

  // Lines ended by a lone CR (as some editors save): a comment ends where its line ends, as a
  // record does.
  void crOnlyLines() {
    QVERIFY(writeAll(path("cr.csv"), "# route 12\ra,1,170\r# between\rb,2,180,170\r"));
    const Run r = hy3tool({"encode", path("cr.csv"), path("cr.hy3")});
    QCOMPARE(r.code, 0);
    QVERIFY(writeAll(path("lf.csv"), "a,1,170\nb,2,180,170\n"));
    QCOMPARE(hy3tool({"encode", path("lf.csv"), path("lf.hy3")}).code, 0);
    QCOMPARE(readAll(path("cr.hy3")), readAll(path("lf.hy3")));
  }

  // A line of millions of columns is refused at the first column too many, without holding the
  // whole line's fields: it fits in a memory limit far below what collecting them would take.
  void hugeLineWithinMemory() {
#ifdef Q_OS_UNIX
    QByteArray line = "a,1";
    line.reserve(60 * 1024 * 1024);
    while (line.size() < 60 * 1024 * 1024) line += ",0";
    QVERIFY(writeAll(path("huge.csv"), "a,1,170\n" + line + "\n"));
    line = QByteArray();
    QProcess p;
    p.setChildProcessModifier([] {
      const rlimit limit{768u << 20, 768u << 20};
      setrlimit(RLIMIT_AS, &limit);
    });
    p.start(QStringLiteral(TARVEL_BINARY_DIR "/app/hy3tool"), {"encode", path("huge.csv"), path("huge.hy3")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("2 行目 153 列目 (Col(151)): 列が多すぎます")),
             err.constData());
    QFile::remove(path("huge.csv"));
#else
    QSKIP("needs a per-process memory limit");
#endif
  }

  // The sample routes the build made: they load, fares rise in 10-yen steps, and each carries what
  // it is there to show.
  void samples_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("stops");
    QTest::addColumn<int>("section");  // a later section worth trying
    QTest::newRow("12") << "12" << 12 << 1;
    QTest::newRow("305") << "305" << 22 << 7;
    QTest::newRow("51") << "51" << 36 << 1;
  }
  void samples() {
    QFETCH(QString, route);
    QFETCH(int, stops);
    QFETCH(int, section);
    const QString folder = QStringLiteral(TARVEL_BINARY_DIR "/samples/");
    const DataIo::ReadResult res = DataIo::ReadFareFile(folder + route + ".hy3", int16_t(section));
    QCOMPARE(int(res.kind), int(DataIo::ReadResult::Ok));
    QCOMPARE(int(res.stopCount), stops);
    bool marker = false, longName = false;
    for (int r = 1; r <= stops; ++r) {
      const FareRow& row = res.rows[size_t(r - 1)];
      QCOMPARE(int(row.SeiriNum), r);
      longName |= row.StopName.size() >= 7 && sjis::byteLength(row.StopName) == 2 * row.StopName.size();
      for (int i = 1; i <= 30; ++i) {
        const int v = row.Col[size_t(i)];
        marker |= v == -1;
        if (i > r) QCOMPARE(v, 0);  // ticket i is not issued yet: a dark cell
        if (i <= r) QVERIFY(v == -1 || (v > 0 && v % 10 == 0));
        // From the same ticket, a later stop never costs less.
        if (r > 1 && v > 0 && i < r && res.rows[size_t(r - 2)].Col[size_t(i)] > 0)
          QVERIFY(v >= res.rows[size_t(r - 2)].Col[size_t(i)]);
      }
      if (route != "51") QVERIFY(row.Col[31] >= 0 && row.Col[31] <= 3);
    }
    QCOMPARE(res.rows[size_t(stops - 1)].Col[1] > res.rows[1].Col[1], true);
    if (route == "305") {
      QVERIFY(marker);
      QVERIFY(longName);
    }

    if (route == "51") return;  // a route for the LCD board's pages: no announcements
    // The announcement file: Shift_JIS, CR LF, three fields a line, a step for every stop after the first.
    const QByteArray tp = readAll(folder + route + "tp.csv");
    QVERIFY(!tp.isEmpty());
    QVERIFY(tp.endsWith("\r\n"));
    QCOMPARE(tp.count('\n'), tp.count("\r\n"));
    const QString text = sjis::decode(tp);
    QCOMPARE(sjis::encode(text), tp);
    int steps = 0, quoted = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      QString rest = line;
      if (line.startsWith('"')) {
        const qsizetype close = line.indexOf('"', 1);
        QVERIFY(close > 0);
        quoted += line.left(close).contains(',');
        rest = line.mid(close + 1);
      } else {
        rest = line.mid(line.indexOf(','));
      }
      const QStringList f = rest.split(',');
      QCOMPARE(f.size(), 3);
      QVERIFY(f[0].isEmpty());
      steps += f[1].toInt() == 1;
      const int sound = f[2].toInt();
      QVERIFY(sound >= 0 && sound <= 3);
    }
    QCOMPARE(steps, stops - 1);
    QVERIFY(quoted >= 1);
  }
};

QTEST_APPLESS_MAIN(tst_hy3tool)
#include "tst_hy3tool.core.moc"
