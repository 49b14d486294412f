// What the web module's download rows show, decided without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/gtk/web/download_progress_text.h"

namespace kit::gtk {
namespace {

TEST(DownloadProgress, SaysWhatArrivedOfHowMuch) {
    struct Case {
        std::uint64_t received, total;
        const char* text;
    } const cases[] = {
        {0, 0, "已下载 0 B"},
        {1023, 0, "已下载 1023 B"},
        {1024, 4096, "已下载 1.0 KB / 4.0 KB"},
        {1258292, 5242880, "已下载 1.2 MB / 5.0 MB"},
        {1258291, 5242880, "已下载 1.1 MB / 5.0 MB"},
        // Rounded down: nearly all of it is not yet all of it.
        {5242879, 5242880, "已下载 4.9 MB / 5.0 MB"},
        {5242880, 5242880, "已下载 5.0 MB / 5.0 MB"},
        {3ull << 30, 0, "已下载 3.0 GB"},
        {(10ull << 30) + (1ull << 29), 11ull << 30, "已下载 10.5 GB / 11.0 GB"},
        // A server that sent more than it said: its total is wrong, so none.
        {2048, 1024, "已下载 2.0 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressText(c.received, c.total), c.text) << c.received << " of " << c.total;
    }
}

}  // namespace
}  // namespace kit::gtk
