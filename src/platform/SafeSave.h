// Saving a whole file so that a failure never leaves a cut file: written aside, every write and the
// final rename checked, the previous file kept until the new one is complete.
#pragma once
#include <QByteArray>
#include <QString>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace safesave {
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

// Writes bytes to path through a temporary file beside it and puts it in place only when every byte
// was written; false when anything failed, with the old file (if any) unchanged and why (when given)
// saying what failed in the system's words. A file-size limit reached on the way is reported as a
// failure instead of ending the process (the first save sets the process to ignore SIGXFSZ).
// Safe to call from any thread.
bool write(const QString& path, const QByteArray& bytes, QString* why = nullptr);
// Sets the process to ignore SIGXFSZ (once): every write beyond a file-size limit then fails with an
// error its caller reports. write() does it itself; the program does it at start, for every writer.
void ignoreFileSizeSignal();
}  // namespace safesave
