#include "resources/resources.h"

#include <gio/gio.h>

#include <string>

extern "C" GResource* lanque_resources_get_resource(void);

namespace resources {

std::span<const std::uint8_t> builtin(std::string_view name) {
    const std::string path = "/lanque/" + std::string(name);
    // The bundle is static data in the binary: the bytes stay valid for the
    // whole run, so the reference can be dropped at once.
    GBytes* bytes = g_resource_lookup_data(lanque_resources_get_resource(), path.c_str(),
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return {};
    gsize size = 0;
    auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
    g_bytes_unref(bytes);
    return {data, size};
}

}  // namespace resources
