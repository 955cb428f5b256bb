// Tests of the stop-name dot matrix, read from its pixels: cell layout, vertical-writing forms,
// face choice, half-width cells, the stored properties and the timer-driven scroll.
#include <QFontInfo>
#include <QPainter>
#include <QTimer>
#include <QtTest>
#include <climits>

#include "board/ChimeiCtl_B.h"
#include "platform/Controls.h"
#include "platform/ShiftJis.h"

namespace {
constexpr uint32_t kFore = 0x80C0FF;  // the board's dot colour
constexpr uint32_t kBack = 0x808080;  // the stored default background the board reads
const QString kSeven = QStringLiteral("東京駅八重洲口");

// The board's instance: its two stored properties, and a time source the test steps by hand.
struct Matrix {
  ChimeiCtl_B c;
  qint64 ms = 0;
  Matrix() {
    c.ReadProperties({{QStringLiteral("ForeColor"), kFore}, {QStringLiteral("Appearance"), 0}});
    c.setTimeSource([this] { return ms; });
  }
  void to(qint64 t) {
    ms = t;
    c.advance();
  }
};

bool isDot(const QImage& im, int x, int y) {
  return x >= 0 && y >= 0 && x < im.width() && y < im.height() &&
         (im.pixel(x, y) & 0xFFFFFF) == (colorRef(kFore).rgb() & 0xFFFFFF);
}

QList<QPoint> dots(const QImage& im) {
  QList<QPoint> out;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (isDot(im, x, y)) out.append({x, y});
  return out;
}

// The 16 x 16 dot pattern of the cell whose top-left dot is at (x, y).
using Pattern = std::array<std::array<bool, 16>, 16>;  // [j][i]
Pattern pattern(const QImage& im, int y, int x = 2) {
  Pattern p{};
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) p[j][i] = isDot(im, x + 2 * i, y + 2 * j);
  return p;
}
int count(const Pattern& p) {
  int n = 0;
  for (auto& row : p) n += int(std::count(row.begin(), row.end(), true));
  return n;
}
QRect box(const Pattern& p) {  // in dot units
  QRect r;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i)
      if (p[j][i]) r |= QRect(i, j, 1, 1);
  return r;
}
// Where a one-cell name starts: y 80, or y 0 for a single half-width character.
int cellTop(const QString& text) { return sjis::byteLength(text) == 1 ? 0 : 80; }
// The pattern of one text drawn alone as a one-cell name.
Pattern alone(const QString& text, int16_t fontMode = 0, bool bold = false) {
  Matrix ref;
  ref.c.setFontMode(fontMode);
  ref.c.setFontBold(bold);
  ref.c.SetChimei(text);
  return pattern(ref.c.canvas(), cellTop(text));
}
Pattern shiftedRight(const Pattern& p, int by) {
  Pattern out{};
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i + by < 16; ++i) out[j][i + by] = p[j][i];
  return out;
}
// The character drawn by the test itself in the free face of that name at 16 px, without smoothing,
// into a 16 x 16 bitmap whose top is the top of the line.
Pattern rendered(const QString& text, const QString& family) {
  QFont f(family);
  f.setPixelSize(16);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  QImage im(16, 16, QImage::Format_RGB32);
  im.fill(Qt::white);
  {
    QPainter p(&im);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(0, QFontMetricsF(f).ascent()), text);
  }
  Pattern out{};
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) out[j][i] = (im.pixel(i, j) & 0xFFFFFF) == 0;
  return out;
}
bool uniform(const QImage& im, uint32_t ref) {
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if ((im.pixel(x, y) & 0xFFFFFF) != (colorRef(ref).rgb() & 0xFFFFFF)) return false;
  return true;
}
}  // namespace

class tst_ChimeiCtl_B : public QObject {
  Q_OBJECT
 private slots:
  void layout_data();
  void layout();
  void verticalForms();
  void faces_data();
  void faces();
  void glyphsOfTheFreeFaces_data();
  void glyphsOfTheFreeFaces();
  void byteCells_data();
  void byteCells();
  void bold();
  void storedProperties();
  void erasing();
  void setChimeiReturnsAtOnce();
  void scrollTiming_data();
  void scrollTiming();
  void speedReadAtEveryStep();
  void speedZeroBecomesOne();
  void emptyTextDuringScroll();
  void paintShowsVisiblePart();
  void timerDrivesScroll();
  void shortNameAfterLong_data();
  void shortNameAfterLong();
  void nameAfterName_data();
  void nameAfterName();
  void tenThousandCharacters();
};

void tst_ChimeiCtl_B::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QList<int>>("tops");
  QTest::addColumn<int>("height");
  QTest::newRow("1 cell") << QStringLiteral("東") << 2 << QList<int>{80} << 192;
  QTest::newRow("2 cells, Mode 2") << QStringLiteral("東京") << 2 << QList<int>{48, 112} << 192;
  QTest::newRow("2 cells, Mode 0") << QStringLiteral("東京") << 0 << QList<int>{32, 128} << 192;
  QTest::newRow("2 cells, Mode 7") << QStringLiteral("東京") << 7 << QList<int>{32, 128} << 192;
  QTest::newRow("3 cells") << QStringLiteral("東京駅") << 2 << QList<int>{16, 80, 144} << 192;
  QTest::newRow("4 cells") << QStringLiteral("東京駅前") << 2 << QList<int>{8, 56, 104, 152} << 192;
  QTest::newRow("5 cells") << QStringLiteral("東京駅前広") << 2 << QList<int>{4, 42, 80, 118, 156} << 192;
  QTest::newRow("6 cells") << QStringLiteral("東京駅前広場") << 2 << QList<int>{0, 32, 64, 96, 128, 160} << 192;
  QTest::newRow("7 cells") << kSeven << 2 << QList<int>{0, 32, 64, 96, 128, 160, 192} << 224;
  QTest::newRow("one half-width") << QStringLiteral("A") << 2 << QList<int>{0} << 192;
}

// Every dot lies on the lattice of one expected cell, each cell shows its own character, and
// only a name of seven cells or more scrolls (from below the window).
void tst_ChimeiCtl_B::layout() {
  QFETCH(QString, name);
  QFETCH(int, mode);
  QFETCH(QList<int>, tops);
  QFETCH(int, height);
  Matrix d;
  d.c.setMode(int16_t(mode));
  d.c.SetChimei(name);
  const QImage& im = d.c.canvas();
  QCOMPARE(im.height(), height);
  QCOMPARE(im.width(), 37);
  const bool long_ = tops.size() >= 7;
  QCOMPARE(d.c.scrolling(), long_);
  QCOMPARE(d.c.canvasTop(), long_ ? 192 : 0);
  for (const QPoint& pt : dots(im)) {
    bool inCell = false;
    for (int top : tops)
      inCell |= pt.x() >= 2 && pt.x() <= 32 && pt.y() >= top && pt.y() <= top + 30 && (pt.x() % 2) == 0 &&
                ((pt.y() - top) % 2) == 0;
    QVERIFY2(inCell, qPrintable(QStringLiteral("stray dot at %1,%2").arg(pt.x()).arg(pt.y())));
  }
  for (int k = 0; k < tops.size(); ++k) {
    const Pattern got = pattern(im, tops[k]);
    QVERIFY(count(got) > 0);
    QVERIFY2(got == alone(name.mid(k, 1)), qPrintable(QStringLiteral("cell %1").arg(k + 1)));
  }
}

void tst_ChimeiCtl_B::verticalForms() {
  // The long-vowel mark: the vertical stroke, a single column nearly the height of the cell.
  const Pattern bar = alone(QStringLiteral("ー"));
  QVERIFY(box(bar).width() <= 2);
  QVERIFY(box(bar).height() >= 12);
  QCOMPARE(bar, alone(QStringLiteral("丨")));

  // "（" turned: an arch wider than tall, its middle higher than its ends (opening downwards).
  const Pattern paren = alone(QStringLiteral("（"));
  const QRect pb = box(paren);
  QVERIFY(pb.width() > pb.height());
  auto topmostIn = [&](int i) {
    for (int j = 0; j < 16; ++j)
      if (paren[j][i]) return j;
    return 99;
  };
  const int mid = topmostIn(pb.center().x());
  QVERIFY(mid < topmostIn(pb.left()));
  QVERIFY(mid < topmostIn(pb.right()));

  // "→" turned: taller than wide, the head (the widest row) in the lower half.
  const Pattern arrow = alone(QStringLiteral("→"));
  const QRect ab = box(arrow);
  QVERIFY(ab.height() > ab.width());
  int widestRow = -1, widest = 0;
  for (int j = 0; j < 16; ++j) {
    int l = 99, r = -1;
    for (int i = 0; i < 16; ++i)
      if (arrow[j][i]) l = std::min(l, i), r = std::max(r, i);
    if (r - l > widest) widest = r - l, widestRow = j;
  }
  QVERIFY(widestRow > ab.center().y());

  // The two punctuation marks sit in the upper right quarter.
  for (const QString& mark : {QStringLiteral("。"), QStringLiteral("、")}) {
    const QRect mb = box(alone(mark));
    QVERIFY2(!mb.isEmpty() && mb.left() >= 8 && mb.bottom() < 8, qPrintable(mark));
  }
}

void tst_ChimeiCtl_B::faces_data() {
  QTest::addColumn<int>("fontMode");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("mincho");
  QTest::addColumn<int>("shift");  // dots to the right of the plain gothic pattern
  QTest::newRow("4 full-width A: gothic") << 4 << QStringLiteral("Ａ") << false << 0;
  QTest::newRow("4 hiragana: mincho") << 4 << QStringLiteral("あ") << true << 0;
  QTest::newRow("4 half-width A: mincho") << 4 << QStringLiteral("A") << true << 0;
  QTest::newRow("2 kanji 山: gothic, shifted") << 2 << QStringLiteral("山") << false << 1;
  QTest::newRow("2 hiragana: mincho") << 2 << QStringLiteral("あ") << true << 0;
  QTest::newRow("2 half-width: gothic") << 2 << QStringLiteral("A") << false << 0;
  QTest::newRow("3 kanji: mincho") << 3 << QStringLiteral("東") << true << 0;
  QTest::newRow("3 hiragana: gothic") << 3 << QStringLiteral("あ") << false << 0;
  QTest::newRow("1 kanji: mincho") << 1 << QStringLiteral("東") << true << 0;
  QTest::newRow("0 申: gothic, shifted") << 0 << QStringLiteral("申") << false << 1;
  QTest::newRow("-1 山: gothic, not shifted") << -1 << QStringLiteral("山") << false << 0;
  QTest::newRow("1 山: mincho, not shifted") << 1 << QStringLiteral("山") << true << 0;
}

// The face chosen is a real Japanese face (checked with QFontInfo), and the dots are those of
// that face: the gothic reference is FontMode -1 (gothic, never shifted), the mincho one FontMode 1.
void tst_ChimeiCtl_B::faces() {
  QFETCH(int, fontMode);
  QFETCH(QString, text);
  QFETCH(bool, mincho);
  QFETCH(int, shift);
  Matrix d;
  d.c.setFontMode(int16_t(fontMode));
  d.c.SetChimei(text);
  const QString family = QFontInfo(d.c.glyphFont()).family();
  const QStringList expected = mincho ? QStringList{QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")}
                                      : QStringList{QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")};
  QVERIFY2(expected.contains(family), qPrintable(family));

  const Pattern gothic = alone(text, -1), minchoRef = alone(text, 1);
  QVERIFY(gothic != minchoRef);
  const Pattern want = mincho ? minchoRef : shiftedRight(gothic, shift);
  QCOMPARE(pattern(d.c.canvas(), cellTop(text)), want);
}

// One glyph per face against the test's own drawing of it: a glyph of the wrong size, face or place
// fails. The display uses the free faces here (the faces test checks which one it took).
void tst_ChimeiCtl_B::glyphsOfTheFreeFaces_data() {
  QTest::addColumn<int>("fontMode");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("family");
  QTest::newRow("gothic 東") << -1 << QStringLiteral("東") << QStringLiteral("IPAGothic");
  QTest::newRow("gothic あ") << -1 << QStringLiteral("あ") << QStringLiteral("IPAGothic");
  QTest::newRow("mincho 東") << 1 << QStringLiteral("東") << QStringLiteral("IPAMincho");
  QTest::newRow("mincho あ") << 1 << QStringLiteral("あ") << QStringLiteral("IPAMincho");
}
void tst_ChimeiCtl_B::glyphsOfTheFreeFaces() {
  QFETCH(int, fontMode);
  QFETCH(QString, text);
  QFETCH(QString, family);
  Matrix d;
  d.c.setFontMode(int16_t(fontMode));
  d.c.SetChimei(text);
  if (QFontInfo(d.c.glyphFont()).family() != family) QSKIP("the board's own face is installed here");
  const Pattern want = rendered(text, family);
  QVERIFY(count(want) > 20);
  QCOMPARE(pattern(d.c.canvas(), cellTop(text)), want);
}

void tst_ChimeiCtl_B::byteCells_data() {
  using Cells = QList<QPair<int, QString>>;
  QTest::addColumn<QString>("name");
  QTest::addColumn<Cells>("cells");  // what is drawn: (y, cell text), all at x 2
  QTest::newRow("two half-width in one cell") << QStringLiteral("AB") << Cells{{80, QStringLiteral("AB")}};
  QTest::newRow("3 full + 1 half: the last below the canvas")
      << QStringLiteral("東京駅A")
      << Cells{{16, QStringLiteral("東")}, {80, QStringLiteral("京")}, {144, QStringLiteral("駅")}};
  QTest::newRow("1 full + 1 half drawn over each other")
      << QStringLiteral("東A") << Cells{{80, QStringLiteral("東")}, {80, QStringLiteral("A")}};
  QTest::newRow("half-width katakana pair + one")
      << QStringLiteral("ｱｲｳ") << Cells{{80, QStringLiteral("ｱｲ")}, {80, QStringLiteral("ｳ")}};
  // A half-width character in front splits the full-width one: the lone lead byte decodes to nothing.
  QTest::newRow("split, lead byte lost") << QStringLiteral("A東") << Cells{{80, QStringLiteral("A")}};
  // ア is 83 41: its trail byte alone reads as "A".
  QTest::newRow("split, trail byte reads as A") << QStringLiteral("Aア") << Cells{{80, QStringLiteral("A")}};
}

void tst_ChimeiCtl_B::byteCells() {
  using Cells = QList<QPair<int, QString>>;
  QFETCH(QString, name);
  QFETCH(Cells, cells);
  Matrix d;
  d.c.SetChimei(name);
  Matrix ref;
  for (const auto& [y, text] : cells) ref.c.DrawDot16(2, y, text);
  QCOMPARE(d.c.canvas().height(), 192);
  QVERIFY(!dots(d.c.canvas()).isEmpty());
  QVERIFY(d.c.canvas() == ref.c.canvas());
  if (name == QStringLiteral("AB")) {  // side by side: both halves of the cell are lit
    const Pattern p = pattern(d.c.canvas(), 80);
    QVERIFY(box(p).left() < 8 && box(p).right() >= 8);
  }
}

void tst_ChimeiCtl_B::bold() {
  Matrix d;
  d.c.setFontBold(true);
  QVERIFY(d.c.FontBold());
  d.c.SetChimei(QStringLiteral("東"));
  QVERIFY(d.c.glyphFont().bold());
  const Pattern b = pattern(d.c.canvas(), 80);
  QVERIFY(count(b) > count(alone(QStringLiteral("東"))));
}

void tst_ChimeiCtl_B::storedProperties() {
  // A new control keeps the initial colours of its parts, which differ from the stored defaults.
  ChimeiCtl_B fresh;
  QCOMPARE(fresh.BackColor(), 0x404040u);
  QCOMPARE(fresh.ForeColor(), 0x80C0FFu);
  QCOMPARE(fresh.viewportSize(), QSize(36, 192));
  QCOMPARE(fresh.WriteProperties(),
           (QVariantMap{{QStringLiteral("BackColor"), 0x404040u}, {QStringLiteral("ForeColor"), 0x80C0FFu}}));

  // The board's bag: missing keys read as the defaults; the viewport is not resized; nothing drawn.
  Matrix d;
  QCOMPARE(d.c.BackColor(), kBack);
  QCOMPARE(d.c.ForeColor(), kFore);
  QCOMPARE(d.c.Appearance(), int16_t(0));
  QCOMPARE(d.c.viewportSize(), QSize(36, 192));
  QCOMPARE(d.c.Speed(), int16_t(5));
  QCOMPARE(d.c.ScrollStartWait(), 1500);
  QCOMPARE(d.c.Mode(), int16_t(2));
  QCOMPARE(d.c.FontMode(), int16_t(0));
  QCOMPARE(d.c.FontBold(), false);
  QVERIFY(uniform(d.c.canvas(), kBack));
  QCOMPARE(d.c.WriteProperties(),
           (QVariantMap{{QStringLiteral("ForeColor"), 8438015u}, {QStringLiteral("Appearance"), int16_t(0)}}));

  // Every key survives a round trip.
  ChimeiCtl_B a;
  a.setBackColor(0x102030);
  a.setForeColor(0x00FFFF);
  a.setSpeed(300);
  a.setScrollStartWait(0);
  a.setMode(1);
  a.setAppearance(0);
  a.setFontMode(4);
  a.setFontBold(true);
  const QVariantMap bag = a.WriteProperties();
  QCOMPARE(bag.size(), 8);
  ChimeiCtl_B b;
  b.ReadProperties(bag);
  QCOMPARE(b.WriteProperties(), bag);
  QCOMPARE(b.viewportSize(), QSize(36, 192));
}

void tst_ChimeiCtl_B::erasing() {
  Matrix d;
  d.c.SetChimei(QStringLiteral("東"));
  d.c.setForeColor(0x0000FF);  // dots already drawn keep their colour
  QVERIFY(!dots(d.c.canvas()).isEmpty());

  d.c.setBackColor(0x123456);
  QCOMPARE(d.c.BackColor(), 0x123456u);
  QVERIFY(uniform(d.c.canvas(), 0x123456));

  d.c.SetChimei(QStringLiteral("東"));
  d.c.setAppearance(0);
  QVERIFY(uniform(d.c.canvas(), 0x123456));
  QCOMPARE(d.c.viewportSize(), QSize(35, 185));
  d.c.setAppearance(1);
  QCOMPARE(d.c.Appearance(), int16_t(1));
  QCOMPARE(d.c.viewportSize(), QSize(37, 195));

  // A long name now lies below the taller window, and the next pass starts from its height.
  d.c.SetChimei(kSeven);
  QCOMPARE(d.c.canvasTop(), 195);
}

void tst_ChimeiCtl_B::setChimeiReturnsAtOnce() {
  Matrix d;
  bool ranInside = false;
  QTimer::singleShot(0, [&] { ranInside = true; });
  d.c.SetChimei(kSeven);
  QVERIFY(!ranInside);  // no events are processed inside SetChimei
  QVERIFY(d.c.scrolling());
  QCoreApplication::processEvents();
  QVERIFY(ranInside);
}

void tst_ChimeiCtl_B::scrollTiming_data() {
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("wait");
  QTest::addColumn<int>("at");  // ms after SetChimei
  QTest::addColumn<int>("top");
  // Canvas 224 tall in a 192 window: the wrap comes when top + 224 <= -192.
  QTest::newRow("in the first wait") << 200 << 1500 << 1499 << 192;
  QTest::newRow("wait just over") << 200 << 1500 << 1500 << 192;
  QTest::newRow("10 ms: 20 steps of 1 px") << 200 << 1500 << 1510 << 172;
  QTest::newRow("speed 5 accumulates 0.025 px") << 5 << 1500 << 1600 << 187;
  QTest::newRow("speed 2000: 10 px a step") << 2000 << 1500 << 1505 << 92;
  QTest::newRow("one step before the wrap") << 200 << 1500 << 1803 << -414;
  QTest::newRow("wrap at top -416") << 200 << 1500 << 1804 << 192;
  QTest::newRow("in the next wait") << 200 << 1500 << 3304 << 192;
  QTest::newRow("next pass") << 200 << 1500 << 3314 << 172;
  QTest::newRow("no wait") << 200 << 0 << 10 << 172;
  QTest::newRow("no wait, straight into the next pass") << 200 << 0 << 314 << 172;
}

// The same position whether the timer came every millisecond or once, late (it catches up).
void tst_ChimeiCtl_B::scrollTiming() {
  QFETCH(int, speed);
  QFETCH(int, wait);
  QFETCH(int, at);
  QFETCH(int, top);
  for (bool stepwise : {true, false}) {
    Matrix d;
    d.ms = 1000;
    d.c.setSpeed(int16_t(speed));
    d.c.setScrollStartWait(wait);
    d.c.SetChimei(kSeven);
    if (stepwise)
      for (int t = 1; t < at; ++t) d.to(1000 + t);
    d.to(1000 + at);
    QVERIFY(d.c.scrolling());
    QCOMPARE(d.c.canvasTop(), top);
  }
}

void tst_ChimeiCtl_B::speedReadAtEveryStep() {
  Matrix d;
  d.c.setSpeed(200);
  d.c.setScrollStartWait(100);
  d.c.SetChimei(kSeven);
  d.to(110);
  QCOMPARE(d.c.canvasTop(), 172);
  d.c.setSpeed(400);
  d.to(120);
  QCOMPARE(d.c.canvasTop(), 132);
  d.c.setScrollStartWait(5000);  // the next wait takes the new value
  d.to(256);                     // 272 more steps of 2 px
  QCOMPARE(d.c.canvasTop(), -412);
  d.to(257);  // -416: wrap
  QCOMPARE(d.c.canvasTop(), 192);
  d.to(257 + 4999);
  QCOMPARE(d.c.canvasTop(), 192);
  d.to(257 + 5002);
  QCOMPARE(d.c.canvasTop(), 184);
}

void tst_ChimeiCtl_B::speedZeroBecomesOne() {
  Matrix d;
  d.c.setSpeed(0);
  d.c.SetChimei(kSeven);
  d.to(1499);
  QCOMPARE(d.c.Speed(), int16_t(0));
  d.to(1500);
  QCOMPARE(d.c.Speed(), int16_t(1));
  d.to(1500 + 1000);  // 2000 steps of 1/200 px
  QCOMPARE(d.c.canvasTop(), 182);
}

void tst_ChimeiCtl_B::emptyTextDuringScroll() {
  Matrix d;
  d.c.setSpeed(200);
  d.c.SetChimei(kSeven);
  d.to(1510);
  QCOMPARE(d.c.canvasTop(), 172);

  d.c.SetChimei(QString());
  QVERIFY(dots(d.c.canvas()).isEmpty());
  QCOMPARE(d.c.canvasTop(), 0);
  QVERIFY(d.c.scrolling());  // the scroll goes on moving the empty canvas
  d.to(1520);
  QCOMPARE(d.c.canvasTop(), 152);
  QVERIFY(dots(d.c.canvas()).isEmpty());

  // The next name scrolls normally, from its own wait.
  d.c.SetChimei(kSeven);
  QCOMPARE(d.c.canvasTop(), 192);
  d.to(1520 + 1499);
  QCOMPARE(d.c.canvasTop(), 192);
  d.to(1520 + 1510);
  QCOMPARE(d.c.canvasTop(), 172);
  QCOMPARE(pattern(d.c.canvas(), 0), alone(QStringLiteral("東")));

  // A short name stops the scroll and stands at the top.
  d.c.SetChimei(QStringLiteral("東"));
  QVERIFY(!d.c.scrolling());
  d.to(9000);
  QCOMPARE(d.c.canvasTop(), 0);
  QCOMPARE(pattern(d.c.canvas(), 80), alone(QStringLiteral("東")));
}

// The control shows the canvas at its top, clipped to the viewport and the control, on BackColor.
void tst_ChimeiCtl_B::paintShowsVisiblePart() {
  Matrix d;
  d.c.setSpeed(2000);
  d.c.SetChimei(kSeven);
  d.to(1500 + 10);  // 20 steps of 10 px: top -8
  QCOMPARE(d.c.canvasTop(), -8);
  const QImage shown = d.c.grab().toImage();
  QCOMPARE(shown.size() / shown.devicePixelRatio(), QSize(35, 192));
  const QImage& cv = d.c.canvas();
  int lit = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 35; ++x) {
      const int cy = y + 8;
      const QRgb want = cy < cv.height() ? cv.pixel(x, cy) : colorRef(kBack).rgb();
      if (isDot(cv, x, cy)) ++lit;
      QCOMPARE(shown.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF);
    }
  QVERIFY(lit > 0);
}

void tst_ChimeiCtl_B::timerDrivesScroll() {
  Matrix d;
  d.c.setSpeed(200);
  d.c.setScrollStartWait(0);
  d.c.SetChimei(kSeven);
  d.ms = 10;
  QTRY_COMPARE_WITH_TIMEOUT(d.c.canvasTop(), 172, 2000);
}

void tst_ChimeiCtl_B::shortNameAfterLong_data() {
  QTest::addColumn<QStringList>("before");
  QTest::newRow("seven characters") << QStringList{kSeven};
  QTest::newRow("through an empty text") << QStringList{kSeven, QString()};
  QTest::newRow("while the long name scrolls") << QStringList{kSeven, QStringLiteral("scroll")};
}

// A short name after a long one: the canvas is the background everywhere but the short name's
// dots, on the canvas and on the screen, as on a control that never showed the long name.
void tst_ChimeiCtl_B::shortNameAfterLong() {
  QFETCH(QStringList, before);
  Matrix d;
  d.c.setSpeed(2000);
  for (const QString& name : before) {
    if (name == QStringLiteral("scroll")) {
      d.to(1500 + 20);  // the long name fills the window
      continue;
    }
    d.c.SetChimei(name);
  }
  d.c.SetChimei(QStringLiteral("東"));
  Matrix fresh;
  fresh.c.SetChimei(QStringLiteral("東"));
  const QList<QPoint> want = dots(fresh.c.canvas());
  QVERIFY(!want.isEmpty());
  for (const QImage& im : {d.c.canvas(), d.c.grab().toImage()}) {
    QCOMPARE(dots(im), want);
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < std::min(35, im.width()); ++x)
        if (!isDot(im, x, y))
          QVERIFY2((im.pixel(x, y) & 0xFFFFFF) == (colorRef(kBack).rgb() & 0xFFFFFF),
                   qPrintable(QStringLiteral("not the background at %1,%2").arg(x).arg(y)));
  }
}

void tst_ChimeiCtl_B::nameAfterName_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<int>("fontMode");
  QTest::newRow("another name of the same length") << kSeven << QStringLiteral("市役所前循環線") << 0;
  QTest::newRow("the same name in another face") << kSeven << kSeven << 1;
  QTest::newRow("a short name in another face") << QStringLiteral("東") << QStringLiteral("東") << 1;
}

// The next name, or the same one after the face changed, shows exactly what a control that never
// showed the first one shows, also when the first had been drawn while it scrolled.
void tst_ChimeiCtl_B::nameAfterName() {
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(int, fontMode);
  Matrix d;
  d.c.setSpeed(2000);
  d.c.SetChimei(first);
  d.to(1500 + 20);
  QVERIFY(!dots(d.c.grab().toImage()).isEmpty());
  d.c.setFontMode(int16_t(fontMode));
  d.c.SetChimei(second);
  d.to(1500 + 40);
  Matrix fresh;
  fresh.c.setSpeed(2000);
  fresh.c.setFontMode(int16_t(fontMode));
  fresh.c.SetChimei(second);
  fresh.to(20);
  QCOMPARE(d.c.canvasTop(), fresh.c.canvasTop());
  QCOMPARE(dots(d.c.canvas()), dots(fresh.c.canvas()));
  QCOMPARE(dots(d.c.grab().toImage()), dots(fresh.c.grab().toImage()));
}

// A name of 10 000 characters scrolls like any long one: when its last cells reach the window, the
// window shows exactly those characters in their places.
void tst_ChimeiCtl_B::tenThousandCharacters() {
  QString name;
  for (int k = 0; k < 10000; ++k) name += kSeven.at(k % 7);
  Matrix d;
  d.c.setSpeed(2000);  // 10 px a step
  d.c.setScrollStartWait(0);
  d.c.SetChimei(name);
  QVERIFY(d.c.scrolling());
  d.to(16000);  // 32 000 steps: top 192 - 320 000, so cell 9995 stands at the window's top
  QCOMPARE(d.c.canvasTop(), 192 - 320000);
  const QImage shown = d.c.grab().toImage();
  for (int k = 9995; k <= 10000; ++k) {
    const int y = d.c.canvasTop() + (k - 1) * 32;
    QVERIFY2(pattern(shown, y) == alone(name.mid(k - 1, 1)), qPrintable(QStringLiteral("cell %1").arg(k)));
  }
  d.to(16000 + 12);  // 240 px further: the name has left, the window stays empty before the wrap
  QVERIFY(d.c.canvasTop() > -320000 - 192);
  QVERIFY(uniform(d.c.grab().toImage(), kBack));
}

QTEST_MAIN(tst_ChimeiCtl_B)
#include "tst_ChimeiCtl_B.moc"
