// GStreamer's functions as the sound code calls them: through a table filled by the sound module
// (libtarvel_gst.so), which is loaded with GStreamer itself on the worker thread that starts it
// (mci::startGstreamer), so the program starts without GStreamer's libraries. A file that calls
// GStreamer includes this header in place of GStreamer's own; below the table, each function's name
// stands for its entry, so the calls read as GStreamer's. Every call comes after
// mci::ensureGstreamer() has succeeded.
#pragma once
#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <QString>

// clang-format off
#define TARVEL_GST_FUNCTIONS(F) \
  F(g_error_free) F(g_strcmp0) F(g_object_set) F(g_signal_connect_data) F(g_type_check_instance_cast) \
  F(gst_init_check) F(gst_util_uint64_scale) \
  F(gst_object_unref) F(gst_mini_object_unref) F(gst_mini_object_make_writable) \
  F(gst_element_get_type) F(gst_bin_get_type) F(gst_plugin_feature_get_type) F(gst_app_sink_get_type) \
  F(gst_pipeline_new) F(gst_bin_add_many) F(gst_parse_bin_from_description) \
  F(gst_element_factory_make) F(gst_element_get_factory) \
  F(gst_element_link_many) F(gst_element_set_state) F(gst_element_get_bus) F(gst_element_get_static_pad) \
  F(gst_element_query_duration) F(gst_element_seek_simple) \
  F(gst_bus_pop) F(gst_bus_pop_filtered) F(gst_bus_timed_pop_filtered) F(gst_bus_set_flushing) \
  F(gst_message_parse_error) \
  F(gst_pad_add_probe) F(gst_pad_get_current_caps) F(gst_pad_is_linked) F(gst_pad_link) \
  F(gst_caps_new_simple) F(gst_audio_info_from_caps) \
  F(gst_buffer_get_size) F(gst_buffer_map) F(gst_buffer_unmap) \
  F(gst_sample_get_buffer) F(gst_app_sink_try_pull_sample)
// clang-format on

namespace gstlib {
struct Functions {
#define TARVEL_GST_MEMBER(name) decltype(&::name) name;
  TARVEL_GST_FUNCTIONS(TARVEL_GST_MEMBER)
#undef TARVEL_GST_MEMBER
};

// The table, set by load(); null before.
inline const Functions* functions = nullptr;

// Loads the sound module and sets the table (once); false, with *why in Japanese, when it cannot.
bool load(QString* why);
}  // namespace gstlib

// The sound module fills the table with the real functions; everywhere else the names stand for it.
#ifndef TARVEL_GST_MODULE
#define TARVEL_GST_REDIRECT(name) (gstlib::functions->name)
#define g_error_free TARVEL_GST_REDIRECT(g_error_free)
#define g_strcmp0 TARVEL_GST_REDIRECT(g_strcmp0)
#define g_object_set TARVEL_GST_REDIRECT(g_object_set)
#define g_signal_connect_data TARVEL_GST_REDIRECT(g_signal_connect_data)
#define g_type_check_instance_cast TARVEL_GST_REDIRECT(g_type_check_instance_cast)
#define gst_init_check TARVEL_GST_REDIRECT(gst_init_check)
#define gst_util_uint64_scale TARVEL_GST_REDIRECT(gst_util_uint64_scale)
#define gst_object_unref TARVEL_GST_REDIRECT(gst_object_unref)
#define gst_mini_object_unref TARVEL_GST_REDIRECT(gst_mini_object_unref)
#define gst_mini_object_make_writable TARVEL_GST_REDIRECT(gst_mini_object_make_writable)
#define gst_element_get_type TARVEL_GST_REDIRECT(gst_element_get_type)
#define gst_bin_get_type TARVEL_GST_REDIRECT(gst_bin_get_type)
#define gst_plugin_feature_get_type TARVEL_GST_REDIRECT(gst_plugin_feature_get_type)
#define gst_app_sink_get_type TARVEL_GST_REDIRECT(gst_app_sink_get_type)
#define gst_pipeline_new TARVEL_GST_REDIRECT(gst_pipeline_new)
#define gst_bin_add_many TARVEL_GST_REDIRECT(gst_bin_add_many)
#define gst_parse_bin_from_description TARVEL_GST_REDIRECT(gst_parse_bin_from_description)
#define gst_element_factory_make TARVEL_GST_REDIRECT(gst_element_factory_make)
#define gst_element_get_factory TARVEL_GST_REDIRECT(gst_element_get_factory)
#define gst_element_link_many TARVEL_GST_REDIRECT(gst_element_link_many)
#define gst_element_set_state TARVEL_GST_REDIRECT(gst_element_set_state)
#define gst_element_get_bus TARVEL_GST_REDIRECT(gst_element_get_bus)
#define gst_element_get_static_pad TARVEL_GST_REDIRECT(gst_element_get_static_pad)
#define gst_element_query_duration TARVEL_GST_REDIRECT(gst_element_query_duration)
#define gst_element_seek_simple TARVEL_GST_REDIRECT(gst_element_seek_simple)
#define gst_bus_pop TARVEL_GST_REDIRECT(gst_bus_pop)
#define gst_bus_pop_filtered TARVEL_GST_REDIRECT(gst_bus_pop_filtered)
#define gst_bus_timed_pop_filtered TARVEL_GST_REDIRECT(gst_bus_timed_pop_filtered)
#define gst_bus_set_flushing TARVEL_GST_REDIRECT(gst_bus_set_flushing)
#define gst_message_parse_error TARVEL_GST_REDIRECT(gst_message_parse_error)
#define gst_pad_add_probe TARVEL_GST_REDIRECT(gst_pad_add_probe)
#define gst_pad_get_current_caps TARVEL_GST_REDIRECT(gst_pad_get_current_caps)
#define gst_pad_is_linked TARVEL_GST_REDIRECT(gst_pad_is_linked)
#define gst_pad_link TARVEL_GST_REDIRECT(gst_pad_link)
#define gst_caps_new_simple TARVEL_GST_REDIRECT(gst_caps_new_simple)
#define gst_audio_info_from_caps TARVEL_GST_REDIRECT(gst_audio_info_from_caps)
#define gst_buffer_get_size TARVEL_GST_REDIRECT(gst_buffer_get_size)
#define gst_buffer_map TARVEL_GST_REDIRECT(gst_buffer_map)
#define gst_buffer_unmap TARVEL_GST_REDIRECT(gst_buffer_unmap)
#define gst_sample_get_buffer TARVEL_GST_REDIRECT(gst_sample_get_buffer)
#define gst_app_sink_try_pull_sample TARVEL_GST_REDIRECT(gst_app_sink_try_pull_sample)
// GStreamer's inline reference helpers call gst_mini_object_unref inside its headers: as names
// here they reach the table too.
#define gst_caps_unref(caps) gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps))
#define gst_message_unref(msg) gst_mini_object_unref(GST_MINI_OBJECT_CAST(msg))
#define gst_sample_unref(sample) gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample))
#endif
