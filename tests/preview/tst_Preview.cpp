// The numbered-ticket preview on a real panel and options dialog: the capability list, the plug-in
// chooser and its failure, clearing, the feature switch, the date dialog, the side area, drawing the
// current stop's ticket (read back with a barcode reader), the clipboard copy and the kept date.
#include <QCalendarWidget>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "board/Form1.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"
#include "forms.h"
#include "operation/DataIo.h"
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "preview/ModalDriver.h"
#include "preview/mdlSeiriken.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"

namespace {
// The two samples differ in ways the tests lean on. The plain one gives an 80 by 116 ticket and no
// companies, the barcode one 96 by 116 and two companies, so the box size and the company list
// show which was loaded last.
const QString kPlain = QStringLiteral(TARVEL_SOURCE_DIR "/samples/plain.4SP");
const QString kBarcode = QStringLiteral(TARVEL_SOURCE_DIR "/samples/barcode.4SP");

// Compares the whole 32-bit value, alpha included, so a transparent pixel does not count as white.
// An image without pixels passes, which is why callers also check the size or first prove that
// something was drawn.
bool allWhite(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}
QStringList items(const QListWidget* l) {
  QStringList s;
  for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
  return s;
}
// A ticket drawn straight through the library, for comparing with what the panel shows.
QImage drawn(const QString& plugin, const QString& stop, const QString& date, const QString& time, int route,
             int ticket, int row, int corp) {
  // The size has to be known before the image can be made. If the plug-in is refused, Width stays
  // 0 and the image comes out null, so a comparison with a real preview fails.
  PlgInfo info;
  TZ4_GetPlgInfo(sjis::encode(plugin), &info);
  // QImage equality also compares the pixel format, so this has to be the format the panel's box
  // uses, or identical pictures would count as different.
  QImage img(info.Width, info.Height, QImage::Format_RGB32);
  // A new QImage holds undefined memory. Without the white ground, pixels the ticket leaves alone
  // would differ from run to run.
  img.fill(Qt::white);
  TZ4_DrawSeiriken(sjis::encode(plugin), &img, sjis::encode(stop), sjis::encode(date), sjis::encode(time), route,
                   qint16(ticket), qint16(row), corp);
  return img;
}
}  // namespace

class TestPreview : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;  // a dialog left open fails the test instead of hanging it
  QTemporaryDir dir;
  Form1* board = nullptr;
  frmCtl* panel = nullptr;
  frmOption* opt = nullptr;

  // Chooses a file through the real plug-in dialog; false when no dialog came up.
  bool choose(const QString& path) {
    bool seen = false;
    // The handler has to be in place before the click, because the click does not return until the
    // modal dialog is closed. An empty path stands for the user cancelling.
    onNextModal<QFileDialog>(
        [path](QFileDialog* d) {
          if (path.isEmpty()) {
            d->reject();
          } else {
            d->selectFile(path);
            // QFileDialog declares accept() as protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
          }
        },
        &seen);
    opt->Command1_Click();
    return seen;
  }
  // Row 3 of a small table as the current stop of route 12.
  void stop(int row, const QString& name, int ticket) {
    // Writes straight into the trip's table, with no route file and no keys. Nothing is redrawn
    // here; callers follow with DispData. The row and the ticket number are separate arguments so
    // that a test can make them differ, as with row 45 and ticket 12 in barcodeReadsBack.
    operation::trip().routeForTests().RouteText = QStringLiteral("12");
    operation::trip().routeForTests().FareData[row].StopName = name;
    operation::trip().routeForTests().FareData[row].SeiriNum = int16_t(ticket);
  }
  QImage preview() const { return panel->picSeirikenPrev->image(); }

 private slots:
  void initTestCase() {
    // Settings left by an earlier run must not reach the first test; cleanupTestCase removes the
    // file again for the next one.
    QFile::remove(mdlIniIo::IniFileName());
    // endProcess() hands out a replaceable handler. With an empty one, a test that reaches it
    // carries on instead of ending the program.
    frmCtl::endProcess() = [] {};
    QFile junk(dir.filePath("junk.4SP"));
    // The length is passed explicitly because the literal contains a zero byte, where a length
    // taken from the terminator would stop.
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("MZ\x90\x00 not a ticket plug-in", 24) == 24);
    junk.close();
    // Route file for the tests that key in route 12. Stop names carry their own index, so index 2
    // gives 停留所2 and a ticket shows which row it was drawn from.
    QVERIFY(hy3::write(dir.filePath("12.hy3"), hy3::route(
                                                   5, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                                   [](int, int c) { return c <= 30 ? 170 : 0; })));
  }
  void init() {
    // Tickets print the date and time, so the clock stands still at 08:15:00 on 1 April 2024,
    // which the expected pictures repeat as 04-01-2024 and 08:15:00. It is set before the windows
    // are prepared, so they see the fixed time from the start.
    clk::setNow([] { return QDateTime(QDate(2024, 4, 1), QTime(8, 15, 0)); });
    // Runs before each test function and each data row, so the three pointers are fetched anew and
    // must not be kept from one test to the next.
    const Windows w = freshStart();
    board = w.board, panel = w.panel, opt = w.opt;
    // Points the program at the temporary folder, where initTestCase put 12.hy3.
    opt->Text2[0]->setText(dir.path());
  }
  // QtTest calls this after a failed test too, so a clock moved inside a test, as in
  // keptDateAcrossMidnight, does not leak into the next one.
  void cleanup() { clk::setNow({}); }
  void cleanupTestCase() {
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
  }

  // The bar count, route scheme, route range and stop range are listed only when barcode printing
  // is possible. That is the difference between six lines and ten.
  void capabilityListOfTheSamples_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no barcode: six lines")
        << kPlain << QStringList{"日付の印字 ---> 可能", "時刻の印字 ---> 不可",     "系統番号の印字 ---> 不可",
                                 "停名の印字 ---> 可能", "バーコード印字 ---> 不可", "社名切り替え:---> 不可"};
    QTest::newRow("barcode: ten lines") << kBarcode
                                        << QStringList{
                                               "日付の印字 ---> 可能",           "時刻の印字 ---> 可能",
                                               "系統番号の印字 ---> 可能",       "停名の印字 ---> 可能",
                                               "バーコード印字 ---> 可能",       "バーコード本数 ---> 1",
                                               "バーコード系統方式 ---> 連番式", "設定可能な系統範囲 ---> 1 ～ 999",
                                               "停留所認識範囲 ---> 1 ～ 301",   "社名切り替え:---> 可能"};
  }
  void capabilityListOfTheSamples() {
    QFETCH(QString, plugin);
    QVERIFY(opt->SetPlgin(plugin));
    QTEST(items(opt->List1), "lines");
  }

  // "可能" means exactly 1, except for the companies (1 or more).
  void capabilityMarks() {
    PlgInfo info;
    // Both 2 and -1 are non-zero, so a plain truth test in CapabilityLines would wrongly report
    // them as possible.
    info.DatePrint = 2;
    info.TimePrint = -1;
    info.BarcodePrint = 1;
    info.BarcodeCount = 3;
    info.BarcodeMode = 2;
    info.MaxRoute = 50;
    info.StopFrom = 0;
    info.StopTo = 99;
    // Five companies still read as 可能, whereas the 2 in DatePrint reads as 不可.
    info.CorpSwitch = 5;
    const QStringList lines = mdlSeiriken::CapabilityLines(info);
    // Six basic lines plus the four barcode details. In the route range just the upper end comes
    // from the record (50 gives 1 ～ 50), while the stop range takes both ends, here 0 and 99.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], QStringLiteral("日付の印字 ---> 不可"));
    QCOMPARE(lines[1], QStringLiteral("時刻の印字 ---> 不可"));
    QCOMPARE(lines[5], QStringLiteral("バーコード本数 ---> 3"));
    QCOMPARE(lines[6], QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"));
    QCOMPARE(lines[7], QStringLiteral("設定可能な系統範囲 ---> 1 ～ 50"));
    QCOMPARE(lines[8], QStringLiteral("停留所認識範囲 ---> 0 ～ 99"));
    QCOMPARE(lines[9], QStringLiteral("社名切り替え:---> 可能"));
    // A value other than 1 drops the four detail lines even though their fields are still filled
    // in, which leaves 10 - 4 = 6.
    info.BarcodePrint = 2;
    QCOMPARE(mdlSeiriken::CapabilityLines(info).size(), 6);
  }

  void setPlginFillsNotesSizeAndCompanies() {
    QVERIFY(opt->SetPlgin(kBarcode));
    QVERIFY(opt->txtPlginComment->toPlainText().startsWith(QStringLiteral("バーコード付き整理券プラグイン\n")));
    // The box and the picture inside it must both take the ticket's size, so each is checked.
    QCOMPARE(panel->picSeirikenPrev->size(), QSize(96, 116));
    QCOMPARE(preview().size(), QSize(96, 116));
    QCOMPARE(panel->Combo1->count(), 2);
    QCOMPARE(panel->Combo1->itemText(1), QStringLiteral("さくら交通 北営業所"));
    QCOMPARE(panel->Combo1->currentIndex(), -1);  // filling the list chooses nothing
  }

  void setPlginRefusalChangesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << QString();
    QTest::newRow("not a plug-in") << dir.filePath("junk.4SP");
    QTest::newRow("no such file") << dir.filePath("none.4SP");
  }
  void setPlginRefusalChangesNothing() {
    // A good plug-in is loaded first so that there are lines, notes and an 80 by 116 box for the
    // refused file to damage.
    QVERIFY(opt->SetPlgin(kPlain));
    const QStringList lines = items(opt->List1);
    const QString notes = opt->txtPlginComment->toPlainText();
    QFETCH(QString, path);
    QVERIFY(!opt->SetPlgin(path));
    QCOMPARE(items(opt->List1), lines);
    QCOMPARE(opt->txtPlginComment->toPlainText(), notes);
    QCOMPARE(panel->picSeirikenPrev->size(), QSize(80, 116));
  }

  void chooserTakesAPlugin() {
    MsgBoxRecorder boxes;
    bool seen = false;
    QString title;
    QStringList filters;
    // Written out instead of using choose(), because the title and the filters have to be read
    // while the dialog is still open.
    onNextModal<QFileDialog>(
        [&](QFileDialog* d) {
          title = d->windowTitle();
          filters = d->nameFilters();
          d->selectFile(kBarcode);
          QMetaObject::invokeMethod(d, "accept");
        },
        &seen);
    opt->Command1_Click();
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("プラグインの選択"));
    QCOMPARE(filters, QStringList{QStringLiteral("整理券プラグイン(*.4SP)")});
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(opt->txtSeiriPlgDir->text(), kBarcode);
    QCOMPARE(panel->Combo1->count(), 2);
    // A plug-in without companies leaves the list empty: -1 goes to the drawing.
    QVERIFY(choose(kPlain));
    QCOMPARE(opt->txtSeiriPlgDir->text(), kPlain);
    QCOMPARE(panel->Combo1->count(), 0);
    QCOMPARE(panel->Combo1->currentIndex(), -1);
  }

  void chooserFailureKeepsTheOldPlugin() {
    QVERIFY(choose(kBarcode));
    const QStringList lines = items(opt->List1);
    const QString notes = opt->txtPlginComment->toPlainText();
    // Created after the first, successful choice, so the single box counted below belongs to the
    // junk file.
    MsgBoxRecorder boxes;
    QVERIFY(choose(dir.filePath("junk.4SP")));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].prompt, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"));
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("プラグインロードエラー"));
    QCOMPARE(boxes.boxes[0].buttons, mb::OKOnly | mb::Critical);
    QCOMPARE(opt->txtSeiriPlgDir->text(), kBarcode);
    QCOMPARE(items(opt->List1), lines);
    QCOMPARE(opt->txtPlginComment->toPlainText(), notes);
    // The companies do not survive a failed choice: the list goes from two entries to none, while
    // the path, the capability lines and the notes stay.
    QCOMPARE(panel->Combo1->count(), 0);
  }

  void chooserCancelChangesNothing() {
    QVERIFY(choose(kBarcode));
    MsgBoxRecorder boxes;
    // An empty path makes choose() reject the dialog. Its true result says that the dialog
    // appeared, not that a plug-in was taken.
    QVERIFY(choose(QString()));
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(opt->txtSeiriPlgDir->text(), kBarcode);
    // Unlike a failed load, a cancelled one leaves the company list alone.
    QCOMPARE(panel->Combo1->count(), 2);
    QCOMPARE(opt->List1->count(), 10);
  }

  void clearKeepsCompaniesAndSize() {
    QVERIFY(choose(kBarcode));
    // Clearing empties the dialog's path, notes and capability list. What the panel took from the
    // plug-in, its two companies and the box size, stays as it was.
    opt->Command11_Click();
    QVERIFY(opt->txtSeiriPlgDir->text().isEmpty());
    QVERIFY(opt->txtPlginComment->toPlainText().isEmpty());
    QCOMPARE(opt->List1->count(), 0);
    QCOMPARE(panel->Combo1->count(), 2);
    QCOMPARE(panel->picSeirikenPrev->size(), QSize(96, 116));
  }

  void featureSwitchShowsItsFrames() {
    // On, off and on again, so that the frames are seen to come back after being hidden.
    for (int v : {1, 0, 1}) {
      setChk(opt->chkUseSeiriPrev, v);
      // The handler is called directly, so the check does not depend on setChk raising a click.
      opt->chkUseSeiriPrev_Click();
      for (QGroupBox* f : {opt->Frame10, opt->Frame7}) {
        // isVisible() would be false for both frames as long as the dialog itself is not shown.
        // isVisibleTo() asks whether they would appear if it were.
        QCOMPARE(f->isVisibleTo(opt), v == 1);
        QCOMPARE(f->isEnabled(), v == 1);
      }
    }
  }

  void dateDialog() {
    opt->Label10->setText(QStringLiteral("2020/01/01"));
    bool seen = false;
    QDate opened;
    onNextModal<QDialog>(
        [&](QDialog* d) {
          auto* cal = d->findChild<QCalendarWidget*>();
          if (cal) opened = cal->selectedDate();
          d->reject();
        },
        &seen);
    // A record of zeros opens on today: the companion library reads the system's own clock.
    const QDate before = QDate::currentDate();
    opt->Command7_Click();
    const QDate after = QDate::currentDate();
    QVERIFY(seen);
    // Today is read on both sides of the click, so a run that crosses midnight still finds a
    // match.
    QVERIFY2(opened == before || opened == after, qPrintable(opened.toString(Qt::ISODate)));
    // The dialog was rejected, so the old text must remain although the calendar had opened on
    // another date.
    QCOMPARE(opt->Label10->text(), QStringLiteral("2020/01/01"));

    onNextModal<QDialog>(
        [&](QDialog* d) {
          if (auto* cal = d->findChild<QCalendarWidget*>()) cal->setSelectedDate(QDate(2009, 2, 5));
          d->accept();
        },
        &seen);
    opt->Command7_Click();
    QVERIFY(seen);
    // Month and day are padded to two digits: 5 February becomes 02/05.
    QCOMPARE(opt->Label10->text(), QStringLiteral("2009/02/05"));

    SYSTEMTIME early;
    early.wYear = 800;
    early.wMonth = 1;
    early.wDay = 2;
    QCOMPARE(mdlSeiriken::FixedDateText(early), QStringLiteral("800/01/02"));  // the year is not padded
  }

  void sideAreaOpensAndCloses() {
    // Opening the area changes the width alone, from 5385 to 9000 in the units tw() converts, so
    // the height is kept for comparison. The button's text and tip name what the next click will
    // do, hence "<<" while the area is open.
    const int h = panel->height();
    setChk(panel->Check4, 1);
    QCOMPARE(panel->width(), tw(9000));
    QCOMPARE(panel->height(), h);
    QCOMPARE(panel->Check4->text(), QStringLiteral("<<"));
    QCOMPARE(panel->Check4->toolTip(), QStringLiteral("整理券プレビューを隠します"));
    setChk(panel->Check4, 0);
    QCOMPARE(panel->width(), tw(5385));
    QCOMPARE(panel->height(), h);
    QCOMPARE(panel->Check4->text(), QStringLiteral(">>"));
    QCOMPARE(panel->Check4->toolTip(), QStringLiteral("整理券プレビューを開きます"));
  }

  void previewShowsTheCurrentStop() {
    QVERIFY(choose(kPlain));
    setChk(opt->chkUseSeiriPrev, 1);
    // Two rows with different names and numbers, so moving from one to the other has to change the
    // picture.
    stop(3, QStringLiteral("市役所前"), 3);
    stop(4, QStringLiteral("県庁前"), 4);
    panel->DispData(3);
    const QImage third = preview();
    QVERIFY(!allWhite(third));
    // The time is passed although this plug-in does not print it. The final -1 is the current
    // index of the empty company list.
    QCOMPARE(third, drawn(kPlain, QStringLiteral("市役所前"), QStringLiteral("04-01-2024"), QStringLiteral("08:15:00"),
                          12, 3, 3, -1));
    // Guards the comparison above: if the ticket ignored its values, a blank stop without a number
    // would give the same picture.
    QVERIFY(third != drawn(kPlain, QString(), QStringLiteral("04-01-2024"), QString(), 12, 0, 3, -1));
    panel->DispData(4);
    QVERIFY(preview() != third);
    // Only the stop name differs: the name is on the ticket.
    QVERIFY(drawn(kPlain, QStringLiteral("県庁前"), QStringLiteral("04-01-2024"), QString(), 12, 3, 4, -1) != third);
  }

  void previewStaysWhite_data() {
    QTest::addColumn<bool>("featureOn");
    QTest::addColumn<bool>("withPath");
    QTest::newRow("feature on, no plug-in path") << true << false;
    QTest::newRow("feature off, plug-in chosen") << false << true;
  }
  void previewStaysWhite() {
    QFETCH(bool, featureOn);
    QFETCH(bool, withPath);
    QVERIFY(choose(kPlain));
    setChk(opt->chkUseSeiriPrev, 1);
    stop(3, QStringLiteral("市役所前"), 3);
    panel->DispData(3);
    // A ticket must really be there first. Otherwise the white box at the end would prove nothing
    // about erasing it.
    QVERIFY(!allWhite(preview()));
    setChk(opt->chkUseSeiriPrev, featureOn ? 1 : 0);
    if (!withPath) opt->Command11_Click();
    panel->DispData(3);  // the refresh clears the box first, always
    // Clearing the plug-in path keeps the box size, so 80 by 116 holds for both rows.
    QCOMPARE(preview().size(), QSize(80, 116));
    QVERIFY(allWhite(preview()));
  }

  void companyChoiceReachesTheTicket() {
    QVERIFY(choose(kBarcode));
    setChk(opt->chkUseSeiriPrev, 1);
    stop(3, QStringLiteral("市役所前"), 3);
    panel->DispData(3);
    const QImage none = preview();
    // The list index is what reaches the drawing as the company: 1 selects the second entry. The
    // expected pictures below pass 1 for this choice and 0 for none.
    panel->Combo1->setCurrentIndex(1);
    panel->DispData(3);
    const QImage second = preview();
    QVERIFY(second != none);
    QCOMPARE(second, drawn(kBarcode, QStringLiteral("市役所前"), QStringLiteral("04-01-2024"),
                           QStringLiteral("08:15:00"), 12, 3, 3, 1));
    // No choice prints the first company.
    QCOMPARE(none, drawn(kBarcode, QStringLiteral("市役所前"), QStringLiteral("04-01-2024"), QStringLiteral("08:15:00"),
                         12, 3, 3, 0));
  }

  void barcodeReadsBack() {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) QSKIP("zbarimg is not installed");
    QVERIFY(choose(kBarcode));
    setChk(opt->chkUseSeiriPrev, 1);
    stop(45, QStringLiteral("ひばりが丘団地"), 12);
    // Has to follow stop(), which sets the route text to 12. The leading zeros check that the
    // route goes into the barcode as a number and not as typed.
    operation::trip().routeForTests().RouteText = QStringLiteral("00012");
    panel->DispData(45);
    const QString file = dir.filePath("preview.png");
    QVERIFY(preview().save(file));  // the picture as drawn, pixel for pixel
    QProcess p;
    p.start(zbar, {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    QVERIFY(p.waitForFinished(30000));
    // Route 12 and row 45, each padded to three digits, give 012 and 045. The ticket number 12 is
    // different from the row on purpose: had it been used, the second half would read 012.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("012045"));
  }

  // The host on its own: a refused file fills nothing and draws nothing; a valid file at its limits
  // (huge type, barcode data its symbology cannot carry, null targets) draws without harm.
  void hostRefusesAndSurvives() {
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    PlgInfo info;
    QCOMPARE(TZ4_GetPlgInfo(sjis::encode(dir.filePath("junk.4SP")), &info), 0);
    QCOMPARE(info.Width, 0);
    // A valid plug-in without a place for the answer counts as a failure and returns 0.
    QCOMPARE(TZ4_GetPlgInfo(sjis::encode(kPlain), nullptr), 0);
    TZ4_DrawSeiriken(sjis::encode(dir.filePath("junk.4SP")), &img, "a", "b", "c", 1, 1, 1, 0);
    TZ4_DrawSeiriken(QByteArray(), &img, "a", "b", "c", 1, 1, 1, 0);
    // Both refused calls, junk file and empty path, were given this same image, so one check
    // covers them.
    QVERIFY(allWhite(img));
    TZ4_DrawSeiriken(sjis::encode(kPlain), nullptr, "a", "b", "c", 1, 1, 1, 0);
    TZ4_SetPlgComment(sjis::encode(kPlain), nullptr);
    TZ4_SetCorpAddList(sjis::encode(kBarcode), nullptr);

    QFile edge(dir.filePath("edge.4SP"));
    QVERIFY(edge.open(QIODevice::WriteOnly));
    edge.write(
        "{\"format\": \"4SP\", \"version\": 1, \"capabilities\": {\"Width\": 1000, \"Height\": 1000},"
        " \"ticket\": {\"background\": \"#000000\", \"items\": ["
        "{\"type\": \"text\", \"text\": \"{stop}{stop}{stop}\", \"size\": 400, \"width\": 1, \"shrink\": true},"
        "{\"type\": \"barcode\", \"symbology\": \"itf\", \"data\": \"{stop}\", \"x\": 0, \"y\": 0,"
        " \"width\": 4000, \"height\": 4000},"
        "{\"type\": \"barcode\", \"symbology\": \"qr\", \"data\": \"{route}\", \"x\": -4000, \"y\": 990,"
        " \"width\": 1, \"height\": 1},"
        "{\"type\": \"rect\", \"line\": 50, \"radius\": 1000}]}}");
    edge.close();
    QImage big(1000, 1000, QImage::Format_RGB32);
    big.fill(Qt::white);
    // The stop name has 3000 characters and the text item repeats it three times, while company 99
    // lies outside a plug-in that lists none. The drawing has to cope with both.
    TZ4_DrawSeiriken(sjis::encode(edge.fileName()), &big, sjis::encode(QString(3000, QChar(0x99C5))), "", "", 7, 1, 1,
                     99);
    QCOMPARE(big.pixel(500, 500), qRgb(0, 0, 0));  // the background was drawn; the letters-only ITF was not
  }

  void copyPutsThePreviewOnTheClipboard() {
    QClipboard* clip = QGuiApplication::clipboard();
    QVERIFY(choose(kBarcode));
    stop(3, QStringLiteral("市役所前"), 3);
    panel->DispData(3);  // feature off: a cleared, white box
    // Leaves something on the clipboard, so that its disappearance shows the copy replaced the
    // contents.
    clip->setText(QStringLiteral("old"));
    panel->MnuHideCopy_Click();
    QVERIFY(clip->text().isEmpty());
    const QImage empty = clip->image();
    QCOMPARE(empty.size(), QSize(96, 116));
    QVERIFY(allWhite(empty.convertToFormat(QImage::Format_RGB32)));

    setChk(opt->chkUseSeiriPrev, 1);
    panel->DispData(3);
    panel->MnuHideCopy_Click();
    // The clipboard may hand the picture back in another pixel format, which alone would make the
    // images unequal, so it is converted before the comparison.
    QCOMPARE(clip->image().convertToFormat(QImage::Format_RGB32), preview());
  }

  // ">>" at the panel's default place (the screen's bottom-right corner): the grown panel stays whole
  // on the screen and shows the current stop's ticket at once; "<<" puts it back where it was.
  void previewOpensOnTheScreen() {
    MsgBoxRecorder boxes;
    QVERIFY(choose(kPlain));
    setChk(opt->chkUseSeiriPrev, 1);
    // Key indexes, not characters: 10 leads the route digits 1 and 2, and 11 leads the section
    // digit 1.
    for (int k : {10, 1, 2, 11, 1}) panel->CommandButton1_Click(k);  // 系統 12 区間 1
    panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 0);
    // Setting the route has already refreshed the preview. With the box wiped, the ticket found
    // later can have come only from opening the area.
    panel->picSeirikenPrev->Cls();  // as before the area is opened: nothing drawn
    QVERIFY(allWhite(preview().convertToFormat(QImage::Format_RGB32)));
    panel->show();
    const QRect screen = panel->screen()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a panel
    // 300 wide goes to 1919 - 300 + 1 = 1620 and fills 1620 to 1919.
    panel->move(screen.right() - panel->frameGeometry().width() + 1, screen.bottom() - panel->frameGeometry().height() + 1);
    // Read back instead of reusing the computed point, because the window system may place the
    // window a little differently.
    const QPoint place = panel->pos();
    panel->Check4->click();
    QVERIFY(panel->width() > tw(8000));
    QVERIFY2(screen.contains(panel->frameGeometry()),
             qPrintable(QStringLiteral("panel %1,%2 %3x%4 off the screen %5x%6")
                            .arg(panel->frameGeometry().x()).arg(panel->frameGeometry().y())
                            .arg(panel->frameGeometry().width()).arg(panel->frameGeometry().height())
                            .arg(screen.width()).arg(screen.height())));
    QCOMPARE(preview(), drawn(kPlain, QStringLiteral("停留所1"), QStringLiteral("04-01-2024"), QString(), 12, 1, 1, -1));
    panel->Check4->click();
    QCOMPARE(panel->pos(), place);
  }

  // The grown area names the company the ticket is drawn for, right of the ticket: none chosen (the
  // plug-in prints its first entry), a choice (the ticket follows at once), a plug-in without
  // companies, the feature off.
  void previewNamesTheCompany() {
    MsgBoxRecorder boxes;
    QVERIFY(choose(kBarcode));
    setChk(opt->chkUseSeiriPrev, 1);
    for (int k : {10, 1, 2, 11, 1}) panel->CommandButton1_Click(k);  // 系統 12 区間 1
    panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 0);
    panel->show();
    panel->Check4->click();
    QLabel* company = panel->lblCompany;
    QVERIFY(company->isVisible());
    QCOMPARE(company->text(), QStringLiteral("使用中の会社:\nさくら交通\n一覧で未選択のため\n最初の会社です"));
    // Right of the ticket, inside the panel, clear of the company list, and tall enough for its
    // wrapped text: heightForWidth() gives the height the text needs at this width, so a larger
    // value would mean cut-off lines.
    const auto besideTheTicket = [&] {
      const QRect at = company->geometry();
      return at.left() > panel->picSeirikenPrev->geometry().right() && panel->rect().contains(at) &&
             !at.intersects(panel->Combo1->geometry()) && company->heightForWidth(at.width()) <= at.height();
    };
    QVERIFY(besideTheTicket());
    // No DispData follows: choosing a company must by itself update both the label and the ticket.
    panel->Combo1->setCurrentIndex(1);
    QCOMPARE(company->text(), QStringLiteral("使用中の会社:\nさくら交通 北営業所"));
    QCOMPARE(preview(), drawn(kBarcode, QStringLiteral("停留所1"), QStringLiteral("04-01-2024"),
                              QStringLiteral("08:15:00"), 12, 1, 1, 1));
    QVERIFY(choose(kPlain));
    QCOMPARE(company->text(), QStringLiteral("会社の切り替えがない整理券です"));
    QVERIFY(besideTheTicket());  // the narrower ticket: the name moves with its edge
    // A ticket as wide as the box: the name goes beside the title, on one line (the rest in its tip).
    QFile wide(dir.filePath("wide.4SP"));
    QVERIFY(wide.open(QIODevice::WriteOnly));
    // One company and no items: the test needs just the 220 pixel width, which leaves no room for
    // the label beside the ticket.
    wide.write(R"({"format": "4SP", "version": 1, "capabilities": {"Width": 220, "Height": 110, "CorpSwitch": 1},
                   "companies": ["みどり観光バス"], "ticket": {"items": []}})");
    wide.close();
    QVERIFY(choose(wide.fileName()));
    QCOMPARE(company->text(), QStringLiteral("みどり観光バス"));
    QCOMPARE(company->toolTip(), QStringLiteral("使用中の会社:\nみどり観光バス\n一覧で未選択のため\n最初の会社です"));
    QVERIFY(company->geometry().bottom() < panel->picSeirikenPrev->geometry().top());
    QVERIFY(company->geometry().left() > panel->Label4->geometry().right());
    QVERIFY(panel->rect().contains(company->geometry()));
    setChk(opt->chkUseSeiriPrev, 0);
    panel->DispData(1);
    QCOMPARE(company->text(), QStringLiteral("整理券プレビュー機能を使用しない設定です（設定...）"));
    QVERIFY(panel->picSeirikenPrev->geometry().contains(company->geometry()));  // inside the empty box
    panel->Check4->click();
  }

  // The kept date: route set just before midnight, a step just after it.
  void keptDateAcrossMidnight_data() {
    QTest::addColumn<int>("choice");
    // The choice is an index into Option4. A date taken from the clock reaches the ticket as
    // month-day-year, while the fixed one keeps the year/month/day form of Label10.
    QTest::addColumn<QString>("afterMidnight");
    QTest::newRow("date kept from route setting") << 1 << "04-01-2024";
    QTest::newRow("date of every printing") << 0 << "04-02-2024";
    QTest::newRow("fixed date") << 2 << "2009/02/05";
  }
  void keptDateAcrossMidnight() {
    QFETCH(int, choice);
    MsgBoxRecorder boxes;
    QVERIFY(choose(kPlain));
    setChk(opt->chkUseSeiriPrev, 1);
    // Set for all three rows but printed only for choice 2. In the other two it must not show up
    // on the ticket.
    opt->Label10->setText(QStringLiteral("2009/02/05"));
    opt->Option4[choice]->setChecked(true);
    QVERIFY(opt->Option4[choice]->isChecked());
    clk::setNow([] { return QDateTime(QDate(2024, 4, 1), QTime(23, 59, 50)); });
    for (int k : {10, 1, 2, 11, 1}) panel->CommandButton1_Click(k);  // 系統 12 区間 1
    panel->Command1_Click(1);
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(operation::trip().curStop(), int16_t(0));
    // Twenty seconds later and one day on. From here the kept date and the current date differ.
    clk::setNow([] { return QDateTime(QDate(2024, 4, 2), QTime(0, 0, 10)); });
    panel->Command2_Click(1);
    QCOMPARE(operation::trip().curStop(), int16_t(1));
    QFETCH(QString, afterMidnight);
    // curStop counts from 0 while the table row drawn is one higher, so after the step curStop is
    // 1 and the ticket is that of row 2, 停留所2.
    QCOMPARE(preview(), drawn(kPlain, QStringLiteral("停留所2"), afterMidnight, QString(), 12, 2, 2, -1));
  }
};

// The tests use real widgets, so they need the full application object that this macro creates.
QTEST_MAIN(TestPreview)
#include "tst_Preview.moc"
