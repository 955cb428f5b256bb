// 16-bit PCM WAV files: reading, writing (whole or not at all), and the joining and mixing the
// announcement export does with them.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

namespace wav {
struct Pcm {
  int rate = 48000;
  int channels = 1;
  QVector<qint16> samples;  // interleaved
  qint64 frames() const { return channels > 0 ? samples.size() / channels : 0; }
  qint64 ms() const { return rate > 0 ? frames() * 1000 / rate : 0; }
};
// Reads a RIFF WAVE file of 16-bit PCM (any rate, any number of channels). error gets the reason.
bool parse(const QByteArray& bytes, Pcm& out, QString* error = nullptr);
bool read(const QString& path, Pcm& out, QString* error = nullptr);
QByteArray encode(const Pcm& pcm);
// Saved whole or not at all, every write checked; an empty text on success, else the reason.
QString write(const QString& path, const Pcm& pcm);
// One channel: the average of all channels.
Pcm toMono(const Pcm& pcm);
// The same sound at another rate: band-limited interpolation (a windowed sinc), so a voice recorded
// at 16 kHz plays at its own pitch and length among 48 kHz ones, and a higher rate loses only what
// the lower one cannot carry. Any number of channels; the length scales with the rate.
Pcm resample(const Pcm& pcm, int rate);
// ms of silence at the rate and channels of like.
void appendSilence(Pcm& to, qint64 ms);
// Adds from into to starting at frame at (to grows as needed), clipping at the 16-bit range.
void mixInto(Pcm& to, const Pcm& from, qint64 at);
}  // namespace wav
