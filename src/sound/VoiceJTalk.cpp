// The Open JTalk speech engine: synthesis in separate processes into a WAV cache, playback on
// its own player, the settings file and the adjustment dialog.
#include "sound/VoiceJTalk.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>
#include <mutex>
#include <optional>

#include "audio/Engine.h"
#include "audio/Mci.h"
#include "platform/AudioDevice.h"
#include "platform/Paths.h"
#include "sound/RouteReadings.h"
#include "sound/VoiceDialog.h"
#include "sound/VoiceEnglish.h"

namespace {
// Getting a route ready may run this many syntheses at once; a spoken announcement always starts
// its own at once on top of them.
int preparedParallel() { return std::clamp(QThread::idealThreadCount() / 2, 1, 4); }

// The cache is a convenience: past this size the oldest files go.
constexpr qint64 kCacheLimitBytes = 256ll * 1024 * 1024;

bool isSentenceEnd(QChar c) {
  return c == QChar(0x3002) || c == QChar(0xFF01) || c == QChar(0xFF1F) || c == QLatin1Char('!') ||
         c == QLatin1Char('?') || c == QLatin1Char('\n');
}

bool hasSpeakable(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}
}  // namespace

namespace {
// What the engine needs from the system: the program, the dictionary and the installed voices.
struct Installation {
  QString exe, dic;
  QStringList voices;
};
Installation findInstallation() {
  return {paths::openJTalkExecutable(), paths::openJTalkDictionary(), VoiceJTalk::installedVoices()};
}
// The search started early on a worker thread, taken by the first create().
std::future<Installation>& pendingSearch() {
  static std::future<Installation> f;
  return f;
}
}  // namespace

void VoiceJTalk::startSearch() {
  if (!pendingSearch().valid()) pendingSearch() = std::async(std::launch::async, findInstallation);
}

std::unique_ptr<VoiceJTalk> VoiceJTalk::create(const QString& settingsFile, const QString& cacheDir) {
  const Installation found = pendingSearch().valid() ? pendingSearch().get() : findInstallation();
  const QString& exe = found.exe;
  const QString& dic = found.dic;
  if (exe.isEmpty() || dic.isEmpty() || found.voices.isEmpty()) return nullptr;
  QString cache = cacheDir;
  if (cache.isEmpty())
    cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/voice");
  if (!QDir().mkpath(cache)) return nullptr;
  return std::unique_ptr<VoiceJTalk>(new VoiceJTalk(settingsFile, cache, exe, dic));
}

VoiceJTalk::VoiceJTalk(const QString& settingsFile, const QString& cacheDir, const QString& executable,
                       const QString& dictionary)
    : settingsFile_(settingsFile) {
  synth_.cacheDir = cacheDir;
  synth_.executable = executable;
  synth_.dictionary = dictionary;
  synth_.englishExecutable = englishvoice::executable();
  // A first start works from the defaults (the sample reading among them); the file is written only
  // when the operator keeps settings in the adjustment dialog.
  settings_ = loadSettings(settingsFile_);
  busTimer_ = new QTimer(this);
  busTimer_->setInterval(5);
  connect(busTimer_, &QTimer::timeout, this, &VoiceJTalk::poll);
  // Listing a large cache takes a while: it is trimmed beside the start, and only of files older
  // than this engine, so nothing it writes or plays meanwhile goes.
  cacheTrim_ = std::async(std::launch::async, &VoiceJTalk::trimCache, synth_.cacheDir, QDateTime::currentMSecsSinceEpoch());
}

VoiceJTalk::~VoiceJTalk() {
  Stop();
  for (auto& [file, job] : jobs_) {
    job.process->disconnect();
    job.process->kill();
    job.process->waitForFinished(1000);
    QFile::remove(job.part);
  }
  jobs_.clear();
}

// Scanned once per process (the start-up search does it on a worker thread); voices are installed
// with the system's packages, not while the program runs.
QStringList VoiceJTalk::installedVoices() {
  static std::mutex lock;
  static std::optional<QStringList> found;
  const std::lock_guard<std::mutex> guard(lock);
  if (found) return *found;
  QStringList out;
  for (const QString& dir : paths::htsVoiceFolders()) {
    QDirIterator it(dir, {QStringLiteral("*.htsvoice")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
  }
  out.sort();
  out.removeDuplicates();
  found = out;
  return out;
}

QStringList VoiceJTalk::sentences(const QString& text) {
  QStringList out;
  QString cur;
  auto flush = [&] {
    const QString t = cur.trimmed();
    cur.clear();
    if (t.isEmpty()) return;
    // Closing brackets or marks alone are no sentence: they stay with the one before.
    if (!hasSpeakable(t) && !out.isEmpty())
      out.back() += t;
    else
      out << t;
  };
  for (QChar c : text) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      flush();
      continue;
    }
    // A closing bracket right after a sentence's end belongs to that sentence.
    static const QString closers = QStringLiteral("」』）)]】\"");
    if (cur.isEmpty() && !out.isEmpty() && closers.contains(c)) {
      out.back() += c;
      continue;
    }
    cur += c;
    if (isSentenceEnd(c)) flush();
  }
  flush();
  out.erase(std::remove_if(out.begin(), out.end(), [](const QString& s) { return !hasSpeakable(s); }), out.end());
  return out;
}

VoiceSettings VoiceJTalk::defaultSettings() {
  VoiceSettings s;
  const QStringList voices = installedVoices();
  if (!voices.isEmpty()) s.voice = voices.first();
  // Words the engine reads wrongly in the usual announcements ("お降りの方" comes out as
  // "ofuri no hou", "行き" as "iki"), and in the sample routes' stop names and English lines.
  // The engine reads the person 方 (かた) after an honorific verb or noun as the direction 方 (ほう):
  // "おいでの方", "お乗り換えの方", "お持ちの方", "ご利用の方"; the general entries take the kana
  // before it.
  static const char* const table[][2] = {
      {"お降りの方", "おおりのかた"},
      {"お降りに", "おおりに"},
      {"行きです", "ゆきです"},
      {"での方", "でのかた"},
      {"えの方", "えのかた"},
      {"りの方", "りのかた"},
      {"ちの方", "ちのかた"},
      {"ぎの方", "ぎのかた"},
      {"めの方", "めのかた"},
      {"しの方", "しのかた"},
      {"れの方", "れのかた"},
      {"用の方", "ようのかた"},
      {"山道", "やまみち"},
      {"かじか橋", "かじかばし"},
      {"新川橋", "しんかわばし"},
      {"山王口", "さんのうぐち"},
      {"八幡神社", "はちまんじんじゃ"},
      {"桜木町", "さくらぎちょう"},
      {"Next stop", "ネクスト ストップ"},
      {"Chuo", "チュウオー"},
  };
  for (const auto& [from, to] : table) s.readings.append({QString::fromUtf8(from), QString::fromUtf8(to)});
  return s;
}

VoiceSettings VoiceJTalk::loadSettings(const QString& file) {
  VoiceSettings s = defaultSettings();
  if (file.isEmpty() || !QFileInfo::exists(file)) return s;
  QSettings ini(file, QSettings::IniFormat);
  const QString voice = ini.value(QStringLiteral("voice/file")).toString();
  if (QFileInfo(voice).isFile()) s.voice = voice;  // a voice since removed falls back to an installed one
  s.speed = std::clamp(ini.value(QStringLiteral("voice/speed"), s.speed).toDouble(), 0.5, 2.0);
  s.pitch = std::clamp(ini.value(QStringLiteral("voice/pitch"), s.pitch).toDouble(), -12.0, 12.0);
  s.volume = std::clamp(ini.value(QStringLiteral("voice/volume"), s.volume).toDouble(), -20.0, 10.0);
  if (ini.childGroups().contains(QStringLiteral("readings"))) {
    s.readings.clear();
    const int n = ini.beginReadArray(QStringLiteral("readings"));
    for (int i = 0; i < n; ++i) {
      ini.setArrayIndex(i);
      const QString text = ini.value(QStringLiteral("text")).toString();
      if (!text.isEmpty()) s.readings.append({text, ini.value(QStringLiteral("reading")).toString()});
    }
    ini.endArray();
  }
  return s;
}

void VoiceJTalk::saveSettings(const QString& file, const VoiceSettings& s) {
  if (file.isEmpty()) return;
  QSettings ini(file, QSettings::IniFormat);
  ini.setValue(QStringLiteral("voice/file"), s.voice);
  ini.setValue(QStringLiteral("voice/speed"), s.speed);
  ini.setValue(QStringLiteral("voice/pitch"), s.pitch);
  ini.setValue(QStringLiteral("voice/volume"), s.volume);
  ini.remove(QStringLiteral("readings"));
  ini.beginWriteArray(QStringLiteral("readings"), int(s.readings.size()));
  for (int i = 0; i < s.readings.size(); ++i) {
    ini.setArrayIndex(i);
    ini.setValue(QStringLiteral("text"), s.readings[i].first);
    ini.setValue(QStringLiteral("reading"), s.readings[i].second);
  }
  ini.endArray();
  ini.sync();
}

QString VoiceJTalk::applyReadings(const QString& text, const QList<QPair<QString, QString>>& readings) {
  // Longest entries first, so an entry inside a longer one does not break the longer one.
  QList<QPair<QString, QString>> sorted = readings;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  QString out;
  for (int i = 0; i < text.size();) {
    bool hit = false;
    for (const auto& [from, to] : sorted) {
      if (!from.isEmpty() && QStringView(text).mid(i).startsWith(from)) {
        out += to;
        i += int(from.size());
        hit = true;
        break;
      }
    }
    if (!hit) out += text[i++];
  }
  return out;
}

bool VoiceSynth::english(const QString& sentence) const {
  return !englishExecutable.isEmpty() && englishvoice::isEnglish(sentence);
}

QStringList VoiceSynth::spokenSentences(const QString& text, const VoiceSettings& s) const {
  const QList<QPair<QString, QString>> table = routereadings::merged(s.readings, routeReadings);
  QStringList out;
  for (const QString& sentence : VoiceJTalk::sentences(text)) {
    if (english(sentence))
      out << sentence;
    else
      out << VoiceJTalk::sentences(VoiceJTalk::applyReadings(sentence, table));
  }
  return out;
}

QString VoiceSynth::cacheFile(const VoiceSettings& s, const QString& sentence) const {
  QCryptographicHash h(QCryptographicHash::Sha1);
  // The English synthesiser takes the speed alone; the voice, pitch and volume are the Japanese
  // engine's.
  if (english(sentence))
    h.addData(QStringLiteral("flite slt\n%1\n").arg(s.speed).toUtf8());
  else
    h.addData(QStringLiteral("open_jtalk\n%1\n%2\n%3\n%4\n").arg(s.voice).arg(s.speed).arg(s.pitch).arg(s.volume).toUtf8());
  h.addData(sentence.toUtf8());
  return cacheDir + QLatin1Char('/') + QString::fromLatin1(h.result().toHex()) + QStringLiteral(".wav");
}

QString VoiceSynth::program(const QString& sentence) const { return english(sentence) ? englishExecutable : executable; }

// Arguments go to the program as they are (no shell); the Japanese engine takes the text on its
// standard input, the English one as an argument of its own.
QStringList VoiceSynth::arguments(const VoiceSettings& s, const QString& sentence, const QString& outFile) const {
  if (english(sentence)) return englishvoice::arguments(sentence, s.speed, outFile);
  QStringList args{QStringLiteral("-x"), dictionary, QStringLiteral("-m"), s.voice, QStringLiteral("-ow"), outFile};
  if (s.speed != 1.0) args << QStringLiteral("-r") << QString::number(s.speed);
  if (s.pitch != 0.0) args << QStringLiteral("-fm") << QString::number(s.pitch);
  if (s.volume != 0.0) args << QStringLiteral("-g") << QString::number(s.volume);
  return args;
}

QByteArray VoiceSynth::input(const QString& sentence) const {
  return english(sentence) ? QByteArray() : sentence.toUtf8() + '\n';
}

bool VoiceSynth::synthesiseNow(const VoiceSettings& s, const QString& sentence, QString* error,
                               const std::function<bool()>& cancelled) const {
  const QString file = cacheFile(s, sentence);
  if (QFileInfo::exists(file)) return true;
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!english(sentence) && (s.voice.isEmpty() || !QFileInfo(s.voice).isFile()))
    return fail(QStringLiteral("声のファイルがありません"));
  // A name of its own per process and thread: the desk's syntheses write the same cache meanwhile.
  const QString part = file.chopped(4) + QStringLiteral(".%1.%2.now.part.wav")
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(quintptr(QThread::currentThreadId()), 0, 16);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(program(sentence), arguments(s, sentence, part));
  if (!p.waitForStarted(10000))
    return fail(QStringLiteral("%1 を起動できません").arg(QFileInfo(program(sentence)).fileName()));
  p.write(input(sentence));
  p.closeWriteChannel();
  bool stopped = false;
  QElapsedTimer waited;
  waited.start();
  while (!p.waitForFinished(100)) {
    if (p.state() == QProcess::NotRunning) break;
    if ((cancelled && cancelled()) || waited.elapsed() > 120000) {
      stopped = cancelled && cancelled();
      break;
    }
  }
  const bool done = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!done || QFileInfo(part).size() <= 44) {
    p.kill();
    p.waitForFinished(1000);
    QFile::remove(part);
    if (stopped) return fail(QString());
    return fail(QStringLiteral("音声を合成できませんでした: ") + sentence);
  }
  if (!QFile::rename(part, file)) QFile::remove(part);  // another synthesis may have written it first
  return QFileInfo::exists(file) || fail(QStringLiteral("音声のキャッシュに書き込めません"));
}

void VoiceJTalk::synthesise(const VoiceSettings& s, const QString& sentence, bool forSpeech) {
  const QString file = cacheFile(s, sentence);
  if (QFileInfo::exists(file)) return;
  if (auto it = jobs_.find(file); it != jobs_.end()) {
    it->second.forSpeech = it->second.forSpeech || forSpeech;
    return;
  }
  Job job;
  job.forSpeech = forSpeech;
  job.part = file.chopped(4) + QStringLiteral(".%1.part.wav").arg(QCoreApplication::applicationPid());
  job.process = new QProcess(this);
  QProcess* p = job.process;
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->setStandardOutputFile(QProcess::nullDevice());
  connect(p, &QProcess::finished, this, [this, file, p](int code, QProcess::ExitStatus status) {
    jobDone(file, status == QProcess::NormalExit && code == 0);
    p->deleteLater();
  });
  connect(p, &QProcess::errorOccurred, this, [this, file, p](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) {
      jobDone(file, false);
      p->deleteLater();
    }
  });
  jobs_[file] = job;
  p->start(synth_.program(sentence), synth_.arguments(s, sentence, job.part));
  if (const QByteArray in = synth_.input(sentence); !in.isEmpty()) p->write(in);
  p->closeWriteChannel();
}

void VoiceJTalk::jobDone(const QString& file, bool ok) {
  const auto it = jobs_.find(file);
  if (it == jobs_.end()) return;
  const QString part = it->second.part;
  jobs_.erase(it);
  // A WAV header alone is no speech.
  if (ok && QFileInfo(part).size() > 44) {
    if (!QFile::rename(part, file)) QFile::remove(part);  // another program may have written it first
  } else {
    QFile::remove(part);
  }
  if (!queue_.isEmpty() && queue_.contains(file) && !QFileInfo::exists(file)) {
    // The announcement cannot be spoken: the engine is now in its failed state.
    failed_ = true;
    Stop();
  } else if (!playing_) {
    advance();
  }
  startPrepared();
}

void VoiceJTalk::startPrepared() {
  int running = 0;
  for (const auto& [f, j] : jobs_)
    if (!j.forSpeech) ++running;
  while (running < preparedParallel() && !prepareQueue_.isEmpty()) {
    const QString sentence = prepareQueue_.takeFirst();
    if (QFileInfo::exists(cacheFile(settings_, sentence)) || jobs_.count(cacheFile(settings_, sentence))) continue;
    synthesise(settings_, sentence, false);
    ++running;
  }
}

void VoiceJTalk::Prepare(const QStringList& texts) {
  prepared_ = texts;
  prepareQueue_.clear();
  for (const QString& t : texts)
    for (const QString& s : spokenSentences(t, settings_))
      if (!QFileInfo::exists(cacheFile(settings_, s)) && !prepareQueue_.contains(s)) prepareQueue_ << s;
  startPrepared();
}

void VoiceJTalk::Speak(const QString& text) { speakWith(settings_, text); }

void VoiceJTalk::speakWith(const VoiceSettings& s, const QString& text) {
  Stop();
  failed_ = false;
  if (s.voice.isEmpty() || !QFileInfo(s.voice).isFile() || !QFileInfo::exists(synth_.executable)) {
    failed_ = true;  // nothing could speak it
    return;
  }
  renderedBeforeMs_ = 0;
  firstBufferNs_ = 0;
  awaitingFirst_ = true;
  for (const QString& sentence : spokenSentences(text, s)) {
    queue_ << cacheFile(s, sentence);
    synthesise(s, sentence, true);
  }
  advance();
}

void VoiceJTalk::advance() {
  if (playing_) return;
  if (queue_.isEmpty()) return;
  const QString next = queue_.first();
  if (!QFileInfo::exists(next)) return;  // its synthesis is still running: jobDone comes back here
  playFile(next);
}

bool VoiceJTalk::ensurePlayer() {
  if (player_) return true;
  playerSink_ = mci::audioSink();
  if (audio::Engine* engine = audio::engine()) player_ = engine->newPlayer(playerSink_);
  return player_ != nullptr;
}

qint64 VoiceJTalk::renderedMs() const { return renderedBeforeMs_ + (sentenceCounted_ ? 0 : player_->renderedMs()); }

void VoiceJTalk::noteFirstSound() {
  if (!awaitingFirst_ || player_->firstSoundNs() <= 0) return;
  firstBufferNs_ = player_->firstSoundNs();
  awaitingFirst_ = false;
}

void VoiceJTalk::countSentence() {
  if (sentenceCounted_) return;
  renderedBeforeMs_ += player_->renderedMs();
  sentenceCounted_ = true;
}

void VoiceJTalk::playFile(const QString& file) {
  // The output this sentence goes to: the player's, or the one a new player gets.
  audiodevice::soundStarting(player_ ? playerSink_ : mci::audioSink());
  if (!ensurePlayer()) {
    failed_ = true;
    queue_.clear();
    return;
  }
  countSentence();
  // The player keeps its output open from one sentence to the next, so the next starts quickly.
  const bool opened = player_->open(file);
  sentenceCounted_ = false;
  noteFirstSound();  // it reaches the sink while the file is read
  if (!opened || !player_->play(0)) {
    failed_ = true;
    Stop();
    return;
  }
  playing_ = true;
  busTimer_->start();
}

void VoiceJTalk::poll() {
  if (!player_ || !playing_) {
    busTimer_->stop();
    return;
  }
  noteFirstSound();
  const audio::Player::State state = player_->status().state;
  if (state == audio::Player::State::Error) {
    failed_ = true;
    Stop();
    return;
  }
  if (state == audio::Player::State::Playing) return;
  playing_ = false;
  countSentence();
  if (!queue_.isEmpty()) queue_.removeFirst();
  if (queue_.isEmpty()) {
    player_->stop();
    busTimer_->stop();
    if (onSpoken) onSpoken();
    emit spoken();
    return;
  }
  advance();
}

void VoiceJTalk::Stop() {
  queue_.clear();
  awaitingFirst_ = false;
  if (playing_ && player_) player_->stop();
  countSentence();
  playing_ = false;
  if (busTimer_) busTimer_->stop();
  // Syntheses started only for the speech that ends go too; those getting the route ready stay.
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    const QString file = it->first;
    bool neededLater = false;
    for (const QString& s : prepareQueue_) neededLater = neededLater || cacheFile(settings_, s) == file;
    bool prepared = false;
    for (const QString& t : prepared_)
      for (const QString& s : spokenSentences(t, settings_)) prepared = prepared || cacheFile(settings_, s) == file;
    if (it->second.forSpeech && !prepared && !neededLater) {
      QProcess* p = it->second.process;
      const QString part = it->second.part;
      it = jobs_.erase(it);
      p->disconnect();
      p->kill();
      p->waitForFinished(1000);
      p->deleteLater();
      QFile::remove(part);
    } else {
      it->second.forSpeech = false;
      ++it;
    }
  }
}

void VoiceJTalk::setSettings(const VoiceSettings& s) {
  settings_ = s;
  saveSettings(settingsFile_, settings_);
  Prepare(prepared_);
}

void VoiceJTalk::AdjustDialog(QWidget* owner, const QString& title) {
  VoiceDialog dlg(*this, owner);
  dlg.setWindowTitle(title);
  if (dlg.exec() == QDialog::Accepted) setSettings(dlg.settings());
  Stop();  // a test speech of the dialog ends with it
}

void VoiceJTalk::trimCache(const QString& dirPath, qint64 beforeMs) {
  QDir dir(dirPath);
  QFileInfoList files = dir.entryInfoList({QStringLiteral("*.wav")}, QDir::Files, QDir::Time | QDir::Reversed);
  qint64 total = 0;
  for (const QFileInfo& f : files) total += f.size();
  for (const QFileInfo& f : files) {  // oldest first
    if (total <= kCacheLimitBytes || f.lastModified().toMSecsSinceEpoch() >= beforeMs) break;
    total -= f.size();
    QFile::remove(f.absoluteFilePath());
  }
}
