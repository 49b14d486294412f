// Under a Wayland session the portal runs on XWayland: a headless Weston
// with XWayland stands in for the desktop.
#include <csignal>
#include <fstream>
#include <regex>

#include "portal_fixture.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;

class Wayland : public PortalTest {
protected:
    // The X display Weston offers for X clients, once its log names it.
    std::optional<std::string> xwaylandDisplay(const std::filesystem::path& log) {
        // The captured group keeps its colon, so a log line ending in "display :1" yields ":1",
        // which can go into DISPLAY unchanged.
        const std::regex listening("xserver listening on display (:[0-9]+)");
        std::optional<std::string> display;
        // Each poll reads the log again from its start. A log that does not exist yet reads as
        // empty text and leads to another try; after 15 seconds without a match the result stays
        // empty.
        desktop::waitFor([&] {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            std::smatch m;
            if (std::regex_search(text, m, listening)) display = m[1];
            return display.has_value();
        }, 15s);
        return display;
    }
};

TEST_F(Wayland, ThePortalRunsOnXWayland) {
    for (const char* tool : {"/usr/bin/weston", "/usr/bin/Xwayland"}) {
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed (packages weston, xwayland)";
    }
    const auto runtime = temp / "wayland-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto log = temp / "weston.log";
    desktop::Process weston({"/usr/bin/weston", "--backend=headless-backend.so", "--xwayland",
                             "--socket=lanque-wayland", "--width=1280", "--height=800", "--idle-time=0",
                             "--log=" + log.string()},
                            {{"XDG_RUNTIME_DIR", runtime.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    const std::optional<std::string> display = xwaylandDisplay(log);
    // Where XWayland will not start, the test is skipped instead of failed, and Weston's log is
    // given as the reason.
    if (!display) {
        std::ifstream in(log);
        GTEST_SKIP() << "Weston offered no XWayland display here:\n"
                     << std::string(std::istreambuf_iterator<char>(in), {});
    }

    serveDocument();
    // The portal is offered both displays, so only the window search on the X display below tells
    // which one it took.
    desktop::Process* portal = start("bin", {{"DISPLAY", *display},
                                             {"WAYLAND_DISPLAY", "lanque-wayland"},
                                             {"XDG_RUNTIME_DIR", runtime.string()}});
    // The window tree of the XWayland display: the portal's window at its size.
    EXPECT_TRUE(desktop::waitFor([&] {
        // The match stops at the plus sign after the size: the window may stand anywhere but must
        // measure exactly 998x636.
        return desktop::capture("DISPLAY=" + *display + " xwininfo -root -tree 2>/dev/null")
                   .find("(\"lanque-portal\" \"Lanque-portal\")  998x636+") != std::string::npos;
    }, 30s)) << desktop::capture("DISPLAY=" + *display + " xwininfo -root -tree 2>&1");
    EXPECT_TRUE(waitServerSaw("/kelpwing/en.txt")) << "the settings document was not fetched";
    // The portal is ended first, while its display still exists, so its exit code reflects the
    // signal and not a lost connection.
    portal->signal(SIGTERM);
    EXPECT_EQ(portal->waitExit(), 0);
    weston.signal(SIGTERM);
    weston.waitExit(5s);
}

}  // namespace
}  // namespace portal_test
