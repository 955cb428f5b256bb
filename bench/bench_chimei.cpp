// Benchmarks of the stop-name dot matrix: one scroll frame for a short and a long name, the CPU
// time of a scrolling name in a shown window, and the cost of setting a six-character name.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "board/ChimeiCtl_B.h"

namespace {
const QVariantMap kBoardBag{{QStringLiteral("ForeColor"), 8438015u}, {QStringLiteral("Appearance"), 0}};
const QString kSeven = QStringLiteral("東京駅八重洲口");

// Counts the paint events that really reach the control, so a figure never hides a skipped paint.
struct PaintCounter : QObject {
  long paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

QString sixtyCharacters() {
  QString s;
  while (s.size() < 60) s += QStringLiteral("市役所前循環線経由県立病院行");
  return s.left(60);
}

// One frame of the scroll as the timer runs it: the time source moves by 1 ms (two steps), the
// steps run, and the control repaints once, synchronously. Measured while the name is in view
// (rising from top 150 to top -50 at Speed 20, so part of the canvas is always copied), in
// batches of 1000 frames; the batches of the two names alternate so that a busy machine disturbs
// both alike, and the median batch counts.
struct Scroller {
  ChimeiCtl_B c;
  PaintCounter counter;
  qint64 ms = 0;
  QString name;
  std::vector<double> batches;  // ns per frame
  explicit Scroller(const QString& n) : name(n) {
    c.installEventFilter(&counter);
    c.ReadProperties(kBoardBag);
    c.setTimeSource([this] { return ms; });
    c.setSpeed(20);
    c.setScrollStartWait(0);
    c.show();
  }
  void batch(bool keep) {
    c.SetChimei(name);
    ms += 210;  // 420 steps of 0.1 px: top 150
    c.advance();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i) {
      ++ms;
      c.advance();
      c.repaint();
    }
    if (keep) batches.push_back(double(t.nsecsElapsed()) / 1000);
  }
  double median() {
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
  }
};

// Process CPU time (all threads) while a name scrolls from the control's own timer.
double cpuShare(int16_t speed, int32_t wait, int seconds, long* paints, const QString& name = kSeven) {
  ChimeiCtl_B c;
  PaintCounter counter;
  c.installEventFilter(&counter);
  c.ReadProperties(kBoardBag);
  c.setSpeed(speed);
  c.setScrollStartWait(wait);
  c.show();
  c.SetChimei(name);
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  QElapsedTimer wall;
  wall.start();
  const std::clock_t c0 = std::clock();
  loop.exec();
  const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  *paints = counter.paints;
  return 100.0 * cpu / (wall.nsecsElapsed() / 1e9);
}

double setChimeiCost(const QString& name, int rounds) {
  ChimeiCtl_B c;
  c.ReadProperties(kBoardBag);
  for (int i = 0; i < 100; ++i) c.SetChimei(name);
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < rounds; ++i) c.SetChimei(name);
  return double(t.nsecsElapsed()) / rounds;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

  {  // the two scrolling controls end here, so their timers do not weigh on the figures below
    Scroller s7(kSeven), s60(sixtyCharacters());
    QCoreApplication::processEvents();  // the windows are exposed before anything is measured
    for (int b = -2; b < 41; ++b) {     // two batches of warm-up: fonts, backing store
      s7.batch(b >= 0);
      s60.batch(b >= 0);
    }
    const double f7 = s7.median(), f60 = s60.median();
    const double diff = 100.0 * (f60 - f7) / f7;
    std::printf(
        "scroll frame (2 steps + 1 repaint, name in view), 7 characters:  %6.2f us (median of %zu batches, %ld "
        "paints)\n",
        f7 / 1000, s7.batches.size(), s7.counter.paints);
    std::printf(
        "scroll frame (2 steps + 1 repaint, name in view), 60 characters: %6.2f us (median of %zu batches, %ld "
        "paints)\n",
        f60 / 1000, s60.batches.size(), s60.counter.paints);
    std::printf("  difference %+.1f %% (goal: within 20 %%) -> %s\n", diff, std::abs(diff) <= 20 ? "met" : "NOT met");
  }

  long pf = 0, pu = 0;
  const double fast = cpuShare(200, 0, 10, &pf);
  std::printf(
      "CPU while 7 characters scroll 10 s (Speed 200, no wait): %.2f %% of one core, %ld paints (goal: < 2 %%) -> %s\n",
      fast, pf, fast < 2 ? "met" : "NOT met");
  const double usual = cpuShare(5, 1500, 10, &pu);
  std::printf(
      "CPU while 7 characters scroll 10 s (Speed 5, wait 1500): %.2f %% of one core, %ld paints (goal: < 2 %%) -> %s\n",
      usual, pu, usual < 2 ? "met" : "NOT met");

  long pi = 0;
  const double idle = cpuShare(5, 1500, 10, &pi, QStringLiteral("東京"));
  std::printf("CPU of the same window standing still (2 characters), for reference: %.2f %% of one core, %ld paints\n",
              idle, pi);

  const double s6 = setChimeiCost(QStringLiteral("東京駅前広場"), 2000);
  std::printf("SetChimei, 6 characters: %.1f us\n", s6 / 1000);
  return 0;
}
