// Where the program keeps the user's things: its settings files (584.in4, 584.ini) and the folder of
// the routes (fare data, announcements, sounds), and the lock that lets one program at a time use
// them. Decided once at the start (home::decide), then read by the settings' readers and writers.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace home {
enum class Mode {
  // Nothing decided (tests, tools): the settings beside the executable, the routes in the current folder.
  Unset,
  // A folder given with --data DIR or TARVEL_DATA_DIR: settings and routes both there.
  Given,
  // A copy of the program in a folder of its own (with its .so files): settings beside it, the
  // routes in the current folder, as the program has always done.
  BesideProgram,
  // The installed program, or the one built in build/: the settings in the user's config folder
  // (beside the executable when they are already there), the routes in the user's data folder.
  User,
};

struct Folders {
  Mode mode = Mode::Unset;
  QString settings;  // the folder of 584.in4 and 584.ini, without a trailing separator
  QString data;      // the routes' folder, made the current folder at start; empty: the current folder as it is
  QString samples;   // the samples shipped with the program (installed or built), empty when none is found
};

// What the program would use, from the executable's folder and the override (--data or
// TARVEL_DATA_DIR; empty: none). The config and data locations are the platform's
// (~/.config/Tarvel, ~/.local/share/Tarvel), so they follow XDG_CONFIG_HOME and XDG_DATA_HOME.
Folders decide(const QString& exeDir, const QString& given);
// decide() for this process: the executable's folder and TARVEL_DATA_DIR when given is empty.
Folders decideForProgram(const QString& given);
// The folders in use from now on (the settings' file names follow them).
void use(const Folders& f);
const Folders& current();
// The settings file with that extension (".in4", ".ini"): settings folder + the executable's base name.
QString settingsFile(const QString& extension);

// Copying the samples into the data folder. On the first start (the folder empty or new) every
// sample is copied. Later starts add a sample that is new in this version and replace a copy with
// the newer sample only while the copy is byte for byte as it was copied; a file the user changed,
// added or deleted is never touched. The copies and their SHA-256 are kept in a manifest,
// `.tarvel-samples` in the data folder ("sha256  relative/path" lines).
struct SeedResult {
  QStringList copied;    // new copies (relative paths)
  QStringList updated;   // unchanged copies replaced with a newer sample
  QStringList kept;      // changed by the user while the sample changed too: the user's file stays
  QString error;         // the first file that could not be written, with the reason; empty when none
};
SeedResult seedSamples(const QString& samplesDir, const QString& dataDir);
QString manifestName();

// One program per settings folder. The first takes the lock (<settings>/<base>.lock) and looks for
// a request to come to the front (<base>.raise beside it); a second finds the lock held, leaves the
// request and ends.
class Instance {
 public:
  // raise: what the first program does when a second one asks it to come forward. The lock is named
  // after the settings files (baseName; empty: the executable's base name, "584").
  explicit Instance(const QString& settingsFolder, std::function<void()> raise = {}, const QString& baseName = {});
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  // True when this program holds the lock; false when another one does (or the folder cannot be locked:
  // then error() says why).
  bool acquired() const { return acquired_; }
  QString error() const { return error_; }
  // The process id of the holder when another one holds the lock (0 when unknown).
  qint64 holder() const { return holder_; }
  // Asks the holder to come to the front; true when the request was left for it.
  bool askHolderToRaise() const;
  QString lockFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  bool acquired_ = false;
  qint64 holder_ = 0;
  QString error_;
};
}  // namespace home
