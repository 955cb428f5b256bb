// The phases of the ride on the LCD board: a whole timed trip run by itself on a clock the test
// moves (発車します at the origin, then 次は, まもなく and ただいま at each stop, 終点 at the last), and
// the phases set by hand from the panel's keys and menu. The times are worked out by hand from the
// timing file below and [lcd] approachSeconds=8, dwellSeconds=4; the labels are read back from the
// drawing.
#include <QTemporaryDir>
#include <QtTest>

#include "audio/Mci.h"
#include "autorun/AutoRun.h"
#include "autorun/Timing.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "settings/mdlIniIo.h"

using namespace lcd;
using operation::Phase;

namespace {
qint64 clockMs = 0;

bool writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace

class tst_LcdPhases : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  Windows w_{};
  LcdBoard* lcd_ = nullptr;
  QList<QPair<int, Phase>> changes_;  // every phaseChanged: row and phase

  // The phase label as the board draws it: first line, and second line when there is one.
  QString label(Lang lang = Ja) {
    lcd_->renderImage(QSize(960, 540), lang, 0);
    QString top, bottom;
    for (const LcdBoard::DrawnText& d : lcd_->drawnTexts()) {
      if (d.item == LcdBoard::Item::NextLabel) top = d.text;
      if (d.item == LcdBoard::Item::PhaseNote || d.item == LcdBoard::Item::LastStop) bottom = d.text;
    }
    return bottom.isEmpty() ? top : top + QLatin1Char('/') + bottom;
  }
  void setRoute() {
    for (int k : {10, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
    w_.panel->Command1_Click(1);
    QCOMPARE(operation::trip().stopCount(), int16_t(5));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
    {
      const auto s = appsettings::open();
      s->setValue(QStringLiteral("lcd/approachSeconds"), 8);
      s->setValue(QStringLiteral("lcd/dwellSeconds"), 4);
    }
    QFile::remove(mdlIniIo::IniFileName());
    tripclock::setSource([] { return clockMs; });
    mci::setAudioSink(QStringLiteral("fakesink sync=false"));
    QVERIFY(hy3::write(dir_.filePath(QStringLiteral("7.hy3")),
                       hy3::route(5, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                                  [](int s, int c) { return c <= s ? 100 + 10 * (s - c) : 0; })));
    // Stop 3 is short (10 s): まもなく and ただいま share its last 8 s.
    QVERIFY(writeText(dir_.filePath(QStringLiteral("7jikoku.csv")), "1,30\n2,30\n3,10\n4,30\n5,20\n"));
    w_ = freshStart();
    w_.opt->Text2[0]->setText(dir_.path());
    w_.opt->Text2[1]->setText(dir_.path());
    lcd::install();
    lcd_ = lcd::board();
    QVERIFY(lcd_);
    connect(&operation::trip(), &operation::Trip::phaseChanged, this,
            [this](Phase p, int row) { changes_.append({row, p}); });
  }

  void cleanupTestCase() {
    AutoRun::instance().stop();
    tripclock::setSource({});
    Forms::destroyAll();
    QFile::remove(mdlIniIo::IniFileName());
    appsettings::setPathForTests(QString());
  }

  void timedTrip() {
    setRoute();
    clockMs = 0;
    changes_.clear();
    AutoRun& run = AutoRun::instance();
    QVERIFY(run.start(30, 1));
    struct Step {
      qint64 at;
      int row;
      Phase phase;
      const char* label;
    };
    const Step steps[] = {
        {0, 1, Phase::Next, "発車します"},  // the origin: the bus stands there until it leaves
        {18000, 1, Phase::Next, "発車します"},
        {29999, 1, Phase::Next, "発車します"},
        {30000, 2, Phase::Next, "次は"},
        {47999, 2, Phase::Next, "次は"},
        {48000, 2, Phase::Approaching, "まもなく"},  // 8 + 4 s before the step at 60 s
        {55999, 2, Phase::Approaching, "まもなく"},
        {56000, 2, Phase::AtStop, "ただいま/停車します"},  // 4 s before it
        {60000, 3, Phase::Next, "次は"},
        // 10 s: 8 s shared 8:4, まもなく 7.999 s and ただいま 2.666 s before the step at 70 s.
        {62000, 3, Phase::Next, "次は"},
        {62001, 3, Phase::Approaching, "まもなく"},
        {67333, 3, Phase::Approaching, "まもなく"},
        {67334, 3, Phase::AtStop, "ただいま/停車します"},
        {70000, 4, Phase::Next, "次は"},
        {88000, 4, Phase::Approaching, "まもなく"},
        {96000, 4, Phase::AtStop, "ただいま/停車します"},
        {100000, 5, Phase::Next, "次は/終点"},  // the last stop ends the run; its phases go on
        {107999, 5, Phase::Next, "次は/終点"},
        {108000, 5, Phase::Approaching, "まもなく/終点"},
        {116000, 5, Phase::AtStop, "ただいま/終点"},
        {130000, 5, Phase::AtStop, "ただいま/終点"},
    };
    for (const Step& s : steps) {
      clockMs = s.at;
      run.tick();
      // The last stop's phases run on the run's own timer.
      if (s.row == 5) QTest::qWait(250);
      const QString where = QStringLiteral("at %1 ms").arg(s.at);
      QVERIFY2(operation::trip().curStop() + 1 == s.row, qPrintable(where));
      QVERIFY2(lcd_->phase() == s.phase, qPrintable(where));
      QCOMPARE(label(), QString::fromUtf8(s.label));
    }
    QCOMPARE(run.state(), AutoRun::State::Idle);
    // Each phase once per stop, in order, nothing repeated.
    const QList<QPair<int, Phase>> want{{2, Phase::Next},        {2, Phase::Approaching}, {2, Phase::AtStop},
                                        {3, Phase::Next},        {3, Phase::Approaching}, {3, Phase::AtStop},
                                        {4, Phase::Next},        {4, Phase::Approaching}, {4, Phase::AtStop},
                                        {5, Phase::Next},        {5, Phase::Approaching}, {5, Phase::AtStop}};
    QCOMPARE(changes_, want);
    // The same phase in the other languages, with the kana line kept in Japanese.
    QCOMPARE(label(En), QStringLiteral("Now at/the last stop"));
    QCOMPARE(label(Zh), QStringLiteral("现在到达/终点站"));
    QCOMPARE(label(Ko), QStringLiteral("이번 정류장/종점"));
  }

  // Without a timed run: M and T on the panel, or the panel's menu entries; a step starts the next
  // stop at 次は again.
  void byHand() {
    setRoute();
    w_.panel->show();
    w_.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.panel));
    QCOMPARE(label(), QStringLiteral("発車します"));
    w_.panel->Command2_Click(1);
    QCOMPARE(label(), QStringLiteral("次は"));
    QTest::keyClick(w_.panel, Qt::Key_M);
    QCOMPARE(lcd_->phase(), Phase::Approaching);
    QCOMPARE(label(), QStringLiteral("まもなく"));
    QTest::keyClick(w_.panel, Qt::Key_T);
    QCOMPARE(label(), QStringLiteral("ただいま/停車します"));
    w_.panel->Command2_Click(1);
    QCOMPARE(lcd_->phase(), Phase::Next);
    QCOMPARE(label(), QStringLiteral("次は"));
    const auto entry = [](const QString& text) {
      for (const panelmenu::Entry& e : panelmenu::entries())
        if (e.text == text) return e.action;
      return std::function<void()>();
    };
    const auto soon = entry(QStringLiteral("まもなく (M)")), now = entry(QStringLiteral("ただいま停車 (T)"));
    QVERIFY(soon && now);
    soon();
    QCOMPARE(label(), QStringLiteral("まもなく"));
    now();
    QCOMPARE(label(), QStringLiteral("ただいま/停車します"));
    // Display clear and back shows the same stop again: its phase stays.
    w_.panel->Check1->setChecked(true);
    w_.panel->Check1->setChecked(false);
    QCOMPARE(label(), QStringLiteral("ただいま/停車します"));
    w_.panel->hide();
  }
};

QTEST_MAIN(tst_LcdPhases)
#include "tst_LcdPhases.moc"
