// GLib reads the XDG folders once per process, so they are pointed at a
// temporary folder before any test runs. Proxy variables of the caller's
// shell would send loopback downloads elsewhere, so they are cleared.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gchar* home = g_dir_make_tmp("lanque-settings-test-XXXXXX", nullptr);
    if (home == nullptr) return 1;
    const std::string root = home;
    g_free(home);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    lanque::test::clearProxyVariables();

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
