// Loading the sound engine from the sound module, once, on a worker thread of its own.
#include "audio/Engine.h"

#include <future>

#include "platform/GstModule.h"
#include "platform/Module.h"

namespace audio {
namespace {
// GStreamer's start (loading its plug-in registry) takes as long as building all the windows; it
// runs on a worker thread from start-up, and the first sound waits for it if it must. The sound
// module, which brings GStreamer's libraries, is loaded there as well.
QString loadError;  // written by the load only, read after it
std::shared_future<Engine*>& load() {
  static std::shared_future<Engine*> f =
      std::async(std::launch::async, []() -> Engine* {
        auto* make = module::function(tarvel_gst_engine_v1, "gst", "tarvel_gst_engine_v1", &loadError);
        if (!make) {
          qWarning("%s", qUtf8Printable(loadError));
          return nullptr;
        }
        return make(&loadError);
      }).share();
  return f;
}
}  // namespace

void startEngine() { (void)load(); }

Engine* engine() { return load().get(); }

QString engineError() { return load().get() ? QString() : loadError; }
}  // namespace audio
