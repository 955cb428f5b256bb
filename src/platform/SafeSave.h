// Saving a whole file so that a failure never leaves a cut file: written aside, every write and the
// final rename checked, the previous file kept until the new one is complete.
#pragma once
#include <QByteArray>
#include <QString>

namespace safesave {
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
