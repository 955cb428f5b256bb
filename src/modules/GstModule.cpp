// The sound module: the sound engine (audio/Engine.h) on GStreamer. A player is one playbin
// pipeline; the decoder is a pipeline of its own that hands its samples to an application sink.
// Every call into GStreamer is made here.
#include "platform/GstModule.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "audio/Engine.h"
#include "platform/VideoEncoder.h"

namespace {
qint64 steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A stream error's own text, or fallback when it has none.
QString errorText(GstMessage* msg, const QString& fallback) {
  GError* e = nullptr;
  gst_message_parse_error(msg, &e, nullptr);
  const QString text = e && e->message && *e->message ? QString::fromUtf8(e->message) : fallback;
  if (e) g_error_free(e);
  return text;
}

// A new audio sink: the desktop's default output for an empty description; null when the
// description cannot be built.
GstElement* makeAudioSink(const QString& description) {
  if (description.isEmpty()) return gst_element_factory_make("autoaudiosink", nullptr);
  GError* err = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &err);
  if (err) {
    g_error_free(err);
    if (bin) gst_object_unref(bin);
    return nullptr;
  }
  return bin;
}

// The length in nanoseconds of an audio buffer passing a pad: its duration, or, when a decoder left
// that unset, its size over the pad's format; -1 when neither is known.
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

// Brings the pipeline to PAUSED with its first data ready; false, with *why, when the file cannot
// be played.
bool preroll(GstElement* pipeline, QString* why) {
  GstBus* bus = gst_element_get_bus(pipeline);
  const GstStateChangeReturn r = gst_element_set_state(pipeline, GST_STATE_PAUSED);
  bool ok = r != GST_STATE_CHANGE_FAILURE;
  GstMessage* msg = nullptr;
  if (r == GST_STATE_CHANGE_ASYNC) {
    msg = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE;
    if (!msg) *why = QStringLiteral("10 秒のうちに読み始められません");
  } else if (!ok) {
    msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  }
  if (!ok && msg) *why = errorText(msg, QString());
  if (!ok && why->isEmpty()) *why = QStringLiteral("音として読めません");
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  return ok;
}

// One playbin pipeline and what its messages told. The buffer probe runs on GStreamer's streaming
// threads, hence the atomics.
class GstPlayer final : public audio::Player {
 public:
  static std::unique_ptr<GstPlayer> make(const QString& sinkDescription, QString* why) {
    GstElement* pipe = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = makeAudioSink(sinkDescription);
    GstElement* video = gst_element_factory_make("fakesink", nullptr);
    if (!pipe || !sink || !video) {
      for (GstElement* e : {pipe, sink, video})
        if (e) gst_object_unref(e);
      if (why)
        *why = !sink ? QStringLiteral("音の出力 %1 を作れません")
                           .arg(sinkDescription.isEmpty() ? QStringLiteral("autoaudiosink") : sinkDescription)
                     : QStringLiteral("GStreamer の部品 playbin がありません");
      return nullptr;
    }
    // Audio only (with playbin's own volume): a video track is not ours to show.
    constexpr int kPlayFlagAudio = 1 << 1, kPlayFlagSoftVolume = 1 << 4;
    g_object_set(pipe, "audio-sink", sink, "video-sink", video, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    g_signal_connect(pipe, "deep-element-added", G_CALLBACK(elementAdded), nullptr);
    std::unique_ptr<GstPlayer> p(new GstPlayer(pipe));
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
      gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, p.get(), nullptr);
      gst_object_unref(pad);
    }
    return p;
  }

  ~GstPlayer() override {
    gst_element_set_state(pipeline_, GST_STATE_NULL);  // joins the streaming threads first
    gst_object_unref(pipeline_);
  }

  bool open(const QString& file) override {
    // READY, not NULL, before another file: the output stays open and the next sound starts quickly.
    // After a stream error only NULL clears the elements that failed, so the next file would fail too.
    pump();
    gst_element_set_state(pipeline_, error_.isEmpty() ? GST_STATE_READY : GST_STATE_NULL);
    flushMessages();
    playing_ = ended_ = rewindNeeded_ = false;
    error_.clear();
    renderedNs_ = 0;
    firstSoundNs_ = 0;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    g_object_set(pipeline_, "uri", uri.constData(), nullptr);
    knownLengthNs_ = adpcmWaveLengthNs(file);
    // Opening really opens: the file is read up to its first sound, so a bad file fails here.
    QString why;
    if (!preroll(pipeline_, &why)) {
      fail(why);
      return false;
    }
    pump();
    return true;
  }

  bool play(qint64 fromMs) override {
    pump();
    // The first data reaches the sink while prerolling, so the count restarts before a rewind, and a
    // freshly opened file already holds its first buffer.
    if (fromMs >= 0 && (rewindNeeded_ || fromMs > 0)) {
      renderedNs_ = 0;
      if (!rewind(fromMs)) return false;
    } else if (fromMs < 0 && ended_) {
      renderedNs_ = 0;
      if (!rewind(0)) return false;  // played out: start over, as a replay would
    }
    pump();
    ended_ = false;
    error_.clear();
    rewindNeeded_ = true;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
    playing_ = true;
    return true;
  }

  void stop() override {
    pump();
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    playing_ = false;
  }

  Status status() override {
    pump();
    if (!error_.isEmpty()) return {State::Error, error_};
    return {playing_ ? State::Playing : State::Stopped, QString()};
  }

  qint64 lengthMs() override {
    if (knownLengthNs_ >= 0) return knownLengthNs_ / GST_MSECOND;
    gint64 len = -1;
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &len) || len < 0) return -1;
    return len / qint64(GST_MSECOND);
  }

  qint64 renderedMs() const override { return renderedNs_ / qint64(GST_MSECOND); }
  qint64 firstSoundNs() const override { return firstSoundNs_; }

 private:
  explicit GstPlayer(GstElement* pipeline) : pipeline_(pipeline) {}

  static GstPadProbeReturn countBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<GstPlayer*>(data);
    GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buf) return GST_PAD_PROBE_OK;
    qint64 none = 0;
    self->firstSoundNs_.compare_exchange_strong(none, steadyNs());
    const qint64 ns = bufferDurationNs(pad, buf);
    if (ns > 0) self->renderedNs_ += ns;
    return GST_PAD_PROBE_OK;
  }

  void fail(const QString& why) {
    ended_ = true;
    playing_ = false;
    error_ = why.isEmpty() ? QStringLiteral("音を鳴らせません") : why;
  }

  // Reads what the pipeline reported.
  void pump() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    while (GstMessage* msg = gst_bus_pop(bus)) {
      if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
        ended_ = true;
        playing_ = false;
      } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        fail(errorText(msg, QString()));
      }
      gst_message_unref(msg);
    }
    gst_object_unref(bus);
  }

  // Drops what the pipeline reported about the file before.
  void flushMessages() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_flushing(bus, TRUE);
    gst_bus_set_flushing(bus, FALSE);
    gst_object_unref(bus);
  }

  bool rewind(qint64 ms) {
    if (gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                ms * GST_MSECOND))
      return true;
    // A stream that cannot seek is read again from its start.
    gst_element_set_state(pipeline_, GST_STATE_READY);
    QString why;
    return preroll(pipeline_, &why);
  }

  GstElement* pipeline_;
  qint64 knownLengthNs_ = -1;  // the length from the file itself, where the pipeline's is wrong
  bool rewindNeeded_ = false;  // the position may have left 0 since the open
  bool ended_ = false;         // end of stream (or a stream error) since the last play
  bool playing_ = false;
  QString error_;  // the stream error since the last open or play
  std::atomic<qint64> renderedNs_{0};
  std::atomic<qint64> firstSoundNs_{0};
};

void linkDecoded(GstElement*, GstPad* pad, gpointer sinkElement) {
  GstPad* sink = gst_element_get_static_pad(GST_ELEMENT(sinkElement), "sink");
  if (!gst_pad_is_linked(sink)) gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

class GstEngine final : public audio::Engine {
 public:
  std::unique_ptr<audio::Player> newPlayer(const QString& sink, QString* why) override {
    return GstPlayer::make(sink, why);
  }

  bool decode(const QString& file, int rate, QVector<qint16>& samples, QString* error) override {
    auto fail = [error](const QString& why) {
      if (error) *error = why;
      return false;
    };
    GstElement* pipe = gst_pipeline_new(nullptr);
    GstElement* conv = gst_element_factory_make("audioconvert", nullptr);
    GstElement* res = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstElement* src = gst_element_factory_make("uridecodebin", nullptr);
    if (src) {
      const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
      g_object_set(src, "uri", uri.constData(), nullptr);
    }
    if (!src || !conv || !res || !sink) {
      for (GstElement* e : {src, conv, res, sink})
        if (e) gst_object_unref(e);
      gst_object_unref(pipe);
      return fail(QStringLiteral("音を読む GStreamer の部品がありません"));
    }
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "channels", G_TYPE_INT, 1,
                                        "rate", G_TYPE_INT, rate, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipe), src, conv, res, sink, nullptr);
    const bool linked = gst_element_link_many(conv, res, sink, nullptr);
    g_signal_connect(src, "pad-added", G_CALLBACK(linkDecoded), conv);
    if (!linked) {
      gst_object_unref(pipe);
      return fail(QStringLiteral("%1 を読めません").arg(file));
    }
    samples.clear();
    gst_element_set_state(pipe, GST_STATE_PLAYING);
    GstAppSink* app = GST_APP_SINK(sink);
    while (GstSample* sample = gst_app_sink_try_pull_sample(app, 30 * GST_SECOND)) {
      GstBuffer* buf = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (buf && gst_buffer_map(buf, &map, GST_MAP_READ)) {
        const qsizetype n = qsizetype(map.size / 2);
        const qsizetype at = samples.size();
        samples.resize(at + n);
        memcpy(samples.data() + at, map.data, size_t(n) * 2);
        gst_buffer_unmap(buf, &map);
      }
      gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipe);
    GstMessage* err = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    QString why;
    if (err) {
      why = errorText(err, QString());
      gst_message_unref(err);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(pipe);
    if (samples.isEmpty())
      return fail(
          QStringLiteral("%1 を読めません%2").arg(file, why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why)));
    return true;
  }
};
}  // namespace

audio::Engine* tarvel_gst_engine_v1(QString* why) {
  struct Start {
    audio::Engine* engine = nullptr;
    QString error;
  };
  static const Start start = [] {
    Start s;
    GError* err = nullptr;
    if (gst_init_check(nullptr, nullptr, &err)) {
      static GstEngine engine;
      s.engine = &engine;
    } else {
      s.error = err && err->message ? QString::fromUtf8(err->message) : QStringLiteral("GStreamer を始められません");
    }
    if (err) g_error_free(err);
    return s;
  }();
  if (!start.engine && why) *why = start.error;
  return start.engine;
}

namespace {
// The elements of each container: the picture format the encoder takes, the video branch, the audio
// branch after audioconvert, and the muxer. The pictures of a board change little and a frame is
// often the one before again, so the encoders are set to hold as few pictures as they can: x264
// splits each frame between its threads (sliced threads) instead of keeping a frame per thread and
// uses its fastest analysis, which looks at no frames ahead and keeps no sub-pixel planes (at the
// bit rate given, about as close to the drawn frames as a slower one, in a somewhat larger file);
// VP9 has no lag. Every frame x264 keeps is about 6 MiB at 1080p.
struct Recipe {
  GstVideoFormat format = GST_VIDEO_FORMAT_I420;
  QString video, audio, mux;
  // Samples by which the decoded sound comes out later than it went in, the file saying nothing of
  // it: the sound goes in that much early, so it is heard with its frames.
  int audioDelay = 0;
};
bool recipeFor(const media::EncodeSettings& s, Recipe* r, QString* why) {
  const int gop = std::max(1, 2 * s.fpsNum / std::max(1, s.fpsDen));  // a key frame every 2 s
  if (s.container == QLatin1String("mp4")) {
    r->video = QStringLiteral(
                   "x264enc speed-preset=ultrafast bframes=0 threads=4 sliced-threads=true key-int-max=%1 "
                   "! video/x-h264,profile=high ! h264parse")
                   .arg(gop);
    // AAC without the libav plug-in, whose libraries alone would be megabytes of the recording.
    r->audio = QStringLiteral("voaacenc bitrate=128000 ! aacparse");
    r->audioDelay = 576 * s.sampleRate / 48000;  // measured against the sound that went in
    r->mux = QStringLiteral("mp4mux");
  } else if (s.container == QLatin1String("webm")) {
    r->video = QStringLiteral(
                   "vp9enc deadline=1 cpu-used=8 lag-in-frames=0 row-mt=true threads=4 "
                   "end-usage=vbr target-bitrate=2000000 keyframe-max-dist=%1")
                   .arg(gop);
    r->audio = QStringLiteral("audioresample ! audio/x-raw,rate=48000 ! opusenc bitrate=128000");
    r->mux = QStringLiteral("webmmux");
  } else if (s.container == QLatin1String("mkv")) {
    // RGB as drawn, so the file gives back every pixel.
    r->format = GST_VIDEO_FORMAT_BGRA;
    r->video = QStringLiteral("avenc_ffv1");
    r->audio = QStringLiteral("flacenc");
    r->mux = QStringLiteral("matroskamux");
  } else {
    *why = QStringLiteral("動画の形式 %1 は書き出せません（.webm、.mp4、.mkv）").arg(s.container);
    return false;
  }
  // Every element named must be installed; say which one is not (and its package).
  struct Need {
    const char* element;
    const char* package;
  };
  static const Need needs[] = {
      {"x264enc", "gstreamer1.0-plugins-ugly"}, {"voaacenc", "gstreamer1.0-plugins-bad"},
      {"avenc_ffv1", "gstreamer1.0-libav"},     {"vp9enc", "gstreamer1.0-plugins-good"},
      {"opusenc", "gstreamer1.0-plugins-base"}, {"flacenc", "gstreamer1.0-plugins-good"},
      {"mp4mux", "gstreamer1.0-plugins-good"},  {"webmmux", "gstreamer1.0-plugins-good"},
      {"matroskamux", "gstreamer1.0-plugins-good"}};
  const QString all = r->video + QLatin1Char(' ') + r->audio + QLatin1Char(' ') + r->mux;
  for (const Need& n : needs) {
    if (!all.contains(QLatin1String(n.element))) continue;
    if (GstElementFactory* f = gst_element_factory_find(n.element)) {
      gst_object_unref(f);
      continue;
    }
    *why = QStringLiteral("GStreamer の %1 がありません（パッケージ %2）").arg(QLatin1String(n.element),
                                                                            QLatin1String(n.package));
    return false;
  }
  return true;
}

// A picture handed to GStreamer without a copy: the buffer holds a reference to the image's pixels.
GstBuffer* wrapImage(const QImage& image) {
  auto* held = new QImage(image);
  return gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uchar*>(held->constBits()),
                                     gsize(held->sizeInBytes()), 0, gsize(held->sizeInBytes()), held,
                                     [](gpointer p) { delete static_cast<QImage*>(p); });
}

class EncodingPipeline final : public media::VideoEncoder {
 public:
  static EncodingPipeline* make(const media::EncodeSettings& s, QString* why) {
    Recipe r;
    if (!recipeFor(s, &r, why)) return nullptr;
    if (s.width <= 0 || s.height <= 0 || s.width % 2 || s.height % 2 || s.fpsNum <= 0 || s.fpsDen <= 0) {
      *why = QStringLiteral("画像の大きさ %1×%2 か毎秒のコマ数が使えません").arg(s.width).arg(s.height);
      return nullptr;
    }
    // The pictures go in as the encoder takes them (the colours of that format's default for the
    // size), converted here once per new picture rather than once per frame.
    GstVideoInfo in, out;
    gst_video_info_set_format(&in, GST_VIDEO_FORMAT_BGRA, guint(s.width), guint(s.height));
    gst_video_info_set_format(&out, r.format, guint(s.width), guint(s.height));
    out.fps_n = in.fps_n = s.fpsNum;
    out.fps_d = in.fps_d = s.fpsDen;
    GstCaps* caps = gst_video_info_to_caps(&out);
    gchar* capsText = gst_caps_to_string(caps);
    gst_caps_unref(caps);
    // The file's name goes in as a property, never into the description.
    const QString desc =
        QStringLiteral(
            "appsrc name=v format=time caps=\"%1\" ! %2 ! queue max-size-buffers=0 max-size-time=0 max-size-bytes=0 ! mux. "
            "appsrc name=a format=time caps=audio/x-raw,format=S16LE,rate=%3,channels=1,layout=interleaved "
            "! audioconvert ! %4 ! queue max-size-buffers=0 max-size-time=0 max-size-bytes=0 ! mux. "
            "%5 name=mux ! filesink name=out")
            .arg(QString::fromUtf8(capsText), r.video)
            .arg(s.sampleRate)
            .arg(r.audio, r.mux);
    g_free(capsText);
    GError* err = nullptr;
    GstElement* pipe = gst_parse_launch(desc.toUtf8().constData(), &err);
    if (err) {
      *why = QStringLiteral("録画のパイプラインを作れません（%1）").arg(QString::fromUtf8(err->message));
      g_error_free(err);
      if (pipe) gst_object_unref(pipe);
      return nullptr;
    }
    auto* e = new EncodingPipeline(pipe, s, in, out);
    e->audioSkip_ = r.audioDelay;
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipe), "out");
    g_object_set(file, "location", QFile::encodeName(s.file).constData(), nullptr);
    gst_object_unref(file);
    if (gst_element_set_state(pipe, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE || !e->poll()) {
      *why = e->error_.isEmpty() ? QStringLiteral("録画を始められません") : e->error_;
      delete e;
      return nullptr;
    }
    return e;
  }

  ~EncodingPipeline() override {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (picture_) gst_buffer_unref(picture_);
    if (converter_) gst_video_converter_free(converter_);
    gst_object_unref(video_);
    gst_object_unref(audio_);
    gst_object_unref(pipeline_);
  }

  bool pushFrame(const QImage& frame) override {
    if (!error_.isEmpty()) return false;
    if (frame.width() != s_.width || frame.height() != s_.height) {
      error_ = QStringLiteral("画像の大きさが録画の大きさと違います");
      return false;
    }
    // The same picture as the frame before (the caller hands the same image again while nothing
    // moves) shares the converted pixels; only its time is its own.
    if (!picture_ || frame.cacheKey() != pictureKey_) {
      if (picture_) gst_buffer_unref(picture_);
      picture_ = convert(frame);
      pictureKey_ = frame.cacheKey();
      if (!picture_) return fail(QStringLiteral("映像を変換できません"));
    }
    // Waits while the encoder has the pictures it may hold, reading what the pipeline reports.
    const guint64 limit = guint64(gst_buffer_get_size(picture_)) * guint64(std::max(1, s_.queuedFrames));
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(video_)) >= limit)
      if (!poll(10 * GST_MSECOND)) return false;
    GstBuffer* buf = gst_buffer_copy(picture_);  // the memory is shared, not copied
    const guint64 at = gst_util_uint64_scale(frames_, GST_SECOND * guint64(s_.fpsDen), guint64(s_.fpsNum));
    const guint64 next = gst_util_uint64_scale(frames_ + 1, GST_SECOND * guint64(s_.fpsDen), guint64(s_.fpsNum));
    GST_BUFFER_PTS(buf) = at;
    GST_BUFFER_DURATION(buf) = next - at;
    ++frames_;
    if (gst_app_src_push_buffer(GST_APP_SRC(video_), buf) != GST_FLOW_OK) return fail(QStringLiteral("映像を渡せません"));
    return poll();
  }

  bool pushAudio(const qint16* samples, qint64 count) override {
    if (!error_.isEmpty()) return false;
    const qint64 skip = std::min(count, audioSkip_);
    audioSkip_ -= skip, audioSkipped_ += skip, samples += skip, count -= skip;
    if (count <= 0) return true;
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(audio_)) >= guint64(s_.sampleRate) * 2 * 4)
      if (!poll(10 * GST_MSECOND)) return false;
    GstBuffer* buf = gst_buffer_new_allocate(nullptr, gsize(count) * 2, nullptr);
    gst_buffer_fill(buf, 0, samples, gsize(count) * 2);
    const guint64 at = gst_util_uint64_scale(guint64(samples_), GST_SECOND, guint64(s_.sampleRate));
    samples_ += count;
    GST_BUFFER_PTS(buf) = at;
    GST_BUFFER_DURATION(buf) = gst_util_uint64_scale(guint64(samples_), GST_SECOND, guint64(s_.sampleRate)) - at;
    if (gst_app_src_push_buffer(GST_APP_SRC(audio_), buf) != GST_FLOW_OK) return fail(QStringLiteral("音を渡せません"));
    return poll();
  }

  bool finish() override {
    if (!error_.isEmpty()) return false;
    // The sound as long as it was given: silence in place of what went in early.
    if (audioSkipped_ > 0) {
      const std::vector<qint16> silence(size_t(audioSkipped_), 0);
      audioSkipped_ = 0;
      if (!pushAudio(silence.data(), qint64(silence.size()))) return false;
    }
    gst_app_src_end_of_stream(GST_APP_SRC(video_));
    gst_app_src_end_of_stream(GST_APP_SRC(audio_));
    // The encoders empty their queues; a minute without the end is a stuck pipeline.
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (!msg) error_ = QStringLiteral("エンコーダーが 60 秒のうちに終わりません");
    else if (!ok) error_ = errorText(msg, QStringLiteral("動画を書き終えられません"));
    if (msg) gst_message_unref(msg);
    gst_element_set_state(pipeline_, GST_STATE_NULL);  // closes the file
    return ok;
  }

  void abort() override { gst_element_set_state(pipeline_, GST_STATE_NULL); }
  QString error() const override { return error_; }

 private:
  EncodingPipeline(GstElement* pipe, const media::EncodeSettings& s, const GstVideoInfo& in, const GstVideoInfo& out)
      : pipeline_(pipe), s_(s), in_(in), out_(out) {
    video_ = gst_bin_get_by_name(GST_BIN(pipe), "v");
    audio_ = gst_bin_get_by_name(GST_BIN(pipe), "a");
  }

  // The picture in the encoder's format: BGRA as it is, anything else converted into a buffer of
  // its own (on four threads).
  GstBuffer* convert(const QImage& frame) {
    const QImage img = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_ARGB32);
    GstBuffer* src = wrapImage(img);
    if (GST_VIDEO_INFO_FORMAT(&out_) == GST_VIDEO_FORMAT_BGRA) return src;
    if (!converter_) {
      converter_ = gst_video_converter_new(&in_, &out_,
                                           gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 4u, nullptr));
      if (!converter_) {
        gst_buffer_unref(src);
        return nullptr;
      }
    }
    GstBuffer* dst = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&out_), nullptr);
    GstVideoFrame from, to;
    bool ok = false;
    if (gst_video_frame_map(&from, &in_, src, GST_MAP_READ)) {
      if (gst_video_frame_map(&to, &out_, dst, GST_MAP_WRITE)) {
        gst_video_converter_frame(converter_, &from, &to);
        gst_video_frame_unmap(&to);
        ok = true;
      }
      gst_video_frame_unmap(&from);
    }
    gst_buffer_unref(src);
    if (!ok) {
      gst_buffer_unref(dst);
      return nullptr;
    }
    return dst;
  }

  bool fail(const QString& why) {
    poll();  // the pipeline's own reason wins
    if (error_.isEmpty()) error_ = why;
    return false;
  }

  // Reads the pipeline's messages (waiting up to timeout for one); false after a stream error.
  bool poll(GstClockTime timeout = 0) {
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, timeout, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (msg) {
      if (error_.isEmpty()) error_ = errorText(msg, QStringLiteral("エンコーダーが止まりました"));
      gst_message_unref(msg);
    }
    return error_.isEmpty();
  }

  GstElement* pipeline_;
  GstElement* video_ = nullptr;
  GstElement* audio_ = nullptr;
  media::EncodeSettings s_;
  GstVideoInfo in_, out_;
  GstVideoConverter* converter_ = nullptr;
  GstBuffer* picture_ = nullptr;  // the last picture, in the encoder's format
  qint64 pictureKey_ = 0;
  guint64 frames_ = 0;
  qint64 samples_ = 0;
  qint64 audioSkip_ = 0, audioSkipped_ = 0;  // the encoder's delay still to drop, and dropped
  QString error_;
};
}  // namespace

media::VideoEncoder* tarvel_gst_encoder_v1(const media::EncodeSettings& settings, QString* why) {
  QString none;
  if (!why) why = &none;
  if (!tarvel_gst_engine_v1(why)) return nullptr;  // GStreamer started once, as for the sound
  return EncodingPipeline::make(settings, why);
}
