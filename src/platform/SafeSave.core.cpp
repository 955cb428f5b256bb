// Whole-file saves through QSaveFile, unbuffered so that each refused write shows where it happens.
#include "platform/SafeSave.h"

#include <QSaveFile>
#include <mutex>

namespace safesave {
// A write beyond the file-size limit then fails with an error instead of raising SIGXFSZ, whose
// default action ends the process before the failure can be reported. Set once for the process
// (saves may run on worker threads), never put back: no part of this program wants that signal.
void ignoreFileSizeSignal() {
#ifdef Q_OS_UNIX
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
  });
#endif
}

bool write(const QString& path, const QByteArray& bytes, QString* why) {
  ignoreFileSizeSignal();
  QSaveFile file(path);
  const auto fail = [&](const QString& what) {
    if (why) *why = what;
    file.cancelWriting();
    return false;
  };
  // Unbuffered: a write the system refuses fails at that write, not unseen in a final flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file.errorString());
  for (qsizetype done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return fail(file.errorString());
    done += qsizetype(n);
  }
  if (!file.commit()) {
    if (why) *why = file.errorString();
    return false;
  }
  return true;
}
}  // namespace safesave
