// MIDI to PCM through libfluidsynth: its own file player drives one synthesiser sample by sample,
// so tempo changes take effect exactly where the file puts them and the length is known before
// the sound is played. The library (and the some forty audio libraries it brings along) is loaded
// at the first MIDI sound, not at the program's start.
#include "audio/MidiRender.h"

#include <fluidsynth.h>

#include <QFile>
#include <QLibrary>
#include <QtEndian>
#include <cstring>
#include <mutex>

namespace midirender {
namespace {
int loads = 0;

// The library's functions this renderer calls, resolved by name from the installed library.
// clang-format off
#define TARVEL_FLUID_FUNCTIONS(F) \
  F(fluid_set_log_function) \
  F(new_fluid_settings) \
  F(delete_fluid_settings) \
  F(fluid_settings_setnum) \
  F(fluid_settings_setstr) \
  F(fluid_settings_setint) \
  F(new_fluid_synth) \
  F(delete_fluid_synth) \
  F(fluid_synth_get_sfont) \
  F(fluid_synth_sfunload) \
  F(fluid_sfont_get_id) \
  F(fluid_synth_sfload) \
  F(fluid_is_midifile) \
  F(fluid_synth_system_reset) \
  F(new_fluid_player) \
  F(delete_fluid_player) \
  F(fluid_player_add) \
  F(fluid_player_play) \
  F(fluid_player_stop) \
  F(fluid_player_get_status) \
  F(fluid_player_get_current_tick) \
  F(fluid_player_get_total_ticks) \
  F(fluid_synth_write_s16)
// clang-format on

struct Library {
#define TARVEL_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  TARVEL_FLUID_FUNCTIONS(TARVEL_FLUID_MEMBER)
#undef TARVEL_FLUID_MEMBER
  bool ok = false;
};

// Null when the library or one of its functions is missing: MIDI sounds then fail like a bad file.
const Library* fluid() {
  static const Library lib = [] {
    Library l;
    QLibrary file(QStringLiteral("fluidsynth"), 3);  // kept loaded: never unloaded
    if (!file.load()) return l;
    bool all = true;
#define TARVEL_FLUID_RESOLVE(name)                                   \
  l.name = reinterpret_cast<decltype(&::name)>(file.resolve(#name)); \
  all = all && l.name;
    TARVEL_FLUID_FUNCTIONS(TARVEL_FLUID_RESOLVE)
#undef TARVEL_FLUID_RESOLVE
    l.ok = all;
    return l;
  }();
  return lib.ok ? &lib : nullptr;
}

// The one synthesiser: made and given its sound font at the first render; kept for the program's
// life, since loading the font takes long enough to be felt on the panel.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  QString font;
  ~Synth() {
    const Library* f = fluid();
    if (synth) f->delete_fluid_synth(synth);
    if (settings) f->delete_fluid_settings(settings);
  }
};

fluid_synth_t* synthFor(const Library* f, const QString& soundFont, QString* why) {
  static Synth s;
  if (!s.synth) {
    // The library's own messages would go to the terminal for every odd file; failures are
    // reported by the return values here instead.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      f->fluid_set_log_function(level, nullptr, nullptr);
    s.settings = f->new_fluid_settings();
    f->fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
    // The player follows the rendered samples, not the wall clock.
    f->fluid_settings_setstr(s.settings, "player.timing-source", "sample");
    // The library's default gain is very quiet beside the wave files of the other channels.
    f->fluid_settings_setnum(s.settings, "synth.gain", 0.8);
    f->fluid_settings_setint(s.settings, "synth.reverb.active", 1);
    s.synth = f->new_fluid_synth(s.settings);
  }
  if (s.font != soundFont) {
    if (!s.font.isEmpty()) {
      if (fluid_sfont_t* old = f->fluid_synth_get_sfont(s.synth, 0))
        f->fluid_synth_sfunload(s.synth, f->fluid_sfont_get_id(old), 1);
      s.font.clear();
    }
    ++loads;
    if (f->fluid_synth_sfload(s.synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) {
      if (why) *why = QStringLiteral("the sound font %1 cannot be loaded").arg(soundFont);
      return nullptr;
    }
    s.font = soundFont;
  }
  return s.synth;
}

void putHeader(QByteArray& wav, quint32 dataBytes) {
  auto le32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, wav.data() + at); };
  auto le16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, wav.data() + at); };
  std::memcpy(wav.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
  le32(4, 36 + dataBytes);
  le32(16, 16);
  le16(20, 1);  // PCM
  le16(22, 2);
  le32(24, kSampleRate);
  le32(28, kSampleRate * 4);
  le16(32, 4);
  le16(34, 16);
  std::memcpy(wav.data() + 36, "data", 4);
  le32(40, dataBytes);
}
}  // namespace

int soundFontLoads() { return loads; }

QByteArray renderWav(const QString& midiFile, const QString& soundFont, QString* why) {
  static std::mutex oneAtATime;  // the one synthesiser renders one file at a time
  const std::lock_guard<std::mutex> lock(oneAtATime);
  const Library* f = fluid();
  if (!f) {
    if (why) *why = QStringLiteral("the MIDI synthesiser library (libfluidsynth) is not installed");
    return {};
  }
  const QByteArray path = QFile::encodeName(midiFile);
  if (!f->fluid_is_midifile(path.constData())) {
    if (why) *why = QStringLiteral("%1 is no MIDI file").arg(midiFile);
    return {};
  }
  fluid_synth_t* synth = synthFor(f, soundFont, why);
  if (!synth) return {};
  f->fluid_synth_system_reset(synth);
  fluid_player_t* player = f->new_fluid_player(synth);
  if (!player || f->fluid_player_add(player, path.constData()) != FLUID_OK ||
      f->fluid_player_play(player) != FLUID_OK) {
    if (player) f->delete_fluid_player(player);
    if (why) *why = QStringLiteral("%1 cannot be read").arg(midiFile);
    return {};
  }

  constexpr int kBlock = 512;                                   // frames a step
  constexpr qint64 kMaxFrames = qint64(kSampleRate) * 15 * 60;  // a sound is not a concert
  constexpr int kMaxTailFrames = kSampleRate * 2;
  constexpr qint16 kQuiet = 64;  // below -54 dB of full scale: the end of a reverberation
  QByteArray wav(44, '\0');
  qint16 block[kBlock * 2];
  qint64 frames = 0;
  bool playing = true;
  int total = -1;
  int tail = 0;
  while (frames < kMaxFrames) {
    // The file ends at its last event; the player itself would go on for a grace time.
    playing = playing && f->fluid_player_get_status(player) == FLUID_PLAYER_PLAYING &&
              (total <= 0 || f->fluid_player_get_current_tick(player) < total);
    if (f->fluid_synth_write_s16(synth, kBlock, block, 0, 2, block, 1, 2) != FLUID_OK) break;
    if (total < 0) total = f->fluid_player_get_total_ticks(player);  // known once the file is loaded
    if (!playing) {
      // After the last event: the release of the notes still sounding, until it is silent.
      bool silent = true;
      for (qint16 v : block) silent = silent && v > -kQuiet && v < kQuiet;
      if (silent || (tail += kBlock) > kMaxTailFrames) break;
    }
    wav.append(reinterpret_cast<const char*>(block), sizeof block);
    frames += kBlock;
  }
  f->fluid_player_stop(player);
  f->delete_fluid_player(player);
  f->fluid_synth_system_reset(synth);
  putHeader(wav, quint32(wav.size() - 44));
  return wav;
}
}  // namespace midirender
