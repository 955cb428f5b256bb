// 運行を録画: a whole trip of a route, from its section to the terminal, written to one video file
// with its sound, rendered frame by frame on a clock of the recording's own (never filmed off the
// screen), with subtitles and a list of the trip's events beside it.
#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace record {
enum class Boards { Segment, Lcd, Both };
enum class Background { Green, Blue, Alpha, Frame };

struct Settings {
  QString route;  // the route number, as keyed
  QString out;    // the video file: .webm, .mp4 or .mkv
  int section = 1;
  Boards boards = Boards::Both;
  int scale = 0;  // 0: the largest that fits the frame size
  QSize size;     // empty: the boards' own size times the scale
  int fpsNum = 30, fpsDen = 1;
  Background background = Background::Green;
  // Each stop lasts only as long as its announcements and sounds, plus a short hold.
  bool speedUp = false;
  // A stop the timing file does not give; 0: the demonstration run's default ([autorun] in 584.ini).
  double defaultSeconds = 0;
};

// The command line's values; each returns an empty text when it took the value, else the message.
QString parseBoards(const QString& text, Boards* out);
QString parseBackground(const QString& text, Background* out);
// 24, 25, 30, 50, 59.94 or 60 (29.97 and 23.976 as well).
QString parseFps(const QString& text, int* num, int* den);
// WxH, even numbers from 16 to 7680 × 4320.
QString parseSize(const QString& text, QSize* out);
// The container the file's name asks for ("webm", "mp4", "mkv"), or an empty text.
QString containerOf(const QString& file);
// The files written beside the video: subtitles (WebVTT, SRT) and the events (CSV).
QStringList sideFiles(const QString& out);

struct Progress {
  int stopsDone = 0, stops = 0;
  qint64 ms = 0;  // of the video so far
};
struct Result {
  bool ok = false;
  QString error;
  qint64 ms = 0;
  qint64 frames = 0;
  int announcements = 0;
};

// Records with the board and panel made (Forms::StartUp has run) and the recording's voice in place
// (prepare() before the windows are made). progress is called at each stop; returning false there
// cancels the recording (nothing is left under the file's name).
Result run(const Settings& s, const std::function<bool(const Progress&)>& progress = {});
// Before the windows are made: the desk speaks into the recording instead of the speakers, and a
// message box goes to the error output (there is nobody to answer it).
void prepare();
// The line 584 --record writes to its error output at each stop ("停留所 3 / 12（40 秒）", in the
// language of the messages), and reading one back (false for any other line).
QString progressLine(const Progress& p);
bool readProgressLine(const QString& line, Progress* p);
// 584 --record: runs and says what it wrote; returns the exit code.
int runCommandLine(const Settings& s);
// Adds 「運行を録画...」 to the panel's right-click menu.
void install();
// The program the dialog runs for a recording: this program itself, or the one given (a test's
// own program is not 584; it gives the real one).
void setRecordingProgram(const QString& path);
}  // namespace record
