// Waits in a nested event loop that leaves user input for later.
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace wait {
namespace {
int depth = 0;
std::function<void(int)> hook;
}  // namespace

void setWaitHook(std::function<void(int)> h) { hook = std::move(h); }

void Wait(int ms) {
  ++depth;
  if (hook) {
    hook(qMax(0, ms));
    --depth;
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(qMax(0, ms), &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  --depth;
}

bool isWaiting() { return depth > 0; }

void DoEvents() {
  if (depth > 0)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  else
    QCoreApplication::processEvents();
}
}  // namespace wait
