// Benchmark of the capture view: the CPU share of the process while a long stop name scrolls on the
// board, without and with the capture view at 3× on green, beside a bare Qt window that repaints an
// area of the same size as often; and the paints the board itself makes in each case (the view must
// add none). Run under a real X display (Xvfb) by "./tarvel.sh bench"; not part of the tests.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

#include "board/Form1.h"
#include "capture/BoardMirror.h"
#include "capture/CaptureView.h"
#include "forms.h"
#include "panel/frmCtl.h"
#include "platform/AppSettings.h"
#include "platform/MsgBox.h"

namespace {
// Paints that reach the stop-name display for the screen (the mirror's own renders not counted).
struct PaintCounter : QObject {
  long paints = 0;
  const BoardMirror* mirror = nullptr;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !(mirror && mirror->rendering())) ++paints;
    return false;
  }
};

// A plain window that fills a 36 × 192 area at the display's frame rate: what any animated Qt window costs.
class BareWindow : public QWidget {
 public:
  BareWindow() {
    setFixedSize(564, 234);
    connect(&timer_, &QTimer::timeout, this, [this] {
      ++frame_;
      update(28, 20, 36, 192);
    });
  }
  void run(bool on) { on ? timer_.start(16) : timer_.stop(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    p.fillRect(28, 20 + frame_ % 192, 36, 4, Qt::yellow);
  }

 private:
  QTimer timer_;
  int frame_ = 0;
};

double cpuPercent(int seconds) {
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  QElapsedTimer wall;
  wall.start();
  const std::clock_t c0 = std::clock();
  loop.exec();
  return 100.0 * double(std::clock() - c0) / CLOCKS_PER_SEC / (wall.nsecsElapsed() / 1e9);
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    // The figures belong to a real X server: without one, run again under a virtual one.
    if (argc < 2 || QByteArray(argv[1]) != "--under-xvfb") {
      QCoreApplication probe(argc, argv);
      const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
      if (!xvfbRun.isEmpty())
        return QProcess::execute(xvfbRun,
                                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                                  QCoreApplication::applicationFilePath(), QStringLiteral("--under-xvfb")});
    }
    std::printf("bench_capture: needs an X display (xvfb-run was not found)\n");
    return 0;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  appsettings::setPathForTests(QDir::temp().filePath(QStringLiteral("bench_capture.ini")));
  setMsgBoxHandler([](const QString&, int, const QString&) { return 1; });
  constexpr int kSeconds = 8;

  BareWindow bare;
  bare.show();
  bare.run(true);
  const double bareCpu = cpuPercent(kSeconds);
  bare.run(false);
  bare.hide();

  Forms::Form1().Form_Load();
  Form1& board = Forms::Form1();
  ChimeiCtl_B* name = board.ChimeiCtl;
  PaintCounter counter;
  name->installEventFilter(&counter);
  name->setSpeed(200);
  name->setScrollStartWait(0);
  name->SetChimei(QStringLiteral("市立総合医療センター前・県立中央病院・市役所東口"));
  cpuPercent(1);  // warm-up

  double alone[2], withView[2];
  long paintsAlone = 0, paintsView = 0;
  CaptureView* view = nullptr;
  for (int round = 0; round < 2; ++round) {
    if (view) view->hide();
    counter.paints = 0;
    alone[round] = cpuPercent(kSeconds);
    paintsAlone += counter.paints;
    if (!view) {
      view = new CaptureView(&board);
      view->setFactor(3);
      view->setBackground(CaptureView::Background::Green);
      counter.mirror = &view->mirror();
    }
    view->show();
    cpuPercent(1);
    counter.paints = 0;
    withView[round] = cpuPercent(kSeconds);
    paintsView += counter.paints;
  }
  const double a = (alone[0] + alone[1]) / 2, v = (withView[0] + withView[1]) / 2;
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  std::printf("bare Qt window repainting 36x192 at 60 Hz: %.2f %% of one core\n", bareCpu);
  std::printf("board, long name scrolling (Speed 200):     %.2f %% of one core (%.2f x the bare window), %ld paints\n",
              a, bareCpu > 0 ? a / bareCpu : 0.0, paintsAlone);
  std::printf("  with the capture view at 3x on green:    %.2f %% of one core (%.2f x the bare window), %ld paints\n",
              v, bareCpu > 0 ? v / bareCpu : 0.0, paintsView);
  std::printf("  the capture view's own share: %+.2f %% of one core (goal: at most 3 %%) -> %s\n", v - a,
              v - a <= 3 ? "met" : "NOT met");
  std::printf("  board paints with the view / without: %.2f (goal: 1.00, the view adds no board paint)\n",
              paintsAlone > 0 ? double(paintsView) / double(paintsAlone) : 0.0);
  QFile::remove(appsettings::path());
  std::fflush(stdout);
  std::_Exit(0);
}
