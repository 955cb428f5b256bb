// The speech engine over the Open JTalk command line: sentences are synthesised into a cache of
// WAV files (keyed by text and voice settings) and played one after another on a player of their
// own.
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include "sound/Voice.h"

class QProcess;
class QTimer;
namespace audio {
class Player;
}

struct VoiceSettings {
  QString voice;        // the .htsvoice file
  double speed = 1.0;   // speaking rate, 1.0 as the voice was recorded
  double pitch = 0.0;   // half-tones up (negative: down)
  double volume = 0.0;  // dB
  // Text to kana reading, applied before synthesis, for words the engine misreads.
  QList<QPair<QString, QString>> readings;
  bool operator==(const VoiceSettings&) const = default;
};

// What turning a sentence into sound needs, copied out of the engine: the programs, the cache and
// the route's readings. A copy is a plain value, so the announcement export's worker thread uses its
// own while the engine goes on speaking and the desk loads other routes.
struct VoiceSynth {
  QString cacheDir, executable, dictionary;
  QString englishExecutable;  // empty: English lines go to the Japanese engine too
  QList<QPair<QString, QString>> routeReadings;

  // True when sentence goes to the English synthesiser.
  bool english(const QString& sentence) const;
  // The sentences of text as they are synthesised: English ones as they stand (for the English
  // synthesiser), Japanese ones with the user's and the route's readings applied.
  QStringList spokenSentences(const QString& text, const VoiceSettings& s) const;
  // The cached WAV of one sentence under settings s (it may not exist yet). The key names the
  // synthesiser and only the settings that change its sound, so the two voices never share a file.
  QString cacheFile(const VoiceSettings& s, const QString& sentence) const;
  // The program and arguments that write sentence to outFile, and what goes to its standard input.
  QString program(const QString& sentence) const;
  QStringList arguments(const VoiceSettings& s, const QString& sentence, const QString& outFile) const;
  QByteArray input(const QString& sentence) const;
  // Synthesises one sentence into its cache file now, waiting for it (at most two minutes); true
  // when the file is there, else error gets the reason. cancelled, when given, is asked every tenth
  // of a second: a true answer kills the synthesis and returns false with an empty error.
  bool synthesiseNow(const VoiceSettings& s, const QString& sentence, QString* error = nullptr,
                     const std::function<bool()>& cancelled = {}) const;
};

class VoiceJTalk : public QObject, public VoiceEngine {
  Q_OBJECT
 public:
  // The engine when open_jtalk, its dictionary and at least one voice are installed, else null.
  // settingsFile: the engine's own small settings file; cacheDir: empty for the user's cache.
  // Starts looking for the engine's files on a worker thread, so the next create() finds them ready.
  static void startSearch();
  static std::unique_ptr<VoiceJTalk> create(const QString& settingsFile, const QString& cacheDir = QString());
  // Every .htsvoice file in the system's voice folders, sorted.
  static QStringList installedVoices();
  // Sentences spoken one after another, so the first can sound while the rest is synthesised.
  static QStringList sentences(const QString& text);
  static VoiceSettings defaultSettings();
  static VoiceSettings loadSettings(const QString& file);
  static void saveSettings(const QString& file, const VoiceSettings& s);
  static QString applyReadings(const QString& text, const QList<QPair<QString, QString>>& readings);

  ~VoiceJTalk() override;

  void Speak(const QString& text) override;
  void Stop() override;
  bool GetState() override { return failed_; }
  void AdjustDialog(QWidget* owner, const QString& title) override;
  void Prepare(const QStringList& texts) override;
  void SetRouteReadings(const QList<QPair<QString, QString>>& readings) override { synth_.routeReadings = readings; }
  SpeechState Speaking() const override { return isSpeaking() ? SpeechState::Speaking : SpeechState::Silent; }
  // See VoiceSynth.
  QStringList spokenSentences(const QString& text, const VoiceSettings& s) const {
    return synth_.spokenSentences(text, s);
  }
  // A copy of what synthesis needs, for use on another thread.
  const VoiceSynth& synth() const { return synth_; }

  // Speaks with settings other than the kept ones (the dialog's test button).
  void speakWith(const VoiceSettings& s, const QString& text);
  const VoiceSettings& settings() const { return settings_; }
  // Keeps s in the settings file and gets the prepared texts ready again for it.
  void setSettings(const VoiceSettings& s);

  // Synthesises one sentence into its cache file now, waiting for it (see VoiceSynth).
  bool synthesiseNow(const VoiceSettings& s, const QString& sentence, QString* error = nullptr) {
    return synth_.synthesiseNow(s, sentence, error);
  }
  // The cached WAV of one sentence under settings s (it may not exist yet).
  QString cacheFile(const VoiceSettings& s, const QString& sentence) const { return synth_.cacheFile(s, sentence); }
  // True while an announcement is being synthesised or played.
  bool isSpeaking() const { return !queue_.isEmpty(); }
  // Syntheses still running (announcements being got ready included).
  int runningSyntheses() const { return int(jobs_.size()); }
  // Steady-clock time (ns) at which the last announcement's first buffer reached the sink; 0 before.
  qint64 firstBufferNs() const { return firstBufferNs_; }
  // Milliseconds of audio that reached the sink since the last Speak.
  qint64 renderedMs() const;

 signals:
  // An announcement was spoken to its end.
  void spoken();

 private:
  VoiceJTalk(const QString& settingsFile, const QString& cacheDir, const QString& executable,
             const QString& dictionary);
  struct Job {
    QProcess* process = nullptr;
    QString part;  // the file being written
    bool forSpeech = false;
  };
  void synthesise(const VoiceSettings& s, const QString& sentence, bool forSpeech);
  void startPrepared();
  void jobDone(const QString& file, bool ok);
  void advance();
  void playFile(const QString& file);
  void poll();
  // Past the cache's size limit, removes its oldest files made before `before`, on a worker thread.
  static void trimCache(const QString& dir, qint64 beforeMs);
  bool ensurePlayer();
  // The sentence that played (or was stopped) counted into the announcement's sound.
  void countSentence();
  // The time the announcement's first sound reached the sink, once it has.
  void noteFirstSound();

  QString settingsFile_;
  VoiceSynth synth_;
  VoiceSettings settings_;
  QStringList prepared_;  // the route's announcements, as last handed to Prepare
  QStringList prepareQueue_;     // their sentences not yet synthesised
  std::map<QString, Job> jobs_;  // by the cache file they write
  QStringList queue_;            // cache files of the announcement being spoken, next first
  bool playing_ = false;
  bool failed_ = false;
  std::unique_ptr<audio::Player> player_;  // the sentences', one after another on one output
  QString playerSink_;                      // that output (empty: the desktop's own)
  std::future<void> cacheTrim_;            // joined by the destructor
  QTimer* busTimer_ = nullptr;
  qint64 firstBufferNs_ = 0;
  qint64 renderedBeforeMs_ = 0;  // the sentences of the announcement that are done
  bool sentenceCounted_ = true;  // the player's sound is in renderedBeforeMs_ (or is no sentence of it)
  bool awaitingFirst_ = false;
};
