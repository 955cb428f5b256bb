// The sound module's entry point (libtarvel_gst.so): the sound engine on GStreamer.
#pragma once
#include <QString>

#include "platform/Module.h"

namespace audio {
class Engine;
}

// Starts GStreamer (once) and returns the engine (audio/Engine.h), kept for the whole run; null,
// with *why set, when GStreamer cannot start.
TARVEL_MODULE_EXPORT audio::Engine* tarvel_gst_engine_v1(QString* why) __attribute__((weak));

namespace media {
struct EncodeSettings;
class VideoEncoder;
}  // namespace media
// A video file written through GStreamer's encoders and muxers (platform/VideoEncoder.h), owned by
// the caller; null, with *why, when GStreamer or one of the container's encoders is missing.
TARVEL_MODULE_EXPORT media::VideoEncoder* tarvel_gst_encoder_v1(const media::EncodeSettings& settings, QString* why)
    __attribute__((weak));
