// Linux: the reasons go to GLib's debug log.
#include <glib.h>

#include "download_fixture.h"

namespace {

using lanque::test::Reply;
using settings::downloadBytes;
using namespace download_test;

// The successful download must log nothing, so exactly two lines are expected. The callback
// captures nothing and reaches the vector through the user data pointer. The mask lets every level
// through, so a message at another level shows up as "other".
TEST_F(Download, LogsWhyItFailedAtDebugLevel) {
    std::vector<std::string> logged;
    const guint handler = g_log_set_handler(
        "lanque-settings", G_LOG_LEVEL_MASK,
        [](const gchar*, GLogLevelFlags level, const gchar* message, gpointer lines) {
            const std::string levelName = level & G_LOG_LEVEL_DEBUG ? "debug" : "other";
            static_cast<std::vector<std::string>*>(lines)->push_back(levelName + ": " + message);
        },
        &logged);
    server.serve("/ok", Reply{.body = "K[v]K"});
    server.serve("/missing", Reply{.body = "<html>missing</html>", .status = 404});
    get("/ok");
    get("/missing");
    downloadBytes("");
    // The handler holds a pointer to the local vector and has to go before that vector does.
    g_log_remove_handler("lanque-settings", handler);
    EXPECT_EQ(logged, (std::vector<std::string>{"debug: download of " + server.url("/missing") + ": HTTP 404",
                                                "debug: download of : not a usable address"}));
}

}  // namespace
