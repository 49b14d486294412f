// Downloads a page starts: the rows that show a running download and stop it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

class PageDownloads : public ShownPortalTest {
protected:
    // Shows the page, a link over its top half and a picture over its bottom
    // half, in the content view and waits until it has asked for it.
    void showPage(const std::string& top, const std::string& bottom) {
        const std::string html =
            "<!doctype html><html><head><meta charset='utf-8'><style>body{margin:0} "
            ".top,.bottom{position:fixed;left:0;width:100%;height:50%;display:block} .top{top:0;background:#cdf} "
            ".bottom{top:50%}</style></head><body>" +
            top + bottom + "</body></html>";
        server.serve("/pages/publish", lanque::test::Reply{.body = html, .contentType = "text/html; charset=utf-8"});
        const std::size_t before = server.requestsFor("/pages/publish").size();
        auto [x, y] = at(w, kPublishTaskButton);
        desktop::click(x, y);
        ASSERT_TRUE(waitServerSaw("/pages/publish", before + 1)) << "the content view did not load the page";
        std::this_thread::sleep_for(700ms);  // drawn
    }
    std::pair<int, int> top() const {
        const kit::Rect r = mainControl(kContentView);
        return {w.x + r.centreX(), w.y + r.top + r.height / 4};
    }
    std::pair<int, int> bottom() const {
        const kit::Rect r = mainControl(kContentView);
        return {w.x + r.centreX(), w.y + r.top + 3 * r.height / 4};
    }
    std::vector<Geometry> rows() const { return desktop::windows(portal->pid(), "download-progress"); }
    // The files in the download folder.
    std::vector<std::string> downloaded() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home / "Downloads", error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(PageDownloads, RunningDownloadsShowRowsThatCancelLeavingNothing) {
    // Each sends a part at once, then trickles: still running whenever looked at.
    server.trickleAfter("/files/big.bin", std::string(1258292, 'b'), std::string(3000, 'b'), 50ms, 5u << 20);
    server.trickleAfter("/files/small.bin", std::string(300 << 10, 's'), std::string(3000, 's'), 50ms, 1u << 20);
    showPage("<a class=top href='/files/big.bin'>big</a>", "<a class=bottom href='/files/small.bin'>small</a>");

    desktop::click(top().first, top().second);
    EXPECT_TRUE(desktop::waitFor([&] { return !desktop::windowsNamed("big.bin 已下载 1.2 MB / 5.0 MB").empty(); }, 15s))
        << "no row with what has arrived of how much";
    desktop::click(bottom().first, bottom().second);
    EXPECT_TRUE(
        desktop::waitFor([&] { return !desktop::windowsNamed("small.bin 已下载 300.0 KB / 1.0 MB").empty(); }, 15s))
        << "no row for the second download";
    ASSERT_EQ(rows().size(), 2u) << "two downloads at once are not listed one row each";
    const Geometry older = desktop::windowsNamed("big.bin .*").at(0), newer = desktop::windowsNamed("small.bin .*").at(0);
    EXPECT_TRUE(newer.y + newer.height <= older.y || older.y + older.height <= newer.y) << "the rows overlap";
    desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "download-progress.png");

    // "取消" is the row's last button, at its right end; the rows left move
    // down into the place of those that end.
    std::size_t left = 2;
    for (const char* name : {"big.bin", "small.bin"}) {
        const auto row = desktop::windowsNamed(std::string(name) + " .*");
        ASSERT_EQ(row.size(), 1u) << name;
        const std::size_t abandoned = server.abandoned();
        desktop::click(row[0].x + row[0].width - 36, row[0].y + row[0].height / 2);
        EXPECT_TRUE(desktop::waitFor([&] { return server.abandoned() > abandoned; }, 10s))
            << name << ": the server's connection stayed open";
        --left;
        EXPECT_TRUE(desktop::waitFor([&] { return rows().size() == left; }, 10s)) << name << ": its row stayed";
    }
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(downloaded(), std::vector<std::string>{}) << "a cancelled download left a file";
    EXPECT_TRUE(desktop::windowsNamed("下载失败.*").empty()) << "a cancel was told as a failure";
    EXPECT_TRUE(portal->running());
}

}  // namespace
}  // namespace portal_test
