// Tests of the digit cell and its settings dialog: what the face shows is decoded from its pixels,
// by sampling the pixel of every segment that M_Degit::segmentCentre names, and again through the
// segments found in the pixels themselves, by their places in each cell (decodeByRegions through the
// lamp-test face, decodeFromPicture from the face alone), so swapped or mirrored segments fail.
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "board/M_Degit.h"
#include "board/Segments.h"
#include "common/ModalWatchdog.h"
#include "common/SegmentReader.h"
#include "platform/Controls.h"
#include "platform/TZP4Res.h"

using Profile = M_Degit::Profile;

namespace {

QRgb rgbOf(uint32_t ref) { return colorRef(ref).rgb(); }

// One character per cell: the lit digit, '.' for a cell that is all dim, '#' for a segment pixel
// that is neither lit nor dim, '?' for a lit pattern that is no character of the table.
QString decode(const M_Degit& d) {
  const QImage& f = d.face();
  const QRgb lit = rgbOf(d.DegitForeColor()), dim = rgbOf(d.BaseForeColor());
  QString out;
  for (int k = 0; k < d.Keta(); ++k) {
    uint8_t bits = 0;
    bool bad = false;
    for (int s = 0; s < seg::Count; ++s) {
      const QRgb c = f.pixel(M_Degit::segmentCentre(d.DegitStyle(), d.DegitSize(), d.profile(), k, s));
      if (c == lit)
        bits |= seg::bit(s);
      else if (c != dim)
        bad = true;
    }
    out += bad ? QChar('#') : bits == 0 ? QChar('.') : QChar(seg::charOf(bits));
  }
  return out;
}

// Sets the profile for the controls made inside one scope.
struct ProfileScope {
  explicit ProfileScope(Profile p) { M_Degit::setDefaultProfile(p); }
  ~ProfileScope() { M_Degit::setDefaultProfile(Profile::Modern); }
};

bool allPixels(const QImage& img, QRgb c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != c) return false;
  return true;
}

// Pixels of colour c, as points.
std::set<std::pair<int, int>> pixelsOf(const QImage& img, QRgb c) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == c) out.insert({x, y});
  return out;
}

// Number of 4-connected groups among the points.
int groups(std::set<std::pair<int, int>> pts) {
  int n = 0;
  while (!pts.empty()) {
    ++n;
    std::vector<std::pair<int, int>> stack{*pts.begin()};
    pts.erase(pts.begin());
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      for (const auto& q : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
        if (pts.erase(q)) stack.push_back(q);
    }
  }
  return n;
}

// A second reading of the face that owes nothing to the control's geometry or its segment table
// (segread, shared with the board readers). The segments are found in the lamp-test face of the same
// design: its lit pixels fall into seven separate regions per cell, each named by its place
// in the cell's box (the face split into its digit count), and all seven names must be there once.
// A digit is then read by which regions are wholly lit, through segread's hand-written table.
struct Region {
  char name;  // 'a'..'g': top, upper right, lower right, bottom, lower left, upper left, middle
  std::vector<QPoint> px;
};
std::vector<std::vector<Region>> lampRegions(const QImage& lamp, QRgb lit, int keta) {
  std::vector<std::vector<Region>> cells;
  const int cellW = lamp.width() / keta;
  for (int k = 0; k < keta; ++k) {
    const QRect box(k * cellW, 0, cellW, lamp.height());
    std::vector<Region> cell;
    QString names;
    for (const segread::Region& r : segread::regions(lamp, box, [lit](QRgb c) { return c == lit; })) {
      cell.push_back({segread::segmentOf(r, box), r.px});
      names += QLatin1Char(cell.back().name);
    }
    std::sort(names.begin(), names.end());
    if (names != QLatin1String("abcdefg")) return {};
    cells.push_back(std::move(cell));
  }
  return cells;
}
// The face of d read through the regions of its design's lamp-test face: one character per cell,
// '.' for all dim, '#' for a region neither wholly lit nor wholly dim, '?' for no character.
QString decodeByRegions(const M_Degit& d) {
  M_Degit lamp;
  lamp.ReadProperties(d.WriteProperties());
  lamp.setKeta(d.Keta());
  lamp.setDegitStyle(d.DegitStyle());
  lamp.setDegitSize(d.DegitSize());
  lamp.ResetDegit(true);
  const QRgb lit = rgbOf(d.DegitForeColor()), dim = rgbOf(d.BaseForeColor());
  const auto cells = lampRegions(lamp.face(), rgbOf(lamp.DegitForeColor()), d.Keta());
  if (int(cells.size()) != d.Keta()) return QStringLiteral("cells: %1").arg(cells.size());
  QString out;
  for (const auto& cell : cells) {
    QString on;
    bool bad = false;
    for (char name : {'a', 'b', 'c', 'd', 'e', 'f', 'g'})
      for (const Region& r : cell)
        if (r.name == name) {
          int n = 0;
          for (const QPoint& p : r.px) n += d.face().pixel(p) == lit;
          if (n == int(r.px.size()))
            on += QLatin1Char(name);
          else if (n != 0)
            bad = true;
          for (const QPoint& p : r.px)
            if (d.face().pixel(p) != lit && d.face().pixel(p) != dim) bad = true;
        }
    const QChar c = segread::charOf(on);
    out += bad ? QChar('#') : c == ' ' ? QChar('.') : c;
  }
  return out;
}
// The face of d read from its own pixels alone, as the board readers read a screenshot: '.' for a
// dark cell, '#' for lit pixels that are no segments, '?' for segments that are no character.
QString decodeFromPicture(const M_Degit& d) {
  const QRgb lit = rgbOf(d.DegitForeColor());
  return segread::readRow(d.face(), d.face().rect(), d.Keta(), [lit](QRgb c) { return c == lit; })
      .replace(QLatin1Char(' '), QLatin1Char('.'));
}

struct Design {
  int style, size;
  Profile profile;
};
std::vector<Design> allDesigns() {
  std::vector<Design> v;
  for (Profile p : {Profile::Modern, Profile::Legacy})
    for (int style = 0; style < 3; ++style)
      for (int size = 0; size < 4; ++size) v.push_back({style, size, p});
  return v;
}
QByteArray nameOf(const Design& d) {
  return QByteArray("style ") + QByteArray::number(d.style) + " size " + QByteArray::number(d.size) +
         (d.profile == Profile::Modern ? " modern" : " legacy");
}

// Runs f once the modal dialog that the caller is about to open is up.
void whenDialogOpens(std::function<void(QDialog*)> f) {
  QTimer::singleShot(0, [f] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg) {
      f(dlg);
    } else {
      // Never leave a test hanging in a modal loop.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
  });
}

}  // namespace

class tst_M_Degit : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;  // a dialog left open fails the test instead of hanging it

 private slots:
  void segmentTable();
  void creation();
  void rules_data();
  void rules();
  void everyDesignDrawsEveryCharacter();
  void designsAreSeparatedAndAligned();
  void setterReadBack_data();
  void setterReadBack();
  void sizes_data();
  void sizes();
  void rulesWaitForNextRedraw_data();
  void rulesWaitForNextRedraw();
  void colours();
  void onlyChangesArePainted_data();
  void onlyChangesArePainted();
  void resetDegit();
  void storedProperties();
  void rawValuesAreDrawnSafely();
  void showSetDlg_data();
  void showSetDlg();
  void dialogWithoutOwner();
  void doubleClick_data();
  void doubleClick();
};

void tst_M_Degit::segmentTable() {
  static_assert(seg::segmentsOf(u'8') == 0x7F);
  static_assert(seg::segmentsOf(u' ') == 0 && seg::segmentsOf(u'A') == 0 && seg::segmentsOf(u'.') == 0);
  static_assert(seg::segmentsOf(u'-') == seg::bit(seg::G));
  // Every character of the table has a pattern of its own, so a face decodes without doubt.
  const QString chars = QStringLiteral("0123456789-");
  for (QChar c : chars) QCOMPARE(QChar(seg::charOf(seg::segmentsOf(c.unicode()))), c);
  QCOMPARE(seg::charOf(seg::bit(seg::A) | seg::bit(seg::D)), '?');
}

void tst_M_Degit::creation() {
  M_Degit d;
  QCOMPARE(d.size(), QSize(52, 20));
  QCOMPARE(d.face().size(), QSize(52, 20));
  QVERIFY(allPixels(d.face(), rgbOf(0x808080)));  // plain background: nothing drawn yet
  QCOMPARE(d.BaseForeColor(), 0x969696u);
  QCOMPARE(d.DegitForeColor(), 0x72D2F8u);
  QCOMPARE(d.BackColor(), 0x808080u);
  QCOMPARE(d.Keta(), int16_t(4));
  QCOMPARE(d.FillZero(), int16_t(0));
  QCOMPARE(d.ZeroMode(), int16_t(0));
  QCOMPARE(d.Shift(), int16_t(0));
  QCOMPARE(d.DegitSize(), int16_t(0));
  QCOMPARE(d.DegitStyle(), int16_t(0));
  QCOMPARE(d.Value().typeId(), int(QMetaType::Int));
  QCOMPARE(d.Value().toInt(), 0);
  QVERIFY(d.UserSet());
  QCOMPARE(d.profile(), Profile::Modern);
  QVERIFY(d.WriteProperties().isEmpty());
}

void tst_M_Degit::rules_data() {
  QTest::addColumn<int>("keta");
  QTest::addColumn<int>("zeroMode");
  QTest::addColumn<int>("fillZero");
  QTest::addColumn<int>("shift");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("shown");
  const QVariant empty(QString{}), blank(QStringLiteral(" "));
  QTest::newRow("120 in 4") << 4 << 0 << 0 << 0 << QVariant(120) << ".120";
  QTest::newRow("12345 in 4") << 4 << 0 << 0 << 0 << QVariant(12345) << "2345";
  QTest::newRow("mode 0, 0") << 4 << 0 << 0 << 0 << QVariant(0) << "....";
  QTest::newRow("mode 0, -1") << 4 << 0 << 0 << 0 << QVariant(-1) << "..-1";
  QTest::newRow("mode 0, empty") << 4 << 0 << 0 << 0 << empty << "....";
  QTest::newRow("mode 0, blank") << 4 << 0 << 0 << 0 << blank << "....";
  QTest::newRow("mode 1, 0") << 4 << 1 << 0 << 0 << QVariant(0) << "...0";
  QTest::newRow("mode 1, -1") << 4 << 1 << 0 << 0 << QVariant(-1) << "..-1";
  QTest::newRow("mode 1, empty") << 4 << 1 << 0 << 0 << empty << "...0";
  QTest::newRow("mode 1, blank") << 4 << 1 << 0 << 0 << blank << "....";
  QTest::newRow("mode 2, 0") << 4 << 2 << 0 << 0 << QVariant(0) << "....";
  QTest::newRow("mode 2, -1") << 4 << 2 << 0 << 0 << QVariant(-1) << "...0";
  QTest::newRow("mode 2, empty") << 4 << 2 << 0 << 0 << empty << "....";
  QTest::newRow("mode 2, blank") << 4 << 2 << 0 << 0 << blank << "....";
  QTest::newRow("mode 3, 0") << 4 << 3 << 0 << 0 << QVariant(0) << "...0";
  QTest::newRow("mode 3, -1") << 4 << 3 << 0 << 0 << QVariant(-1) << "...0";
  QTest::newRow("mode 3, empty") << 4 << 3 << 0 << 0 << empty << "...0";
  QTest::newRow("mode 3, blank") << 4 << 3 << 0 << 0 << blank << "....";
  QTest::newRow("mode 1, 0.0 is the number 0") << 4 << 1 << 0 << 0 << QVariant(0.0) << "...0";
  QTest::newRow("mode 3, -1.0 is the number -1") << 4 << 3 << 0 << 0 << QVariant(-1.0) << "...0";
  QTest::newRow("mode 0, the text 0 is a text") << 4 << 0 << 0 << 0 << QVariant(QStringLiteral("0")) << "...0";
  QTest::newRow("mode 2, the text -1 is a text") << 4 << 2 << 0 << 0 << QVariant(QStringLiteral("-1")) << "..-1";
  QTest::newRow("fill 3, 7") << 4 << 0 << 3 << 0 << QVariant(7) << ".007";
  QTest::newRow("fill 3, text 00012") << 4 << 0 << 3 << 0 << QVariant(QStringLiteral("00012")) << ".012";
  QTest::newRow("fill 3, -7") << 4 << 0 << 3 << 0 << QVariant(-7) << "-007";
  QTest::newRow("fill 4, text 12.5") << 4 << 0 << 4 << 0 << QVariant(QStringLiteral("12.5")) << "12.5";
  QTest::newRow("fill 3, other text untouched") << 4 << 0 << 3 << 0 << QVariant(QStringLiteral("7A")) << "..7.";
  QTest::newRow("fill 3, mode 1 fills the 0") << 4 << 1 << 3 << 0 << QVariant(0) << ".000";
  QTest::newRow("fill 3, blank untouched") << 4 << 0 << 3 << 0 << blank << "....";
  QTest::newRow("shift 1, 120") << 4 << 0 << 0 << 1 << QVariant(120) << "120.";
  QTest::newRow("shift 1, fill 3, 7") << 4 << 0 << 3 << 1 << QVariant(7) << "007.";
  QTest::newRow("text 00012 in 4") << 4 << 0 << 0 << 0 << QVariant(QStringLiteral("00012")) << "0012";
  QTest::newRow("12.5 in 4, the point lights nothing") << 4 << 0 << 0 << 0 << QVariant(12.5) << "12.5";
  QTest::newRow("letters light nothing") << 4 << 0 << 0 << 0 << QVariant(QStringLiteral("1A2")) << ".1.2";
  QTest::newRow("one cell") << 1 << 0 << 0 << 0 << QVariant(95) << "5";
  QTest::newRow("15 cells") << 15 << 0 << 0 << 0 << QVariant(QStringLiteral("-1234567890")) << "....-1234567890";
}

void tst_M_Degit::rules() {
  QFETCH(int, keta);
  QFETCH(int, zeroMode);
  QFETCH(int, fillZero);
  QFETCH(int, shift);
  QFETCH(QVariant, value);
  QFETCH(QString, shown);
  // The rules hold in every design, size and profile alike.
  for (const Design& g : allDesigns()) {
    ProfileScope scope(g.profile);
    M_Degit d;
    d.setKeta(int16_t(keta));
    d.setDegitStyle(int16_t(g.style));
    d.setDegitSize(int16_t(g.size));
    d.setZeroMode(int16_t(zeroMode));
    d.setFillZero(int16_t(fillZero));
    d.setShift(int16_t(shift));
    d.setValue(value);
    if (decode(d) != shown || decodeFromPicture(d) != shown) qWarning() << nameOf(g);
    QCOMPARE(decode(d), shown);
    QCOMPARE(decodeFromPicture(d), shown);
    QCOMPARE(d.Value(), value);  // the value is kept as given, the rules only change what shows
  }
}

void tst_M_Degit::everyDesignDrawsEveryCharacter() {
  for (const Design& g : allDesigns()) {
    ProfileScope scope(g.profile);
    M_Degit d;
    d.setKeta(11);
    d.setDegitStyle(int16_t(g.style));
    d.setDegitSize(int16_t(g.size));
    d.setValue(QStringLiteral("-0123456789"));
    if (decode(d) != "-0123456789") qWarning() << nameOf(g);
    QCOMPARE(decode(d), QStringLiteral("-0123456789"));
    if (decodeByRegions(d) != "-0123456789") qWarning() << nameOf(g);
    QCOMPARE(decodeByRegions(d), QStringLiteral("-0123456789"));
    if (decodeFromPicture(d) != "-0123456789") qWarning() << nameOf(g);
    QCOMPARE(decodeFromPicture(d), QStringLiteral("-0123456789"));
  }
}

void tst_M_Degit::designsAreSeparatedAndAligned() {
  const QRgb back = rgbOf(0x808080), dim = rgbOf(0x969696), lit = rgbOf(0x72D2F8);
  std::map<std::pair<int, int>, size_t> modernInk;
  for (const Design& g : allDesigns()) {
    ProfileScope scope(g.profile);
    M_Degit d;
    d.setKeta(3);
    d.setDegitStyle(int16_t(g.style));
    d.setDegitSize(int16_t(g.size));
    d.ResetDegit(false);
    const auto dimRow = pixelsOf(d.face(), dim);
    d.ResetDegit(true);
    const QImage& f = d.face();
    const auto litRow = pixelsOf(f, lit);
    // Crisp: only the three colours, no blended edge pixels; the lit row covers the dim row exactly.
    QCOMPARE(pixelsOf(f, back).size() + litRow.size(), size_t(f.width()) * f.height());
    QCOMPARE(litRow, dimRow);
    const int cellW = M_Degit::cellSize(g.size).width();
    for (int k = 0; k < 3; ++k) {
      std::set<std::pair<int, int>> cell;
      for (const auto& p : litRow)
        if (p.first >= k * cellW && p.first < (k + 1) * cellW) cell.insert(p);
      // Seven separate segments, none touching another, and each holds its sampling pixel.
      QCOMPARE(groups(cell), 7);
      for (int s = 0; s < seg::Count; ++s) {
        const QPoint c = M_Degit::segmentCentre(g.style, g.size, g.profile, k, s);
        QVERIFY(cell.count({c.x(), c.y()}));
      }
    }
    // Bold is a thicker stroke than the old profile's regular weight.
    if (g.profile == Profile::Modern)
      modernInk[{g.style, g.size}] = litRow.size();
    else
      QVERIFY2(litRow.size() < modernInk[std::pair(g.style, g.size)], nameOf(g));
  }
}

void tst_M_Degit::setterReadBack_data() {
  QTest::addColumn<QString>("property");
  QTest::addColumn<int>("input");
  QTest::addColumn<int>("readBack");
  QTest::newRow("FillZero 9") << "FillZero" << 9 << 4;
  QTest::newRow("FillZero 4") << "FillZero" << 4 << 4;
  QTest::newRow("FillZero -2 has no lower bound") << "FillZero" << -2 << -2;
  QTest::newRow("Shift 7") << "Shift" << 7 << 3;
  QTest::newRow("Shift 3") << "Shift" << 3 << 3;
  QTest::newRow("Shift -2") << "Shift" << -2 << 0;
  QTest::newRow("ZeroMode 4") << "ZeroMode" << 4 << 0;
  QTest::newRow("ZeroMode 3") << "ZeroMode" << 3 << 3;
  QTest::newRow("ZeroMode -1 kept") << "ZeroMode" << -1 << -1;
  QTest::newRow("Keta 0") << "Keta" << 0 << 4;
  QTest::newRow("Keta 16") << "Keta" << 16 << 4;
  QTest::newRow("Keta -3") << "Keta" << -3 << 4;
  QTest::newRow("Keta 15") << "Keta" << 15 << 15;
  QTest::newRow("Keta 1") << "Keta" << 1 << 1;
  QTest::newRow("DegitSize 5") << "DegitSize" << 5 << 0;
  QTest::newRow("DegitSize -1") << "DegitSize" << -1 << 0;
  QTest::newRow("DegitSize 3") << "DegitSize" << 3 << 3;
  QTest::newRow("DegitStyle 7 kept") << "DegitStyle" << 7 << 7;
}

void tst_M_Degit::setterReadBack() {
  QFETCH(QString, property);
  QFETCH(int, input);
  QFETCH(int, readBack);
  M_Degit d;
  const auto v = int16_t(input);
  int got = 0;
  if (property == "FillZero") d.setFillZero(v), got = d.FillZero();
  if (property == "Shift") d.setShift(v), got = d.Shift();
  if (property == "ZeroMode") d.setZeroMode(v), got = d.ZeroMode();
  if (property == "Keta") d.setKeta(v), got = d.Keta();
  if (property == "DegitSize") d.setDegitSize(v), got = d.DegitSize();
  if (property == "DegitStyle") d.setDegitStyle(v), got = d.DegitStyle();
  QCOMPARE(got, readBack);
}

void tst_M_Degit::sizes_data() {
  QTest::addColumn<int>("keta");
  QTest::addColumn<int>("degitSize");
  QTest::addColumn<QSize>("size");
  QTest::newRow("Keta 2, size 1: 510 x 390 twips") << 2 << 1 << QSize(tw(510), tw(390));
  QTest::newRow("Keta 0 becomes 4") << 0 << 0 << QSize(52, 20);
  QTest::newRow("Keta 16 becomes 4") << 16 << 0 << QSize(52, 20);
  QTest::newRow("Keta 15") << 15 << 0 << QSize(195, 20);
  QTest::newRow("size 5 is class 0") << 4 << 5 << QSize(52, 20);
  QTest::newRow("size 2") << 4 << 2 << QSize(76, 29);
  QTest::newRow("size 3") << 3 << 3 << QSize(33, 15);
}

void tst_M_Degit::sizes() {
  QFETCH(int, keta);
  QFETCH(int, degitSize);
  QFETCH(QSize, size);
  QCOMPARE(size.width() % M_Degit::cellSize(degitSize).width(), 0);
  // Either order of the two setters gives the same control, and the face follows it.
  for (bool ketaFirst : {true, false}) {
    M_Degit d;
    if (ketaFirst) d.setKeta(int16_t(keta));
    d.setDegitSize(int16_t(degitSize));
    if (!ketaFirst) d.setKeta(int16_t(keta));
    QCOMPARE(d.size(), size);
    QCOMPARE(d.face().size(), size);
    QCOMPARE(decode(d), QString(d.Keta(), QChar('.')));  // the number 0 under zero mode 0: all dim
  }
}

void tst_M_Degit::rulesWaitForNextRedraw_data() {
  QTest::addColumn<QString>("property");
  QTest::addColumn<int>("input");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("FillZero") << "FillZero" << 3 << QVariant(7) << "...7"
                            << ".007";
  QTest::newRow("ZeroMode") << "ZeroMode" << 1 << QVariant(0) << "...."
                            << "...0";
  QTest::newRow("Shift") << "Shift" << 1 << QVariant(7) << "...7"
                         << "..7.";
}

void tst_M_Degit::rulesWaitForNextRedraw() {
  QFETCH(QString, property);
  QFETCH(int, input);
  QFETCH(QVariant, value);
  QFETCH(QString, before);
  QFETCH(QString, after);
  M_Degit d;
  d.setValue(value);
  QCOMPARE(decode(d), before);
  const QImage drawn = d.face().copy();
  if (property == "FillZero") d.setFillZero(int16_t(input));
  if (property == "ZeroMode") d.setZeroMode(int16_t(input));
  if (property == "Shift") d.setShift(int16_t(input));
  QCOMPARE(d.face(), drawn);
  d.setValue(value);
  QCOMPARE(decode(d), after);
}

void tst_M_Degit::colours() {
  M_Degit d;
  d.setValue(8);
  const QPoint litPixel = M_Degit::segmentCentre(0, 0, Profile::Modern, 3, seg::A);
  const QPoint dimPixel = M_Degit::segmentCentre(0, 0, Profile::Modern, 0, seg::A);
  d.setDegitForeColor(rgbRef(255, 0, 0));
  QCOMPARE(d.face().pixel(litPixel), qRgb(255, 0, 0));
  d.setBaseForeColor(rgbRef(0, 0, 255));
  QCOMPARE(d.face().pixel(dimPixel), qRgb(0, 0, 255));
  QCOMPARE(d.face().pixel(litPixel), qRgb(255, 0, 0));
  d.setBackColor(rgbRef(0, 255, 0));
  QCOMPARE(d.face().pixel(0, 0), qRgb(0, 255, 0));
  QCOMPARE(d.face().pixel(d.width() - 1, d.height() - 1), qRgb(0, 255, 0));
  QCOMPARE(decode(d), QStringLiteral("...8"));
  QCOMPARE(d.BackColor(), rgbRef(0, 255, 0));
}

void tst_M_Degit::onlyChangesArePainted_data() {
  QTest::addColumn<std::function<void(M_Degit&)>>("change");
  QTest::addColumn<bool>("painted");
  QTest::addColumn<QString>("shows");
  using F = std::function<void(M_Degit&)>;
  QTest::newRow("same value") << F([](M_Degit& d) { d.setValue(120); }) << false << ".120";
  QTest::newRow("same value as text") << F([](M_Degit& d) { d.setValue(QStringLiteral("120")); }) << false << ".120";
  QTest::newRow("other value") << F([](M_Degit& d) { d.setValue(130); }) << true << ".130";
  QTest::newRow("zero filling, then a redraw") << F([](M_Degit& d) {
    d.setFillZero(4);
    d.setValue(120);
  }) << true << "0120";
  QTest::newRow("lit colour") << F([](M_Degit& d) { d.setDegitForeColor(rgbRef(255, 0, 0)); }) << true << ".120";
  QTest::newRow("dim colour") << F([](M_Degit& d) { d.setBaseForeColor(rgbRef(0, 0, 255)); }) << true << ".120";
  QTest::newRow("same colours") << F([](M_Degit& d) {
    d.setColours(d.BackColor(), d.BaseForeColor(), d.DegitForeColor());
  }) << false << ".120";
  QTest::newRow("more cells") << F([](M_Degit& d) { d.setKeta(5); }) << true << "..120";
}

// A step sets every cell; only a cell whose face changes is painted again.
void tst_M_Degit::onlyChangesArePainted() {
  QFETCH(std::function<void(M_Degit&)>, change);
  QFETCH(bool, painted);
  QFETCH(QString, shows);
  struct Counter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  M_Degit d;
  d.setValue(120);
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  QCoreApplication::processEvents();
  d.installEventFilter(&counter);
  change(d);
  QCoreApplication::processEvents();
  QCOMPARE(counter.paints > 0, painted);
  QCOMPARE(decode(d), shows);
}

void tst_M_Degit::resetDegit() {
  M_Degit d;
  d.setKeta(4);
  d.setShift(2);
  d.setZeroMode(0);
  d.setFillZero(3);
  d.setValue(120);
  d.ResetDegit(true);
  QCOMPARE(decode(d), QStringLiteral("8888"));  // the lamp test lights every cell, whatever the rules
  QCOMPARE(d.Shift(), int16_t(2));
  QCOMPARE(d.ZeroMode(), int16_t(0));
  QCOMPARE(d.FillZero(), int16_t(3));
  QCOMPARE(d.Value(), QVariant(QStringLiteral("8888")));
  d.ResetDegit(false);
  QCOMPARE(decode(d), QStringLiteral("...."));
  QCOMPARE(d.Value(), QVariant(QString()));
  QCOMPARE(d.Value().typeId(), int(QMetaType::QString));
  // The rules come back through their setters, so a raw layout value is normalised on the way.
  d.ReadProperties({{"ZeroMode", 7}, {"Shift", 9}});
  d.ResetDegit(true);
  QCOMPARE(d.ZeroMode(), int16_t(0));
  QCOMPARE(d.Shift(), int16_t(3));
}

void tst_M_Degit::storedProperties() {
  M_Degit a;
  a.setBaseForeColor(0x111111);
  a.setDegitForeColor(0x222222);
  a.setBackColor(0x333333);
  a.setKeta(6);
  a.setDegitSize(2);
  a.setDegitStyle(1);
  a.setZeroMode(3);
  a.setShift(1);
  a.setFillZero(2);
  a.setValue(QStringLiteral("123"));
  a.setUserSet(false);
  const QVariantMap bag = a.WriteProperties();
  QCOMPARE(QStringList(bag.keys()),
           QStringList({"BackColor", "BaseForeColor", "DegitForeColor", "DegitSize", "DegitStyle", "FillZero", "Keta",
                        "Shift", "UserSet", "Value", "ZeroMode"}));
  M_Degit b;
  b.ReadProperties(bag);
  QCOMPARE(b.WriteProperties(), bag);
  QCOMPARE(b.Value(), QVariant(QStringLiteral("123")));
  // Reading resizes and redraws nothing: the face stays plain background at the creation size.
  QCOMPARE(b.size(), QSize(52, 20));
  QVERIFY(allPixels(b.face(), rgbOf(0x808080)));

  // Only what differs from a default is stored; the text "0" is not the number 0.
  M_Degit c;
  c.setValue(0.0);
  c.setKeta(4);
  QVERIFY(c.WriteProperties().isEmpty());
  c.setValue(QStringLiteral("0"));
  QCOMPARE(c.WriteProperties(), QVariantMap({{"Value", QStringLiteral("0")}}));

  // Values the setters would refuse are taken as stored.
  M_Degit r;
  r.ReadProperties({{"Keta", 0}, {"ZeroMode", 7}, {"Shift", -3}, {"FillZero", 99}, {"DegitSize", 9}});
  QCOMPARE(r.Keta(), int16_t(0));
  QCOMPARE(r.ZeroMode(), int16_t(7));
  QCOMPARE(r.Shift(), int16_t(-3));
  QCOMPARE(r.FillZero(), int16_t(99));
  QCOMPARE(r.DegitSize(), int16_t(9));
  QCOMPARE(r.size(), QSize(52, 20));
}

void tst_M_Degit::rawValuesAreDrawnSafely() {
  // Keta 0 from a layout: a redraw paints only the background.
  M_Degit none;
  none.ReadProperties({{"Keta", 0}});
  none.setValue(5);
  QVERIFY(allPixels(none.face(), rgbOf(0x808080)));
  // A digit count far wider than the control draws what fits, the value still ending at the right.
  M_Degit wide;
  wide.ReadProperties({{"Keta", 30000}});
  wide.setValue(QStringLiteral("98765"));
  QCOMPARE(wide.face().size(), QSize(52, 20));
  M_Degit four;
  four.setValue(QStringLiteral("8765"));
  QCOMPARE(wide.face(), four.face());
  // A negative fill count fills nothing; a negative shift adds no blanks; an unknown mode changes nothing.
  M_Degit neg;
  neg.ReadProperties({{"FillZero", -2}, {"Shift", -3}, {"ZeroMode", 7}});
  neg.setValue(0);
  QCOMPARE(decode(neg), QStringLiteral("...0"));
  // Shift larger than the cells leaves every cell dim.
  neg.ReadProperties({{"Shift", 40}});
  neg.setValue(99);
  QCOMPARE(decode(neg), QStringLiteral("...."));
}

void tst_M_Degit::showSetDlg_data() {
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<int>("pickMode");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("zeroMode");
  QTest::addColumn<int>("shift");
  QTest::addColumn<int>("fillZero");
  QTest::addColumn<QString>("shown");
  // The cell starts from raw layout values (mode 7, shift -3, fill 9) and the value 7, not yet drawn.
  QTest::newRow("OK") << true << 2 << 1 << 2 << 1 << 3 << "007.";
  // No mode chosen: the unknown mode goes back and is stored raw (the setter would make it 0).
  QTest::newRow("OK, mode untouched") << true << -1 << 1 << 7 << 1 << 3 << "007.";
  // Cancel hands back the cell's own raw values, whatever was chosen: 7 zero-filled to nine digits and
  // no shift leaves the last four digits in the four cells.
  QTest::newRow("cancel") << false << 2 << 0 << 7 << -3 << 9 << "0007";
  QTest::newRow("cancel, mode untouched") << false << -1 << 0 << 7 << -3 << 9 << "0007";
}

void tst_M_Degit::showSetDlg() {
  QFETCH(bool, confirm);
  QFETCH(int, pickMode);
  QFETCH(int, result);
  QFETCH(int, zeroMode);
  QFETCH(int, shift);
  QFETCH(int, fillZero);
  QFETCH(QString, shown);
  M_Degit d;
  d.ReadProperties({{"ZeroMode", 7}, {"Shift", -3}, {"FillZero", 9}, {"Value", 7}});
  QVERIFY(allPixels(d.face(), rgbOf(0x808080)));

  QString title;
  int shiftMax = -1, fillMax = -1, checkedModes = -1;
  QStringList modeTexts, buttonTexts;
  whenDialogOpens([&](QDialog* dlg) {
    title = dlg->windowTitle();
    auto* spnShift = dlg->findChild<QSpinBox*>("spnShift");
    auto* spnFillZero = dlg->findChild<QSpinBox*>("spnFillZero");
    shiftMax = spnShift->maximum();
    fillMax = spnFillZero->maximum();
    checkedModes = 0;
    for (int i = 0; i < 4; ++i) {
      auto* o = dlg->findChild<QRadioButton*>(QStringLiteral("optZeroMode%1").arg(i));
      modeTexts << o->text();
      checkedModes += o->isChecked();
    }
    buttonTexts << dlg->findChild<QPushButton*>("cmdOK")->text() << dlg->findChild<QPushButton*>("cmdCancel")->text();
    // The operator's choices, made in both cases; only OK confirms them.
    if (pickMode >= 0) dlg->findChild<QRadioButton*>(QStringLiteral("optZeroMode%1").arg(pickMode))->click();
    spnShift->setValue(1);
    spnFillZero->setValue(3);
    dlg->findChild<QPushButton*>(confirm ? "cmdOK" : "cmdCancel")->click();
  });
  QCOMPARE(d.ShowSetDlg(), result);

  QVERIFY(!title.isEmpty());
  QCOMPARE(shiftMax, 3);      // 0 .. Keta - 1
  QCOMPARE(fillMax, 4);       // 0 .. Keta
  QCOMPARE(checkedModes, 0);  // mode 7 is none of the four
  QCOMPARE(modeTexts.size(), 4);
  for (int i = 0; i < 4; ++i) QVERIFY(modeTexts[i].startsWith(QString::number(i)) && modeTexts[i].size() > 8);
  QCOMPARE(buttonTexts, QStringList({"OK", QStringLiteral("キャンセル")}));
  QCOMPARE(d.ZeroMode(), int16_t(zeroMode));
  QCOMPARE(d.Shift(), int16_t(shift));
  QCOMPARE(d.FillZero(), int16_t(fillZero));
  QCOMPARE(decode(d), shown);
}

void tst_M_Degit::dialogWithoutOwner() {
  // Seeds in range are shown; a digit count of 1 allows no shift; null outputs are skipped.
  qint16 zm = 1, sh = 0, fz = 1;
  int shiftMax = -1, mode = -1;
  whenDialogOpens([&](QDialog* dlg) {
    shiftMax = dlg->findChild<QSpinBox*>("spnShift")->maximum();
    for (int i = 0; i < 4; ++i)
      if (dlg->findChild<QRadioButton*>(QStringLiteral("optZeroMode%1").arg(i))->isChecked()) mode = i;
    dlg->findChild<QRadioButton*>("optZeroMode3")->click();
    dlg->findChild<QSpinBox*>("spnFillZero")->setValue(0);
    dlg->accept();
  });
  QCOMPARE(Call_dlg100(nullptr, 1, &zm, &sh, &fz), 1);
  QCOMPARE(shiftMax, 0);
  QCOMPARE(mode, 1);
  QCOMPARE(zm, qint16(3));
  QCOMPARE(sh, qint16(0));
  QCOMPARE(fz, qint16(0));

  whenDialogOpens([](QDialog* dlg) { dlg->reject(); });
  QCOMPARE(Call_dlg100(nullptr, 4, nullptr, nullptr, nullptr), 0);
}

void tst_M_Degit::doubleClick_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<int>("emitted");
  QTest::newRow("left") << Qt::LeftButton << 1;
  QTest::newRow("right") << Qt::RightButton << 0;
  QTest::newRow("middle") << Qt::MiddleButton << 0;
}
void tst_M_Degit::doubleClick() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(int, emitted);
  M_Degit d;
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  QSignalSpy spy(&d, &M_Degit::DblClick);
  QTest::mouseDClick(&d, button, {}, QPoint(10, 10));
  QCOMPARE(spy.count(), emitted);
}

QTEST_MAIN(tst_M_Degit)
#include "tst_M_Degit.moc"
