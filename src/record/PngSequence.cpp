// The PNG sequence: each picture saved whole as it comes, the sound streamed into one wave file
// whose sizes are written at the end, so memory does not grow with the trip.
#include "record/PngSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QtEndian>
#include <unistd.h>

namespace record {
namespace {
// Its messages through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("Recorder", japanese); }

QByteArray waveHeader(int rate, quint32 dataBytes) {
  QByteArray h(44, '\0');
  auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
  auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
  memcpy(h.data(), "RIFF", 4);
  put32(4, 36 + dataBytes);
  memcpy(h.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // one channel
  put32(24, quint32(rate));
  put32(28, quint32(rate) * 2);
  put16(32, 2);
  put16(34, 16);
  memcpy(h.data() + 36, "data", 4);
  put32(40, dataBytes);
  return h;
}
}  // namespace

PngSequence::PngSequence(const QString& folder, int sampleRate) : folder_(folder), rate_(sampleRate) {
  if (!QDir().mkpath(folder)) {
    fail(T("フォルダを作れません: %1").arg(QDir::toNativeSeparators(folder)));
    return;
  }
  wav_.setFileName(QDir(folder).filePath(QStringLiteral("sound.wav")));
  if (!wav_.open(QIODevice::WriteOnly | QIODevice::Truncate) || wav_.write(waveHeader(rate_, 0)) != 44)
    fail(T("sound.wav を書き込めません（%1）").arg(wav_.errorString()));
}

bool PngSequence::fail(const QString& why) {
  if (error_.isEmpty()) error_ = why;
  return false;
}

bool PngSequence::pushFrame(const QImage& frame) {
  if (!error_.isEmpty()) return false;
  const QString name = QStringLiteral("%1.png").arg(++frames_, 6, 10, QLatin1Char('0'));
  const QString file = QDir(folder_).filePath(name);
  // The picture has not changed since the last file: another name for that file, where the file
  // system has them; else the file again.
  if (!lastFile_.isEmpty() && frame.cacheKey() == lastKey_ &&
      ::link(QFile::encodeName(lastFile_).constData(), QFile::encodeName(file).constData()) == 0)
    return true;
  QImageWriter w(file, "png");
  if (!w.write(frame)) return fail(T("%1 を書き込めません（%2）").arg(name, w.errorString()));
  lastFile_ = file;
  lastKey_ = frame.cacheKey();
  return true;
}

bool PngSequence::pushAudio(const qint16* samples, qint64 count) {
  if (!error_.isEmpty()) return false;
  QByteArray bytes(count * 2, Qt::Uninitialized);
  for (qint64 i = 0; i < count; ++i) qToLittleEndian(samples[i], bytes.data() + 2 * i);
  if (wav_.write(bytes) != bytes.size()) return fail(T("sound.wav を書き込めません（%1）").arg(wav_.errorString()));
  dataBytes_ += bytes.size();
  return true;
}

bool PngSequence::finish() {
  if (!error_.isEmpty()) return false;
  if (dataBytes_ > 0xFFFFFFF0LL) return fail(T("sound.wav が大きすぎます（4 GiB まで）"));
  const QByteArray h = waveHeader(rate_, quint32(dataBytes_));
  if (!wav_.seek(0) || wav_.write(h) != 44 || !wav_.flush())
    return fail(T("sound.wav を書き終えられません（%1）").arg(wav_.errorString()));
  wav_.close();
  return true;
}
}  // namespace record
