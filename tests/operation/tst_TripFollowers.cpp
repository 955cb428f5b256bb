// The followers of the board on the real windows: at every stop the event stream announces, the
// seven-segment board (read off its segments), the LCD board (read off its drawing) and the stream
// show the same stop with the same fares, and every stop the board is seen showing is announced
// once, in order. Input comes as the window system hands it over: while a synchronous step sound
// plays the program takes none, so a click or a burst of keys made then lands in the pass of
// events of the refresh that follows the sound.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "audio/Mci.h"
#include "board/ChimeiCtl_B.h"
#include "common/BoardReader.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/ModalWatchdog.h"
#include "lcd/LcdBoard.h"
#include "platform/AppSettings.h"
#include "platform/Wait.h"
#include "remote/RemoteBoard.h"
#include "settings/mdlIniIo.h"
#include "sound/SoundFiles.h"
#include "sound/mdlSndAPI.h"

namespace {
constexpr int kStops = 24;

// Route 7: stop s issues ticket s; ticket c costs 100 + 10 * (s - c) at stop s, and ticket 2 is
// "no alighting" (-1) at the odd stops from 3 on.
int fare(int s, int c) {
  if (c > s || c > 30) return 0;
  if (c == 2 && s >= 3 && s % 2 == 1) return -1;
  return 100 + 10 * (s - c);
}
// Names whose dots differ from stop to stop on the stop-name display.
QString stopName(int s) {
  QString digits;
  for (QChar c : QString::number(s)) digits += QChar(0xFF10 + c.digitValue());
  return QStringLiteral("第") + digits;
}
// The fares stop s shows, by ticket, as the board writes them ("" for a dark cell): late night
// doubles every fare but the -1 of no alighting.
QStringList faresOf(int s, bool lateNight) {
  QStringList out;
  for (int c = 1; c <= 30; ++c) {
    const int v = fare(s, c);
    out << (v == 0 ? QString() : QString::number(v == -1 || !lateNight ? v : 2 * v));
  }
  return out;
}
QString line(const QStringList& fares) { return fares.join(QLatin1Char(' ')).trimmed(); }
// A stop's name as the lines below write it: "stop 2", or the text itself when it names no stop.
QString nameOf(const QString& text) {
  for (int s = 1; s <= kStops; ++s)
    if (text == stopName(s)) return QStringLiteral("stop %1").arg(s);
  return QLatin1Char('"') + text + QLatin1Char('"');
}
const QString kLateMark = QStringLiteral(" (late night)");

// What one display showed at one stop announcement, in the words of the expected line.
struct Announced {
  int index = 0;
  QString shown;  // "board: ... / LCD: ... / stream: ..."
};
}  // namespace

// Input the way the window system hands it to the program: queued, and taken at the start of each
// pass of events that takes input, all of it, one after the other. A wait of the program (a sound
// played to its end, the lamp test) takes none; a pass of events inside a handler (the refresh's)
// takes what is left while that handler runs. Posted events would not do: the waits deliver them
// too, so a click posted during a sound is handled inside it, before the refresh.
class InputQueue : public QObject {
 public:
  InputQueue() {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    connect(d, &QAbstractEventDispatcher::awake, this, &InputQueue::deliver);
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &InputQueue::deliver);
  }
  void press(QWidget* w, Qt::Key k) {
    queue_.push_back([w, k] { QTest::keyClick(w, k); });
  }
  void click(QWidget* w) {
    queue_.push_back([w] { QTest::mouseClick(w, Qt::LeftButton); });
  }
  bool empty() const { return queue_.empty(); }

 private:
  void deliver() {
    while (!queue_.empty() && !wait::isWaiting()) {
      std::function<void()> next = std::move(queue_.front());
      queue_.pop_front();
      next();
    }
  }
  std::deque<std::function<void()>> queue_;
};

class TestTripFollowers : public QObject {
  Q_OBJECT
  ModalWatchdog watchdog_;
  QTemporaryDir dir;
  Windows w{};
  LcdBoard* lcdb = nullptr;
  std::unique_ptr<remote::RemoteBoard> stream;
  InputQueue input;
  QTimer sampler;
  QList<Announced> announced;
  QList<int> boardSeen;  // the stops the board was seen showing, each change once
  // The samples in which the LCD showed another stop than the board: what each showed, how many.
  QList<std::pair<QString, int>> lcdBehind;

  // The board's fare cells off its pixels.
  QStringList boardFares() const {
    const QImage shot = w.board->grab().toImage();
    QStringList out;
    for (int c = 1; c <= 30; ++c) out << boardreader::readCell(shot, QPoint(0, 0), *w.board, c);
    return out;
  }
  // The stop whose fares those are, by day or late night; 0 for none (the lamp test, a blank board).
  static int stopOf(const QStringList& fares) {
    for (int s = 1; s <= kStops; ++s)
      if (fares == faresOf(s, false) || fares == faresOf(s, true)) return s;
    return 0;
  }
  bool boardNameIs(const QString& name) const {
    ChimeiCtl_B c;
    c.ReadProperties(w.board->ChimeiCtl->WriteProperties());
    c.resize(w.board->ChimeiCtl->size());
    c.SetChimei(name);
    return w.board->ChimeiCtl->canvas() == c.canvas();
  }
  // The LCD's name, fares (a dash read as -1) over all its pages and late-night mark, as drawn.
  QString lcdLine() const {
    QString name, mark;
    QStringList fares(30);
    const int pages = lcd::pageCount(lcdb->tickets(), lcd::layoutFor(QSizeF(960, 540), lcdb->hasIc()).grid.perPage());
    for (int p = 0; p < pages; ++p) {
      lcdb->renderImage(QSize(960, 540), lcd::Ja, p);
      for (const LcdBoard::DrawnText& d : lcdb->drawnTexts()) {
        if (d.item == LcdBoard::Item::Name) name = d.text;
        if (d.item == LcdBoard::Item::LateMark && !d.text.isEmpty()) mark = kLateMark;
        if (d.item == LcdBoard::Item::Fare && d.ticket >= 1 && d.ticket <= 30)
          fares[d.ticket - 1] = d.text == QStringLiteral("—") ? QStringLiteral("-1") : d.text;
      }
    }
    return nameOf(name) + QLatin1Char(' ') + line(fares) + mark;
  }
  int lcdStop() const {
    lcdb->renderImage(QSize(640, 360), lcd::Ja, 0);
    for (const LcdBoard::DrawnText& d : lcdb->drawnTexts())
      if (d.item == LcdBoard::Item::Name)
        for (int s = 1; s <= kStops; ++s)
          if (d.text == stopName(s)) return s;
    return 0;
  }
  void boardShows(int stop) {
    if (stop != 0 && (boardSeen.isEmpty() || boardSeen.last() != stop)) boardSeen << stop;
  }

  // At each stop message, what the three show at that moment.
  void onMessage(const QByteArray& json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o[QStringLiteral("type")].toString() != QLatin1String("stop")) return;
    const int index = o[QStringLiteral("index")].toInt();
    const QStringList fares = boardFares();
    boardShows(stopOf(fares));
    QStringList cells;
    for (const QJsonValue& v : o[QStringLiteral("cells")].toArray()) cells << v.toString();
    const QString board = (boardNameIs(stopName(index)) ? nameOf(stopName(index)) : QStringLiteral("another name")) +
                          QLatin1Char(' ') + line(fares);
    const QString sent = nameOf(o[QStringLiteral("name")].toString()) + QLatin1Char(' ') + line(cells) +
                         (o[QStringLiteral("lateNight")].toBool() ? kLateMark : QString());
    announced.append({index, QStringLiteral("board: %1 / LCD: %2 / stream: %3").arg(board, lcdLine(), sent)});
  }
  // Every 10 ms, also between the announcements: what the board and the LCD show.
  void sample() {
    const int b = stopOf(boardFares());
    boardShows(b);
    const int l = lcdStop();
    if (b == 0 || l == b) return;
    const QString what = QStringLiteral("board on %1, LCD on %2").arg(b).arg(l);
    if (lcdBehind.isEmpty() || lcdBehind.last().first != what) lcdBehind.append({what, 0});
    ++lcdBehind.last().second;
  }

  static QString expected(int s, bool lateNight) {
    const QString fares = nameOf(stopName(s)) + QLatin1Char(' ') + line(faresOf(s, lateNight));
    const QString mark = lateNight ? kLateMark : QString();
    return QStringLiteral("board: %1 / LCD: %2 / stream: %3").arg(fares, fares + mark, fares + mark);
  }
  QString indices() const {
    QStringList out;
    for (const Announced& a : announced) out << QString::number(a.index);
    return out.join(QLatin1Char(' '));
  }
  QString seen() const {
    QStringList out;
    for (int s : boardSeen) out << QString::number(s);
    return out.join(QLatin1Char(' '));
  }
  int lastIndex() const { return announced.isEmpty() ? 0 : announced.last().index; }

 private slots:
  void initTestCase() {
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(dir.filePath(QStringLiteral("584.ini")));
    frmCtl::endProcess() = [] {};
    QVERIFY(hy3::write(dir.filePath("7.hy3"), hy3::route(kStops, stopName, fare)));
    QVERIFY(testsounds::tone(dir.filePath("step.wav"), 150));
    mci::setAudioSink(QStringLiteral("fakesink sync=true"));  // a sound takes its length
    w = freshStart();
    lcd::install();
    lcdb = lcd::board();
    QVERIFY(lcdb);
    sampler.setInterval(10);
    connect(&sampler, &QTimer::timeout, this, &TestTripFollowers::sample);
  }

  // Route 7 set from section 1 with the LCD open and the stream followed; every step sound is the
  // same WAV, played to its end before the board changes.
  void init() {
    w = freshStart();
    w.opt->Text2[0]->setText(dir.path());
    w.opt->Option6[0]->setChecked(true);
    w.opt->Option2[0]->setChecked(true);
    w.opt->txtSelectSound[7]->setText(dir.filePath("step.wav"));
    for (QWidget* window :
         {static_cast<QWidget*>(lcdb), static_cast<QWidget*>(w.board), static_cast<QWidget*>(w.panel)}) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QApplication::setActiveWindow(w.panel);
    QVERIFY(QTest::qWaitForWindowActive(w.panel));
    announced.clear();
    boardSeen.clear();
    lcdBehind.clear();
    stream = std::make_unique<remote::RemoteBoard>();  // after the LCD: it hears each stop first
    connect(stream.get(), &remote::RemoteBoard::message, this, &TestTripFollowers::onMessage);
    for (int k : {10, 7, 11, 1}) w.panel->CommandButton1_Click(k);  // 系統 7 区間 1
    w.panel->Command1_Click(1);
    QCOMPARE(indices(), QStringLiteral("1"));
    sampler.start();
  }

  void cleanup() {
    sampler.stop();
    stream.reset();
    lcdb->hide();
    mdlSndAPI::CloseAllSnd();
  }

  void cleanupTestCase() {
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
  }

  // 深夜料金 clicked while a step's sound plays lands in that step's refresh, after the board drew
  // the stop: the stop keeps its day fares everywhere, and late night doubles from the next one.
  void lateNightClickedDuringARefresh() {
    input.press(w.panel, Qt::Key_Right);
    input.click(w.panel->Check2);
    QTRY_VERIFY_WITH_TIMEOUT(input.empty() && lastIndex() == 2, 10000);
    QVERIFY(w.panel->Check2->isChecked());
    input.press(w.panel, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(input.empty() && lastIndex() == 3, 10000);
    QCOMPARE(indices(), QStringLiteral("1 2 3"));
    QCOMPARE(announced[0].shown, expected(1, false));
    QCOMPARE(announced[1].shown, expected(2, false));
    QCOMPARE(announced[2].shown, expected(3, true));
    QCOMPARE(seen(), indices());
  }

  // A → and a burst of more while its sound plays (the program takes none of them before the sound
  // ends): each key waits for the sound before it, every stop the board shows on the way is
  // announced, and the LCD is on it at once.
  void burstDuringAStepSound_data() {
    QTest::addColumn<int>("presses");
    QTest::newRow("5") << 5;
    QTest::newRow("20") << 20;
  }
  void burstDuringAStepSound() {
    QFETCH(int, presses);
    for (int i = 0; i <= presses; ++i) input.press(w.panel, Qt::Key_Right);
    const int last = presses + 2;
    QTRY_VERIFY_WITH_TIMEOUT(input.empty() && lastIndex() == last, 30000);
    for (int i = 0; i < announced.size(); ++i) {
      if (i > 0) QVERIFY2(announced[i].index > announced[i - 1].index, qPrintable(indices()));
      QCOMPARE(announced[i].shown, expected(announced[i].index, false));
    }
    QCOMPARE(seen(), indices());
    QStringList behind;
    for (const auto& [what, samples] : lcdBehind) behind << QStringLiteral("%1 in %2 samples").arg(what).arg(samples);
    QVERIFY2(lcdBehind.isEmpty(), qPrintable(behind.join(QStringLiteral("; "))));
  }

  // The phase belongs to the stop shown: each new stop starts at 次は, a move is announced once with
  // the stop's row, and a refresh of the same stop (late night switched) keeps it.
  void phaseFollowsTheStop() {
    auto& t = operation::trip();
    QList<QPair<operation::Phase, int>> seen;
    auto c = connect(&t, &operation::Trip::phaseChanged, this,
                     [&](operation::Phase p, int row) { seen.append({p, row}); });
    using P = operation::Phase;
    QCOMPARE(t.phase(), P::Next);
    t.setPhase(P::Approaching);
    t.setPhase(P::Approaching);
    t.setPhase(P::AtStop);
    t.refresh(1);
    QCOMPARE(t.phase(), P::AtStop);
    QVERIFY(t.stepForward());
    QTRY_COMPARE_WITH_TIMEOUT(t.shown().row, 2, 10000);
    const QList<QPair<P, int>> want{{P::Approaching, 1}, {P::AtStop, 1}, {P::Next, 2}};
    QCOMPARE(seen, want);
    disconnect(c);
  }
};

QTEST_MAIN(TestTripFollowers)
#include "tst_TripFollowers.moc"
