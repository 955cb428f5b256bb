// Benchmarks of the board as a whole: process start to the first painted board against a minimal Qt
// window of the same size started the same way; peak memory of both; the cost of one refresh
// (30 cells and a six-character stop name). Run by "./tarvel.sh bench"; not part of the tests.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "board/Form1.h"
#include "common/Hy3Writer.h"
#include "forms.h"
#include "operation/DataIo.h"
#include "operation/Trip.h"
#include "panel/frmCtl.h"
#include "platform/MsgBox.h"

namespace {
// Reads the kernel's high-water mark of resident memory, so memory already given back still
// counts. A line such as "VmHWM:   51200 kB" loses its six-character label and the padding, then
// its first word gives 51200. Without a readable file or that line the result is -1.
long peakKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// Reports "painted <peak KiB>" once the window's first paint has been handled, then quits.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      // A filter sees the event before the widget does, so the report waits for a zero timer,
      // which runs only after control is back in the event loop and this paint is over.
      QTimer::singleShot(0, [] {
        std::printf("painted %ld\n", peakKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    // The base class returns false, so the paint still reaches the window.
    return QObject::eventFilter(o, e);
  }

 private:
  bool done_ = false;
};

int child(int argc, char** argv, bool board) {
  QApplication app(argc, argv);
  FirstPaint spy;
  if (board) {
    // Answers each message box with 1, so none waits for a user and holds up the measurement.
    setMsgBoxHandler([](const QString&, int, const QString&) { return 1; });
    // The filter goes on before StartUp; a first paint that it missed would leave app.exec()
    // without its exit call.
    Forms::Form1().installEventFilter(&spy);
    Forms::StartUp();
  } else {
    auto* w = new QWidget;
    w->setFixedSize(564, 234);
    w->installEventFilter(&spy);
    w->show();
  }
  const int rc = app.exec();
  std::fflush(stdout);
  std::_Exit(rc);  // the program itself ends this way too
}

struct Run {
  double ms;
  long peakKiB;
};

// The clock starts before the process is created and stops at the child's first full line, so
// process creation and library loading count but shutdown does not. The waitFor calls drive the
// pipe themselves, as no event loop runs here. Output other than two words gives a peak of -1.
Run startOnce(const QString& self, const QString& what) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer t;
  t.start();
  p.start(self, {QStringLiteral("--child"), what});
  p.waitForStarted();
  QByteArray out;
  while (!out.contains('\n') && p.waitForReadyRead(20000)) out += p.readAllStandardOutput();
  const double ms = t.nsecsElapsed() / 1e6;
  p.waitForFinished(20000);
  const QList<QByteArray> parts = out.trimmed().split(' ');
  return {ms, parts.size() == 2 ? parts[1].toLong() : -1};
}

// Takes a copy, so the caller's order stays. Seven values give the fourth smallest; an even count
// gives the upper of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void refreshCost(int argc, char** argv) {
  QApplication app(argc, argv);
  setMsgBoxHandler([](const QString&, int, const QString&) { return 1; });
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("1.hy3"));
  hy3::write(file, hy3::route(
                       30, [](int) { return QStringLiteral("市役所前通り"); },
                       [](int s, int c) { return c <= 30 ? 100 + 10 * qAbs(s - c) : 0; }));
  Forms::Form1().Form_Load();
  if (!DataIo::LoadFareFile(operation::trip().routeForTests(), file, 1)) {
    std::printf("refresh: the route did not load\n");
    return;
  }
  frmCtl& panel = Forms::frmCtl();
  const int n = 2000;
  QElapsedTimer t;
  t.start();
  // The argument runs from 1 to 30 and starts again, so no two calls in a row ask for the same
  // one.
  for (int i = 0; i < n; ++i) panel.DispData(int16_t(1 + i % 30));
  const double us = t.nsecsElapsed() / 1e3 / n;
  std::printf("DispData, 30 cells and a six-character name: %.1f us per refresh (goal: under 1000 us)\n", us);
  // Comes before the return because widgets must not outlive app, a local of this function.
  Forms::destroyAll();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && QByteArray(argv[1]) == "--child") return child(argc, argv, QByteArray(argv[2]) == "board");
  refreshCost(argc, argv);
  const QString self = QString::fromLocal8Bit(argv[0]);
  std::vector<double> board, minimal;
  long boardPeak = 0, minimalPeak = 0;
  // The two kinds alternate, so a slow spell of the machine falls on both.
  for (int i = 0; i < 7; ++i) {
    const Run m = startOnce(self, QStringLiteral("minimal"));
    const Run b = startOnce(self, QStringLiteral("board"));
    minimal.push_back(m.ms);
    board.push_back(b.ms);
    minimalPeak = std::max(minimalPeak, m.peakKiB);
    boardPeak = std::max(boardPeak, b.peakKiB);
  }
  const double mb = median(board), mm = median(minimal);
  std::printf("start to first paint: board %.1f ms, minimal window %.1f ms, ratio %.2f (goal: at most 2.00)\n", mb, mm,
              mm > 0 ? mb / mm : 0.0);
  std::printf("peak memory: board %.1f MiB, minimal window %.1f MiB, difference %.1f MiB (goal: at most 40)\n",
              boardPeak / 1024.0, minimalPeak / 1024.0, (boardPeak - minimalPeak) / 1024.0);
  return 0;
}
