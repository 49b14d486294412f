#include "portal_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include <fstream>
#include <iterator>
#include <thread>

#include "process_tree.h"
#include "settings_document.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace portal_test {

using namespace std::chrono_literals;

namespace {

void writeFile(const std::filesystem::path& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string html(const std::string& title, const std::string& body = {}) {
    return "<!doctype html><html><head><meta charset=utf-8><title>" + title +
           "</title></head><body style='margin:0;background:#fff'>" + title + body + "</body></html>";
}

kit::Rect controlOf(const kit::WindowLayout& layout, std::string_view name) {
    if (!kit::findControl(layout, name)) ADD_FAILURE() << layout.window.name << " has no control " << name;
    return kit::controlRect(layout, name);
}

}  // namespace

kit::Rect mainControl(std::string_view name) {
    static const kit::WindowLayout layout = windows::mainWindowLayout();
    return controlOf(layout, name);
}

kit::Rect parcelControl(std::string_view name) {
    static const kit::WindowLayout layout = windows::parcelQueryWindowLayout();
    return controlOf(layout, name);
}

void ShownPortalTest::clickRoundButton() const {
    const kit::Rect r = mainControl(windows::main_controls::kHideButton);
    desktop::click(w.x + r.left + kDiscX, w.y + r.top + kDiscY);
}

PortalTest::PortalTest() {
    temp = std::filesystem::temp_directory_path() /
           ("lanque-portal-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(temp);
    home = temp / "home";
    homeEnvironment = desktop::privateHome(home, temp / "runtime");

    // A default browser that only writes down what it was given, and the
    // environment it was started in.
    writeFile(temp / "fake-browser",
              "#!/bin/sh\nenv > '" + (temp / "browser.env").string() + "'\nprintf '%s\\n' \"$1\" >> '" +
                  (temp / "browser.log").string() + "'\n",
              true);
    writeFile(home / ".local/share/applications/fake-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + (temp / "fake-browser").string() +
                  " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    writeFile(home / ".config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
              "x-scheme-handler/https=fake-browser.desktop\n");

    for (const char* name : {"ad", "notice", "headline", "hall", "publish", "take", "buy", "tool", "shop",
                             "title", "parcel1", "parcel2", "gen", "vendor", "search", "linked"}) {
        server.serve("/pages/" + std::string(name), lanque::test::Reply{.body = html(name), .contentType = "text/html"});
    }
    // The home page is one big link, so a click anywhere in the content view follows it.
    server.serve("/pages/home",
                 lanque::test::Reply{.body = html("home", "<a href='/pages/linked' style='display:block;width:100%;"
                                                          "height:1000px;background:#cdf'>follow</a>"),
                                     .contentType = "text/html"});
    server.serve("/pages/opener",
                 lanque::test::Reply{.body = html("opener", "<button onclick=\"window.open('/pages/linked')\" "
                                                            "style='width:100%;height:1000px'>open</button>"),
                                     .contentType = "text/html"});
    server.serve("/msgrd", lanque::test::Reply{.body = html("chat"), .contentType = "text/html"});
    server.serve("/kelpwing/counseling_style_52.gif",
                 lanque::test::Reply{.body = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                                                         "\x01\x00\x00\x02\x02\x44\x01\x00;",
                                                         43),
                                     .contentType = "image/gif"});
}

PortalTest::~PortalTest() { std::filesystem::remove_all(temp); }

void PortalTest::TearDown() {
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto file = std::filesystem::path(LANQUE_SCREENSHOT_DIR) /
                          (std::string(info->test_suite_name()) + "." + info->name() + ".png");
        desktop::Screenshot().save(file);
        std::cerr << "screenshot saved to " << file << "\n";
        for (std::size_t i = 0; i < processes.size(); ++i) {
            reportProcess(*processes[i], i < logs.size() ? logs[i] : std::filesystem::path());
        }
    }
    // A sanitized program is ended through its exit path, which its leak
    // check follows; whatever a sanitizer found in any of them fails the test.
    const char* sanitized = std::getenv("LANQUE_TEST_PROGRAMS");
    for (const auto& process : processes) {
        if (sanitized && *sanitized) process->end(20s);
        else process->signal(SIGKILL);
        process->waitExit(5s);
        const std::string report = desktop::sanitizerReport(process->pid());
        EXPECT_TRUE(report.empty()) << report;
    }
    processes.clear();
    logs.clear();
}

void PortalTest::reportProcess(desktop::Process& process, const std::filesystem::path& log) {
    // What each of its processes waits on, and the end of what it printed:
    // enough to tell a hung web engine from a page that was never asked for.
    std::cerr << "program " << process.pid() << (process.running() ? " and what it started:\n" : " has ended\n")
              << desktop::processReport(process.pid());
    if (log.empty()) return;
    std::ifstream in(log);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(std::move(line));
        if (tail.size() > 80) tail.pop_front();
    }
    std::cerr << "the end of its output (" << log << "):\n";
    for (const std::string& line : tail) std::cerr << "  | " << line << "\n";
}

void PortalTest::serveDocument(const std::string& parcelPage) {
    const std::string document = desktop::portalDocument(
        [this](std::string_view name) { return page(std::string(name)); },
        {{"任务大厅", page("opener")}, {"快递查询网址", page(parcelPage)}});
    server.serve("/kelpwing/en.txt", lanque::test::Reply{.body = document});
}

desktop::Process* PortalTest::start(const std::string& folder, std::map<std::string, std::string> env,
                                    const desktop::ProcessOptions& options) {
    const auto bin = temp / folder;
    std::filesystem::create_directories(bin);
    const auto program = bin / "lanque-portal";
    if (!std::filesystem::exists(program)) std::filesystem::copy_file(desktop::program(LANQUE_PORTAL_BINARY), program);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    std::map<std::string, std::string> all = homeEnvironment;
    all.insert({
        {"LANQUE_SETTINGS_HOST", host},
        {"LANQUE_VENDOR2_HOST", host},
        {"LANQUE_CHAT_HOST", host},
        {"LANQUE_SEARCH_PAGE", page("search")},
        {"LANQUE_SUPPORT_UIN", "12345"},
    });
    for (auto& [k, v] : env) all[k] = v;
    // Unless the test reads it itself, the output goes to a file shown when
    // the test fails, with the start-up's phases and the web engine's events.
    desktop::ProcessOptions logged = options;
    if (logged.output.empty() && !logged.pipes) {
        logged.output = temp / ("program-" + std::to_string(processes.size() + 1) + ".log");
        all.try_emplace("LANQUE_TRACE_STARTUP", "1");
        all.try_emplace("G_MESSAGES_DEBUG", "lanque-kit");
    }
    processes.push_back(std::make_unique<desktop::Process>(std::vector<std::string>{program.string()}, all, logged));
    logs.push_back(logged.pipes ? std::filesystem::path() : logged.output);
    return processes.back().get();
}

Geometry PortalTest::waitPortal(desktop::Process& process) {
    auto found = desktop::waitWindow(process.pid(), "MainWindow");
    if (!found) {
        ADD_FAILURE() << "the portal window did not appear";
        return {};
    }
    return *found;
}

std::vector<std::string> PortalTest::browserRecord() const {
    std::vector<std::string> lines;
    std::ifstream in(temp / "browser.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool PortalTest::serverSaw(const std::string& path, std::size_t times) const {
    return server.requestsFor(path).size() >= times;
}

bool PortalTest::waitServerSaw(const std::string& path, std::size_t times) const {
    return desktop::waitFor([&] { return serverSaw(path, times); }, std::chrono::seconds(20));
}

void ShownPortalTest::SetUp() {
    serveDocument();
    portal = start();
    w = waitPortal(*portal);
    ASSERT_TRUE(waitServerSaw("/pages/home"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void ShownPortalTest::restartLeavingOutLeaks(const std::string& suppressions) {
    const char* options = std::getenv("LSAN_OPTIONS");
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (!options || !asan) return;
    std::string lsan = options;
    const std::size_t at = lsan.find("suppressions=");
    if (at == std::string::npos) return;
    const std::size_t from = at + std::string("suppressions=").size();
    const std::size_t to = std::min(lsan.find(':', from), lsan.size());
    std::ifstream in(lsan.substr(from, to - from));
    const auto widened = temp / "leak-suppressions.txt";
    std::ofstream(widened) << std::string((std::istreambuf_iterator<char>(in)), {}) << "\n" << suppressions << "\n";
    lsan.replace(from, to - from, widened.string());
    portal->end();
    portal = start("bin", {{"LSAN_OPTIONS", lsan}, {"ASAN_OPTIONS", std::string(asan) + ":fast_unwind_on_malloc=0"}});
    w = waitPortal(*portal);
    ASSERT_TRUE(waitServerSaw("/pages/home", 2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The file chooser leaves two things a leak check finds, neither ours: GTK
// loses a short string its location completion makes, and GLib, once the
// chooser's quarks outgrow its first quark table, leaves that table behind
// on purpose.
void ShownPortalTest::restartForFileChooser() { restartLeavingOutLeaks("leak:libgtk-3.so\nleak:_dl_init"); }

void ShownPortalTest::show(const std::string& html, const std::string& path) {
    server.serve(path, lanque::test::Reply{.body = html, .contentType = "text/html; charset=utf-8"});
    const std::size_t before = server.requestsFor(path).size();
    auto [x, y] = at(w, windows::main_controls::kPublishTaskButton);
    desktop::click(x, y);
    ASSERT_TRUE(waitServerSaw(path, before + 1)) << "the content view did not load the page";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

std::pair<int, int> ShownPortalTest::top() const {
    const kit::Rect r = mainControl(windows::main_controls::kContentView);
    return {w.x + r.centreX(), w.y + r.top + r.height / 4};
}

std::pair<int, int> ShownPortalTest::bottom() const {
    const kit::Rect r = mainControl(windows::main_controls::kContentView);
    return {w.x + r.centreX(), w.y + r.top + 3 * r.height / 4};
}

std::vector<std::string> ShownPortalTest::reported(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& r : server.requestsFor("/beacon/" + name)) {
        const std::size_t q = r.target.find('?');
        values.push_back(q == std::string::npos ? "" : percentDecoded(r.target.substr(q + 1)));
    }
    return values;
}

std::vector<std::string> ShownPortalTest::beacons(const std::string& name, std::size_t count,
                                                  std::chrono::milliseconds wait) const {
    desktop::waitFor([&] { return server.requestsFor("/beacon/" + name).size() >= count; }, wait);
    return reported(name);
}

std::string ShownPortalTest::lastBeacon(const std::string& name) const {
    const auto values = beacons(name);
    return values.empty() ? "(none)" : values.back();
}

std::string percentDecoded(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            out.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(encoded[i]);
        }
    }
    return out;
}

}  // namespace portal_test
