// Dispatch of message boxes to whoever shows them (the windows, or a test's recorder).
#include "MsgBox.h"

#include <cstdio>

namespace {
MsgBoxHandler& handler() {
  static MsgBoxHandler h;
  return h;
}
}  // namespace

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler h) {
  MsgBoxHandler old = std::move(handler());
  handler() = std::move(h);
  return old;
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
  const QString t = title.isEmpty() ? QString::fromLatin1(kAppTitle) : title;
  if (handler()) return handler()(prompt, buttons, t);
  // No windows (a command-line tool): say it on standard error and take the first answer.
  std::fprintf(stderr, "%s: %s\n", t.toUtf8().constData(), prompt.toUtf8().constData());
  return (buttons & 7) == mb::YesNo ? mb::Yes : mb::OK;
}
