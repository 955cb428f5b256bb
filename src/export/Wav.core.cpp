// 16-bit PCM WAV reading, writing, joining and mixing.
#include "export/Wav.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/SafeSave.h"

namespace wav {
namespace {
// Its messages reach the export's: through the translation (translations/tarvel_en.ts).
QString T(const char* japanese) { return QCoreApplication::translate("AnnouncementExport", japanese); }
// Reads at any address, aligned or not; the caller makes sure that the bytes are there.
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}
}  // namespace

// Walks the chunks in file order, skips those it does not know and ends at the first data chunk.
// Channels and rate are stored before they are checked, so out is to be used only when this
// returns true.
bool parse(const QByteArray& bytes, Pcm& out, QString* error) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
    return fail(error, T("WAV ファイルではありません"));
  qint64 pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(pos, 4);
    // Held in 64 bits, so a size above 2 GB does not turn negative and the position below cannot
    // wrap.
    const qint64 size = u32(bytes.constData() + pos + 4);
    const qint64 body = pos + 8;
    // A stream written before its length was known may give 0 or more than there is: take the rest.
    const qint64 avail = std::min<qint64>(size == 0 && id == "data" ? bytes.size() - body : size, bytes.size() - body);
    if (id == "fmt ") {
      // The fields read below reach up to byte 15 of the chunk.
      if (avail < 16) return fail(error, T("WAV の形式が読めません"));
      const char* f = bytes.constData() + body;
      const quint16 format = u16(f), bits = u16(f + 14);
      out.channels = u16(f + 2);
      out.rate = int(u32(f + 4));
      if ((format != 1 && format != 0xFFFE) || bits != 16 || out.channels < 1 || out.rate <= 0)
        return fail(error, T("16 ビット PCM の WAV ではありません"));
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail(error, T("WAV の形式が読めません"));
      // An odd last byte is dropped: 7 bytes give 3 samples.
      out.samples.resize(avail / 2);
      for (qint64 i = 0; i < out.samples.size(); ++i) out.samples[i] = qint16(u16(bytes.constData() + body + 2 * i));
      return true;
    }
    // Chunks are padded to an even length: a body at 20 with size 5 puts the next chunk at 26.
    pos = body + size + (size & 1);
  }
  return fail(error, T("WAV に音のデータがありません"));
}

bool read(const QString& path, Pcm& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return fail(error, T("%1 を開けません").arg(path));
  return parse(f.readAll(), out, error);
}

QByteArray encode(const Pcm& pcm) {
  const quint32 dataBytes = quint32(pcm.samples.size() * 2);
  QByteArray b;
  b.reserve(int(44 + dataBytes));
  auto put32 = [&b](quint32 v) {
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
  };
  auto put16 = [&b](quint16 v) {
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
  };
  b.append("RIFF");
  // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's head,
  // then the samples.
  put32(36 + dataBytes);
  b.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(quint16(pcm.channels));
  put32(quint32(pcm.rate));
  // Bytes a second, then bytes a frame: 96000 and 2 for one channel at 48000.
  put32(quint32(pcm.rate * pcm.channels * 2));
  put16(quint16(pcm.channels * 2));
  put16(16);
  b.append("data");
  put32(dataBytes);
  for (qint16 s : pcm.samples) put16(quint16(s));
  return b;
}

QString write(const QString& path, const Pcm& pcm) {
  const QByteArray bytes = encode(pcm);
  QString why;
  if (!safesave::write(path, bytes, &why)) return T("%1 を書き込めませんでした（%2）").arg(path, why);
  return QString();
}

// The sum is an int, so two channels at 32767 do not overflow, and the division drops the
// fraction. With no channels frames() is 0 and the loop never divides.
Pcm toMono(const Pcm& pcm) {
  if (pcm.channels == 1) return pcm;
  Pcm out;
  out.rate = pcm.rate;
  out.channels = 1;
  out.samples.resize(pcm.frames());
  for (qint64 i = 0; i < out.samples.size(); ++i) {
    int sum = 0;
    for (int c = 0; c < pcm.channels; ++c) sum += pcm.samples[i * pcm.channels + c];
    out.samples[i] = qint16(sum / pcm.channels);
  }
  return out;
}

// An equal or unusable rate returns the sound unchanged, so a caller need not test first.
Pcm resample(const Pcm& pcm, int rate) {
  if (rate <= 0 || pcm.rate <= 0 || rate == pcm.rate || pcm.channels < 1) return pcm;
  const int ch = pcm.channels;
  const qint64 inFrames = pcm.frames();
  // Rounded to the nearest frame: 100 frames from 44100 to 48000 are 108.84 and become 109.
  const qint64 outFrames = (inFrames * rate + pcm.rate / 2) / pcm.rate;
  Pcm out;
  out.rate = rate;
  out.channels = ch;
  out.samples.resize(outFrames * ch);
  // The cut-off is the lower rate's half; the kernel is 16 zero crossings a side of it, under a
  // Blackman window (stop band below -70 dB).
  const double ratio = double(rate) / pcm.rate;
  // Going from 48000 to 16000 gives a cut-off of 0.323 and about 49.5 input frames a side; going
  // up it is 0.97 and about 16.5.
  const double cutoff = std::min(1.0, ratio) * 0.97;
  constexpr int kZeros = 16;
  const double halfWidth = kZeros / cutoff;  // input samples a side
  const double pi = 3.14159265358979323846;
  std::vector<double> acc(static_cast<size_t>(ch), 0.0);
  for (qint64 n = 0; n < outFrames; ++n) {
    const double t = double(n) / ratio;  // position in input frames
    const qint64 first = qint64(std::ceil(t - halfWidth));
    const qint64 last = qint64(std::floor(t + halfWidth));
    std::fill(acc.begin(), acc.end(), 0.0);
    // Frames before the start and after the end are left out of the sum and so count as silence.
    for (qint64 k = std::max<qint64>(0, first); k <= std::min(last, inFrames - 1); ++k) {
      const double x = t - double(k);
      const double a = pi * x * cutoff;
      // At the centre sin(a)/a would be 0/0; its limit is 1.
      const double sinc = std::abs(a) < 1e-9 ? 1.0 : std::sin(a) / a;
      const double w = 0.42 + 0.5 * std::cos(pi * x / halfWidth) + 0.08 * std::cos(2 * pi * x / halfWidth);
      // The factor cutoff keeps the level: a wider kernel sums more samples, each weighted less.
      const double g = cutoff * sinc * w;
      for (int c = 0; c < ch; ++c) acc[size_t(c)] += g * pcm.samples[k * ch + c];
    }
    for (int c = 0; c < ch; ++c)
      out.samples[n * ch + c] = qint16(std::clamp(std::lround(acc[size_t(c)]), -32768L, 32767L));
  }
  return out;
}

// Dividing before multiplying by the channels adds whole frames only: 500 ms at 48000 is 24000
// frames. ms must not be negative.
void appendSilence(Pcm& to, qint64 ms) {
  to.samples.resize(to.samples.size() + ms * to.rate / 1000 * to.channels);  // new samples are 0
}

// Both sounds must have the same rate and channel count, and at must not be negative. Starting
// past the end of to leaves silence between.
void mixInto(Pcm& to, const Pcm& from, qint64 at) {
  const qint64 need = (at + from.frames()) * to.channels;
  if (to.samples.size() < need) to.samples.resize(need);
  for (qint64 i = 0; i < from.samples.size(); ++i) {
    qint16& s = to.samples[at * to.channels + i];
    // Added as int and then clipped: 30000 and 10000 give 32767 and do not wrap to a negative
    // sample.
    s = qint16(std::clamp(int(s) + int(from.samples[i]), -32768, 32767));
  }
}
}  // namespace wav
