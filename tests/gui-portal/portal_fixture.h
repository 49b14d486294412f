// The real program in a private home, against a loopback test server with
// its own settings document, and with a fake default web browser.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop.h"
#include "kit/layout.h"
#include "test_server.h"

// The page side of PortalTest::beacons(): a page's script calls
// beacon(name, value) to report to the test server. A macro, so that it joins
// the string literals a page is written in.
#define PAGE_BEACON_SCRIPT \
    "function beacon(name, value){ fetch('/beacon/' + name + '?' + encodeURIComponent(String(value))); }"

namespace portal_test {

using desktop::Geometry;

// Where a control of the portal or of the parcel window sits, read from the
// program's own layout; a failure when the window has no such control.
kit::Rect mainControl(std::string_view name);
kit::Rect parcelControl(std::string_view name);
// A query string's %XX escapes decoded.
std::string percentDecoded(const std::string& encoded);
// The disc of the round button (minimise.gif) within the button.
inline constexpr int kDiscX = 25, kDiscY = 62;

class PortalTest : public ::testing::Test {
protected:
    PortalTest();
    ~PortalTest() override;
    void TearDown() override;
    static void reportProcess(desktop::Process& process, const std::filesystem::path& log);

    // Serves the settings document (UTF-8 here, CP936 on the wire) in which
    // every key points at /pages/<name> of the test server.
    void serveDocument(const std::string& parcelPage = "parcel1");
    // Starts a copy of the program living in `folder` (under the test's temp).
    // The fixture owns it, so that a failure's screenshot still shows it.
    desktop::Process* start(const std::string& folder = "bin", std::map<std::string, std::string> env = {},
                            const desktop::ProcessOptions& options = {});
    // Waits for the portal window of `process`.
    Geometry waitPortal(desktop::Process& process);
    // Addresses the fake browser was given, in order.
    std::vector<std::string> browserRecord() const;
    bool serverSaw(const std::string& path, std::size_t times = 1) const;
    bool waitServerSaw(const std::string& path, std::size_t times = 1) const;
    std::string page(const std::string& name) const { return server.url("/pages/" + name); }

    std::vector<std::unique_ptr<desktop::Process>> processes;
    std::vector<std::filesystem::path> logs;  // start()'s processes' output files, if they have one
    lanque::test::TestServer server;
    std::filesystem::path temp;
    std::filesystem::path home;
    std::map<std::string, std::string> homeEnvironment;  // points the program at `home`
};

// A portal already up against the default document, its pages asked for and
// its first paints done.
class ShownPortalTest : public PortalTest {
protected:
    void SetUp() override;
    bool portalShown() const { return !desktop::windows(portal->pid(), "MainWindow").empty(); }
    // The round button, clicked on its disc.
    void clickRoundButton() const;
    // Under the sanitizers only: starts the portal again with the leak check
    // also leaving out `suppressions` (lines of the suppressions file), its
    // stacks unwound in full so that frames beneath GLib (built without
    // frame pointers) are seen; for tests that open a dialog of the
    // desktop's whose libraries leave blocks behind for good.
    void restartLeavingOutLeaks(const std::string& suppressions);
    // For a test that opens the desktop's file chooser: a sanitized portal is
    // started again with the chooser's own leaks (GTK's, GLib's) left out of
    // its leak check; an ordinary one stays as it is.
    void restartForFileChooser();

    // Serves `html` at `path`, the page "发布任务" shows, clicks it and waits
    // until the content view has asked for it, drawn it and run its scripts.
    void show(const std::string& html, const std::string& path = "/pages/publish");
    // Points in the middle of the content view's upper and lower halves.
    std::pair<int, int> top() const;
    std::pair<int, int> bottom() const;

    // What pages reported to the test server's /beacon/<name>, oldest first:
    // those so far; those once there are `count` (or after `wait`); the newest,
    // once one came, or "(none)".
    std::vector<std::string> reported(const std::string& name) const;
    std::vector<std::string> beacons(const std::string& name, std::size_t count = 1,
                                     std::chrono::milliseconds wait = std::chrono::seconds(15)) const;
    std::string lastBeacon(const std::string& name) const;

    desktop::Process* portal = nullptr;
    Geometry w;
};

// Centre of a control of the portal window, on screen.
inline std::pair<int, int> at(const Geometry& w, std::string_view control) {
    const kit::Rect r = mainControl(control);
    return {w.x + r.centreX(), w.y + r.centreY()};
}

}  // namespace portal_test
