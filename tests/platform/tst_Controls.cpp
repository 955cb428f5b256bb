// The program's own controls: check values 0/1/2 where the operator only ever makes 0 and 1, option
// groups that may show no selection, twips; and where a restored window goes among the screens.
#include <QTest>

#include "platform/Controls.h"
#include "platform/Window.h"

class TestControls : public QObject {
  Q_OBJECT
 private slots:
  void greyIsARestoredValueOnly() {
    QCheckBox box;
    setChk(&box, 2);
    QCOMPARE(chk(&box), 2);
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
      box.click();
      seen << chk(&box);
    }
    QCOMPARE(seen, (QList<int>{1, 0, 1, 0}));
  }

  void optionGroupMayHaveNoSelection() {
    QWidget w;
    auto* a = new OptionButton(QStringLiteral("a"), &w);
    auto* b = new OptionButton(QStringLiteral("b"), &w);
    OptionGroup g;
    g.add(a);
    g.add(b);
    int selectedB = 0;
    QObject::connect(b, &QAbstractButton::toggled, [&](bool on) { selectedB += on; });
    setOpt(a, -1);
    setOpt(b, -1);
    QCOMPARE(opt(a), 0);
    QCOMPARE(opt(b), -1);
    b->click();  // clicking the selected one keeps it selected
    QCOMPARE(opt(b), -1);
    setOpt(b, 0);
    QCOMPARE(opt(a) | opt(b), 0);  // both cleared
    QCOMPARE(selectedB, 1);
  }

  void twips_data() {
    QTest::addColumn<qint64>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("exact") << qint64(8460) << 564;
    QTest::newRow("to the nearest pixel, down") << qint64(22) << 1;
    QTest::newRow("to the nearest pixel, up") << qint64(2108) << 141;
    QTest::newRow("negative") << qint64(-60) << -4;
    QTest::newRow("largest stored") << qint64(2147483647) << 143165576;
  }
  void twips() {
    QFETCH(qint64, twips);
    QFETCH(int, pixels);
    QCOMPARE(tw(twips), pixels);
  }

  // Two screens side by side: 1920x1080 and, to its right, 1280x1024.
  void placeOnScreens_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("on the first") << QRect(100, 100, 400, 300) << QPoint(100, 100);
    QTest::newRow("partly on the second") << QRect(3000, 900, 400, 300) << QPoint(3000, 900);
    QTest::newRow("on a third that is gone") << QRect(3500, 200, 400, 300) << QPoint(2800, 200);
    QTest::newRow("far to the left") << QRect(-5000, 500, 400, 300) << QPoint(0, 500);
    QTest::newRow("below the first") << QRect(500, 2000, 400, 300) << QPoint(500, 780);
    QTest::newRow("below the gap under the second") << QRect(2500, 1500, 400, 300) << QPoint(2500, 724);
    QTest::newRow("larger than the screen") << QRect(-3000, -3000, 2500, 1200) << QPoint(0, 0);
  }
  void placeOnScreens() {
    QFETCH(QRect, window);
    QFETCH(QPoint, placed);
    QCOMPARE(win::placeOnScreens(window, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), placed);
  }

  // A dialog beside the control panel on a 1920x1080 screen, worked out by hand: left of it when it
  // fits, else above, right, below; when nothing fits whole, where it covers least of the panel.
  void besideRect_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("panel at its default place: to its left")
        << QSize(400, 300) << QRect(1560, 880, 360, 200) << QPoint(1152, 780);
    QTest::newRow("panel at the left edge: to its right") << QSize(400, 300) << QRect(0, 880, 360, 200) << QPoint(368, 780);
    QTest::newRow("panel at the bottom-left, dialog wide: above")
        << QSize(1700, 300) << QRect(0, 880, 360, 200) << QPoint(0, 572);
    QTest::newRow("panel filling the screen: least covered")
        << QSize(400, 300) << QRect(0, 0, 1920, 1000) << QPoint(1520, 780);
  }
  void besideRect() {
    QFETCH(QSize, size);
    QFETCH(QRect, panel);
    QFETCH(QPoint, placed);
    QCOMPARE(win::besideRect(size, panel, QRect(0, 0, 1920, 1080)), placed);
  }

  // A window that must leave the control panel in sight and had rather leave the board, worked out by
  // hand; the board at the screen's top-left corner (564 × 234), the panel at its bottom-right
  // (353 × 173) unless the row moves it.
  void clearOf_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    const QRect fullHdPanel(1567, 907, 353, 173);
    // 572 + 1692 > 1920 and 242 + 759 > 907: no place covers neither. Above the panel (its top less
    // the gap and the window's height: y = 140) and at the screen's right edge (x = 1920 - 1692 =
    // 228) it covers the least of the board: columns 228..563 of its last 94 rows.
    QTest::newRow("1920 × 1080, no room for both: over the board's lower right")
        << QSize(1920, 1080) << fullHdPanel << QSize(1692, 759) << QPoint(228, 140);
    QTest::newRow("2560 × 1440: right of the board")
        << QSize(2560, 1440) << QRect(2207, 1267, 353, 173) << QSize(1692, 759) << QPoint(572, 0);
    QTest::newRow("small window: right of the board")
        << QSize(1920, 1080) << fullHdPanel << QSize(400, 300) << QPoint(572, 0);
    // Right of the board would reach the panel (600..952, 200..372); below the board does not.
    QTest::newRow("panel right of the board: below the board")
        << QSize(1920, 1080) << QRect(600, 200, 353, 173) << QSize(400, 300) << QPoint(164, 242);
    // Nowhere clear of both, and the panel's rows 907..999 covered wherever it goes: at the top.
    QTest::newRow("as tall as the screen: least of the panel")
        << QSize(1920, 1080) << fullHdPanel << QSize(1920, 1000) << QPoint(0, 0);
  }
  void clearOf() {
    QFETCH(QSize, screen);
    QFETCH(QRect, panel);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(win::clearOf(size, {panel, QRect(0, 0, 564, 234)}, QRect(QPoint(0, 0), screen)), placed);
  }
};

QTEST_MAIN(TestControls)
#include "tst_Controls.moc"
