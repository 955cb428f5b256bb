// Short test sounds made on the spot: WAV and MP3 through sox, MIDI written byte by byte.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsounds {
// A sine tone of ms milliseconds in the format the file name's extension asks sox for.
inline bool tone(const QString& file, int ms, int hz = 660) {
  QProcess sox;
  sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                    QStringLiteral("-c"), QStringLiteral("1"), file, QStringLiteral("synth"),
                                    QString::number(ms / 1000.0), QStringLiteral("sine"), QString::number(hz)});
  return sox.waitForFinished(30000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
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
