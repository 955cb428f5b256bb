// The multimedia command-string interface over GStreamer: each alias owns one playbin pipeline.
// A MIDI file is rendered first, whole and with its tempo map, into a temporary WAV file that the
// pipeline then plays like any wave file, so its length, seeking and end are exact.
#include "audio/Mci.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <atomic>
#include <future>
#include <map>
#include <memory>

#include "audio/GstLib.h"
#include "audio/MidiRender.h"
#include "platform/Paths.h"
#include "platform/Wait.h"

namespace {
QString sinkDescription;
bool recording = false;
QList<QByteArray> recordedCommands;

enum class Mode { Stopped, Playing, Paused };

// One open device. The buffer probe runs on GStreamer's streaming thread, hence the atomic.
struct Channel {
  std::unique_ptr<QTemporaryFile> rendered;  // a MIDI file's sound, while the channel is open
  GstElement* pipeline = nullptr;
  qint64 knownLengthNs = -1;  // the length from the file itself, where the pipeline's is wrong
  bool rewindNeeded = false;  // the position may have left 0 since the open
  bool ended = false;         // end of stream (or a stream error) since the last play
  bool closed = false;
  Mode mode = Mode::Stopped;
  std::atomic<qint64> renderedNs{0};
  ~Channel() {
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);  // joins the streaming threads first
      gst_object_unref(pipeline);
    }
  }
};

// Aliases are case-insensitive.
std::map<QByteArray, std::shared_ptr<Channel>> channels;

GstPadProbeReturn countBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* ch = static_cast<Channel*>(data);
  GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!buf) return GST_PAD_PROBE_OK;
  const qint64 ns = mci::bufferDurationNs(pad, buf);
  if (ns > 0) ch->renderedNs += ns;
  return GST_PAD_PROBE_OK;
}

void watchSink(Channel& ch, GstElement* sink) {
  if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &ch, nullptr);
    gst_object_unref(pad);
  }
}

// Reads what the pipeline reported; true when a stream error was among it.
bool pump(Channel& ch) {
  bool failed = false;
  GstBus* bus = gst_element_get_bus(ch.pipeline);
  while (GstMessage* msg = gst_bus_pop(bus)) {
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
      ch.ended = true;
      if (ch.mode == Mode::Playing) ch.mode = Mode::Stopped;
    } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
      ch.ended = true;
      failed = true;
      ch.mode = Mode::Stopped;
    }
    gst_message_unref(msg);
  }
  gst_object_unref(bus);
  return failed;
}

// Brings the pipeline to PAUSED with its first data ready; false when the file cannot be played.
bool preroll(GstElement* pipeline) {
  const GstStateChangeReturn r = gst_element_set_state(pipeline, GST_STATE_PAUSED);
  if (r == GST_STATE_CHANGE_FAILURE) return false;
  if (r != GST_STATE_CHANGE_ASYNC) return true;
  GstBus* bus = gst_element_get_bus(pipeline);
  bool ok = false;
  GstMessage* msg =
      gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
  if (msg) {
    ok = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE;
    gst_message_unref(msg);
  }
  gst_object_unref(bus);
  return ok;
}

// The length of an ADPCM wave file (IMA or MS) from its header, whose sample count the wave parser
// misjudges by half; -1 for any other file. The fact chunk's count when there is one, else the
// data's whole blocks.
qint64 adpcmWaveLengthNs(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = f.read(64 * 1024);
  if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return -1;
  const auto u16 = [&](qsizetype at) { return quint32(uchar(head[at]) | uchar(head[at + 1]) << 8); };
  const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
  quint32 tag = 0, channels = 0, rate = 0, blockAlign = 0, perBlock = 0, factSamples = 0;
  bool fact = false;
  for (qsizetype at = 12; at + 8 <= head.size();) {
    const QByteArray id = head.mid(at, 4);
    const quint32 len = u32(at + 4);
    if (id == "fmt " && at + 8 + 20 <= head.size()) {
      tag = u16(at + 8);
      channels = u16(at + 10);
      rate = u32(at + 12);
      blockAlign = u16(at + 20);
      perBlock = u16(at + 26);  // after the two-byte extra size
    } else if (id == "fact" && at + 12 <= head.size()) {
      fact = true;
      factSamples = u32(at + 8);
    } else if (id == "data") {
      if ((tag != 0x0002 && tag != 0x0011) || rate == 0 || channels == 0) return -1;
      if (fact) return qint64(gst_util_uint64_scale(factSamples, GST_SECOND, rate));
      if (blockAlign == 0 || perBlock == 0) return -1;
      const qint64 blocks = qMin<qint64>(len, f.size() - (at + 8)) / blockAlign;
      return qint64(gst_util_uint64_scale(quint64(blocks) * perBlock, GST_SECOND, rate));
    }
    at += 8 + qsizetype(len) + (len & 1);
  }
  return -1;
}

// The wave parser stamps the blocks of an ADPCM file with times that run at twice the real pace and
// fall back at every read, and the decoder follows them, so half the sound overlaps the other half
// and the end comes halfway. Only the first block after a start or a seek keeps its time: the
// decoder counts the rest from the samples it makes.
GstPadProbeReturn retimeAdpcm(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* keepNext = static_cast<bool*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    const GstEventType t = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
    if (t == GST_EVENT_FLUSH_STOP || t == GST_EVENT_SEGMENT || t == GST_EVENT_STREAM_START) *keepNext = true;
    return GST_PAD_PROBE_OK;
  }
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER)) return GST_PAD_PROBE_OK;
  if (*keepNext) {
    *keepNext = false;
    return GST_PAD_PROBE_OK;
  }
  GstBuffer* buf = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_BUFFER_PTS(buf) = GST_CLOCK_TIME_NONE;
  GST_BUFFER_DTS(buf) = GST_CLOCK_TIME_NONE;
  GST_BUFFER_DURATION(buf) = GST_CLOCK_TIME_NONE;
  info->data = buf;
  return GST_PAD_PROBE_OK;
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "adpcmdec") != 0) return;
  if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      retimeAdpcm, new bool(true), [](gpointer p) { delete static_cast<bool*>(p); });
    gst_object_unref(pad);
  }
}

GstElement* buildPlaybin(Channel& ch, const QString& file) {
  GstElement* pipe = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = mci::makeAudioSink();
  GstElement* video = gst_element_factory_make("fakesink", nullptr);
  if (!pipe || !sink || !video) {
    for (GstElement* e : {pipe, sink, video})
      if (e) gst_object_unref(e);
    return nullptr;
  }
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
  // Audio only (with playbin's own volume): a video track is not ours to show.
  constexpr int kPlayFlagAudio = 1 << 1, kPlayFlagSoftVolume = 1 << 4;
  g_object_set(pipe, "uri", uri.constData(), "audio-sink", sink, "video-sink", video, "flags",
               kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
  g_signal_connect(pipe, "deep-element-added", G_CALLBACK(elementAdded), nullptr);
  watchSink(ch, sink);
  return pipe;
}

// Splits a command into words; a word in double quotes may hold blanks.
bool tokenize(const QByteArray& command, QList<QByteArray>& out) {
  int i = 0;
  const int n = command.size();
  while (i < n) {
    while (i < n && (command[i] == ' ' || command[i] == '\t')) ++i;
    if (i >= n) break;
    if (command[i] == '"') {
      const int end = command.indexOf('"', i + 1);
      if (end < 0) return false;
      out.append(command.mid(i + 1, end - i - 1));
      i = end + 1;
    } else {
      int j = i;
      while (j < n && command[j] != ' ' && command[j] != '\t') ++j;
      out.append(command.mid(i, j - i));
      i = j;
    }
  }
  return true;
}

std::shared_ptr<Channel> find(const QByteArray& alias) {
  const auto it = channels.find(alias.toLower());
  return it == channels.end() ? nullptr : it->second;
}

void answer(const QByteArray& text, char* buffer, int length) {
  if (!buffer || length <= 0) return;
  const int n = qMin(int(text.size()), length - 1);
  memcpy(buffer, text.constData(), size_t(n));
  buffer[n] = '\0';
}

int doOpen(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  const QString file = QString::fromLocal8Bit(w[1]);
  QByteArray type, alias;
  for (int i = 2; i < w.size(); ++i) {
    const QByteArray k = w[i].toLower();
    if ((k == "type" || k == "alias") && i + 1 < w.size()) {
      (k == "type" ? type : alias) = w[++i];
    } else if (k != "wait" && k != "shareable") {
      return mci::UnrecognizedKeyword;
    }
  }
  if (alias.isEmpty()) alias = w[1];
  if (find(alias)) return mci::AliasInUse;
  type = type.toLower();
  if (type.isEmpty()) type = file.endsWith(QStringLiteral(".mid"), Qt::CaseInsensitive) ? "sequencer" : "mpegvideo";
  if (type != "waveaudio" && type != "mpegvideo" && type != "sequencer") return mci::UnsupportedType;
  if (!paths::isNormalFile(file)) return mci::FileNotFound;
  if (!mci::ensureGstreamer()) return mci::DeviceFailure;

  auto ch = std::make_shared<Channel>();
  QString playFile = file;
  if (type == "sequencer") {
    const QString font = paths::generalMidiSoundFont();
    if (font.isEmpty()) return mci::DeviceFailure;  // no General MIDI sound font: MIDI cannot sound
    const QByteArray wav = midirender::renderWav(file, font);
    if (wav.isEmpty()) return mci::CannotReadFile;
    ch->rendered = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tarvel-midi-XXXXXX.wav"));
    if (!ch->rendered->open() || ch->rendered->write(wav) != wav.size() || !ch->rendered->flush())
      return mci::DeviceFailure;
    playFile = ch->rendered->fileName();
  }
  ch->pipeline = buildPlaybin(*ch, playFile);
  if (!ch->pipeline) return mci::DeviceFailure;
  if (type != "sequencer") ch->knownLengthNs = adpcmWaveLengthNs(file);
  // Opening really opens: the file is read up to its first sound, so a bad file fails here.
  if (!preroll(ch->pipeline)) return mci::CannotReadFile;
  pump(*ch);
  channels[alias.toLower()] = ch;
  return mci::Ok;
}

bool rewind(Channel& ch, qint64 ms) {
  if (gst_element_seek_simple(ch.pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                              ms * GST_MSECOND))
    return true;
  // A stream that cannot seek is read again from its start.
  gst_element_set_state(ch.pipeline, GST_STATE_READY);
  return preroll(ch.pipeline);
}

// The sound's length in nanoseconds; -1 when unknown.
qint64 lengthNs(Channel& ch) {
  if (ch.knownLengthNs >= 0) return ch.knownLengthNs;
  gint64 len = -1;
  if (!gst_element_query_duration(ch.pipeline, GST_FORMAT_TIME, &len)) return -1;
  return len;
}

int doPlay(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  bool wait = false;
  qint64 from = -1;
  for (int i = 2; i < w.size(); ++i) {
    const QByteArray k = w[i].toLower();
    if (k == "wait") {
      wait = true;
    } else if (k == "from" && i + 1 < w.size()) {
      bool ok = false;
      from = w[++i].toLongLong(&ok);
      if (!ok || from < 0) return mci::UnrecognizedKeyword;
    } else {
      return mci::UnrecognizedKeyword;
    }
  }
  pump(*ch);
  // The first data reaches the sink while prerolling, so the count restarts before a rewind, and a
  // freshly opened device already holds its first buffer.
  if (from >= 0 && (ch->rewindNeeded || from > 0)) {
    ch->renderedNs = 0;
    if (!rewind(*ch, from)) return mci::DeviceFailure;
  } else if (from < 0 && ch->ended) {
    ch->renderedNs = 0;
    if (!rewind(*ch, 0)) return mci::DeviceFailure;  // played out: start over, as a replay would
  }
  pump(*ch);
  ch->ended = false;
  ch->rewindNeeded = true;
  if (gst_element_set_state(ch->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return mci::DeviceFailure;
  ch->mode = Mode::Playing;
  if (!wait) return mci::Ok;

  // Until the sound ends: painting and timers go on, input waits (as a blocked thread would).
  // A stuck output must not hold the program for ever, so the wait ends well past the length.
  const qint64 len = lengthNs(*ch);
  QDeadlineTimer limit(len > 0 ? len / GST_MSECOND * 2 + 5000 : 10 * 60 * 1000);
  bool failed = false;
  while (!ch->closed && !ch->ended && !limit.hasExpired()) {
    wait::Wait(5);
    if (!ch->closed) failed = pump(*ch) || failed;
  }
  return failed ? mci::DeviceFailure : mci::Ok;
}

int doStop(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  pump(*ch);
  gst_element_set_state(ch->pipeline, GST_STATE_PAUSED);
  ch->mode = Mode::Stopped;
  return mci::Ok;
}

int doClose(const QList<QByteArray>& w) {
  if (w.size() < 2) return mci::MissingParameter;
  if (w[1].toLower() == "all") {
    for (auto& [name, ch] : channels) ch->closed = true;
    channels.clear();
    return mci::Ok;
  }
  const auto it = channels.find(w[1].toLower());
  if (it == channels.end()) return mci::UnknownAlias;
  it->second->closed = true;  // a wait on it (in an outer handler) ends
  channels.erase(it);
  return mci::Ok;
}

int doStatus(const QList<QByteArray>& w, char* buffer, int length) {
  if (w.size() < 3) return mci::MissingParameter;
  std::shared_ptr<Channel> ch = find(w[1]);
  if (!ch) return mci::UnknownAlias;
  pump(*ch);
  const QByteArray item = w[2].toLower();
  if (item == "mode") {
    answer(ch->mode == Mode::Playing ? "playing" : "stopped", buffer, length);
    return mci::Ok;
  }
  if (item == "length") {
    const qint64 len = lengthNs(*ch);
    if (len < 0) return mci::DeviceFailure;
    answer(QByteArray::number(len / GST_MSECOND), buffer, length);
    return mci::Ok;
  }
  return mci::UnrecognizedKeyword;
}
}  // namespace

int mciSendStringA(const QByteArray& command, char* returnBuffer, int bufferLength, void*) {
  if (recording) recordedCommands.append(command);
  answer(QByteArray(), returnBuffer, bufferLength);
  QList<QByteArray> w;
  if (!tokenize(command, w)) return mci::MissingParameter;
  if (w.isEmpty()) return mci::UnrecognizedCommand;
  const QByteArray verb = w[0].toLower();
  if (verb == "open") return doOpen(w);
  if (verb == "play") return doPlay(w);
  if (verb == "stop") return doStop(w);
  if (verb == "close") return doClose(w);
  if (verb == "status") return doStatus(w, returnBuffer, bufferLength);
  return mci::UnrecognizedCommand;
}

namespace mci {
void setAudioSink(const QString& description) { sinkDescription = description; }
QString audioSink() { return sinkDescription; }
void setRecording(bool on) { recording = on; }
QList<QByteArray> recorded() { return recordedCommands; }
void clearRecorded() { recordedCommands.clear(); }

qint64 renderedMs(const QByteArray& alias) {
  const std::shared_ptr<Channel> ch = find(alias);
  return ch ? ch->renderedNs / 1000000 : -1;
}

namespace {
// GStreamer's start (loading its plug-in registry) takes as long as building all the windows; it
// runs on a worker thread from start-up, and the first pipeline waits for it if it must.
// The sound module, which brings GStreamer's libraries, is loaded there as well.
QString gstError;  // written by the start only, read after it
std::shared_future<bool>& gstreamerStart() {
  static std::shared_future<bool> f = std::async(std::launch::async, [] {
                                        if (!gstlib::load(&gstError)) {
                                          qWarning("%s", qUtf8Printable(gstError));
                                          return false;
                                        }
                                        GError* err = nullptr;
                                        const bool r = gst_init_check(nullptr, nullptr, &err);
                                        if (err) {
                                          gstError = QString::fromUtf8(err->message);
                                          g_error_free(err);
                                        }
                                        return r;
                                      }).share();
  return f;
}
}  // namespace

void startGstreamer() { (void)gstreamerStart(); }

GstElement* makeAudioSink() {
  if (sinkDescription.isEmpty()) return gst_element_factory_make("autoaudiosink", nullptr);
  GError* err = nullptr;
  GstElement* bin = gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, &err);
  if (err) {
    g_error_free(err);
    if (bin) gst_object_unref(bin);
    return nullptr;
  }
  return bin;
}

qint64 bufferDurationNs(GstPad* pad, GstBuffer* buf) {
  if (GST_BUFFER_DURATION_IS_VALID(buf)) return qint64(GST_BUFFER_DURATION(buf));
  qint64 ns = -1;
  if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
    GstAudioInfo ai;
    if (gst_audio_info_from_caps(&ai, caps) && ai.bpf > 0 && ai.rate > 0)
      ns = qint64(gst_util_uint64_scale(gst_buffer_get_size(buf) / ai.bpf, GST_SECOND, ai.rate));
    gst_caps_unref(caps);
  }
  return ns;
}

bool ensureGstreamer() { return gstreamerStart().get(); }

QString gstreamerError() { return gstreamerStart().get() ? QString() : gstError; }
}  // namespace mci
