#include "fault_fixture.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace fault_test {

std::string colouredPage(const std::string& name, Rgb colour) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return "<!doctype html><html><head><meta charset=utf-8><title>" + name +
           "</title></head><body style='margin:0;background:" + hex + "'>" + name + "</body></html>";
}

namespace {

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool white(Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }

struct Point {
    int x, y;
};

// Points of each web view that no other control covers and no page text
// reaches, relative to the window.
const std::array<std::vector<Point>, 4>& viewPoints() {
    static const std::array<std::vector<Point>, 4> points = {{
        {{780, 120}, {600, 100}, {400, 128}},  // 超文本浏览框1, advertisement
        {{900, 600}, {500, 400}, {960, 200}},  // 超文本浏览框2, content
        {{960, 150}, {900, 100}, {850, 160}},  // 超文本浏览框3, notice
        {{250, 160}, {200, 164}, {150, 152}},  // 超文本浏览框4, headline (behind 标签5 and the first button)
    }};
    return points;
}

}  // namespace

std::string Stage::fullDocument(const std::map<std::string, std::string>& replaced) const {
    return desktop::portalDocument([this](std::string_view name) { return page(std::string(name)); }, replaced);
}

void Stage::serveDocument(const std::string& bytes) const {
    server.serve("/kelpwing/en.txt", lanque::test::Reply{.body = bytes});
}

int closedPort() {
    // Bound but never listening, then closed: connections are refused.
    const Fd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe.get() < 0 || ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 1;
    }
    return ntohs(address.sin_port);
}

bool runningAsRoot() { return ::geteuid() == 0; }

bool matches(const std::string& states, const std::string& expected) {
    if (states.size() != expected.size()) return false;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (expected[i] != '?' && expected[i] != states[i]) return false;
    }
    return true;
}

FaultTest::FaultTest()
    : stage{.server = server, .temp = temp, .home = home, .runtime = runtime_.path()} {
    // The tray host drops the icons of the previous row's killed programs
    // only after a moment; each row counts its own icon from an empty tray.
    desktop::waitFor([] { return desktop::trayIcons().empty(); }, 15s);
    stage.env["XDG_RUNTIME_DIR"] = stage.runtime.string();
    for (const char* name : {"ad", "notice", "headline", "hall", "publish", "take", "buy", "tool", "shop", "title",
                             "home", "parcel", "gen"}) {
        // Never from a cache: every load of a page shows in the server's log.
        server.serve("/pages/" + std::string(name),
                     lanque::test::Reply{.body = colouredPage(name, kPageColour), .contentType = "text/html",
                                         .headers = {{"Cache-Control", "no-store"}}});
    }
    server.serve("/pages/search", lanque::test::Reply{.body = colouredPage("search", kInitialColour),
                                                      .contentType = "text/html"});
    server.serve("/ad.html",
                 lanque::test::Reply{.body = colouredPage("ad.html", kInitialColour), .contentType = "text/html"});
    server.serve("/pingtairuanjian/you2.html",
                 lanque::test::Reply{.body = colouredPage("you2", kInitialColour), .contentType = "text/html"});
    // The browser writes down how many arguments it got and each of them.
    std::ofstream(temp / "fake-browser") << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '"
                                         << (temp / "browser-calls").string() << "'\n";
}

FaultTest::~FaultTest() {
    // Parameterised tests are named Row/<row>: take the Row folder too.
    std::error_code ignored;
    std::filesystem::permissions(temp, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(temp, ignored);
    if (temp.parent_path() != std::filesystem::temp_directory_path()) {
        std::filesystem::remove(temp.parent_path(), ignored);  // only when empty
    }
}

void FaultTest::expectHealthy(desktop::Process& process, const Geometry& window) {
    ASSERT_TRUE(process.running()) << "the program ended";
    auto shown = desktop::window(process.pid(), "MainWindow");
    ASSERT_TRUE(shown) << "the portal window is gone";
    EXPECT_EQ(shown->width, 998);
    EXPECT_EQ(shown->height, 636);
    EXPECT_EQ(shown->x, window.x) << "the window moved";
    EXPECT_TRUE(desktop::windowsNamed("提示：").empty()) << "a message box was shown";
    expectTrayMenuOpensAndCloses(process);
    EXPECT_TRUE(process.running()) << "the program ended";
}

namespace {
std::string windowList(int pid) {
    std::string list;
    for (const Geometry& g : desktop::windows(pid)) {
        // snprintf: GCC 12 at -O3 warns falsely on a chain of string additions here.
        char line[96];
        std::snprintf(line, sizeof line, " %ld %dx%d+%d+%d", g.id, g.width, g.height, g.x,
                      g.y);
        list += line;
    }
    return list;
}
}  // namespace

void FaultTest::expectTrayMenuOpensAndCloses(desktop::Process& process) {
    std::vector<Geometry> icons;
    ASSERT_TRUE(desktop::waitFor([&] { return (icons = desktop::trayIconsOf(process.pid())).size() == 1; }, 15s))
        << "expected one tray icon of the program, found " << icons.size() << " (of "
        << desktop::trayIcons().size() << " docked)\n"
        << desktop::trayReport() << "the program's windows (" << process.pid() << "):" << windowList(process.pid());
    std::set<long> before;
    for (const Geometry& g : desktop::windows(process.pid())) before.insert(g.id);

    // The pointer may still rest on the icon from an earlier row, and a
    // synchronous move to where it already is waits in vain: move it off.
    desktop::capture("xdotool mousemove 0 0 >/dev/null 2>&1");
    desktop::click(icons[0].x + icons[0].width / 2, icons[0].y + icons[0].height / 2, 3);
    long menu = 0;
    ASSERT_TRUE(desktop::waitFor([&] {
        for (const Geometry& g : desktop::windows(process.pid())) {
            if (!before.contains(g.id)) menu = g.id;
        }
        return menu != 0;
    }, 15s)) << "a right click on the tray icon showed no menu";
    desktop::key("Escape");
    EXPECT_TRUE(desktop::waitFor([&] {
        for (const Geometry& g : desktop::windows(process.pid())) {
            if (g.id == menu) return false;
        }
        return true;
    }, 10s)) << "Escape did not close the tray menu";
}

std::string FaultTest::viewStates(const Geometry& window) const {
    const desktop::Screenshot shot;
    std::string states;
    for (const auto& points : viewPoints()) {
        std::set<char> seen;
        for (const Point& p : points) {
            const Rgb c = shot.pixel(window.x + p.x, window.y + p.y);
            seen.insert(white(c) ? 'B' : near(c, kPageColour, 12) ? 'P' : near(c, kInitialColour, 12) ? 'I' : '?');
        }
        states += seen.size() == 1 ? *seen.begin() : '?';
    }
    return states;
}

std::string FaultTest::captionStates(const Geometry& window) const {
    const desktop::Screenshot shot;
    struct Box {
        int left, right;
    };
    // 透明标签1 (its right end lies under the picture box) and 透明标签2.
    std::string states;
    for (const Box box : {Box{64, 505}, Box{861, 940}}) {
        int count = 0;
        for (int x = box.left; x < box.right; ++x) {
            for (int y = 9; y < 41; ++y) count += white(shot.pixel(window.x + x, window.y + y));
        }
        states += count == 0 ? 'B' : count > 10 ? 'T' : '?';
    }
    return states;
}

std::string FaultTest::settle(const std::function<std::string()>& states, const std::string& expected) const {
    std::string last;
    if (!desktop::waitFor([&] { return matches(last = states(), expected); }, 20s)) return last;
    // Blank can be a view that has not drawn yet: the states must hold.
    std::this_thread::sleep_for(2s);
    return states();
}

std::vector<std::vector<std::string>> FaultTest::browserCalls() const {
    std::ifstream in(temp / "browser-calls", std::ios::binary);
    std::vector<std::string> tokens;
    for (std::string token; std::getline(in, token, '\0');) tokens.push_back(token);
    std::vector<std::vector<std::string>> calls;
    for (std::size_t at = 0; at < tokens.size();) {
        const std::size_t count = std::strtoul(tokens[at].c_str(), nullptr, 10);
        std::vector<std::string> arguments;
        for (std::size_t i = 1; i <= count && at + i < tokens.size(); ++i) arguments.push_back(tokens[at + i]);
        calls.push_back(std::move(arguments));
        at += count + 1;
    }
    return calls;
}

}  // namespace fault_test
