// Which entries of a drop's text/uri-list are files of this computer. Pure
// rules, shared with the kit's tests.
#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>

namespace kit::gtk {

// The local path a dropped address names: a file: address with no host,
// "localhost" or this computer's `hostName`; empty for anything else (a web
// address, another computer's file, a malformed address).
inline std::string droppedFilePath(const char* uri, std::string_view hostName) {
    gchar* host = nullptr;
    const std::unique_ptr<gchar, decltype(&g_free)> path(g_filename_from_uri(uri, &host, nullptr), g_free);
    const std::unique_ptr<gchar, decltype(&g_free)> hostOwner(host, g_free);
    if (!path) return {};
    if (host && std::string_view(host) != "localhost" && std::string_view(host) != hostName) return {};
    return path.get();
}

}  // namespace kit::gtk
