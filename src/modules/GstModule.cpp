// The sound module: links GStreamer and hands its functions to the program as one table.
#define TARVEL_GST_MODULE
#include "modules/GstModule.h"

#include "audio/GstLib.h"

const gstlib::Functions* tarvel_gst_functions_v1() {
  static const gstlib::Functions table = {
#define TARVEL_GST_ENTRY(name) &::name,
      TARVEL_GST_FUNCTIONS(TARVEL_GST_ENTRY)
#undef TARVEL_GST_ENTRY
  };
  return &table;
}
