// Whole-file saves through QSaveFile, unbuffered so that each refused write shows where it happens.
#include "platform/SafeSave.h"

#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace safesave {
namespace {
#ifdef Q_OS_UNIX
// While it lives, a write beyond the file-size limit fails with an error instead of raising
// SIGXFSZ, whose default action ends the process before the failure can be reported.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    restore_ = sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (restore_) sigaction(SIGXFSZ, &old_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
  bool restore_ = false;
};
#endif
}  // namespace

bool write(const QString& path, const QByteArray& bytes, QString* why) {
#ifdef Q_OS_UNIX
  const FileSizeSignalIgnored noSignal;
#endif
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
