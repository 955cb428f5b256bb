// A video file being written: pictures and one sound track in, an encoded and muxed file out. The
// sound module makes it (platform/GstModule.h); the recording of a trip feeds it.
#pragma once
#include <QImage>
#include <QString>

namespace media {
struct EncodeSettings {
  QString file;       // where the muxer writes (the caller renames it when finished)
  QString container;  // "webm" (VP9 + Opus), "mp4" (H.264 + AAC) or "mkv" (FFV1 + FLAC, lossless)
  int width = 1920, height = 1080;
  int fpsNum = 30, fpsDen = 1;  // frames per second as a fraction (30000/1001 for 29.97)
  int sampleRate = 48000;       // the sound: 16-bit, one channel
  // Pictures held before the caller waits for the encoder: what bounds the memory.
  int queuedFrames = 2;
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The next picture (width × height, Format_ARGB32 or RGB32); its time follows from its number and
  // the rate. Waits while the encoder is behind. false once the pipeline has failed (see error()).
  virtual bool pushFrame(const QImage& frame) = 0;
  // The next samples of the sound track, continuing the ones before.
  virtual bool pushAudio(const qint16* samples, qint64 count) = 0;
  // Ends both streams and waits until the file is complete and closed; false on failure.
  virtual bool finish() = 0;
  // Stops at once; the file is left as it is (the caller removes it).
  virtual void abort() = 0;
  // Why the last call failed, in Japanese.
  virtual QString error() const = 0;
};
}  // namespace media
