// Web views: what navigate lets through, and windows pages open.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "gui_fixture.h"
#include "probe.h"
#include "test_server.h"

namespace guitest {
namespace {

class Web : public GuiTest {};

TEST_F(Web, OnlyWebAddressesAreNavigatedTo) {
    ASSERT_TRUE(driver().openShown("esc"));
    struct Case {
        const char* address;
        const char* shown;
    } const cases[] = {
        {"about:blank#first", "about:blank#first"},
        {"file:///etc/passwd", "about:blank"},
        {"javascript:document.title='x'", "about:blank"},
        {"data:text/html,<b>x</b>", "about:blank"},
        {"", "about:blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        driver().request("html esc web <p>before</p>", "ok html");
        driver().request("loaded esc", "loaded");
        driver().request(std::string("navigate esc web ") + c.address, "ok navigate");
        driver().request("loaded esc", "loaded");
        EXPECT_TRUE(eventually(
            [&] { return driver().request("uri esc web", "uri esc web") == std::string("uri esc web ") + c.shown; }))
            << driver().request("uri esc web", "uri esc web");
    }
}

TEST_F(Web, APageOpensAWindowOfOursAndClosesIt) {
    const auto w = driver().openShown("esc");
    ASSERT_TRUE(w);
    driver().request(
        "html esc web <button id=b style='width:300px;height:150px' "
        "onclick=\"window.popup=window.open('about:blank','_blank','width=320,height=200')\">open</button>"
        "<script>addEventListener('keydown',e=>{if(e.key==='c')window.popup.close()})</script>",
        "ok html");
    driver().request("loaded esc", "loaded");
    click(w->x + 100, w->y + 120);
    EXPECT_TRUE(eventually([&] { return driver().request("popups", "popups") == "popups 1"; }))
        << "no window of ours for the page";
    // Focus back in the opener's page, beside the window centred over it.
    click(w->x + 380, w->y + 250);
    key("c");
    EXPECT_TRUE(eventually([&] { return driver().request("popups", "popups") == "popups 0"; }))
        << "window.close() left the window";
}

TEST_F(Web, ADisabledViewShowsItsPageButTakesNoClicks) {
    const auto w = driver().openShown("views");
    ASSERT_TRUE(w);
    const std::string page =
        "<body style='margin:0;background:#00ffff' onmousedown=\"location.hash='clicked'\"></body>";
    driver().request("html views web " + page, "ok html");
    driver().request("html views off " + page, "ok html");
    driver().request("loaded views", "loaded");
    ASSERT_TRUE(eventually([&] {
        const desktop::Screenshot s;
        return s.pixel(w->x + 100, w->y + 100) == Rgb{0, 255, 255} && s.pixel(w->x + 300, w->y + 100) == Rgb{0, 255, 255};
    })) << "a page does not show";
    click(w->x + 300, w->y + 100);
    click(w->x + 100, w->y + 100);
    ASSERT_TRUE(eventually([&] { return driver().request("uri views web", "uri").ends_with("#clicked"); }))
        << "the enabled view took no click";
    driver().sync();
    EXPECT_FALSE(driver().request("uri views off", "uri").ends_with("#clicked")) << "the disabled view took a click";
}

// A page the test server answers only once the test lets it (or the gate
// goes, so a failing test does not leave the server waiting).
class HeldPage {
public:
    HeldPage(lanque::test::TestServer& server, const std::string& path, std::string colour) {
        server.serve(path, [opened = opened_.get_future().share(), colour](const lanque::test::RecordedRequest&) {
            opened.wait();
            return lanque::test::Reply{.body = "<body style='margin:0;background:" + colour + "'></body>",
                                       .contentType = "text/html"};
        });
    }
    ~HeldPage() { open(); }
    void open() {
        if (!isOpen_) opened_.set_value();
        isOpen_ = true;
    }

private:
    std::promise<void> opened_;
    bool isOpen_ = false;
};

TEST_F(Web, AWindowShowsBeforeItsPageAndTheViewJoinsOnceThePageIsIn) {
    lanque::test::TestServer server;
    HeldPage page(server, "/held", "#00ff00");
    driver().request("initial views web " + server.url("/held"), "ok initial");
    const auto w = driver().openShown("views");
    ASSERT_TRUE(w) << "the window waited for its page";
    const desktop::Rgb blank{255, 255, 255}, green{0, 255, 0}, grey{128, 128, 128};
    // Painted, with a blank place for the view, while the server holds the page.
    EXPECT_TRUE(eventually([&] { return server.requestsFor("/held").size() == 1; })) << "the page was not asked for";
    EXPECT_TRUE(eventually([&] {
        const desktop::Screenshot s;
        return s.pixel(w->x + 100, w->y + 100) == blank && s.pixel(w->x + 200, w->y + 100) == grey;
    })) << "the window is not drawn without its page";
    EXPECT_EQ(driver().request("mapped views web", "mapped"), "mapped views web 0");

    page.open();
    EXPECT_TRUE(eventually([&] { return desktop::Screenshot().pixel(w->x + 100, w->y + 100) == green; }))
        << "the view did not join the window with its page";
}

TEST_F(Web, AViewWhosePageNeverComesJoinsItsWindowAfterAWhile) {
    lanque::test::TestServer server;
    HeldPage page(server, "/never", "#00ff00");
    driver().request("initial views web " + server.url("/never"), "ok initial");
    ASSERT_TRUE(driver().openShown("views"));
    EXPECT_TRUE(eventually([&] { return driver().request("mapped views web", "mapped") == "mapped views web 1"; }))
        << "the view stays off the screen while its page loads";
}

// The web processes started by `ancestor`: its children, or further down
// when the engine's sandbox (bubblewrap) stands between.
std::vector<pid_t> webProcessesOf(pid_t ancestor) {
    std::vector<pid_t> found;
    for (const probe::ProcessFigures& p : probe::treeFigures(ancestor)) {
        if (p.name.starts_with("WebKitWebProces")) found.push_back(p.pid);
    }
    return found;
}

TEST_F(Web, AViewLoadsItsPageAgainAfterTheWebProcessDies) {
    ASSERT_TRUE(driver().openShown("views"));
    driver().request("navigate views web about:blank", "ok navigate");
    driver().request("loaded views", "loaded");
    driver().request("watch views web", "ok watch");
    const auto processes = webProcessesOf(driver().pid());
    ASSERT_EQ(processes.size(), 1u) << "the views do not share one web process";
    kill(processes.front(), SIGKILL);
    EXPECT_TRUE(eventually([&] { return driver().request("loads views web", "loads") == "loads views web 1"; }))
        << "the page was not loaded again";
    EXPECT_EQ(driver().request("uri views web", "uri"), "uri views web about:blank");
}

}  // namespace
}  // namespace guitest
