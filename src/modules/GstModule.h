// The sound module's entry point (libtarvel_gst.so): GStreamer's functions as one table.
#pragma once
#include "platform/Module.h"

namespace gstlib {
struct Functions;
}

// The table of GStreamer's functions (audio/GstLib.h), filled at build time; never null.
TARVEL_MODULE_EXPORT const gstlib::Functions* tarvel_gst_functions_v1() __attribute__((weak));
