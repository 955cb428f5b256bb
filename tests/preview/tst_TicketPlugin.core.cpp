// The plug-in reader: the samples are accepted whole, every kind of broken or oversized file is
// refused, and the placeholders of the ticket's texts expand as the format describes.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "preview/TicketPlugin.h"

namespace {
// The limits docs/plugin-format.md gives: at most 200 items and 32 company entries, texts of up to
// 512 characters, files of up to 256 KiB.
constexpr int kMaxItems = 200, kMaxCompanies = 32, kMaxTextChars = 512;
// 262144 bytes. A file of exactly this size is still accepted; see acceptedAtTheLimits.
constexpr int kMaxFileBytes = 256 * 1024;

// A small valid plug-in; cases below break one part of it at a time.
QByteArray minimal(const QByteArray& caps = R"("Width": 80, "Height": 100)", const QByteArray& items = "[]",
                   const QByteArray& extra = "") {
  // caps is the inside of an object, without its braces, while items is a complete JSON value.
  // extra is placed directly before "ticket", so unless it is empty it must end with its own
  // comma.
  return R"({"format": "4SP", "version": 1, "capabilities": {)" + caps + R"(}, )" + extra +
         R"("ticket": {"background": "#ffffff", "items": )" + items + "}}";
}
}  // namespace

class TestTicketPlugin : public QObject {
  Q_OBJECT
 private slots:
  void samplesAreRead();
  void itemsKeepTheirSettings();
  // QtTest pairs the functions by name: refused_data fills the table, then refused runs once for
  // each row.
  void refused_data();
  void refused();
  void loadRefusesWhatIsNoFile();
  void acceptedAtTheLimits();
  void expand_data();
  void expand();
  void expandIsBounded();
  void itemZeroFill();
};

void TestTicketPlugin::samplesAreRead() {
  QString error;
  const auto plain = ticket::load(QStringLiteral(TARVEL_SOURCE_DIR "/samples/plain.4SP"), &error);
  QVERIFY2(plain, qPrintable(error));
  QCOMPARE(plain->width(), 80);
  QCOMPARE(plain->height(), 116);
  QCOMPARE(plain->caps[7], 0);  // BarcodePrint
  // No companies means an empty list, not an error.
  QVERIFY(plain->companies.isEmpty());
  QVERIFY(plain->notes.contains(QStringLiteral("標準整理券プラグイン\n")));

  const auto bar = ticket::load(QStringLiteral(TARVEL_SOURCE_DIR "/samples/barcode.4SP"), &error);
  QVERIFY2(bar, qPrintable(error));
  // The full record in order. Entries 1 and 2 are width and height, 7 is barcode printing, 9 the
  // highest route, 12 the last stop and 13 the company switch. Comparing the whole array catches a
  // value that has slipped into a neighbouring place.
  const std::array<qint32, 14> caps = {0, 96, 116, 1, 1, 1, 1, 1, 1, 999, 1, 1, 301, 2};
  QCOMPARE(bar->caps, caps);
  QCOMPARE(bar->companies, (QStringList{QStringLiteral("さくら交通"), QStringLiteral("さくら交通 北営業所")}));
  bool hasBarcode = false;
  for (const auto& it : bar->items) hasBarcode |= it.kind == ticket::Item::BarcodeItem;
  QVERIFY(hasBarcode);
}

void TestTicketPlugin::itemsKeepTheirSettings() {
  // Several settings are left out on purpose, so the checks below cover defaults as well as values
  // that were given.
  const auto p = ticket::parse(minimal(R"("Width": 80, "Height": 100, "CorpSwitch": 3)",
                                       R"([{"type": "text", "text": "{stop}", "x": -5, "y": 7, "width": 70,
                                            "align": "right", "valign": "bottom", "face": "mincho", "size": 30,
                                            "bold": true, "shrink": true, "color": "#123456"},
                                           {"type": "line", "y1": 3, "y2": 3},
                                           {"type": "rect", "fill": "none", "line": 0},
                                           {"type": "barcode", "symbology": "QR", "data": "{route}",
                                            "width": 30, "height": 30}])"));
  QVERIFY(p);
  QCOMPARE(p->caps[13], 3);
  QCOMPARE(int(p->items.size()), 4);
  const ticket::Text& t = p->items[0].text;
  // A negative position is legal and is kept as written, not moved to the ticket's edge.
  QCOMPARE(t.x, -5);
  QCOMPARE(t.width, 70);
  // No height was given for the text, and that is stored as 0.
  QCOMPARE(t.height, 0);
  QVERIFY(t.align == ticket::Align::Right && t.valign == ticket::VAlign::Bottom);
  QCOMPARE(t.face, QStringLiteral("mincho"));
  QVERIFY(t.bold && t.shrink);
  // Colours are held as plain RGB numbers in a signed 64-bit value, which leaves -1 free to mean
  // "none", as for the rectangle's fill below.
  QCOMPARE(t.color, qint64(0x123456));
  QCOMPARE(p->items[1].line.x2, 80);  // a line runs across the ticket unless told otherwise
  QCOMPARE(p->items[2].rect.width, 80);
  QCOMPARE(p->items[2].rect.fill, qint64(-1));
  // Symbology names are accepted in either case and stored in lower case, so "QR" becomes "qr".
  QCOMPARE(p->items[3].barcode.symbology, QStringLiteral("qr"));
}

void TestTicketPlugin::refused_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("empty") << QByteArray();
  // The length is explicit because of the zero byte after "BM".
  QTest::newRow("not JSON") << QByteArray("BM\x00\x01 not a plug-in", 18);
  QTest::newRow("JSON array") << QByteArray("[1, 2, 3]");
  // The first 60 bytes stop before the closing braces, so the JSON itself is incomplete.
  QTest::newRow("cut short") << minimal().left(60);
  QTest::newRow("no format") << minimal().replace(R"("format": "4SP", )", "");
  QTest::newRow("other format") << minimal().replace(R"("4SP")", R"("4SQ")");
  QTest::newRow("version 2") << minimal().replace(R"("version": 1)", R"("version": 2)");
  QTest::newRow("no capabilities") << QByteArray(R"({"format": "4SP", "version": 1, "ticket": {}})");
  QTest::newRow("no width") << minimal(R"("Height": 100)");
  QTest::newRow("zero height") << minimal(R"("Width": 80, "Height": 0)");
  QTest::newRow("huge width") << minimal(R"("Width": 100000, "Height": 100)");
  QTest::newRow("fraction") << minimal(R"("Width": 80.5, "Height": 100)");
  // A number in quotes is not converted; it counts as the wrong type.
  QTest::newRow("text as number") << minimal(R"("Width": "80", "Height": 100)");
  // 4294967296 is 2 to the 32nd. Cut down to 32 bits it would turn into a harmless looking 0, so
  // the range has to be checked before the value is narrowed.
  QTest::newRow("beyond 32 bits") << minimal(R"("Width": 80, "Height": 100, "MaxRoute": 4294967296)");
  QTest::newRow("no ticket") << QByteArray(
      R"({"format": "4SP", "version": 1, "capabilities": {"Width": 8, "Height": 8}})");
  QTest::newRow("items not a list") << minimal(R"("Width": 80, "Height": 100)", "{}");
  QTest::newRow("unknown item") << minimal(R"("Width": 80, "Height": 100)", R"([{"type": "script"}])");
  QTest::newRow("text without text") << minimal(R"("Width": 80, "Height": 100)", R"([{"type": "text"}])");
  QTest::newRow("bad colour") << minimal(R"("Width": 80, "Height": 100)",
                                         R"([{"type": "text", "text": "a", "color": "red"}])");
  QTest::newRow("font too large") << minimal(R"("Width": 80, "Height": 100)",
                                             R"([{"type": "text", "text": "a", "size": 5000}])");
  QTest::newRow("far away") << minimal(R"("Width": 80, "Height": 100)", R"([{"type": "line", "x1": -99999}])");
  QTest::newRow("unknown symbology") << minimal(R"("Width": 80, "Height": 100)",
                                                R"([{"type": "barcode", "symbology": "morse", "data": "1",
                                                     "width": 9, "height": 9}])");
  // Width and height may be left out for a text, a line or a rectangle, but not for a barcode.
  QTest::newRow("barcode of no size") << minimal(R"("Width": 80, "Height": 100)",
                                                 R"([{"type": "barcode", "symbology": "qr", "data": "1"}])");
  QTest::newRow("company not a text") << minimal(R"("Width": 80, "Height": 100)", "[]", R"("companies": [1], )");
  QTest::newRow("notes not a text") << minimal(R"("Width": 80, "Height": 100)", "[]", R"("notes": {"a": 1}, )");
  QByteArray many = "[";
  // The loop runs to kMaxItems inclusive and so makes 201 items, one too many. The company loop
  // below makes 33 in the same way.
  for (int i = 0; i <= kMaxItems; ++i) many += QByteArray(i ? "," : "") + R"({"type": "line"})";
  QTest::newRow("too many items") << minimal(R"("Width": 80, "Height": 100)", many + "]");
  QByteArray companies = R"("companies": [)";
  for (int i = 0; i <= kMaxCompanies; ++i) companies += QByteArray(i ? "," : "") + R"("a")";
  QTest::newRow("too many companies") << minimal(R"("Width": 80, "Height": 100)", "[]", companies + "], ");
  // 513 characters, one over the limit.
  const QByteArray longText = "\"" + QByteArray(kMaxTextChars + 1, 'x') + "\"";
  QTest::newRow("text too long") << minimal(R"("Width": 80, "Height": 100)",
                                            R"([{"type": "text", "text": )" + longText + "}]");
  QTest::newRow("zero fill too wide") << minimal(R"("Width": 80, "Height": 100)",
                                                 R"([{"type": "text", "text": "a", "zeroFill": 21}])");
  // The padding alone fills the 256 KiB, so the JSON around it takes the file over. The "pad" key
  // is not what gets it refused: acceptedAtTheLimits uses the same key.
  QTest::newRow("file too large") << minimal(R"("Width": 80, "Height": 100)", "[]",
                                             R"("pad": ")" + QByteArray(kMaxFileBytes, ' ') + "\", ");
}
void TestTicketPlugin::refused() {
  QFETCH(QByteArray, bytes);
  QString error;
  QVERIFY(!ticket::parse(bytes, &error));
  // A refusal has to come with a reason. The string is new for each row, so the text cannot be
  // left over from an earlier case.
  QVERIFY(!error.isEmpty());
}

void TestTicketPlugin::loadRefusesWhatIsNoFile() {
  QTemporaryDir dir;
  QString error;
  // An empty path, a missing file, a folder and an oversized file must each give no plug-in.
  QVERIFY(!ticket::load(QString(), &error));
  QVERIFY(!ticket::load(dir.filePath(QStringLiteral("none.4SP")), &error));
  QVERIFY(!ticket::load(dir.path(), &error));  // a folder
  QFile big(dir.filePath(QStringLiteral("big.4SP")));
  QVERIFY(big.open(QIODevice::WriteOnly));
  big.write(minimal());
  big.write(QByteArray(kMaxFileBytes, ' '));  // valid JSON, but too large to be a plug-in
  big.close();
  QVERIFY(!ticket::load(big.fileName(), &error));
}

// Right at every limit a plug-in still is one: 200 items (one a text of 512 characters), 32 company
// entries, and a file of exactly 256 KiB, read from disk.
void TestTicketPlugin::acceptedAtTheLimits() {
  QByteArray items = R"([{"type": "text", "text": ")" + QByteArray(kMaxTextChars, 'x') + "\"}";
  // Starts at 1 because the long text is already the first item: 1 + 199 = 200.
  for (int i = 1; i < kMaxItems; ++i) items += R"(, {"type": "line"})";
  QByteArray companies = R"("companies": [)";
  for (int i = 0; i < kMaxCompanies; ++i) companies += QByteArray(i ? "," : "") + R"("a")";
  const QByteArray bare = minimal(R"("Width": 80, "Height": 100)", items + "]", companies + R"(], "pad": "", )");
  QVERIFY(bare.size() < kMaxFileBytes);
  QByteArray whole = bare;
  // The quotes are there before and after, so the file grows by exactly the number of spaces put
  // in. With bare.size() at 3000, for example, 262144 - 3000 = 259144 spaces are added.
  whole.replace(R"("pad": "")", R"("pad": ")" + QByteArray(kMaxFileBytes - bare.size(), ' ') + '"');
  QCOMPARE(whole.size(), kMaxFileBytes);
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("limits.4SP")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(whole), whole.size());
  // Closing writes out what is still buffered; load() opens the file by name and could otherwise
  // read a shorter one.
  f.close();
  QString error;
  const auto p = ticket::load(f.fileName(), &error);
  QVERIFY2(p, qPrintable(error));
  QCOMPARE(int(p->items.size()), kMaxItems);
  QCOMPARE(int(p->companies.size()), kMaxCompanies);
}

void TestTicketPlugin::expand_data() {
  QTest::addColumn<QString>("templ");
  QTest::addColumn<QString>("date");
  QTest::addColumn<QString>("expected");
  // The two date forms a ticket can receive: month first from the clock, year first from the fixed
  // date.
  const QString mdy = QStringLiteral("05-03-2024"), ymd = QStringLiteral("2009/02/05");
  QTest::newRow("every value") << "{stop}|{date}|{time}|{route}|{ticket}|{stoppos}|{company}" << mdy
                               << "駅前|05-03-2024|07:08:09|12|3|45|みどり";
  // The width is a minimum: 12 becomes 0012 and 3 becomes 003, but 45 with a width of 1 stays 45.
  QTest::newRow("zero filled") << "{route:04}-{ticket:03}-{stoppos:01}" << mdy << "0012-003-45";
  // Date parts are treated as numbers, so without a width the 05 of the date prints as 5, while
  // {day:02} brings the zero back for 03.
  QTest::newRow("date parts, month first") << "{year}年{month}月{day:02}日" << mdy << "2024年5月03日";
  QTest::newRow("date parts, fixed date") << "{year}.{month:02}.{day:02}" << ymd << "2009.02.05";
  QTest::newRow("time parts") << "{hour}時{minute}分{second}" << mdy << "7時8分9";
  QTest::newRow("unreadable date gives empty parts") << "[{year}{month:02}]"
                                                     << "きょう"
                                                     << "[]";
  // A doubled brace stands for a single literal one, so {{route}} comes out as {route} and is not
  // expanded a second time.
  QTest::newRow("braces doubled") << "{{route}} }}" << mdy << "{route} }";
  // What is not recognised is copied unchanged, down to a lone opening brace, so a mistyped name
  // shows up on the ticket instead of vanishing.
  QTest::newRow("unknown names stay") << "{fare} {route:x} {route:099} {" << mdy << "{fare} {route:x} {route:099} {";
  QTest::newRow("text values ignore zero fill") << "{stop:05}" << mdy << "駅前";
}
void TestTicketPlugin::expand() {
  QFETCH(QString, templ);
  QFETCH(QString, date);
  // Filled by position: stop, date, time, route, ticket, stop position, company. The three numbers
  // differ, so mixing them up would show in the result.
  ticket::Values v{QStringLiteral("駅前"), date, QStringLiteral("07:08:09"), 12, 3, 45, QStringLiteral("みどり")};
  QTEST(ticket::expand(templ, v), "expected");
}

void TestTicketPlugin::expandIsBounded() {
  ticket::Values v;
  v.stop = QString(60000, QChar(0x3042));
  // Unbounded, this would be 3 × 60000 = 180000 characters.
  QVERIFY(ticket::expand(QStringLiteral("{stop}{stop}{stop}"), v).size() <= 4096);
  v.ticket = -7;
  // The width counts digits and not the sign: -7 becomes -007, where printf-style padding to 3
  // would give -07.
  QCOMPARE(ticket::expand(QStringLiteral("{ticket:03}"), v), QStringLiteral("-007"));
}

// An item's zeroFill pads every number placeholder that names no width of its own; the sample
// ticket prints a time five past nine as 09:05.
void TestTicketPlugin::itemZeroFill() {
  const auto p = ticket::parse(minimal(R"("Width": 80, "Height": 100)",
                                       R"([{"type": "text", "text": "{hour}:{minute} {route:04} {ticket} {stop}",
                                            "zeroFill": 2},
                                           {"type": "barcode", "symbology": "code128", "data": "{route}{stoppos}",
                                            "width": 30, "height": 30, "zeroFill": 3}])"));
  QVERIFY(p);
  ticket::Values v{
      QStringLiteral("駅前"), QStringLiteral("05-03-2024"), QStringLiteral("09:05:07"), 12, 3, 7, QString()};
  const ticket::Text& t = p->items[0].text;
  // The item's width 2 turns 9 into 09, 5 into 05 and 3 into 03. The route names its own width and
  // prints 0012, and the stop name is text and stays as it is.
  QCOMPARE(ticket::expand(t.content, v, t.zeroFill), QStringLiteral("09:05 0012 03 駅前"));
  const ticket::Barcode& b = p->items[1].barcode;
  // Two placeholders without a width stand side by side, so the padding to 3 is what keeps them
  // apart: 12 and 7 give 012 and 007.
  QCOMPARE(ticket::expand(b.data, v, b.zeroFill), QStringLiteral("012007"));

  const auto bar = ticket::load(QStringLiteral(TARVEL_SOURCE_DIR "/samples/barcode.4SP"));
  QVERIFY(bar);
  QStringList texts;
  for (const ticket::Item& it : bar->items)
    if (it.kind == ticket::Item::TextItem) texts << ticket::expand(it.text.content, v, it.text.zeroFill);
  // The date 05-03-2024 is put together again from its parts, year first. On failure the message
  // lists every text found in the sample.
  QVERIFY2(texts.contains(QStringLiteral("2024.05.03 09:05 系統12")), qPrintable(texts.join(QLatin1Char('|'))));
}

// No application object is created here, so code reached from these tests must not rely on one, as
// fonts or widgets would.
QTEST_APPLESS_MAIN(TestTicketPlugin)
#include "tst_TicketPlugin.core.moc"
