/*
 * Counts the messages logged under the GdkPixbuf domain during one decode, using a temporary GLib
 * handler.
 */
#include <glib.h>

#include "complaints.h"

namespace picture_test {

std::vector<picture::Frame> decodeCountingComplaints(const Bytes& bytes, int& complaints) {
    complaints = 0;
    const guint handler = g_log_set_handler(
        "GdkPixbuf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &complaints);
    auto frames = picture::decode(bytes);
    // The handler points at the caller's counter, so it must not outlive this call.
    g_log_remove_handler("GdkPixbuf", handler);
    return frames;
}

}  // namespace picture_test
