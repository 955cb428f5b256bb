// The capture view's pictures on disk: single PNGs and numbered sequences.
#include "capture/FrameExport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include "capture/BoardMirror.h"
#include "platform/SafeSave.h"

namespace {
// Its messages through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("CaptureView", japanese); }
}  // namespace

namespace frameexport {
QByteArray encodePng(const QImage& image, QString* error) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter w(&buffer, "png");
  if (!w.write(image)) {
    if (error) *error = T("画像を作れませんでした（%1）").arg(w.errorString());
    return QByteArray();
  }
  return png;
}

QString saveBytes(const QByteArray& bytes, const QString& path) {
  QString why;
  if (!safesave::write(path, bytes, &why))
    return T("%1 を書き込めませんでした（%2）").arg(QDir::toNativeSeparators(path), why);
  return QString();
}

QString writePng(const QImage& image, const QString& path) {
  // Encoded in memory first: what reaches the disk is one write of a complete file.
  QString why;
  const QByteArray png = encodePng(image, &why);
  return png.isEmpty() ? why : saveBytes(png, path);
}

QString frameName(int n) { return QStringLiteral("frame_%1.png").arg(n, 5, 10, QLatin1Char('0')); }

QStringList sequenceFiles(const QString& folder) {
  static const QRegularExpression re(QStringLiteral("^frame_[0-9]{5,}\\.png$"));
  QStringList out;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("frame_*.png")}, QDir::Files, QDir::Name))
    if (re.match(name).hasMatch()) out << name;
  return out;
}
}  // namespace frameexport

SequenceExport::SequenceExport(BoardMirror& mirror, const Params& params, QObject* parent)
    : QObject(parent), mirror_(mirror), params_(params), lcd_(params.lcd) {
  // A few writers encode side by side.
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 6));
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
  nextToWrite_ = 1;
  for (const QString& name : frameexport::sequenceFiles(params_.folder)) {
    if (QFile::remove(QDir(params_.folder).filePath(name))) continue;
    fail(1, T("前の連番画像 %1 を消せません").arg(QDir::toNativeSeparators(QDir(params_.folder).filePath(name))));
    taking_ = false;
    checkDone();
    return;
  }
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
  if (failedAt_ != INT_MAX) {
    cancel();
    return;
  }
  // Rendered at the export's own pace, also while the board is off the screen.
  mirror_.renderForFrame();
  // Picture n belongs to time (n - 1) / fps: a late timer takes the pictures it missed from the
  // board as it is now, so the sequence keeps its length and pace.
  const qint64 elapsed = now() - startMs_;
  const int due = int(std::min<qint64>(total(), elapsed * params_.fps / 1000 + 1));
  if (taken_ < due) {
    // The LCD is drawn once for the pictures due now, on this thread (it is the LCD's state).
    const QImage lcd =
        params_.boards == CaptureView::Boards::Segment ? QImage() : CaptureView::lcdPicture(lcd_, params_.factor);
    while (taken_ < due) enqueue(mirror_.image(), lcd, ++taken_);
  }
  // Pictures waiting to be encoded hold memory: past this many the encoders cannot keep up with
  // the board, and the export stops rather than grow without end.
  if (pending_ > kMaxPending)
    fail(taken_ - pending_ + 1,
         T("%1 コマ/秒・%2 倍の画像を作るのが、このコンピューターでは追いつきません")
             .arg(params_.fps)
             .arg(params_.factor),
         Stop::FellBehind);
  if (taken_ >= total()) {
    taking_ = false;
    timer_.stop();
  }
  checkDone();
}

void SequenceExport::enqueue(const QImage& board, const QImage& lcd, int number) {
  ++pending_;
  const Params p = params_;
  const QRegion shape = mirror_.shape();
  pool_.start([this, board, lcd, number, p, shape] {
    QString why;
    // Encoding, the costly part, runs side by side; the files reach the disk in their order, so a
    // full disk leaves frames 1..n and nothing after them.
    const QByteArray png =
        number < failedAt_
            ? frameexport::encodePng(CaptureView::compose(board, lcd, p.factor, p.background, p.boards, shape), &why)
            : QByteArray();
    {
      QMutexLocker lock(&orderLock_);
      while (nextToWrite_ != number) turn_.wait(&orderLock_);
      if (number < failedAt_) {
        if (!png.isEmpty()) why = frameexport::saveBytes(png, QDir(p.folder).filePath(frameexport::frameName(number)));
        if (!why.isEmpty()) fail(number, why);
      }
      ++nextToWrite_;
      turn_.wakeAll();
    }
    --pending_;
    QMetaObject::invokeMethod(this, &SequenceExport::checkDone, Qt::QueuedConnection);
  });
}

void SequenceExport::fail(int number, const QString& why, Stop kind) {
  QMutexLocker lock(&errorLock_);
  if (number >= failedAt_) return;
  failedAt_ = number;
  error_ = why;
  stopKind_ = kind;
}

SequenceExport::Stop SequenceExport::stopKind() const {
  QMutexLocker lock(&errorLock_);
  return stopKind_;
}

int SequenceExport::written() const {
  if (!running_) return done_;
  return std::max(0, std::min(taken_, failedAt_.load() - 1) - pending_.load());
}

void SequenceExport::checkDone() {
  if (!running_) return;
  emit progress(written(), total());
  const bool failed = failedAt_ != INT_MAX;
  if (failed && taking_) {
    taking_ = false;
    timer_.stop();
  }
  if (taking_ || pending_ > 0) return;
  running_ = false;
  done_ = failed ? failedAt_ - 1 : taken_;
  emit finished(!failed && done_ == total());
}
