// Pictures of the capture view on disk: one PNG ("画像を保存") and a numbered sequence taken while
// the board runs ("連番画像を書き出す"), each file written whole or not at all.
#pragma once
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
#include <climits>
#include <functional>

#include "capture/CaptureView.h"
#include "lcd/LcdBoard.h"

namespace frameexport {
// Writes image as PNG, every write checked: an existing file is replaced only by a complete new one.
// Returns an empty text on success, else the reason in Japanese.
QString writePng(const QImage& image, const QString& path);
// The two halves of writePng: the file's bytes, and their safe write.
QByteArray encodePng(const QImage& image, QString* error);
QString saveBytes(const QByteArray& bytes, const QString& path);
// The name of frame number n (1-based) of a sequence.
QString frameName(int n);
// The frames of a sequence in folder (frame_NNNNN.png), in their order.
QStringList sequenceFiles(const QString& folder);
}  // namespace frameexport

class SequenceExport : public QObject {
  Q_OBJECT
 public:
  struct Params {
    QString folder;
    int fps = 30;
    int seconds = 10;
    int factor = 3;
    CaptureView::Background background = CaptureView::Background::FrameOnly;
    CaptureView::Boards boards = CaptureView::Boards::Segment;
    LcdBoard* lcd = nullptr;  // shown unless boards is Segment; taken at each picture
  };
  // Why an export stopped short.
  enum class Stop { None, Disk, FellBehind };
  // Takes fps × seconds pictures of the mirror, one each 1/fps second, and writes them in order on a
  // worker thread, so taking the next picture never waits for the disk.
  SequenceExport(BoardMirror& mirror, const Params& params, QObject* parent = nullptr);
  ~SequenceExport() override;

  // Removes the frames of an earlier sequence in the folder first, so it never holds frames of two
  // takes; a frame that cannot be removed stops the export.
  void start();
  // Ends the export: no more pictures are taken; those taken are still written.
  void cancel();
  bool running() const { return running_; }
  int total() const { return params_.fps * params_.seconds; }
  const Params& params() const { return params_; }
  int taken() const { return taken_; }
  // Frames on disk, 1..written(): while running, those whose writing has ended.
  int written() const;
  // The reason the export stopped short (empty when it did not), and its kind: the disk (full, not
  // writable), or the pictures coming faster than this computer encodes them.
  QString error() const;
  Stop stopKind() const;

  // Tests: the clock of the pictures (milliseconds), and a step that takes the pictures due by it.
  void setTimeSource(std::function<qint64()> now) { now_ = std::move(now); }
  void tick();

 signals:
  void progress(int written, int total);
  // Every picture taken has been written, or the export stopped: ok false with the reason in error().
  void finished(bool ok);

 private:
  void enqueue(const QImage& board, const QImage& lcd, int number);
  void checkDone();
  void fail(int number, const QString& why, Stop kind = Stop::Disk);
  qint64 now() const;

  BoardMirror& mirror_;
  Params params_;
  QPointer<LcdBoard> lcd_;
  std::function<qint64()> now_;
  qint64 startMs_ = 0;
  QTimer timer_;
  QThreadPool pool_;
  bool running_ = false;
  bool taking_ = false;
  int taken_ = 0;
  std::atomic<int> pending_{0};
  std::atomic<int> failedAt_{INT_MAX};  // the first frame that could not be written
  int done_ = 0;                        // frames left on disk at the end
  static constexpr int kMaxPending = 600;
  mutable QMutex errorLock_;
  QMutex orderLock_;
  QWaitCondition turn_;
  int nextToWrite_ = 1;  // under orderLock_
  QString error_;
  Stop stopKind_ = Stop::None;
};
