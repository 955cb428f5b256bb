// A recording with a transparent background: the frames as numbered PNG files with alpha
// (000001.png, ...) and the sound as sound.wav, in one folder, for compositing without keying.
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
  int rate_;
};
}  // namespace record
