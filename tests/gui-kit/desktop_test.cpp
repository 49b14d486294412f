// What the kit hands to the desktop: addresses to the default browser, and
// the message box.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gui_fixture.h"

namespace guitest {
namespace {

// The default handler for http and https in this test's XDG folders is a
// script that appends its argument to a file.
class Desktop : public GuiTest {
protected:
    // Sets up three things that depend on each other: a script that records, a desktop entry that
    // runs it, and a defaults file that names the entry for http and https. The folders come from
    // the environment handed in, so the user's own settings are not touched.
    void prepare(std::map<std::string, std::string>& environment) override {
        const std::filesystem::path data = environment["XDG_DATA_HOME"], config = environment["XDG_CONFIG_HOME"];
        opened_ = home() / "opened.txt";
        const std::filesystem::path script = home() / "fake-browser";
        // The unnamed stream is closed at the end of the statement, so the script is complete
        // before it is made executable. The doubled backslash leaves \n for the shell's printf,
        // which writes one line per address.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(data / "applications");
        std::ofstream(data / "applications" / "fake-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << script.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
        std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                                   "x-scheme-handler/http=fake-browser.desktop\n"
                                                   "x-scheme-handler/https=fake-browser.desktop\n";
    }

    // Reads the file anew on each call, so it can be polled. Before the first address arrives
    // there is no file, and the list is empty.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(opened_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path opened_;
};

TEST_F(Desktop, OnlyWebAddressesReachTheDefaultBrowser) {
    // The refused addresses go first. Had one of them been opened, its line would be in the file
    // by the end and the count of three would fail.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "", "mailto:a@example.test",
                                "data:text/html,x"}) {
        driver().request(std::string("browser ") + refused, "ok browser");
    }
    driver().request("browser HTTP://example.test/a?b=1&c=2", "ok browser");
    // Each address is waited for before the next is sent. The handlers are separate processes, and
    // without the wait their lines could land in another order than the one checked below.
    ASSERT_TRUE(eventually([&] { return opened().size() >= 1; })) << "the handler never ran";
    driver().request("browser https://example.test/测试", "ok browser");
    ASSERT_TRUE(eventually([&] { return opened().size() >= 2; }));
    driver().request("browser www.example.test/x", "ok browser");
    ASSERT_TRUE(eventually([&] { return opened().size() >= 3; })) << "an address without a scheme was dropped";
    driver().sync();
    const std::vector<std::string> lines = opened();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "HTTP://example.test/a?b=1&c=2") << "the address changed on the way";
    // The path may arrive as written or percent-encoded as UTF-8, since both name the same page.
    EXPECT_TRUE(lines[1] == "https://example.test/测试" || lines[1] == "https://example.test/%E6%B5%8B%E8%AF%95")
        << lines[1];
    EXPECT_EQ(lines[2], "http://www.example.test/x");
}

// The X window of the message box titled 提示：, once it shows; empty if it never does.
std::string messageBoxWindow() {
    std::string windowId;
    eventually([&] {
        // The pattern is anchored at both ends, so a window with a longer title does not match.
        // The tool prints one window per line, and the first is taken.
        windowId = runTool("xdotool search --onlyvisible --name ^提示：$");
        return !windowId.empty();
    });
    return windowId.substr(0, windowId.find('\n'));
}

TEST_F(Desktop, MessageBoxShowsTheTextsAndReturnsWhenDismissed) {
    // Noted before the request is sent, so that an answer is looked for from there on and an early
    // one is not missed.
    const std::size_t from = driver().lineCount();
    driver().send("message 有一个程序在运行啦！");
    const std::string windowId = messageBoxWindow();
    ASSERT_FALSE(windowId.empty()) << "no message box titled 提示：";
    // The box must hold the call until the user answers, so for half a second no reply may come.
    EXPECT_FALSE(driver().waitFor("ok message", from, 500ms)) << "returned before it was dismissed";
    runTool("xdotool windowactivate --sync " + windowId + " key Return");
    EXPECT_TRUE(driver().waitFor("ok message", from));
}

// A desktop with no icon themes installed; what else the system's data
// folder holds (the file-type database, settings schemas) stays.
class BareDesktop : public GuiTest {
protected:
    void prepare(std::map<std::string, std::string>& environment) override {
        const std::filesystem::path data = home() / "data-without-icons";
        std::filesystem::create_directories(data);
        for (const char* kept : {"mime", "glib-2.0", "fonts"}) {
            // Links and not copies, so the system's own files are used. The icons folder is not
            // among the names and thus cannot be found.
            std::filesystem::create_directory_symlink(std::filesystem::path("/usr/share") / kept, data / kept);
        }
        // Replaces the whole search list. Adding to it would leave the system's icon themes within
        // reach.
        environment["XDG_DATA_DIRS"] = data.string();
    }
};

TEST_F(BareDesktop, MessageBoxDrawsItsOwnInformationIconWhenTheThemeHasNone) {
    const std::size_t from = driver().lineCount();
    driver().send("message 有一个程序在运行啦！");
    const std::string windowId = messageBoxWindow();
    ASSERT_FALSE(windowId.empty()) << "no message box titled 提示：";
    // The window can be found before its content is drawn, so the picture is taken a little later.
    std::this_thread::sleep_for(300ms);
    const auto box = windowGeometry(std::stoul(windowId));
    ASSERT_TRUE(box);
    const desktop::Screenshot screen;
    int blue = 0;
    for (int y = box->y; y < box->y + box->height; ++y) {
        for (int x = box->x; x < box->x + box->width; ++x) {
            const Rgb p = screen.pixel(x, y);
            // Counts strongly blue pixels: 30, 110, 220 counts, while 100, 110, 220 has too much
            // red. The limits leave out grey, white and black, whose three parts are alike.
            blue += p.b > 170 && p.r < 90 && p.g < 140;
        }
    }
    // 600 pixels is about a disc 28 across, more than a few blue edges or letters would give.
    EXPECT_GT(blue, 600) << "the drawn blue information sign is missing";
    runTool("xdotool windowactivate --sync " + windowId + " key Return");
    EXPECT_TRUE(driver().waitFor("ok message", from));
}

}  // namespace
}  // namespace guitest
