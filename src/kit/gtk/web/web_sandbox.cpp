#include "kit/gtk/web/web_sandbox.h"

#include <glib.h>

#include <cstring>
#include <filesystem>

namespace kit::gtk {

namespace {
// Where the web engine looks for its helpers (it does not search PATH).
constexpr char kBubblewrap[] = "/usr/bin/bwrap";
constexpr char kBusProxy[] = "/usr/bin/xdg-dbus-proxy";
// The bus proxies listen on sockets named like this under the runtime
// folder; a socket's path must fit the 108 bytes of sockaddr_un.
constexpr char kProxySocket[] = "/webkitgtk/a11y-proxy-XXXXXX";
constexpr std::size_t kSocketPathMax = 107;
}  // namespace

bool webSandboxUsable() {
    if (g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS")) {
        g_info("web sandbox: off, as the environment asks");
        return false;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(kBubblewrap, ignored) || !std::filesystem::exists(kBusProxy, ignored)) {
        g_info("web sandbox: off, bwrap or xdg-dbus-proxy is not installed");
        return false;
    }
    if (std::strlen(g_get_user_runtime_dir()) + std::strlen(kProxySocket) > kSocketPathMax) {
        g_info("web sandbox: off, the runtime folder's path is too long for its bus sockets");
        return false;
    }
    // The namespaces the sandbox needs, tried the way it will use them.
    const gchar* argv[] = {kBubblewrap, "--unshare-user-try", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                           "--ro-bind", "/", "/", "/bin/true", nullptr};
    gint status = -1;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, nullptr, nullptr, &status, &error);
    if (error) g_error_free(error);
    if (!ran || !g_spawn_check_wait_status(status, nullptr)) {
        g_info("web sandbox: off, bubblewrap cannot make its namespaces here");
        return false;
    }
    g_info("web sandbox: on");
    return true;
}

}  // namespace kit::gtk
