// Benchmarks that measure windows run themselves again, as "--child", on an X server of their own:
// the figures are those of a real display, and nothing of the desktop's load mixes in.
#pragma once
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace owndisplay {
// Starts Xvfb on a free display (1920 × 1080), runs this program with "--child" there and returns
// its exit status; 1 when there is no Xvfb.
inline int runChild(const char* name, int timeoutMs) {
  QString display;
  for (int n = 90; n < 140 && display.isEmpty(); ++n)
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      display = QStringLiteral(":%1").arg(n);
  QProcess xvfb;
  xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!xvfb.waitForStarted()) {
    std::printf("%s: Xvfb is not installed\n", name);
    return 1;
  }
  QThread::msleep(1000);
  QProcess c;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  c.setProcessEnvironment(env);
  c.setProcessChannelMode(QProcess::ForwardedChannels);
  c.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
  c.waitForFinished(timeoutMs);
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  return c.exitCode();
}
}  // namespace owndisplay
