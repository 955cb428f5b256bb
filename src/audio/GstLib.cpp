// Loading GStreamer's function table from the sound module.
#include "audio/GstLib.h"

#include "modules/GstModule.h"
#include "platform/Module.h"

namespace gstlib {
bool load(QString* why) {
  if (functions) return true;
  auto* get = module::function(tarvel_gst_functions_v1, "gst", "tarvel_gst_functions_v1", why);
  if (get) functions = get();
  return functions != nullptr;
}
}  // namespace gstlib
