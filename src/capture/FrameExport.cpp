// The capture view's pictures on disk: single PNGs and numbered sequences.
#include "capture/FrameExport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QMutexLocker>
#include <QSaveFile>

#include "capture/BoardMirror.h"

namespace frameexport {
QString writePng(const QImage& image, const QString& path) {
  // Encoded in memory first: what reaches the disk is one write of a complete file.
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "png");
    if (!w.write(image)) return QStringLiteral("画像を作れませんでした（%1）").arg(w.errorString());
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return QStringLiteral("%1 に書き込めません（%2）").arg(QDir::toNativeSeparators(path), f.errorString());
  if (f.write(png) != png.size() || !f.commit())
    return QStringLiteral("%1 を書き込めませんでした（%2）").arg(QDir::toNativeSeparators(path), f.errorString());
  return QString();
}

QString frameName(int n) { return QStringLiteral("frame_%1.png").arg(n, 5, 10, QLatin1Char('0')); }
}  // namespace frameexport

SequenceExport::SequenceExport(BoardMirror& mirror, const Params& params, QObject* parent)
    : QObject(parent), mirror_(mirror), params_(params) {
  // One writer keeps the files in order, so a stop leaves frames 1..n and nothing after them.
  pool_.setMaxThreadCount(1);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &SequenceExport::tick);
}

SequenceExport::~SequenceExport() {
  taking_ = false;
  pool_.waitForDone();
}

qint64 SequenceExport::now() const {
  if (now_) return now_();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

QString SequenceExport::error() const {
  QMutexLocker lock(&errorLock_);
  return error_;
}

void SequenceExport::start() {
  running_ = taking_ = true;
  taken_ = 0;
  startMs_ = now();
  timer_.start(std::max(1, 1000 / std::max(1, params_.fps)) / 2 + 1);
  tick();
}

void SequenceExport::cancel() {
  taking_ = false;
  timer_.stop();
  checkDone();
}

void SequenceExport::tick() {
  if (!taking_) return;
  if (failed_) {
    cancel();
    return;
  }
  mirror_.flush();
  // Picture n belongs to time (n - 1) / fps: a late timer takes the pictures it missed from the
  // board as it is now, so the sequence keeps its length and pace.
  const qint64 elapsed = now() - startMs_;
  const int due = int(std::min<qint64>(total(), elapsed * params_.fps / 1000 + 1));
  while (taken_ < due) enqueue(mirror_.image(), ++taken_);
  if (taken_ >= total()) {
    taking_ = false;
    timer_.stop();
  }
  checkDone();
}

void SequenceExport::enqueue(const QImage& board, int number) {
  ++pending_;
  const Params p = params_;
  pool_.start([this, board, number, p] {
    if (!failed_) {
      const QString why = frameexport::writePng(CaptureView::compose(board, p.factor, p.background),
                                                QDir(p.folder).filePath(frameexport::frameName(number)));
      if (why.isEmpty()) {
        ++written_;
      } else {
        QMutexLocker lock(&errorLock_);
        error_ = why;
        failed_ = true;
      }
    }
    --pending_;
    QMetaObject::invokeMethod(this, &SequenceExport::checkDone, Qt::QueuedConnection);
  });
}

void SequenceExport::checkDone() {
  if (!running_) return;
  emit progress(written_, total());
  if (failed_ && taking_) {
    taking_ = false;
    timer_.stop();
  }
  if (taking_ || pending_ > 0) return;
  running_ = false;
  emit finished(!failed_ && written_ == total());
}
