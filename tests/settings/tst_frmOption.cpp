// The options dialog on the real windows: start values, page buttons, the flip reactions, the lists
// over their captions' gaps, the choosers, a dialog that only OK hides, and what SetProp carries to
// the board.
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>

#include "SettingsFixture.h"
#include "board/ChimeiCtl_B.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"

namespace {
// Runs answer on the first modal dialog of type D that opens, from inside its own loop.
template <class D>
void whenOpen(std::function<void(D*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
        timer->stop();
        timer->deleteLater();
        answer(d);
        return;
      }
  });
  timer->start();
}

uint32_t textColour(const QWidget* w) { return toColorRef(w->palette().color(QPalette::WindowText)); }

const QString ideo6 = QString(6, QChar(0x3000));

// A control's caption as drawn: ink is every pixel other than the picture's most common colour.
struct Drawn {
  QImage im;
  QRgb background = 0;
  explicit Drawn(QWidget* w) : im(w->grab().toImage().convertToFormat(QImage::Format_RGB32)) {
    QHash<QRgb, int> n;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) ++n[im.pixel(x, y)];
    int most = 0;
    for (auto it = n.cbegin(); it != n.cend(); ++it)
      if (it.value() > most) most = it.value(), background = it.key();
  }
  int inkIn(const QRect& r) const {
    int k = 0;
    const QRect in = r.intersected(im.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x) k += im.pixel(x, y) != background;
    return k;
  }
  // The text lines, as rectangles around their ink: runs of rows that hold ink, or, where lines may touch
  // (a wrapping label), the rows of each line pitch from top on.
  QList<QRect> lines(int top = 0, int pitch = 0) const {
    QList<QRect> out;
    int slot = -1;
    for (int y = 0; y < im.height(); ++y) {
      int left = im.width(), right = -1;
      for (int x = 0; x < im.width(); ++x)
        if (im.pixel(x, y) != background) left = std::min(left, x), right = std::max(right, x);
      if (right < 0) continue;
      const QRect row(left, y, right - left + 1, 1);
      const bool same = pitch > 0 ? (y - top) / pitch == slot : !out.isEmpty() && out.last().bottom() == y - 1;
      if (same && !out.isEmpty())
        out.last() |= row;
      else
        out << row;
      slot = pitch > 0 ? (y - top) / pitch : slot;
    }
    return out;
  }
  // The lines of a caption: a wrapping label's by its font's line pitch.
  static QList<QRect> linesOf(QWidget* w) {
    const Drawn d(w);
    if (const auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap())
      return d.lines(l->contentsRect().top(), l->fontMetrics().lineSpacing());
    return d.lines();
  }
};
}  // namespace

// Catches what the dialog hands to the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& u) { urls << u; }
};

class tst_frmOption : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;  // a dialog left open fails the test instead of hanging it
  QTemporaryDir dir_;

 private slots:
  void init() {
    fixture::startUp(dir_.filePath(QStringLiteral("none.in4")));  // no settings file: start-up values
  }
  void cleanupTestCase() {
    mdlIniIo::setIniFileNameForTests(QString());
    Forms::destroyAll();
  }

  // Every caption on every page is whole at 96 dpi: given room to spare, no control draws more of
  // its caption than at its own size. (A wrapping label gets more height only, so it wraps alike.)
  void captionsWholeOnEveryPage() {
    frmOption& o = Forms::frmOption();
    QStringList cut;
    for (QWidget* w : o.findChildren<QWidget*>()) {
      const auto* l = qobject_cast<QLabel*>(w);
      auto* b = qobject_cast<QAbstractButton*>(w);
      // Labels with text and no frame (a frame grows with the label), check boxes and option buttons.
      const bool caption = (l && !l->text().isEmpty() && l->frameShape() == QFrame::NoFrame) ||
                           qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
      if (!caption) continue;
      // Only the caption counts, not a check box's or option button's indicator left of it.
      int left = 0;
      if (b) {
        QStyleOptionButton so;
        so.initFrom(b);
        const bool box = qobject_cast<QCheckBox*>(w);
        left = w->style()
                   ->subElementRect(box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &so, w)
                   .right() +
               1;
      }
      auto captionInk = [&] {
        const Drawn d(w);
        return d.inkIn(QRect(left, 0, d.im.width() - left, d.im.height()));
      };
      const QSize own = w->size();
      captionInk();  // the first drawing polishes the control
      const int shown = captionInk();
      // A caption longer than its line wraps (a label, or an option button that wraps its caption).
      const bool wraps = (l && l->wordWrap()) || (b && w->fontMetrics().horizontalAdvance(b->text()) > w->width());
      w->resize(wraps ? own.width() : own.width() * 2, own.height() * 3);
      const int whole = captionInk();
      w->resize(own);
      const QString text = l ? l->text() : b->text();
      if (whole > shown + 3) cut << QStringLiteral("%1 (%2 of %3)").arg(text).arg(shown).arg(whole);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
  }

  void startValues() {
    frmOption& o = Forms::frmOption();
    QCOMPARE(o.windowTitle(), QStringLiteral("オプション"));
    QCOMPARE(o.size(), QSize(638, 374));
    QVERIFY(!(o.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(toColorRef(o.palette().color(QPalette::Window)), 0xC0C0C0u);
    QVERIFY(opt(o.Option1[0]));
    QCOMPARE(o.Combo3->count(), 5);
    QCOMPARE(o.Combo3->currentIndex(), -1);
    const int counts[5] = {30, 30, 30, 30, 150};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(o.Combo4[i]->count(), counts[i]);
      QCOMPARE(o.Combo4[i]->currentIndex(), 0);
      QVERIFY(!o.Combo4[i]->isEnabledTo(o.Frame5[1]));
    }
    QCOMPARE(o.Combo1->count(), 150);
    QCOMPARE(o.Combo1->itemText(149), QStringLiteral("150"));
    QVERIFY(!o.Check3[4]->isEnabledTo(o.Frame5[1]));
    for (QWidget* w :
         {static_cast<QWidget*>(o.Frame6[0]), static_cast<QWidget*>(o.Frame6[1]), static_cast<QWidget*>(o.Frame6[2]),
          static_cast<QWidget*>(o.Frame10), static_cast<QWidget*>(o.Frame7)}) {
      QVERIFY(w->isHidden());
      QVERIFY(!w->isEnabledTo(w->parentWidget()));
    }
    // Checked by the start-up defaults, which ran the reaction: the label frame is on.
    QCOMPARE(chk(o.Check1), 1);
    QVERIFY(o.Frame3->isEnabledTo(o.Frame1[1]));
    const int defaults[] = {opt(o.Option3[0]), opt(o.Option3[7]), opt(o.Option3[3]),
                            opt(o.Option3[4]), opt(o.Option6[1]), opt(o.Option2[0]),
                            opt(o.Option7[0]), opt(o.Option2[2]), opt(o.Option4[0])};
    for (int v : defaults) QCOMPARE(v, -1);
    QCOMPARE(o.Label10->text(), QStringLiteral("2024/05/06"));
    QCOMPARE(o.M_Degit1->DegitSize(), int16_t(0));
    QCOMPARE(o.M_Degit1->BaseForeColor(), 0x969696u);
  }

  void labelStyles_data() {
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("1,2,3... 30 （既定の表示）");
    QTest::newRow("1") << 1 << QStringLiteral("0,1,2... 29");
    QTest::newRow("7") << 7 << QStringLiteral("「券なし」、2,3... 30");
    QTest::newRow("10") << 10 << QStringLiteral("(無地)、1,2... 29");
    QTest::newRow("11") << 11 << QStringLiteral("(無地)、2,3... 30");
  }
  void labelStyles() {
    QFETCH(int, pos);
    QFETCH(QString, text);
    frmOption& o = Forms::frmOption();
    QCOMPARE(o.Combo2->count(), 12);
    QCOMPARE(o.Combo2->currentIndex(), 0);
    QCOMPARE(o.Combo2->itemText(pos), text);
  }

  void pageButtonsBringTheirPageToFront() {
    frmOption& o = Forms::frmOption();
    o.show();
    const QPoint inPage = o.Frame1[0]->geometry().center();
    QVERIFY(o.Frame1[0]->isAncestorOf(o.childAt(inPage)) || o.childAt(inPage) == o.Frame1[0]);
    for (int i : {3, 5, 1, 0}) {
      QTest::mouseClick(o.Option1[i], Qt::LeftButton);
      QWidget* hit = o.childAt(inPage);
      QVERIFY2(hit == o.Frame1[i] || o.Frame1[i]->isAncestorOf(hit), qPrintable(QString::number(i)));
      for (int k = 0; k < 6; ++k) QCOMPARE(o.Option1[k]->isChecked(), k == i);
    }
    // The sound sub-pages likewise.
    QTest::mouseClick(o.Option1[4], Qt::LeftButton);
    const QPoint inSub = o.Frame2[1]->geometry().center();
    QTest::mouseClick(o.Option5[0], Qt::LeftButton);
    QVERIFY(o.Frame2[0]->isAncestorOf(o.Frame1[4]->childAt(inSub)) || o.Frame1[4]->childAt(inSub) == o.Frame2[0]);
    QVERIFY(!o.Option5[1]->isChecked());
    o.Command4->click();
  }

  // Each click flips the lists that belong to a check box; two clicks leave them as they were.
  void check3Enabling_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("flips");  // 0..4 Combo4(i), 5 Check3(4)
    QTest::newRow("0") << 0 << QList<int>{0, 5};
    QTest::newRow("1") << 1 << QList<int>{1};
    QTest::newRow("2") << 2 << QList<int>{2};
    QTest::newRow("3") << 3 << QList<int>{3, 4};
    QTest::newRow("4") << 4 << QList<int>{};
  }
  void check3Enabling() {
    QFETCH(int, index);
    QFETCH(QList<int>, flips);
    frmOption& o = Forms::frmOption();
    o.show();
    QTest::mouseClick(o.Option1[2], Qt::LeftButton);
    if (index == 4) QTest::mouseClick(o.Check3[0], Qt::LeftButton, {}, QPoint(6, o.Check3[0]->height() / 2));
    auto state = [&o] {
      QList<bool> s;
      for (QComboBox* c : o.Combo4) s << c->isEnabledTo(o.Frame5[1]);
      s << o.Check3[4]->isEnabledTo(o.Frame5[1]);
      return s;
    };
    const QList<bool> before = state();
    QCheckBox* box = o.Check3[index];
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(chk(box), 1);
    const QList<bool> after = state();
    for (int k = 0; k < 6; ++k) QCOMPARE(after[k], flips.contains(k) ? !before[k] : before[k]);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(chk(box), 0);
    QCOMPARE(state(), before);
    o.Command4->click();
  }

  void check1FlipsTheLabelFrame() {
    frmOption& o = Forms::frmOption();
    for (int v : {0, 1, 0, 1}) {
      setChk(o.Check1, v);
      QCOMPARE(o.Frame3->isEnabledTo(o.Frame1[1]), v == 1);
    }
    setChk(o.Check1, 1);  // the same value again: no change, no flip
    QVERIFY(o.Frame3->isEnabledTo(o.Frame1[1]));
  }

  // The lists lie over the gaps their captions leave, on top, inside the caption's row.
  void listsCoverTheirGaps_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("list");
    QTest::newRow("Check3(0)") << "Check3_0"
                               << QStringLiteral("停留所の順番（区間・個数）を、") + ideo6 +
                                      QStringLiteral("  コマ目に表示する。")
                               << "Combo4_0";
    QTest::newRow("Check3(1)") << "Check3_1"
                               << QStringLiteral("整理券番号を、  ") + ideo6 + QStringLiteral("コマ目に表示する。")
                               << "Combo4_1";
    QTest::newRow("Check3(2)") << "Check3_2"
                               << QStringLiteral("系統番号を、  ") + ideo6 + QStringLiteral("コマ目に表示する。")
                               << "Combo4_2";
    const QString c3 = QStringLiteral("データの") + QString(3, QChar(0x3000)) + QStringLiteral("  ") +
                       QString(5, QChar(0x3000)) + QStringLiteral("列目の値を、  ") + ideo6 +
                       QStringLiteral("コマ目に表示する。");
    QTest::newRow("Check3(3) column") << "Check3_3" << c3 << "Combo4_4";
    QTest::newRow("Check3(3) cell") << "Check3_3" << c3 << "Combo4_3";
    QTest::newRow("Label1(2)") << "Label1_2"
                               << QStringLiteral("運賃データの") + QString(24, QChar(' ')) + QString(9, QChar(0x3000)) +
                                      QStringLiteral("列目") + QString(21, QChar(' ')) + QStringLiteral("のデータが、")
                               << "Combo1";
  }
  void listsCoverTheirGaps() {
    QFETCH(QString, host);
    QFETCH(QString, caption);
    QFETCH(QString, list);
    frmOption& o = Forms::frmOption();
    auto widget = [&o](const QString& n) -> QWidget* {
      if (n.startsWith(QStringLiteral("Check3_"))) return o.Check3[n.back().digitValue()];
      if (n.startsWith(QStringLiteral("Combo4_"))) return o.Combo4[n.back().digitValue()];
      if (n == QStringLiteral("Label1_2")) return o.Label1[2];
      return o.Combo1;
    };
    QWidget* h = widget(host);
    QWidget* l = widget(list);
    const QString text =
        qobject_cast<QCheckBox*>(h) ? qobject_cast<QCheckBox*>(h)->text() : qobject_cast<QLabel*>(h)->text();
    QCOMPARE(text, caption);
    QCOMPARE(l->parentWidget(), h->parentWidget());
    const QRect hr = h->geometry(), lr = l->geometry();
    QVERIFY(lr.left() > hr.left() + 20 && lr.right() <= hr.right());
    QVERIFY(lr.width() >= 40);
    // Read off the drawn caption: the list covers none of it, and sits in the middle of the text line
    // that has caption just left and just right of it (the gap it fills).
    const Drawn d(h);
    const QRect over = lr.translated(-hr.topLeft());
    QCOMPARE(d.inkIn(over), 0);
    const auto lines = Drawn::linesOf(h);
    const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QRect& r) {
      return r.top() <= over.center().y() && over.center().y() <= r.bottom();
    });
    QVERIFY2(line != lines.cend(), "the list is in no line of its caption");
    QVERIFY(qAbs(line->center().y() - over.center().y()) <= 3);
    const int em = h->fontMetrics().height();
    QVERIFY(d.inkIn(QRect(over.left() - em, line->top(), em, line->height())) > 0);
    QVERIFY(d.inkIn(QRect(over.right() + 1, line->top(), 2 * em, line->height())) > 0);
    // Nor does it hide another caption beside it.
    for (QWidget* w : h->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w == h || w == l || !w->geometry().intersects(lr) ||
          !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
        continue;
      QVERIFY2(Drawn(w).inkIn(lr.translated(-w->pos())) == 0, w->metaObject()->className());
    }
    QWidget* top = h->parentWidget()->childAt(lr.center());
    QVERIFY(top == l || l->isAncestorOf(top));
  }

  // The column label of the step sound is narrow and wraps: "運賃データの", the list and "列目" make its
  // first line, "のデータが、" its second (the widths are the caption pieces' own in the dialog's face).
  void columnLabelWrapsUnderItsList() {
    frmOption& o = Forms::frmOption();
    QLabel* l = o.Label1[2];
    const QFontMetrics fm(l->font());
    const QString first =
        QStringLiteral("運賃データの") + QString(24, QChar(' ')) + QString(9, QChar(0x3000)) + QStringLiteral("列目");
    const auto lines = Drawn::linesOf(l);
    QCOMPARE(lines.size(), 2);
    const int left = l->contentsRect().left();
    QVERIFY(lines[0].left() - left <= 2 && lines[1].left() - left <= 2);
    QVERIFY2(qAbs(lines[0].right() + 1 - left - fm.horizontalAdvance(first)) <= 2,
             qPrintable(QString::number(lines[0].right())));
    QVERIFY2(qAbs(lines[1].right() + 1 - left - fm.horizontalAdvance(QStringLiteral("のデータが、"))) <= 3,
             qPrintable(QString::number(lines[1].right())));
    // The list stays over the first line, clear of the second line's ink.
    const QRect over = o.Combo1->geometry().translated(-l->pos());
    QVERIFY(over.center().y() >= lines[0].top() && over.center().y() <= lines[0].bottom());
    QVERIFY(!over.intersects(lines[1]));
  }

  void onlyOkHidesTheDialog() {
    frmOption& o = Forms::frmOption();
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QTest::keyClick(&o, Qt::Key_Escape);
    QVERIFY(o.isVisible());
    QVERIFY(!o.close());
    QVERIFY(o.isVisible());
    static_cast<QDialog&>(o).reject();  // as Escape would call it
    QVERIFY(o.isVisible());
    QTest::keyClick(o.Text2[0], Qt::Key_Return);  // Enter in a text box presses nothing
    QVERIFY(o.isVisible());
    QTest::mouseClick(o.Command4, Qt::LeftButton);
    QVERIFY(!o.isVisible());
  }

  void colourChoice_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
  }
  void colourChoice() {
    QFETCH(bool, accept);
    frmOption& o = Forms::frmOption();
    Form1& b = Forms::Form1();
    mdlIniIo::Ini.CustColors[0] = 0x0000FF;
    QColor seeded;
    whenOpen<QColorDialog>([&](QColorDialog* d) {
      seeded = QColorDialog::customColor(0);
      d->setCurrentColor(colorRef(0x123456));
      QColorDialog::setCustomColor(3, colorRef(0xABCDEF));
      accept ? d->accept() : d->reject();
    });
    o.Command8[1]->click();
    QCOMPARE(toColorRef(seeded), 0x0000FFu);
    QCOMPARE(mdlIniIo::Ini.CustColors[3], 0xABCDEFu);  // the table comes back either way
    const uint32_t expected = accept ? 0x123456u : 0x969696u;
    QCOMPARE(o.Command8[1]->faceColor(), expected);
    QCOMPARE(o.M_Degit1->BaseForeColor(), expected);   // at once in the preview
    QCOMPARE(b.Degit[1]->BaseForeColor(), 0x969696u);  // on the board only after OK
    o.Command4->click();
    QCOMPARE(b.Degit[1]->BaseForeColor(), expected);
    QCOMPARE(b.TimeDegit[1]->BaseForeColor(), expected);
  }

  void soundChooser_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
  }
  void soundChooser() {
    QFETCH(bool, accept);
    frmOption& o = Forms::frmOption();
    const QString wav = dir_.filePath(QStringLiteral("ding.wav"));
    fixture::writeFile(wav, "RIFF");
    o.txtSelectSound[7]->setText(QStringLiteral("old.wav"));
    QStringList filters;
    QString title;
    whenOpen<QFileDialog>([&](QFileDialog* d) {
      filters = d->nameFilters();
      title = d->windowTitle();
      if (accept) {
        d->selectFile(wav);
        // selectFile leaves the name box as it is while that box has the focus: type the name there too.
        if (auto* typed = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) typed->setText(wav);
        static_cast<QDialog*>(d)->accept();
      } else {
        d->reject();
      }
    });
    o.cmdSelectSound[7]->click();
    QCOMPARE(title, QStringLiteral("サウンドの選択"));
    QCOMPARE(filters, (QStringList{QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("MP3サウンド(*.mp3)"),
                                   QStringLiteral("MIDIシーケンス(*.mid)")}));
    QCOMPARE(o.txtSelectSound[7]->text(), accept ? QDir::toNativeSeparators(wav) : QStringLiteral("old.wav"));
  }

  void folderChooser_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
  }
  void folderChooser() {
    QFETCH(bool, accept);
    frmOption& o = Forms::frmOption();
    const QString pick = dir_.filePath(QStringLiteral("pick"));
    QVERIFY(QDir().mkpath(pick));
    o.Text2[1]->setText(QStringLiteral("old"));
    QString title;
    whenOpen<QFileDialog>([&](QFileDialog* d) {
      title = d->windowTitle();
      if (accept) {
        // Accepted with nothing typed, the folder dialog gives the folder it shows.
        d->setDirectory(pick);
        if (auto* typed = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) typed->clear();
        static_cast<QDialog*>(d)->accept();
      } else {
        d->reject();
      }
    });
    o.Command3[1]->click();
    QCOMPARE(title, QStringLiteral("フォルダーを選択してください"));
    QCOMPARE(o.Text2[1]->text(), accept ? QDir::toNativeSeparators(pick) : QStringLiteral("old"));
  }

  // Only an existing local folder is handed to the desktop, as a file address; nothing is said. An
  // empty setting means the current folder, and the button opens that one.
  void openFolderTakesLocalFoldersOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    QTest::newRow("existing folder") << QString() << true;
    QTest::newRow("empty: the current folder") << QStringLiteral("") << true;
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder") << false;
    QTest::newRow("an address") << QStringLiteral("https://localhost/x") << false;
    QTest::newRow("a command") << QStringLiteral("; touch x") << false;
    QTest::newRow("a file") << QStringLiteral("FILE") << false;
  }
  void openFolderTakesLocalFoldersOnly() {
    QFETCH(QString, text);
    QFETCH(bool, opened);
    if (text.isNull()) text = dir_.path();
    QDir::setCurrent(dir_.path());
    if (text == QStringLiteral("FILE")) {
      text = dir_.filePath(QStringLiteral("run.sh"));
      fixture::writeFile(text, "#!/bin/sh\n");
    }
    UrlCatcher catcher;
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    MsgBoxRecorder boxes;
    frmOption& o = Forms::frmOption();
    o.Text2[0]->setText(text);
    o.Command10[0]->click();
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
    if (opened) QCOMPARE(catcher.urls.first(), QUrl::fromLocalFile(dir_.path()));
  }

  // Labels hidden by Check1 still get their style and colour, so showing them later needs only OK.
  void setPropStylesHiddenLabels() {
    frmOption& o = Forms::frmOption();
    Form1& b = Forms::Form1();
    setChk(o.Check1, 0);
    o.Combo2->setCurrentIndex(2);
    o.Command5[0]->setFaceColor(0x0000FF);
    o.Command4->click();
    for (int i = 1; i <= 30; ++i) {
      QVERIFY(b.lblSeiriNum[i]->isHidden());
      QCOMPARE(textColour(b.lblSeiriNum[i]), 0x0000FFu);
    }
    QCOMPARE(b.lblSeiriNum[1]->text(), QStringLiteral("な し"));
    setChk(o.Check1, 1);
    o.Command4->click();
    for (int i = 1; i <= 30; ++i) QVERIFY(!b.lblSeiriNum[i]->isHidden());
  }

  void setPropColoursOnlyTheCurrentMode() {
    frmOption& o = Forms::frmOption();
    Form1& b = Forms::Form1();
    o.Command5[1]->setFaceColor(0x00FF00);
    o.Command4->click();
    QCOMPARE(textColour(b.lblSeiriNum[5]), 0xFFFFFFu);  // OFF is on: the ON1 colour waits
    Forms::frmCtl().Option4[1]->click();
    QCOMPARE(textColour(b.lblSeiriNum[5]), 0x00FF00u);
  }

  void setPropStopNameAndClockCells() {
    frmOption& o = Forms::frmOption();
    Form1& b = Forms::Form1();
    QCOMPARE(b.ChimeiCtl->FontMode(), int16_t(-1));  // no font chosen at start
    QCOMPARE(b.ChimeiCtl->ForeColor(), 0x00FFFFu);
    o.Combo3->setCurrentIndex(2);
    setChk(o.Check4, 1);
    o.Command9[1]->setFaceColor(0x0000FF);
    o.Command8[0]->setFaceColor(0x101010);
    o.Command8[2]->setFaceColor(0x0A0B0C);
    QCOMPARE(b.ChimeiCtl->FontMode(), int16_t(-1));  // nothing reaches the board before OK
    o.Command4->click();
    QCOMPARE(b.ChimeiCtl->FontMode(), int16_t(2));
    QVERIFY(b.ChimeiCtl->FontBold());
    QCOMPARE(b.ChimeiCtl->ForeColor(), 0x0000FFu);
    for (M_Degit* cell : {b.Degit[1], b.Degit[30], b.TimeDegit[0], b.TimeDegit[1]}) {
      QCOMPARE(cell->BackColor(), 0x101010u);
      QCOMPARE(cell->BaseForeColor(), 0x969696u);
      QCOMPARE(cell->DegitForeColor(), 0x0A0B0Cu);
    }
  }

  void okTwiceAppliesTheSameAgain() {
    frmOption& o = Forms::frmOption();
    Form1& b = Forms::Form1();
    o.Combo2->setCurrentIndex(5);
    o.Command4->click();
    const QImage picture = b.picture();
    const QString label = b.lblSeiriNum[1]->text();
    const uint32_t colour = textColour(b.lblSeiriNum[1]);
    b.setPicture(QImage());  // the second OK must put the panel picture back
    o.Command4->click();
    QCOMPARE(b.picture(), picture);
    QCOMPARE(b.lblSeiriNum[1]->text(), label);
    QCOMPARE(textColour(b.lblSeiriNum[1]), colour);
    QVERIFY(!o.isVisible());
  }
};

QTEST_MAIN(tst_frmOption)
#include "tst_frmOption.moc"
