// Benchmark of the LCD board on a real X display (its own Xvfb, 3840×1080): the repaint of a page
// turn and of a phase change at 1920×1080 (one screen) and 3840×1080 (two screens in one window),
// against the repaint of a bare Qt window of the same size; and the processor time the board takes
// while it stands at a stop with everything turning (languages, pages, the right screen's pictures),
// against the bare window idling. Run by "./tarvel.sh bench"; not part of the tests.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "OwnDisplay.h"
#include "board/Form1.h"
#include "common/Hy3Writer.h"
#include "forms.h"
#include "lcd/LcdBoard.h"
#include "panel/frmCtl.h"
#include "platform/AppSettings.h"
#include "operation/Trip.h"
#include "platform/MsgBox.h"
#include "settings/frmOption.h"

namespace {

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(7, 10, 16)); }
};

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Median time in ms of a synchronous repaint after step() changed what is shown.
template <class Step>
double repaintMs(QWidget* w, int n, Step step) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    step(i);
    QElapsedTimer e;
    e.start();
    w->repaint();
    QApplication::sync();
    t.push_back(e.nsecsElapsed() / 1e6);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Median time in ms of what the window paints of itself after step() changed what is shown: the
// parts it marked as changed, painted and put on the screen as the event loop would.
template <class Step>
double ownRepaintMs(QWidget* w, int n, Step step) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    QApplication::sync();
    step(i);
    QElapsedTimer e;
    e.start();
    QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
    QApplication::sync();
    t.push_back(e.nsecsElapsed() / 1e6);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Share of one core used during ms of the event loop.
double idlePercent(int ms) {
  const double c0 = cpuSeconds();
  runFor(ms);
  return 100.0 * (cpuSeconds() - c0) / (ms / 1000.0);
}

int child(int argc, char** argv) {
  QApplication app(argc, argv);
  setMsgBoxHandler([](const QString&, int, const QString&) { return 1; });
  QTemporaryDir dir;
  appsettings::setPathForTests(dir.filePath(QStringLiteral("bench.ini")));
  // 150 tickets with cash and IC fares and names in four languages: three pages of 60 on one
  // screen, two turns of both screens with two.
  // Short names: the seven-segment board's stop name then stands still and costs nothing.
  auto name = [](int s) { return QStringLiteral("北山%1").arg(s); };
  auto col = [](int s, int c) { return c <= s && c <= 150 ? 180 + 20 * (s - c) : 0; };
  hy3::write(dir.filePath(QStringLiteral("60.hy3")), hy3::route(150, name, col));
  QFile side(dir.filePath(QStringLiteral("60lcd.csv")));
  side.open(QIODevice::WriteOnly);
  side.write("destination,県営北山団地,Kitayama Housing Estate,北山住宅区,기타야마 단지\n");
  for (int s = 1; s <= 150; ++s) {
    side.write("stop," + QByteArray::number(s) +
               ",しりつそうごういりょうせんたー,City General Medical Center,"
               "市立综合医疗中心,시립 종합 의료 센터\n");
    QByteArray ic = "ic," + QByteArray::number(s);
    for (int t = 1; t <= 150; ++t) ic += ',' + QByteArray::number(std::max(0, col(s, t) - 2));
    side.write(ic + "\n");
  }
  side.close();

  Forms::Form1().Form_Load();
  Forms::frmOption().Text2[0]->setText(dir.path());
  lcd::install();
  LcdBoard* b = lcd::board();
  b->resize(1920, 1080);
  b->show();
  frmCtl& panel = Forms::frmCtl();
  for (int k : {10, 6, 0, 11, 1}) panel.CommandButton1_Click(k);
  panel.Command1_Click(1);
  panel.Option4[1]->setChecked(true);  // backlight ON1
  for (int s = 1; s < 150; ++s) panel.Command2_Click(1);
  runFor(500);
  if (b->pages() < 2) {
    std::printf("lcd: the route did not load\n");
    std::fflush(stdout);
    return 1;
  }

  // Pictures for the right screen's turn, made here.
  const QString slides = dir.filePath(QStringLiteral("slides"));
  QDir().mkpath(slides);
  for (int k = 0; k < 3; ++k) {
    QImage img(1280, 720, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(k * 120, 160, 200));
    img.save(QDir(slides).filePath(QStringLiteral("%1.png").arg(k)));
  }
  b->setSlideFolder(slides);

  for (const bool two : {false, true}) {
    const QSize size = two ? QSize(3840, 1080) : QSize(1920, 1080);
    b->setScreens(two ? LcdBoard::Screens::TwoInOne : LcdBoard::Screens::One);
    b->resize(size);
    b->show();
    Bare bare;
    bare.resize(size);
    bare.show();
    runFor(500);

    qint64 ms = 0;
    b->setClock([&] { return ms; });
    // Pages alone: each step is exactly one turn (of both screens with two). A page turns when the
    // languages have come round, so a step is one round of them, back to the same language.
    b->setPeriods(3600000, 6000);
    const qint64 round = qint64(b->languageMs()) * b->availableLanguages().size();
    const double pageMs = repaintMs(b, 60, [&](int i) {
      ms = qint64(i + 1) * round;
      b->tick();
    });
    // The phase of the stop: 次は, まもなく, ただいま in turn.
    const operation::Phase phases[] = {operation::Phase::Approaching, operation::Phase::AtStop, operation::Phase::Next};
    const double phaseMs = repaintMs(b, 60, [&](int i) { operation::trip().setPhase(phases[i % 3]); });
    // The same as the board paints them in the program: only what changed.
    const double ownPageMs = ownRepaintMs(b, 60, [&](int i) {
      ms = qint64(i + 61) * round;
      b->tick();
    });
    const double ownPhaseMs = ownRepaintMs(b, 60, [&](int i) { operation::trip().setPhase(phases[i % 3]); });
    // A stop's first page: the board steps to a stop it has not shown before (its own fares, name
    // and grid), without the pass of events of a real refresh, which would paint it before it is
    // timed. As a bus meets it, the stop before has stood for a while (here one second; at a real
    // stop it is tens of seconds), the time the board has to draw the next stop ahead; and, for
    // comparison, right after the stop before, with no time at all.
    int nextRow = two ? 71 : 101;
    const auto stepToNewStop = [&] {
      operation::StopView v;
      v.row = nextRow;
      v.name = name(nextRow);
      ++nextRow;
      b->onStopShown(v);
    };
    b->onStopShown([&] {
      operation::StopView v;
      v.row = nextRow - 1;
      v.name = name(nextRow - 1);
      return v;
    }());
    b->repaint();
    const double firstMs = repaintMs(b, 20, [&](int) {
      runFor(1000);
      stepToNewStop();
    });
    const double coldMs = repaintMs(b, 20, [&](int) { stepToNewStop(); });
    const double bareMs = repaintMs(&bare, 60, [](int) {});
    std::printf(
        "repaint at %dx%d (%s): page turn %.2f ms, phase change %.2f ms, bare window %.2f ms "
        "(ratios %.2f, %.2f; goal: within 2); a stop's first page %.2f ms (ratio %.2f; right after the "
        "stop before: %.2f ms, ratio %.2f); painting only what changed, as the board does: page turn %.2f ms, "
        "phase change %.2f ms (ratios %.2f, %.2f)\n",
        size.width(), size.height(), two ? "two screens" : "one screen", pageMs, phaseMs, bareMs, pageMs / bareMs,
        phaseMs / bareMs, firstMs, firstMs / bareMs, coldMs, coldMs / bareMs, ownPageMs, ownPhaseMs,
        ownPageMs / bareMs, ownPhaseMs / bareMs);
    std::fflush(stdout);

    // Standing at a stop with the real clock, everything turning: languages every 4 s, pages on
    // their round, the right screen's pictures every 8 s.
    b->setClock([] {
      static QElapsedTimer t;
      if (!t.isValid()) t.start();
      return t.elapsed();
    });
    b->setPeriods(4000, 6000);
    bare.hide();
    // One whole round first (each page in each language, each picture: 48 s), then one round
    // measured: what standing at a stop costs once everything has been shown.
    const double firstRound = idlePercent(48000);
    const double lcdIdle = idlePercent(48000);
    b->hide();
    bare.show();
    const double bareIdle = idlePercent(48000);
    bare.hide();
    std::printf("standing at a stop, %s, a 48 s round: LCD board %.3f %% of a core (the first round %.3f %%), "
                "bare window %.3f %% (difference %.3f; goal: within 0.3)\n",
                two ? "two screens" : "one screen", lcdIdle, firstRound, bareIdle, lcdIdle - bareIdle);
    std::fflush(stdout);
  }
  // End here: tearing the windows down is no part of the measurement.
  std::_Exit(0);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--child") return child(argc, argv);
  // The parent starts an X server of its own so the numbers are those of a real display.
  QCoreApplication app(argc, argv);
  return owndisplay::runChild("bench_lcd", 600000);
}
