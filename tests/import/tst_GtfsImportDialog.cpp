// The import dialog on the real panel: chosen from the panel's right-click menu, it reads the
// sample feed in the background, previews route 川57, writes it into the folders of the options,
// and the panel then keys the route and the board shows the feed's fares; the desk has the
// feed's readings. A feed that cannot be read leaves the dialog with a message and nothing to import.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "board/Form1.h"
#include "board/M_Degit.h"
#include "common/FileBytes.h"
#include "common/FreshStart.h"
#include "common/MsgBoxRecorder.h"
#include "import/FeedFixture.h"
#include "import/GtfsImportDialog.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "audio/Mci.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"

namespace {
const QString kFeed = QStringLiteral(TARVEL_SOURCE_DIR "/tests/import/data/kawasaki-sample");
const QString kTrip = QStringLiteral("21000-0-平日（月～金）-001");

GtfsImportDialog* openDialogFromMenu() {
  for (const panelmenu::Entry& e : panelmenu::entries())
    if (e.text == QStringLiteral("GTFSから取り込み...")) e.action();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<GtfsImportDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}
}  // namespace

class TestGtfsImportDialog : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  Windows w{};

 private slots:
  void initTestCase() {
    appsettings::setPathForTests(dir.filePath("584.ini"));
    QFile::remove(mdlIniIo::IniFileName());
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    mdlM_Tape::setVoiceFactory([this]() -> std::unique_ptr<VoiceEngine> {
      return VoiceJTalk::create(dir.filePath("voice.ini"), dir.filePath("cache"));
    });
    w = freshStart();
    QVERIFY(QDir().mkpath(dir.filePath("fares")) && QDir().mkpath(dir.filePath("tapes")));
    w.opt->Text2[0]->setText(dir.filePath("fares"));
    w.opt->Text2[1]->setText(dir.filePath("tapes"));
    gtfsimport::installPanelMenu();
  }

  void cleanupTestCase() {
    mdlM_Tape::ReleaseVoice();
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(QString());
  }

  void unreadableFeed() {
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(dir.filePath("no-such-feed.zip"));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.first().first().toBool(), false);
    QVERIFY2(d->summary->text().contains(QStringLiteral("読めません")), qPrintable(d->summary->text()));
    QVERIFY(!d->importButton->isEnabled());
    QCOMPARE(d->routeList->topLevelItemCount(), 0);
  }

  // A dollar feed with adult and child fares: refused until minor units are asked for, then the
  // class list offers both, adult first chosen, and choosing child rebuilds the table.
  void minorUnitsAndFareClass() {
    const QString feed = dir.filePath("usd");
    QVERIFY(QDir().mkpath(feed));
    feedfix::Spec s{{"Main St", "Elm St", "Depot"}, {"A", "A", "B"},
                    "child_1,1.25,USD,0,0\nchild_2,1.50,USD,0,0\nadult_1,2.50,USD,0,0\nadult_2,3.25,USD,0,0\n",
                    "adult_1,,A,A\nadult_2,,A,B\nchild_1,,A,A\nchild_2,,A,B\n"};
    QVERIFY(feedfix::write(feedfix::files(s), feed));
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(feed);
    QVERIFY(loaded.wait(10000));
    QVERIFY(d->choose("T1"));
    QVERIFY2(d->summary->text().contains(QStringLiteral("運賃の通貨が USD")), qPrintable(d->summary->text()));
    QVERIFY(!d->importButton->isEnabled());
    d->minorUnits->setChecked(true);
    QVERIFY2(d->result().ok, qPrintable(d->result().errors.join('\n')));
    QVERIFY(!d->fareClass->isHidden());
    QCOMPARE(d->fareClass->currentText(), QStringLiteral("adult"));
    QCOMPARE(d->fareTable->item(2, 0)->text(), QStringLiteral("325"));  // adult, A to B
    d->fareClass->setCurrentText(QStringLiteral("child"));
    emit d->fareClass->activated(d->fareClass->currentIndex());
    QCOMPARE(d->result().fareClass, QStringLiteral("child"));
    QCOMPARE(d->fareTable->item(2, 0)->text(), QStringLiteral("150"));
    d->minorUnits->setChecked(false);
    d->close();
  }

  // A route with only a long name: the list and the summary name it by that, the number offered
  // is the first one without a fare file, and an empty number box says why 取り込む is grey.
  void routeWithoutShortName() {
    const QString feed = dir.filePath("unnumbered");
    QVERIFY(QDir().mkpath(feed));
    auto files = feedfix::files({{"桜木町駅", "野毛坂", "一本松"}, {}, "F1,210,JPY,0,0\n"});
    files["routes.txt"] = "route_id,route_short_name,route_long_name,agency_id\n100310,,桜木町線,\n";
    files["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\n100310,S,T1,一本松\n";
    QVERIFY(feedfix::write(files, feed));
    QFile taken(dir.filePath("fares/1.hy3"));  // number 1 is in use
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(feed);
    QVERIFY(loaded.wait(10000));
    QVERIFY(d->choose("T1"));
    QCOMPARE(d->routeList->topLevelItem(0)->text(0), QStringLiteral("桜木町線"));
    QVERIFY2(d->summary->text().startsWith(QStringLiteral("系統 桜木町線 (100310)、便 T1、一本松行き")),
             qPrintable(d->summary->text()));
    QCOMPARE(d->routeNumber->text(), QStringLiteral("2"));
    QVERIFY(d->importButton->isEnabled());
    QVERIFY(d->numberHint->text().isEmpty());
    d->routeNumber->clear();
    QVERIFY(!d->importButton->isEnabled());
    QVERIFY2(d->numberHint->text().contains(QStringLiteral("系統番号がありません")), qPrintable(d->numberHint->text()));
    d->close();
    QVERIFY(QFile::remove(taken.fileName()));
  }

  void importsAndThePanelKeysTheRoute() {
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(kFeed);
    QVERIFY(d->isLoading());
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(d->routeList->topLevelItemCount(), 2);
    QVERIFY(d->choose(kTrip));
    QCOMPARE(d->routeNumber->text(), QStringLiteral("57"));  // the digits of 川57
    QCOMPARE(d->stopList->rowCount(), 21);
    QCOMPARE(d->stopList->item(8, 0)->text(), QStringLiteral("末吉橋"));
    QCOMPARE(d->stopList->item(8, 2)->text(), QStringLiteral("すえよしばし"));
    // The preview: 川崎駅西口 (ticket 1) to 南幸町 is 200 yen in the feed (FA_200).
    QCOMPARE(d->fareTable->rowCount(), 21);
    QCOMPARE(d->fareTable->item(2, 0)->text(), QStringLiteral("200"));
    QCOMPARE(d->fareTable->item(0, 1)->text(), QString());

    MsgBoxRecorder boxes;
    QVERIFY(d->importChosen());
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes[0].prompt.contains(QStringLiteral("系統 57")) &&
                 boxes.boxes[0].prompt.contains(QStringLiteral("区間 1")),
             qPrintable(boxes.boxes[0].prompt));
    for (const QString& f :
         {"fares/57.hy3", "fares/57jikoku.csv", "fares/57lcd.csv", "tapes/57tp.csv", "tapes/57yomi.csv"})
      QVERIFY2(QFileInfo::exists(dir.filePath(f)), qPrintable(f));

    // Importing again asks before replacing, with what changes; 中止 keeps the files as they are.
    QStringList asked, changed;
    bool answer = false;
    const auto previous = GtfsImportDialog::setReplaceAsker([&](const QString& q, const QStringList& c) {
      asked << q;
      changed = c;
      return answer;
    });
    boxes.boxes.clear();
    QVERIFY(!d->importChosen());  // the same trip again: nothing changes
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains("57.hy3") && asked[0].contains("57yomi.csv"));
    QCOMPARE(changed, QStringList());
    QVERIFY(boxes.boxes.isEmpty());
    // 川56's trip as 57: its stops and fares are not 川57's.
    QString other;
    for (const QString& t : d->listedTrips())
      if (!t.startsWith(QStringLiteral("21000-"))) other = t;
    QVERIFY(d->choose(other));
    d->routeNumber->setText(QStringLiteral("57"));
    const QByteArray before = readAll(dir.filePath("fares/57.hy3"));
    QVERIFY(!d->importChosen());
    QVERIFY2(changed.filter(QStringLiteral("停留所 ")).size() > 0, qPrintable(changed.join('\n')));
    QCOMPARE(readAll(dir.filePath("fares/57.hy3")), before);
    // A file that cannot be read is said so; 置き換える writes the route.
    QVERIFY(d->choose(kTrip));
    QCOMPARE(d->routeNumber->text(), QStringLiteral("57"));
    QVERIFY(QFile::resize(dir.filePath("fares/57.hy3"), 10));
    answer = true;
    QVERIFY(d->importChosen());
    QVERIFY2(changed.join(' ').contains(QStringLiteral("読めない")), qPrintable(changed.join('\n')));
    QVERIFY(QFileInfo(dir.filePath("fares/57.hy3")).size() > 6000);
    GtfsImportDialog::setReplaceAsker(previous);
    d->close();

    // The panel: route 57, section 1, リセット; the board shows the feed's fares stop by stop.
    frmCtl* panel = w.panel;
    for (int k : {10, 5, 7, 11, 1}) panel->CommandButton1_Click(k);
    panel->Command1_Click(1);
    QCOMPARE(operation::trip().stopCount(), int16_t(21));
    auto cell = [&](int i) { return w.board->Degit[i]->Value().toInt(); };
    QCOMPARE(cell(1), 190);
    panel->Command2_Click(1);  // 南幸町二丁目: from 川崎駅西口 190 (FA_190); its own ticket the base fare
    QCOMPARE(operation::trip().fareRow(operation::trip().curStop() + 1).StopName, QStringLiteral("南幸町二丁目"));
    QCOMPARE(cell(1), 190);
    QCOMPARE(cell(2), 190);
    panel->Command2_Click(1);  // 南幸町: 川崎駅西口 200 (FA_200), 南幸町二丁目 190 (FA_190)
    QCOMPARE(cell(1), 200);
    QCOMPARE(cell(2), 190);

    // The desk read the announcements with the route's readings.
    QVERIFY(mdlM_Tape::GetTapeCount() > 20);
    auto* voice = dynamic_cast<VoiceJTalk*>(mdlM_Tape::Voice());
    if (!voice) QSKIP("Open JTalk is not installed: the readings cannot be checked on the desk");
    QString line;
    for (int i = 1; i <= mdlM_Tape::GetTapeCount(); ++i)
      if (mdlM_Tape::GetTapeText(i).startsWith(QStringLiteral("次は、矢向南町"))) line = mdlM_Tape::GetTapeText(i);
    QVERIFY(!line.isEmpty());
    QVERIFY2(voice->spokenSentences(line, voice->settings()).join("").contains(QStringLiteral("やこう南町")),
             qPrintable(voice->spokenSentences(line, voice->settings()).join("|")));
  }
  // The day chosen lists only its trips: the sample runs on weekdays, so Sunday lists nothing and
  // leaves nothing to import, and 平日 brings the trip back.
  void serviceDayFiltersTheList() {
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(kFeed);
    QVERIFY(loaded.wait(20000));
    QVERIFY(d->choose(kTrip));
    QVERIFY(d->importButton->isEnabled());
    d->serviceDay->setCurrentText(QStringLiteral("休日"));
    QCOMPARE(d->routeList->topLevelItemCount(), 0);
    QVERIFY(!d->importButton->isEnabled());
    QVERIFY2(d->summary->text().contains(QStringLiteral("休日 に走る便はありません")), qPrintable(d->summary->text()));
    d->serviceDay->setCurrentText(QStringLiteral("日付を指定"));
    QVERIFY(!d->serviceDate->isHidden());
    d->serviceDate->setDate(QDate(2017, 4, 4));  // a Tuesday within the sample's calendar
    QVERIFY(d->choose(kTrip));
    QVERIFY(d->importButton->isEnabled());
    d->serviceDate->setDate(QDate(2017, 5, 9));  // after it ends
    QCOMPARE(d->routeList->topLevelItemCount(), 0);
    d->serviceDay->setCurrentText(QStringLiteral("すべての便"));
    QVERIFY(d->serviceDate->isHidden());
    QVERIFY(d->choose(kTrip));
    d->close();
  }

  // Routes of one parent route (jp_parent_route_id) are listed under it, a route that runs both
  // ways has its patterns under 往路 (direction 1) and 復路 (0); a route of no parent stays on top.
  void treeByParentRouteAndDirection() {
    const QString feed = dir.filePath("parents");
    QVERIFY(QDir().mkpath(feed));
    auto f = feedfix::files({{"駅前", "中町", "終点"}, {}, "F1,210,JPY,0,0\n"});
    f["routes.txt"] = "route_id,route_short_name,route_long_name,jp_parent_route_id\n"
                      "A,1,本線 往,本線\nB,2,本線 支線,本線\nC,3,別線,\n";
    f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign,direction_id\n"
                     "A,S,A1,終点,1\nA,S,A2,駅前,0\nB,S,B1,終点,1\nC,S,C1,終点,\n";
    QByteArray times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
    for (const char* t : {"A1", "B1", "C1"})
      for (int k = 1; k <= 3; ++k) times += QByteArray(t) + ",7:00:00,7:00:00,S" + QByteArray::number(k) + "," + QByteArray::number(k) + "\n";
    for (int k = 3; k >= 1; --k) times += "A2,8:00:00,8:00:00,S" + QByteArray::number(k) + "," + QByteArray::number(4 - k) + "\n";
    f["stop_times.txt"] = times;
    QVERIFY(feedfix::write(f, feed));
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(feed);
    QVERIFY(loaded.wait(10000));
    // The tree as text: each item, indented two spaces a level.
    QStringList tree;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      tree << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < d->routeList->topLevelItemCount(); ++i) walk(d->routeList->topLevelItem(i), 0);
    QCOMPARE(tree.join('\n'), QStringLiteral("本線\n  1\n    往路\n      A1\n    復路\n      A2\n  2\n    B1\n3\n  C1"));
    QVERIFY(d->choose("B1"));
    QCOMPARE(d->result().tripId, QStringLiteral("B1"));
    d->close();
  }

  // Long route names and trip ids do not push the stop and trip counts out of the list's view.
  void countsVisibleWithLongNames() {
    const QString feed = dir.filePath("longnames");
    QVERIFY(QDir().mkpath(feed));
    auto f = feedfix::files({{"駅前", "中町", "終点"}, {}, "F1,210,JPY,0,0\n"});
    const QByteArray longName = QStringLiteral("市立総合病院・中央図書館・県立美術館・運動公園経由　北部ニュータウン循環線").toUtf8();
    f["routes.txt"] = "route_id,route_short_name,route_long_name\nR1,," + longName + "\n";
    f["trips.txt"] = "route_id,service_id,trip_id,trip_headsign\nR1,S,T1_" + QByteArray(60, 'x') + "," + longName + "\n";
    f["stop_times.txt"].replace("T1,", "T1_" + QByteArray(60, 'x') + ",");
    QVERIFY(feedfix::write(f, feed));
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(feed);
    QVERIFY(loaded.wait(10000));
    QCoreApplication::processEvents();
    QHeaderView* h = d->routeList->header();
    for (int c : {2, 3})
      QVERIFY2(h->sectionViewportPosition(c) >= 0 &&
                   h->sectionViewportPosition(c) + h->sectionSize(c) <= d->routeList->viewport()->width(),
               qPrintable(QStringLiteral("column %1 at %2 + %3, view %4")
                              .arg(c)
                              .arg(h->sectionViewportPosition(c))
                              .arg(h->sectionSize(c))
                              .arg(d->routeList->viewport()->width())));
    d->close();
  }

  // A number typed for a trip stays with it while other trips are looked at; a trip never typed
  // for gets its proposal.
  void numberTypedStaysWithItsTrip() {
    GtfsImportDialog* d = openDialogFromMenu();
    QVERIFY(d);
    QSignalSpy loaded(d, &GtfsImportDialog::loaded);
    d->openFeed(kFeed);
    QVERIFY(loaded.wait(20000));
    QVERIFY(d->choose(kTrip));
    QCOMPARE(d->routeNumber->text(), QStringLiteral("57"));
    d->routeNumber->selectAll();
    QTest::keyClicks(d->routeNumber, QStringLiteral("770"));
    QString other;
    for (const QString& t : d->listedTrips())
      if (!t.startsWith(QStringLiteral("21000-"))) other = t;  // a trip of the other route
    QVERIFY(!other.isEmpty());
    QVERIFY(d->choose(other));
    QVERIFY(d->routeNumber->text() != QStringLiteral("770"));
    QVERIFY(d->choose(kTrip));
    QCOMPARE(d->routeNumber->text(), QStringLiteral("770"));
    d->close();
  }

  // The chooser of a folder opened after a zip starts in the zip's folder, not with the zip's name
  // in its field; after a folder, in that folder.
  void choosersStartInTheFeedsFolder() {
    const QString zip = dir.filePath("fares/some-feed.zip");
    QFile f(zip);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(GtfsImportDialog::chooserStart(zip), QFileInfo(dir.filePath("fares")).absoluteFilePath());
    QCOMPARE(GtfsImportDialog::chooserStart(dir.filePath("tapes")), QFileInfo(dir.filePath("tapes")).absoluteFilePath());
    QCOMPARE(GtfsImportDialog::chooserStart(QString()), QString());
    QVERIFY(QFile::remove(zip));
  }

  // 「この系統で運行開始」 writes the route as 取り込む does and then sets it as リセット would: the board
  // shows its first stop without a key pressed. While 表示消去 is on, nothing starts and the message
  // says so and which keys to press.
  void importAndStartSetsTheRoute() {
    auto openChosen = [this]() -> GtfsImportDialog* {
      GtfsImportDialog* d = openDialogFromMenu();
      if (!d) return nullptr;
      QSignalSpy loaded(d, &GtfsImportDialog::loaded);
      d->openFeed(kFeed);
      if (!loaded.wait(20000) || !d->choose(kTrip)) return nullptr;
      d->routeNumber->setText(QStringLiteral("58"));
      return d;
    };
    MsgBoxRecorder boxes;
    boxes.setAnswer(mb::Yes);
    // The second run replaces the first one's files.
    const auto previous =
        GtfsImportDialog::setReplaceAsker([](const QString&, const QStringList&) { return true; });
    w.panel->Check1->setChecked(true);  // the display clear after the last test's route
    GtfsImportDialog* d = openChosen();
    QVERIFY(d);
    QVERIFY(d->startButton->isEnabled());
    QVERIFY(!d->importAndStart());
    QVERIFY(QFileInfo::exists(dir.filePath("fares/58.hy3")));
    QVERIFY2(boxes.boxes.last().prompt.contains(QStringLiteral("表示消去中")) &&
                 boxes.boxes.last().prompt.contains(QStringLiteral("系統 58、区間 1")),
             qPrintable(boxes.boxes.last().prompt));
    QVERIFY(operation::trip().routeText() != QStringLiteral("58"));
    w.panel->Check1->setChecked(false);

    boxes.boxes.clear();
    d = openChosen();
    QVERIFY(d);
    d->startButton->click();
    QTRY_COMPARE(operation::trip().routeText(), QStringLiteral("58"));
    QVERIFY2(!boxes.boxes.last().prompt.contains(QStringLiteral("リセット")), qPrintable(boxes.boxes.last().prompt));
    QCOMPARE(operation::trip().stopCount(), int16_t(21));
    QCOMPARE(operation::trip().curStop(), int16_t(0));
    // 川崎駅西口: ticket 1 is the base fare of the feed (FA_190), on the board itself.
    QCOMPARE(w.board->Degit[1]->Value().toInt(), 190);
    QVERIFY(w.panel->Command2[1]->isEnabled());
    GtfsImportDialog::setReplaceAsker(previous);
  }
};

QTEST_MAIN(TestGtfsImportDialog)
#include "tst_GtfsImportDialog.moc"
