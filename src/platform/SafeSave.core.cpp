// Whole-file saves through QSaveFile, unbuffered so that each refused write shows where it happens.
#include "platform/SafeSave.h"

#include <QSaveFile>

namespace safesave {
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
