// A recording as a folder of pictures: the frames as numbered PNG files (000001.png, ...; with alpha
// for a transparent background, for compositing without keying) and the sound as sound.wav. A frame
// the same as the one before is a second name (a hard link) of that one's file.
#pragma once
#include <QFile>
#include <QString>

#include "platform/VideoEncoder.h"

namespace record {
class PngSequence final : public media::VideoEncoder {
 public:
  // Writes into folder (made when missing) at sampleRate.
  PngSequence(const QString& folder, int sampleRate);
  bool pushFrame(const QImage& frame) override;
  bool pushAudio(const qint16* samples, qint64 count) override;
  bool finish() override;
  void abort() override { wav_.close(); }
  QString error() const override { return error_; }

 private:
  bool fail(const QString& why);
  QString folder_, error_;
  QFile wav_;
  qint64 frames_ = 0, dataBytes_ = 0;
  qint64 lastKey_ = 0;  // the picture of the last file written
  QString lastFile_;
  int rate_;
};
}  // namespace record
