// "放送を書き出す": a route's announcements as sound files: every line to NNN.wav (numbered in file
// order), list.csv (number, text, step flag, sound flag, length in ms, start in all.wav in ms) and all.wav, the lines in order
// with a pause between them and each line's sound before it mixed in where the desk plays it.
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "export/Wav.h"
#include "sound/TapeFile.h"
#include "sound/VoiceJTalk.h"

class QWidget;

namespace annexport {
struct Params {
  int pauseMs = 1000;
  // The sound the desk plays before row position (1-based) with that sound flag; empty for none.
  std::function<QString(int position, int soundFlag)> soundFor;
  // The sound plays to its end before the voice (else under the voice from its start).
  bool soundSynchronous = true;
};
struct Line {
  int number = 0;
  QString text;
  int step = 0, sound = 0;
  qint64 ms = 0;
  qint64 startMs = 0;  // where its voice begins in all.wav
};
struct Result {
  bool ok = false;
  QString error;
  QList<Line> lines;
  qint64 allMs = 0;
};

// Decodes a sound file (WAV, MP3, MIDI ...) to one channel at rate; false with the reason otherwise.
bool decode(const QString& file, int rate, wav::Pcm& out, QString* error);
// Writes the files for the rows of table into outDir (created when missing). progress(done, total)
// is called after each line.
Result exportTable(const tapefile::Table& table, VoiceJTalk& voice, const VoiceSettings& settings, const Params& p,
                   const QString& outDir, const std::function<void(int, int)>& progress = {});
// The command line: the route (its number, read from the announcement folder of the settings file,
// or a path to a tp.csv file) into outDir; the desk's sound choice from the settings file. Prints
// what it wrote; returns the exit code.
int runCommandLine(const QString& route, const QString& outDir, int pauseMs);
// The button in 音声の調節: the loaded route's announcements with the dialog's voice settings.
void exportFromDesk(QWidget* owner, VoiceJTalk& voice, const VoiceSettings& settings);
// One line of the desk as one channel at rate: its sentences as the voice speaks them (readings
// applied), each synthesised through the voice's cache and resampled to rate, one after another
// (AnnouncementLine.cpp). false with the reason otherwise. The recording of a trip mixes these.
bool speakLine(VoiceJTalk& voice, const VoiceSettings& settings, const QString& text, int rate, wav::Pcm& out,
               QString* error);
}  // namespace annexport
