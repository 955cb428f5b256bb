// Short test sounds made on the spot: WAV and MP3 through sox, MIDI written byte by byte; and the
// reading of captured sound: a WAV file's samples, their level and where notes begin.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <cmath>
#include <utility>

namespace testsounds {
// A sine tone of ms milliseconds in the format the file name's extension asks sox for; encoding
// (sox's -e, e.g. "ima-adpcm") and rate when given.
inline bool tone(const QString& file, int ms, int hz = 660, const QString& encoding = QString(), int rate = 44100) {
  QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                   QStringLiteral("1")};
  if (!encoding.isEmpty()) args << QStringLiteral("-e") << encoding;
  args << file << QStringLiteral("synth") << QString::number(ms / 1000.0) << QStringLiteral("sine")
       << QString::number(hz);
  QProcess sox;
  sox.start(QStringLiteral("sox"), args);
  return sox.waitForFinished(30000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// A MIDI file of the given format (0: one track; 1: a tempo track, then a note track), 480 ticks a
// quarter. tempos: (tick, microseconds a quarter); notes: (tick, length in ticks), each a hit of
// the hi wood block on the percussion channel, which starts sharply and dies away quickly.
inline QByteArray midiFile(int format, const QList<std::pair<int, int>>& tempos,
                           const QList<std::pair<int, int>>& notes) {
  struct Ev {
    int tick;
    QByteArray bytes;
  };
  auto track = [](QList<Ev> evs) {
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    QByteArray out;
    int last = 0;
    for (const Ev& e : evs) {
      int v = e.tick - last;
      last = e.tick;
      QByteArray d(1, char(v & 0x7F));
      for (v >>= 7; v; v >>= 7) d.prepend(char((v & 0x7F) | 0x80));
      out += d + e.bytes;
    }
    out += QByteArray("\x00\xFF\x2F\x00", 4);
    QByteArray chunk("MTrk");
    const quint32 n = quint32(out.size());
    chunk += char(n >> 24);
    chunk += char(n >> 16);
    chunk += char(n >> 8);
    chunk += char(n);
    return chunk + out;
  };
  QList<Ev> tempoEvs, noteEvs;
  for (const auto& [tick, us] : tempos)
    tempoEvs.append({tick, QByteArray("\xFF\x51\x03", 3) + char(us >> 16) + char(us >> 8) + char(us)});
  for (const auto& [tick, len] : notes) {
    noteEvs.append({tick, QByteArray("\x99\x4C\x7F", 3)});
    noteEvs.append({tick + len, QByteArray("\x89\x4C\x00", 3)});
  }
  QByteArray data("MThd\0\0\0\x06\0", 9);
  data += char(format);
  if (format == 0) {
    data += QByteArray("\0\x01\x01\xE0", 4);
    data += track(tempoEvs + noteEvs);
  } else {
    data += QByteArray("\0\x02\x01\xE0", 4);
    data += track(tempoEvs) + track(noteEvs);
  }
  return data;
}

// The samples of a 16-bit PCM WAV file, all channels mixed to one, scaled to -1..1. A data chunk
// whose size was never filled in runs to the end of the file.
struct Pcm {
  int rate = 0;
  QVector<float> samples;
  double ms() const { return rate ? samples.size() * 1000.0 / rate : 0; }
  // Root mean square level over the whole sound.
  double rms() const {
    double sum = 0;
    for (float v : samples) sum += double(v) * v;
    return samples.isEmpty() ? 0 : std::sqrt(sum / samples.size());
  }
  // Milliseconds at which a sound starts: the level of 5 ms windows rises past half the loudest
  // window's after having stayed below a tenth of it for at least 30 ms.
  QList<int> onsetsMs() const {
    const int win = rate / 200;
    QVector<double> env;
    for (int i = 0; win > 0 && i + win <= samples.size(); i += win) {
      double peak = 0;
      for (int k = 0; k < win; ++k) peak = std::max(peak, double(std::fabs(samples[i + k])));
      env.append(peak);
    }
    double top = 0;
    for (double e : env) top = std::max(top, e);
    QList<int> out;
    int quiet = 6;  // windows below a tenth; the start counts as quiet
    for (int w = 0; w < env.size(); ++w) {
      if (env[w] > top / 2 && quiet >= 6) out.append(w * 5);
      quiet = env[w] < top / 10 ? quiet + 1 : 0;
    }
    return out;
  }
};
inline Pcm readWav(const QString& file) {
  Pcm pcm;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return pcm;
  const QByteArray b = f.readAll();
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return pcm;
  int channels = 0, bits = 0;
  for (qsizetype at = 12; at + 8 <= b.size();) {
    const QByteArray id = b.mid(at, 4);
    qint64 len = qFromLittleEndian<quint32>(b.constData() + at + 4);
    if (id == "fmt " && at + 24 <= b.size()) {
      channels = qFromLittleEndian<quint16>(b.constData() + at + 10);
      pcm.rate = int(qFromLittleEndian<quint32>(b.constData() + at + 12));
      bits = qFromLittleEndian<quint16>(b.constData() + at + 22);
    } else if (id == "data" && channels > 0 && bits == 16) {
      if (len == 0 || at + 8 + len > b.size()) len = b.size() - at - 8;
      const qint64 frames = len / (2 * channels);
      pcm.samples.resize(frames);
      for (qint64 i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += qFromLittleEndian<qint16>(b.constData() + at + 8 + (i * channels + c) * 2) / 32768.0f;
        pcm.samples[i] = sum / channels;
      }
      return pcm;
    }
    at += 8 + len + (len & 1);
  }
  return pcm;
}

// A format-0 MIDI file: one note of ms milliseconds (480 ticks a quarter at 120 beats a minute).
inline bool midiNote(const QString& file, int ms) {
  const int ticks = ms * 480 / 500;
  QByteArray ev;
  auto vlq = [&ev](int v) {
    QByteArray b(1, char(v & 0x7F));
    for (v >>= 7; v; v >>= 7) b.prepend(char((v & 0x7F) | 0x80));
    ev += b;
  };
  vlq(0);
  ev += QByteArray("\xFF\x51\x03\x07\xA1\x20", 6);  // 500000 us a quarter
  vlq(0);
  ev += QByteArray("\xC0\x00", 2);
  vlq(0);
  ev += QByteArray("\x90\x45\x64", 3);
  vlq(ticks);
  ev += QByteArray("\x80\x45\x00", 3);
  vlq(0);
  ev += QByteArray("\xFF\x2F\x00", 3);
  QByteArray data("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
  data += "MTrk";
  const quint32 n = quint32(ev.size());
  data += char(n >> 24);
  data += char(n >> 16);
  data += char(n >> 8);
  data += char(n);
  data += ev;
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
}  // namespace testsounds
