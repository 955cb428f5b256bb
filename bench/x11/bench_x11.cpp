// The board on a real X display, measured from outside the program: start-up to settled pixels
// against two bare Qt windows, the CPU of one step, of a scrolling name and of a very long name, and
// the spacing of the scroll's moves. Starts its own Xvfb; run by "./tarvel.sh bench".
//
//   bench_x11 [--display :N] [--rounds N] [--exe PATH-TO-584] [--also PATH-TO-ANOTHER-584] [--startup-only 1]
// --also measures a second build of the program in the same run (say, the one before a change):
// it starts in the same alternating rounds and is stepped and scrolled after this one.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/Hy3Writer.h"
#include "settings/IniRecords.h"

// Xlib defines Status, Bool and None as macros: it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace {
constexpr int kScreenW = 1600, kScreenH = 1000;
// Where the windows appear on a screen without a window manager: the board at the top-left, the
// panel (353 x 173) at the bottom-right, the stop-name display inside the board.
const XRectangle kBoard{0, 0, 564, 234};
const XRectangle kChimei{28, 20, 35, 192};
constexpr int kPanelW = 353, kPanelH = 173;

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(long(ms * 1000))); }

bool meets(const XRectangle& a, const XRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}
double median(const std::vector<double>& v) { return percentile(v, 0.5); }

pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& display) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "C.UTF-8", 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Run time in nanoseconds from the scheduler's own account: one thread, or every thread.
double cpuNs(pid_t pid, bool mainThreadOnly) {
  auto one = [](const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0.0;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
    std::fclose(f);
    return double(ns);
  };
  const std::string base = "/proc/" + std::to_string(pid) + "/task/";
  if (mainThreadOnly) return one(base + std::to_string(pid) + "/schedstat");
  double sum = 0;
  if (DIR* d = opendir(base.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') sum += one(base + e->d_name + "/schedstat");
    closedir(d);
  }
  return sum;
}

long statusKiB(pid_t pid, const char* key) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
  return -1;
}

int run(const std::string& command) { return std::system(command.c_str()); }

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The X server of the benchmark and a DAMAGE watch on its root window: every change of pixels
// anywhere on the screen arrives as a rectangle, with the time it was read here.
struct XScreen {
  std::string display;
  pid_t xvfb = -1;
  Display* dpy = nullptr;
  int damageEvent = 0;
  Damage damage = 0;

  bool start(const std::string& d) {
    display = d;
    xvfb = spawn({"Xvfb", display, "-screen", "0", std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24",
                  "-br", "-nolisten", "tcp"},
                 "", display);
    for (int i = 0; i < 100 && !dpy; ++i) {
      sleepMs(50);
      dpy = XOpenDisplay(display.c_str());
    }
    if (!dpy) return false;
    int error = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &error)) return false;
    damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);
    return true;
  }
  ~XScreen() {
    if (dpy) XCloseDisplay(dpy);
    stop(xvfb);
  }

  // Hands every damage rectangle to seen(rect, time) until done() says so or maxMs pass.
  void watch(double maxMs, const std::function<void(const XRectangle&, double)>& seen,
             const std::function<bool(double)>& done) {
    const double end = nowMs() + maxMs;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    for (;;) {
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == damageEvent + XDamageNotify) {
          const auto* de = reinterpret_cast<const XDamageNotifyEvent*>(&e);
          seen(de->area, nowMs());
        }
      }
      const double t = nowMs();
      if (done(t) || t >= end) break;
      poll(&p, 1, 1);
    }
    XDamageSubtract(dpy, damage, None, None);
  }
  // Lets the screen settle (a closed window's area redrawn) and forgets what it reported.
  void quiet(double ms) {
    watch(
        ms, [](const XRectangle&, double) {}, [](double) { return false; });
  }
};

struct StartUp {
  double board = NAN, panel = NAN;
};

// One start: exec, then the time of the last change of the board's area and of the rest of the
// screen before everything has stayed still for quietMs.
StartUp startOnce(XScreen& s, const std::vector<std::string>& argv, const std::string& cwd, bool withPanel) {
  constexpr double kQuietMs = 400, kMaxMs = 8000;
  const XRectangle panel{short(kScreenW - kPanelW), short(kScreenH - kPanelH), kPanelW, kPanelH};
  double t0 = nowMs(), lastBoard = NAN, lastPanel = NAN, last = t0;
  const pid_t pid = spawn(argv, cwd, s.display);
  s.watch(
      kMaxMs,
      [&](const XRectangle& r, double t) {
        last = t;
        if (getenv("BENCH_TRACE")) std::fprintf(stderr, "%7.1f ms  %d,%d %dx%d\n", t - t0, r.x, r.y, r.width, r.height);
        if (meets(r, kBoard)) lastBoard = t;
        if (meets(r, panel)) lastPanel = t;
      },
      [&](double t) {
        const bool seen = !std::isnan(lastBoard) && (!withPanel || !std::isnan(lastPanel));
        return seen && t - last > kQuietMs;
      });
  stop(pid);
  s.quiet(150);
  return {lastBoard - t0, lastPanel - t0};
}

std::string copyProgram(const QString& exe, const QString& dir) {
  // The libraries beside it go along: the companion library and the feature modules.
  const QDir from = QFileInfo(exe).dir();
  QFile::copy(exe, dir + QStringLiteral("/584"));
  for (const QString& lib : from.entryList({QStringLiteral("*.so")}, QDir::Files))
    QFile::copy(from.filePath(lib), dir + QLatin1Char('/') + lib);
  QFile::setPermissions(dir + QStringLiteral("/584"), QFile::permissions(exe));
  return (dir + QStringLiteral("/584")).toStdString();
}

// A started program with its panel found, ready to be keyed.
struct Running {
  pid_t pid = -1;
  std::string panel;  // window id
  ~Running() { stop(pid); }
};

// Waits for the panel, lets start-up settle, then takes the panel window that is shown (restoring
// the settings may have replaced the first one).
bool findPanel(XScreen& s, Running& r) {
  const std::string env = "DISPLAY=" + s.display + " ";
  if (output(env + "timeout 10 xdotool search --sync --name '集中操作盤' | head -1").empty()) return false;
  s.quiet(800);
  r.panel = output(env + "xdotool search --onlyvisible --name '集中操作盤' | tail -1");
  return !r.panel.empty();
}

bool startAndKeyRoute(XScreen& s, Running& r, const std::string& exe, const std::string& cwd,
                      const std::string& route) {
  r.pid = spawn({exe}, cwd, s.display);
  const std::string env = "DISPLAY=" + s.display + " ";
  if (!findPanel(s, r)) return false;
  // Without a window manager the keyboard focus stays wherever the last program left it.
  run(env + "xdotool windowfocus " + r.panel + " 2>/dev/null");
  const int px = kScreenW - kPanelW, py = kScreenH - kPanelH;
  auto click = [&](int x, int y) {
    run(env + "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };
  click(px + 56 + 15, py + 117 + 13);  // 系統
  run(env + "xdotool key --window " + r.panel + " " + route);
  click(px + 88 + 15, py + 117 + 13);  // 区間
  run(env + "xdotool key --window " + r.panel + " 1 Return");
  s.quiet(4000);  // the lamp test
  return true;
}

// Sends one key and waits until the program's main thread has stopped running; returns the CPU
// time the key took there, in milliseconds.
double keyCpu(XScreen& s, pid_t pid, const std::string& window, const std::string& key) {
  const double before = cpuNs(pid, true);
  run("DISPLAY=" + s.display + " xdotool key --window " + window + " " + key);
  double last = cpuNs(pid, true), still = nowMs();
  while (nowMs() - still < 40) {
    sleepMs(2);
    const double c = cpuNs(pid, true);
    if (c != last) last = c, still = nowMs();
  }
  return (last - before) / 1e6;
}

struct ScrollFigures {
  double appPercent = NAN, xPercent = NAN;
  std::vector<double> gaps;  // ms between successive changes of the stop-name display
};

ScrollFigures measureScroll(XScreen& s, pid_t pid, double seconds) {
  ScrollFigures f;
  const double app0 = cpuNs(pid, false), x0 = cpuNs(s.xvfb, false), t0 = nowMs();
  double lastChange = NAN;
  s.watch(
      seconds * 1000,
      [&](const XRectangle& r, double t) {
        if (!meets(r, kChimei)) return;
        if (!std::isnan(lastChange) && t - lastChange > 0.3) f.gaps.push_back(t - lastChange);
        lastChange = t;
      },
      [](double) { return false; });
  const double wall = (nowMs() - t0) * 1e6;
  f.appPercent = 100 * (cpuNs(pid, false) - app0) / wall;
  f.xPercent = 100 * (cpuNs(s.xvfb, false) - x0) / wall;
  return f;
}

// Writes a settings file for the copy in dir: the one the program writes with its defaults, with
// the panel's scroll bars set to speed and wait.
bool settingsWithScroll(XScreen& s, const std::string& exe, const std::string& dir, int speed, int waitMs) {
  Running r;
  r.pid = spawn({exe}, dir, s.display);
  const std::string env = "DISPLAY=" + s.display + " ";
  if (!findPanel(s, r)) return false;
  // A click on the panel's bare surface makes it the active window, which takes the keys.
  run(env + "xdotool mousemove " + std::to_string(kScreenW - kPanelW + 4) + " " + std::to_string(kScreenH - 4) +
      " click 1");
  run(env + "xdotool key --window " + r.panel + " alt+F4");
  const std::string q =
      output(env + "timeout 10 xdotool search --sync --onlyvisible --name 'Tarvelの終了確認' | head -1");
  if (q.empty()) return false;
  s.quiet(300);
  run(env + "xdotool key --window " + q + " Return 2>/dev/null");
  for (int i = 0; i < 100 && waitpid(r.pid, nullptr, WNOHANG) == 0; ++i) sleepMs(50);
  r.pid = -1;
  // The program ends while Return is down: release it, or the server keeps it pressed.
  run(env + "xdotool keyup Return");
  QFile f(QString::fromStdString(dir) + QStringLiteral("/584.in4"));
  if (!f.open(QIODevice::ReadWrite)) return false;
  IniFile ini;
  if (ini::parse(f.readAll(), ini) != 0) return false;
  ini.CtrlData.HScroll1_0 = speed;
  ini.CtrlData.HScroll1_1 = waitMs;
  f.resize(0);
  f.seek(0);
  return f.write(ini::serialize(ini)) > 0;
}

void writeRoute(const QString& path, const std::vector<QString>& names) {
  hy3::write(path, hy3::route(
                       int(names.size()), [&](int k) { return names[size_t(k - 1)]; },
                       [](int stop, int c) { return c <= 30 ? 100 + 10 * stop + c : 0; }));
}

void gapLine(const char* what, const std::vector<double>& g) {
  if (g.empty()) {
    std::printf("  %s: no moves seen\n", what);
    return;
  }
  double mean = 0;
  for (double x : g) mean += x;
  mean /= double(g.size());
  double var = 0;
  for (double x : g) var += (x - mean) * (x - mean);
  std::printf("  %s: %zu moves, gap median %.1f ms, p10 %.1f, p90 %.1f, max %.1f, sd %.1f ms\n", what, g.size() + 1,
              median(g), percentile(g, 0.1), percentile(g, 0.9), percentile(g, 1.0), std::sqrt(var / double(g.size())));
}
// What one build of the program does once started: steps, scrolls and a very long name.
struct Operation {
  std::vector<double> steps;
  ScrollFigures slow, quick;
  long hugeKiB = -1, hugePeakKiB = -1;
  double hugeMs = NAN;
};

// settings: a settings file with the fast scroll made for another build (the file's layout is the
// same in every build), or empty to have this build write its own.
Operation operate(XScreen& s, const QString& exe, const QString& root, const QString& settings = QString()) {
  Operation o;
  const QString routes = root + QStringLiteral("/routes"), fast = root + QStringLiteral("/fast");
  for (const QString& d : {routes, fast}) QDir().mkpath(d);
  const std::string routesExe = copyProgram(exe, routes), fastExe = copyProgram(exe, fast);
  // Route 305: stop 8 carries a name of 22 bytes that scrolls. Route 7: a seven-character name.
  // Route 9: a name of 65535 bytes at stop 2.
  QFile::copy(QStringLiteral(TARVEL_BINARY_DIR "/samples/305.hy3"), routes + QStringLiteral("/305.hy3"));
  writeRoute(fast + QStringLiteral("/7.hy3"), {QStringLiteral("東京駅八重洲口"), QStringLiteral("東京駅八重洲口")});
  QString huge;
  while (huge.size() < 32767) huge += QStringLiteral("市役所前循環線経由県立病院行");
  huge = huge.left(32767) + QLatin1Char('A');
  writeRoute(routes + QStringLiteral("/9.hy3"), {QStringLiteral("東"), huge, QStringLiteral("東")});

  // Steps on route 305, forward to the end and back, from the keyboard.
  {
    Running r;
    if (!startAndKeyRoute(s, r, routesExe, routes.toStdString(), "3 0 5")) {
      std::fprintf(stderr, "bench_x11: the panel did not appear\n");
      return o;
    }
    for (int pass = 0; pass < 4; ++pass)
      for (int k = 0; k < 21; ++k) o.steps.push_back(keyCpu(s, r.pid, r.panel, pass % 2 ? "Left" : "Right"));
  }
  // The scrolling names.
  {
    Running r;
    startAndKeyRoute(s, r, routesExe, routes.toStdString(), "3 0 5");
    for (int k = 0; k < 7; ++k) keyCpu(s, r.pid, r.panel, "Right");  // stop 8
    s.quiet(2000);                                                   // the first wait
    o.slow = measureScroll(s, r.pid, 10);
  }
  const bool fastSettings = settings.isEmpty() ? settingsWithScroll(s, fastExe, fast.toStdString(), 200, 0)
                                               : QFile::copy(settings, fast + QStringLiteral("/584.in4"));
  if (fastSettings) {
    Running r;
    startAndKeyRoute(s, r, fastExe, fast.toStdString(), "7");
    s.quiet(500);
    o.quick = measureScroll(s, r.pid, 10);
  }
  {
    Running r;
    startAndKeyRoute(s, r, routesExe, routes.toStdString(), "9");
    const long rss0 = statusKiB(r.pid, "VmRSS:");
    o.hugeMs = keyCpu(s, r.pid, r.panel, "Right");
    o.hugeKiB = statusKiB(r.pid, "VmRSS:") - rss0;
    o.hugePeakKiB = statusKiB(r.pid, "VmHWM:");
  }
  return o;
}
}  // namespace

int main(int argc, char** argv) {
  // The first display from :231 on that no X server holds.
  std::string display;
  for (int n = 231; display.empty() && n < 300; ++n)
    if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
      display = ":" + std::to_string(n);
  int rounds = 31;
  bool startupOnly = false;
  QString exe = QStringLiteral(TARVEL_BINARY_DIR "/app/584"), also;
  const QString benchDir = QStringLiteral(TARVEL_BINARY_DIR "/bench");
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--display") display = argv[i + 1];
    if (a == "--rounds") rounds = std::max(0, std::atoi(argv[i + 1]));  // 0: no start-up rounds
    if (a == "--exe") exe = QString::fromLocal8Bit(argv[i + 1]);
    if (a == "--also") also = QString::fromLocal8Bit(argv[i + 1]);
    if (a == "--startup-only") startupOnly = std::atoi(argv[i + 1]) != 0;
  }
  XScreen s;
  if (!s.start(display)) {
    std::fprintf(stderr, "bench_x11: no X server with DAMAGE on %s\n", display.c_str());
    return 1;
  }
  QTemporaryDir work;
  const QString plain = work.filePath(QStringLiteral("plain"));
  QDir().mkpath(plain);
  const std::string plainExe = copyProgram(exe, plain);

  // 1. Start-up, alternating the three programs round by round.
  std::vector<double> bare, label, board, panel, alsoBoard, alsoPanel;
  const QString alsoDir = work.filePath(QStringLiteral("also"));
  std::string alsoExe;
  if (!also.isEmpty()) {
    QDir().mkpath(alsoDir);
    alsoExe = copyProgram(also, alsoDir);
  }
  const std::string bareExe = (benchDir + QStringLiteral("/bare_widget")).toStdString();
  const std::string labelExe = (benchDir + QStringLiteral("/bare_label")).toStdString();
  if (rounds > 0) startOnce(s, {plainExe}, plain.toStdString(), true);  // the first start fills the caches
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(startOnce(s, {bareExe}, "", false).board);
    label.push_back(startOnce(s, {labelExe}, "", false).board);
    const StartUp u = startOnce(s, {plainExe}, plain.toStdString(), true);
    board.push_back(u.board);
    panel.push_back(u.panel);
    if (!alsoExe.empty()) {
      const StartUp a = startOnce(s, {alsoExe}, alsoDir.toStdString(), true);
      alsoBoard.push_back(a.board);
      alsoPanel.push_back(a.panel);
    }
  }
  const double mBare = median(bare), mLabel = median(label), mBoard = median(board), mPanel = median(panel);
  if (startupOnly) {
    std::printf(
        "start-up, medians of %d alternating rounds: bare %.1f ms, label %.1f ms, board %.1f ms = %.2f×, "
        "panel %.1f ms = %.2f×\n",
        rounds, mBare, mLabel, mBoard, mBoard / mBare, mPanel, mPanel / mBare);
    if (!alsoExe.empty())
      std::printf("  the other build (--also): board %.1f ms = %.2f×, panel %.1f ms = %.2f×\n", median(alsoBoard),
                  median(alsoBoard) / mBare, median(alsoPanel), median(alsoPanel) / mBare);
    return 0;
  }

  // 2. Steps, scrolls and the long name, in this build and then in the other one.
  const Operation now = operate(s, exe, work.filePath(QStringLiteral("now")));
  if (now.steps.empty()) return 1;
  Operation other;
  if (!also.isEmpty())
    other = operate(s, also, work.filePath(QStringLiteral("other")), work.filePath(QStringLiteral("now/fast/584.in4")));
  std::vector<double> bareKeys;
  {
    // The same keys sent to a bare window: what any Qt program spends on them.
    Running r;
    r.pid = spawn({labelExe}, "", s.display);
    r.panel = output("DISPLAY=" + s.display + " timeout 10 xdotool search --sync --name '^bare$' | head -1");
    s.quiet(500);
    for (int k = 0; k < 42; ++k) bareKeys.push_back(keyCpu(s, r.pid, r.panel, "Right"));
  }

  std::printf("Tarvel on X (Xvfb %s, %dx%d), medians of %d alternating rounds\n", display.c_str(), kScreenW, kScreenH,
              rounds);
  std::printf("  bare 564x234 QWidget: %.1f ms; bare window with one IPA Gothic label: %.1f ms (%.2fx)\n", mBare,
              mLabel, mLabel / mBare);
  const bool two = !also.isEmpty();
  std::printf(
      two ? "\n| figure | now | the other build (--also) | goal | now against the goal |\n|---|---|---|---|---|\n"
          : "\n| figure | now | goal | now against the goal |\n|---|---|---|---|\n");
  auto fmt = [](const char* f, auto... v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, v...);
    return std::string(buf);
  };
  // "met", or by how much each limit of the goal is passed.
  struct Limit {
    const char* what;
    double value, limit;
    const char* unit;
  };
  auto judge = [&fmt](std::initializer_list<Limit> limits) {
    std::string missed;
    for (const Limit& l : limits)
      if (!(l.value <= l.limit))
        missed += fmt("%s%s %.2f%s over (+%.0f %%)", missed.empty() ? "missed: " : "; ", l.what, l.value - l.limit,
                      l.unit, 100 * (l.value / l.limit - 1));
    return missed.empty() ? std::string("met") : missed;
  };
  auto row = [two](const char* figure, const std::string& mine, const std::string& theirs, const char* goal,
                   const std::string& verdict) {
    if (two)
      std::printf("| %s | %s | %s | %s | %s |\n", figure, mine.c_str(), theirs.c_str(), goal, verdict.c_str());
    else
      std::printf("| %s | %s | %s | %s |\n", figure, mine.c_str(), goal, verdict.c_str());
  };
  row("exec → board painted, vs a bare 564 × 234 QWidget",
      fmt("%.0f ms vs %.0f ms = %.2f×", mBoard, mBare, mBoard / mBare),
      fmt("%.0f ms = %.2f×", median(alsoBoard), median(alsoBoard) / mBare), "≤ 1.7×",
      judge({{"ratio", mBoard / mBare, 1.7, "×"}}));
  row("exec → control panel painted, vs the same bare window", fmt("%.0f ms = %.2f×", mPanel, mPanel / mBare),
      fmt("%.0f ms = %.2f×", median(alsoPanel), median(alsoPanel) / mBare), "≤ 2.1×",
      judge({{"ratio", mPanel / mBare, 2.1, "×"}}));
  auto steps = [&](const Operation& o) {
    return fmt("median %.2f ms, p90 %.2f, max %.2f ms", median(o.steps), percentile(o.steps, 0.9),
               percentile(o.steps, 1.0));
  };
  row(fmt("one step (DispData) in the real program on X, main-thread CPU per key (a bare window: median %.2f ms "
          "per key)",
          median(bareKeys))
          .c_str(),
      steps(now), steps(other), "median ≤ 0.5 ms, max ≤ 1.5 ms",
      judge({{"median", median(now.steps), 0.5, " ms"}, {"max", percentile(now.steps, 1.0), 1.5, " ms"}}));
  auto cpu = [&](const ScrollFigures& f) {
    return fmt("%.2f %% of a core (X server %.2f %%)", f.appPercent, f.xPercent);
  };
  row("CPU while a 22-character name scrolls at the start-up settings, on X", cpu(now.slow), cpu(other.slow), "≤ 1 %",
      judge({{"CPU", now.slow.appPercent, 1.0, " %"}}));
  row("CPU while a 7-character name scrolls at speed 200, no wait, on X", cpu(now.quick), cpu(other.quick), "≤ 1.5 %",
      judge({{"CPU", now.quick.appPercent, 1.5, " %"}}));
  auto huge = [&](const Operation& o) {
    return fmt("%.1f MiB more resident, %.0f MB peak, %.1f ms step", double(o.hugeKiB) / 1024,
               double(o.hugePeakKiB) * 1.024 / 1000, o.hugeMs);
  };
  row("memory for a name of 65535 bytes", huge(now), huge(other), "≤ 2 MiB, ≤ 5 ms",
      judge({{"resident", double(now.hugeKiB) / 1024, 2.0, " MiB"}, {"step", now.hugeMs, 5.0, " ms"}}));
  std::printf("\nSpacing of the stop-name display's moves (changes of its pixels seen by the X server):\n");
  gapLine("22-character name, start-up settings", now.slow.gaps);
  gapLine("7-character name, speed 200, no wait", now.quick.gaps);
  if (two) {
    gapLine("the other build, 22-character name", other.slow.gaps);
    gapLine("the other build, 7-character name", other.quick.gaps);
  }
  return 0;
}
