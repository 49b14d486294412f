// What the portal's pages ask of their host, one small page a case, shown in
// the content view through "发布任务" (the fixture's document sends it to
// /pages/publish). Pages report what they saw by asking the server for
// /beacon/<name>?<value>.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

// Fills the page with two targets, top half and bottom half, and the beacon helper.
std::string suitePage(const std::string& body, const std::string& script = "") {
    return "<!doctype html><html><head><meta charset='utf-8'><style>"
           "body{margin:0} .top,.bottom{position:fixed;left:0;width:100%;height:50%;box-sizing:border-box;"
           "font-size:20px} .top{top:0;background:#cdf} .bottom{top:50%;background:#fdc}</style><script>"
           PAGE_BEACON_SCRIPT
           "addEventListener('pagehide', function(){ navigator.sendBeacon('/beacon/left'); });" +
           script + "</script></head><body>" + body + "</body></html>";
}

class Pages : public ShownPortalTest {
protected:
    void SetUp() override {
        // The desktop's applications for mail, chat and phone links: each
        // writes down what it was given.
        writeScript(temp / "fake-handler", temp / "handler.log");
        writeText(home / ".local/share/applications/fake-handler.desktop",
                  "[Desktop Entry]\nType=Application\nName=Fake Handler\nExec=" + (temp / "fake-handler").string() +
                      " %u\nMimeType=x-scheme-handler/mailto;x-scheme-handler/tencent;x-scheme-handler/tel;"
                      "x-scheme-handler/lanquelaunch;x-scheme-handler/ms-settings;\n");
        std::ofstream(home / ".config/mimeapps.list", std::ios::app)
            << "x-scheme-handler/mailto=fake-handler.desktop\nx-scheme-handler/tencent=fake-handler.desktop\n"
               "x-scheme-handler/tel=fake-handler.desktop\nx-scheme-handler/lanquelaunch=fake-handler.desktop\n"
               "x-scheme-handler/ms-settings=fake-handler.desktop\n";
        ShownPortalTest::SetUp();
    }

    static void writeText(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    static void writeScript(const std::filesystem::path& file, const std::filesystem::path& log) {
        writeText(file, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    void clickTop() const { desktop::click(top().first, top().second); }
    void clickBottom() const { desktop::click(bottom().first, bottom().second); }

    std::vector<std::string> handlerRecord() const {
        std::vector<std::string> lines;
        std::ifstream in(temp / "handler.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<desktop::Geometry> windowsWithRole(const std::string& role) const {
        return desktop::windows(portal->pid(), role);
    }
    std::vector<desktop::Geometry> questions() const { return windowsWithRole("hand-over-question"); }
};

TEST_F(Pages, LinksToOtherProgramsGoToTheirApplicationAndThePageStays) {
    struct Row {
        const char* name;
        std::string body, script;
        const char* handed;  // what the desktop's application gets; null: nothing
    };
    const Row rows[] = {
        {"mail link", "<a class=top href='mailto:support@example.test?subject=hi'>mail</a>", "",
         "mailto:support@example.test?subject=hi"},
        {"chat link by script",
         "<button class=top onclick=\"location.href='tencent://message/?uin=12345&Site=qq'\">chat</button>", "",
         "tencent://message/?uin=12345&Site=qq"},
        {"phone link", "<a class=top href='tel:10086'>call</a>", "", "tel:10086"},
        {"local file", "<a class=top href='file:///etc/passwd'>file</a>", "", nullptr},
        {"settings link", "<a class=top href='ms-settings:privacy'>settings</a>", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t handedBefore = handlerRecord().size();
        show(suitePage(row.body, row.script));
        const std::size_t leftBefore = server.requestsFor("/beacon/left").size();
        clickTop();
        if (row.handed) {
            EXPECT_TRUE(desktop::waitFor([&] { return handlerRecord().size() > handedBefore; }, 10s))
                << "the desktop's application was not asked";
            if (handlerRecord().size() > handedBefore) {
                EXPECT_EQ(handlerRecord().back(), row.handed);
            }
        } else {
            std::this_thread::sleep_for(1500ms);
            EXPECT_EQ(handlerRecord().size(), handedBefore) << "a refused address was handed over";
        }
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(questions().empty()) << "a click was asked about";
        EXPECT_EQ(server.requestsFor("/beacon/left").size(), leftBefore) << "the page was replaced";
    }
    EXPECT_TRUE(portal->running());
}

// A chat service's launcher page: loaded, it sends itself on to the chat
// program's scheme by script, with no click. The user is asked first.
TEST_F(Pages, APagesOwnLinkToAnotherProgramIsAskedAboutFirst) {
    struct Row {
        const char* name;
        const char* address;  // where the page sends itself
        bool asked;
        const char* answer;  // key pressed in the question
        bool handed;
    };
    const Row rows[] = {
        {"launcher, opened", "lanquelaunch://chat/?uin=12345", true, "Return", true},
        {"launcher, cancelled", "lanquelaunch://chat/?uin=666", true, "Escape", false},
        // Nothing to ask about: no program has the scheme, or it is one
        // that starts the system's own tools.
        {"unregistered scheme", "lanquenobody://chat/?uin=1", false, nullptr, false},
        {"system tool", "ms-settings:privacy", false, nullptr, false},
    };
    bool shot = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t handedBefore = handlerRecord().size();
        show(suitePage("<div class=top>正在打开…</div>",
                       std::string("addEventListener('load', function(){ setTimeout(function(){ location.href = '") +
                           row.address + "'; }, 100); });"));
        const std::size_t leftBefore = server.requestsFor("/beacon/left").size();
        const bool asked = desktop::waitFor([&] { return !questions().empty(); }, row.asked ? 10s : 2s);
        EXPECT_EQ(asked, row.asked);
        if (asked) {
            EXPECT_EQ(questions().size(), 1u);
            EXPECT_FALSE(desktop::windowsNamed("打开其他程序").empty()) << "the question has another title";
            // Owned by the portal window, above it.
            const std::string owner = desktop::capture("xprop -id " + std::to_string(questions().front().id) +
                                                       " WM_TRANSIENT_FOR");
            char ownerId[32];
            std::snprintf(ownerId, sizeof ownerId, "0x%lx", w.id);
            EXPECT_NE(owner.find(ownerId), std::string::npos) << owner;
            if (!shot) {
                desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "hand-over-question.png");
                shot = true;
            }
            std::this_thread::sleep_for(300ms);
            desktop::key(row.answer);
            EXPECT_TRUE(desktop::waitFor([&] { return questions().empty(); }, 5s)) << "the question stayed";
        }
        if (row.handed) {
            EXPECT_TRUE(desktop::waitFor([&] { return handlerRecord().size() > handedBefore; }, 10s))
                << "the desktop's application was not asked";
            if (handlerRecord().size() > handedBefore) {
                EXPECT_EQ(handlerRecord().back(), row.address);
            }
        } else {
            std::this_thread::sleep_for(1500ms);
            EXPECT_EQ(handlerRecord().size(), handedBefore) << "handed over without the user's yes";
        }
        EXPECT_EQ(server.requestsFor("/beacon/left").size(), leftBefore) << "the page was replaced";
    }
    EXPECT_TRUE(portal->running());
}

TEST_F(Pages, FilesThePageOffersAreSavedWholeUnderNumberedNames) {
    std::string zip = "PK\x03\x04";
    for (int i = 0; zip.size() < 300000; ++i) zip += std::string(1, static_cast<char>(i * 7)) + "zip";
    const std::string sheet = "单号,状态\n1,已发货\n";
    server.serve("/files/report.zip", lanque::test::Reply{.body = zip, .contentType = "application/zip"});
    server.serve("/files/sheet", lanque::test::Reply{.body = sheet, .contentType = "text/plain; charset=utf-8",
                                                     .headers = {{"Content-Disposition",
                                                                  "attachment; filename*=UTF-8''%E5%8D%95%E5%8F%B7.csv"}}});
    server.closeMidBody("/files/cut.zip", "PK\x03\x04 only the start", 100000);
    const auto folder = home / "Downloads";
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    auto saved = [&](const char* name, const std::string& bytes) {
        return desktop::waitFor([&] { return read(folder / name) == bytes; }, 15s);
    };

    show(suitePage("<a class=top href='/files/report.zip'>zip</a><a class=bottom href='/files/sheet'>sheet</a>"));
    clickTop();
    EXPECT_TRUE(saved("report.zip", zip)) << "an unshown type was not saved whole";
    EXPECT_TRUE(desktop::waitFor([&] { return !desktop::windowsNamed("已下载：report.zip").empty(); }, 10s))
        << "no notice that it was saved";
    desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "download-notice.png");
    clickTop();
    EXPECT_TRUE(saved("report (1).zip", zip)) << "the second copy did not get a numbered name";
    EXPECT_TRUE(read(folder / "report.zip") == zip) << "the first copy was overwritten";
    clickBottom();
    EXPECT_TRUE(saved("单号.csv", sheet)) << "an attachment was not saved under its offered name";
    EXPECT_EQ(server.requestsFor("/beacon/left").size(), 0u) << "a download replaced the page";

    show(suitePage("<a class=top href='/files/cut.zip'>cut</a>"));
    clickTop();
    EXPECT_TRUE(desktop::waitFor([&] { return !desktop::windowsNamed("下载失败：cut.zip").empty(); }, 20s))
        << "no notice that the download failed";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.zip")) << "a part is left looking like the whole file";
    EXPECT_TRUE(portal->running());
}

TEST_F(Pages, DialogsAnswerThePagesScript) {
    struct Row {
        const char* name;
        const char* call;  // its answer is reported
        std::vector<std::string> keys;
        std::string typed;
        const char* answer;
    };
    const Row rows[] = {
        {"alert", "alert('提示') === undefined", {"Return"}, "", "true"},
        {"confirm accepted", "confirm('继续吗？')", {"Return"}, "", "true"},
        {"confirm refused", "confirm('继续吗？')", {"Escape"}, "", "false"},
        {"prompt", "prompt('单号', '')", {"Return"}, "SF1234", "SF1234"},
        {"prompt cancelled", "prompt('单号', 'x')", {"Escape"}, "", "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = server.requestsFor("/beacon/answer").size();
        show(suitePage(std::string("<button class=top onclick=\"beacon('answer', ") + row.call + ")\">ask</button>"));
        clickTop();
        std::this_thread::sleep_for(800ms);
        EXPECT_EQ(server.requestsFor("/beacon/answer").size(), before) << "the script did not wait for the answer";
        if (!row.typed.empty()) desktop::type(row.typed);
        if (std::string_view(row.name) == "prompt")
            desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "page-prompt.png");
        for (const std::string& k : row.keys) desktop::key(k);
        const auto answers = beacons("answer", before + 1);
        EXPECT_EQ(answers.size(), before + 1);
        if (answers.size() > before) {
            EXPECT_EQ(answers.back(), row.answer);
        }
    }
}

TEST_F(Pages, APagesQuestionBeforeLeavingIsAsked) {
    show(suitePage("<div class=top>form with unsaved input</div>",
              "addEventListener('beforeunload', function(e){ e.preventDefault(); e.returnValue = ''; });"));
    clickTop();  // the question is only asked of a page the user has used
    auto [tx, ty] = at(w, kTakeTaskButton);
    desktop::click(tx, ty);
    std::this_thread::sleep_for(1s);
    desktop::key("Escape");  // stay
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(serverSaw("/pages/take")) << "left without asking";
    desktop::click(tx, ty);
    std::this_thread::sleep_for(1s);
    desktop::key("Return");  // leave
    EXPECT_TRUE(waitServerSaw("/pages/take")) << "could not leave after answering";
}

TEST_F(Pages, PopUpsAreWindowsOfOursNamedReusedAndClosedByTheirPage) {
    server.serve("/pages/popup",
                 lanque::test::Reply{.body = suitePage("<div class=top>popup</div>",
                                                  "beacon('opener', window.opener !== null);"
                                                  "if (location.search == '?close') setTimeout(function(){ "
                                                  "window.close(); }, 300);"),
                                     .contentType = "text/html; charset=utf-8"});
    // At a place of its own, clear of the content view it is opened from again.
    show(suitePage("<button class=top onclick=\"window.open('/pages/popup', 'lanque-named', "
              "'left=10,top=10,width=400,height=300')\">open</button>"
              "<button class=bottom onclick=\"window.open('/pages/popup?close', 'lanque-named')\">close</button>"));
    clickTop();
    EXPECT_EQ(lastBeacon("opener"), "true") << "the pop-up does not see its opener";
    EXPECT_TRUE(desktop::waitFor([&] { return windowsWithRole("web-popup").size() == 1; }, 10s));
    // A second open of the same name goes to the same window.
    auto [x, y] = top();
    desktop::click(x, y);
    EXPECT_EQ(beacons("opener", 2).size(), 2u);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(windowsWithRole("web-popup").size(), 1u) << "a named window was opened twice";
    // The page in it closes it.
    clickBottom();
    EXPECT_TRUE(desktop::waitFor([&] { return windowsWithRole("web-popup").empty(); }, 10s))
        << "window.close() left the pop-up open";
    EXPECT_TRUE(portalShown());
}

TEST_F(Pages, APageOfThePortalCannotCloseThePortal) {
    show(suitePage("<button class=top onclick=\"window.close(); setTimeout(function(){ beacon('after', 1); }, 300)\">"
              "close</button>"));
    clickTop();
    EXPECT_EQ(lastBeacon("after"), "1") << "the page did not live on";
    EXPECT_TRUE(portalShown());
    EXPECT_TRUE(portal->running());
}

TEST_F(Pages, AChosenFileReachesTheServerWhole) {
    restartForFileChooser();
    std::string proof;
    for (int i = 0; proof.size() < 200000; ++i) proof += "截图 line " + std::to_string(i) + "\n";
    const auto file = temp / "proof.txt";
    std::ofstream(file, std::ios::binary) << proof;
    server.serve("/upload", lanque::test::Reply{.body = "ok"});
    show(suitePage("<form method=post action='/upload' enctype='multipart/form-data'>"
              "<input class=top type=file name=proof accept='.txt,.png' onchange='this.form.submit()'></form>"));
    const auto windowsBefore = desktop::windows(portal->pid()).size();
    clickTop();
    ASSERT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid()).size() > windowsBefore; }, 10s))
        << "no file chooser";
    std::this_thread::sleep_for(700ms);
    desktop::key("ctrl+l");
    desktop::type(file.string());
    // A slow chooser may still be completing the typed path when Return
    // comes, and take it for the completion: once more while it is open.
    std::this_thread::sleep_for(700ms);
    desktop::key("Return");
    const auto chooserClosed = [&] { return desktop::windows(portal->pid()).size() <= windowsBefore; };
    if (!desktop::waitFor(chooserClosed, 5s)) desktop::key("Return");
    ASSERT_TRUE(waitServerSaw("/upload")) << "the form was not sent";
    const auto upload = server.requestsFor("/upload").back();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_NE(upload.body.find("filename=\"proof.txt\""), std::string::npos);
    EXPECT_NE(upload.body.find(proof), std::string::npos) << "the file did not arrive whole";
}

TEST_F(Pages, LoginsLastAcrossRuns) {
    const std::string login = suitePage(
        "<div class=top>login</div>",
        "if (document.cookie.indexOf('login=') >= 0) {"
        "  beacon('found', document.cookie + '|' + localStorage.getItem('login'));"
        "} else {"
        "  document.cookie = 'login=abc; max-age=86400; path=/';"
        "  localStorage.setItem('login', 'xyz'); beacon('set', 1);"
        "}");
    show(login);
    ASSERT_EQ(lastBeacon("set"), "1");
    std::this_thread::sleep_for(2s);  // the engine writes its stores a little later
    portal->end();
    ASSERT_FALSE(portal->running());

    portal = start();
    w = waitPortal(*portal);
    ASSERT_TRUE(waitServerSaw("/pages/home", 2));
    std::this_thread::sleep_for(1s);
    show(login);
    EXPECT_EQ(lastBeacon("found"), "login=abc|xyz");
}

TEST_F(Pages, AuthenticationIsAskedForAndPermissionsAreDeniedQuietly) {
    server.serve("/pages/guarded", [](const lanque::test::RecordedRequest& r) {
        if (r.header("Authorization").empty())
            return lanque::test::Reply{.body = "who?", .status = 401,
                                       .headers = {{"WWW-Authenticate", "Basic realm=\"portal\""}}};
        return lanque::test::Reply{.body = suitePage("<div class=top>in</div>", "beacon('in', 1);"),
                                   .contentType = "text/html; charset=utf-8"};
    });
    show(suitePage("<a class=top href='/pages/guarded'>guarded</a>"));
    clickTop();
    std::this_thread::sleep_for(1500ms);
    desktop::type("seller");
    desktop::key("Tab");
    desktop::type("s3cret");
    desktop::key("Return");
    EXPECT_EQ(lastBeacon("in"), "1") << "no way to log in";
    const auto asked = server.requestsFor("/pages/guarded");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().header("Authorization"), "Basic c2VsbGVyOnMzY3JldA==");

    const auto windowsBefore = desktop::windows(portal->pid()).size();
    show(suitePage("<button class=top onclick='ask()'>ask</button>",
              "function ask() {"
              "  Notification.requestPermission().then(function(p){ beacon('notifications', p); });"
              "  navigator.geolocation.getCurrentPosition(function(){ beacon('location', 'granted'); },"
              "    function(e){ beacon('location', e.code == e.PERMISSION_DENIED ? 'denied' : 'failed'); });"
              "  navigator.mediaDevices.getUserMedia({video: true, audio: true})"
              "    .then(function(){ beacon('camera', 'granted'); }, function(e){ beacon('camera', e.name); });"
              "  navigator.clipboard.readText()"
              "    .then(function(){ beacon('clipboard', 'granted'); }, function(e){ beacon('clipboard', e.name); });"
              "}"));
    clickTop();
    EXPECT_EQ(lastBeacon("notifications"), "denied");
    EXPECT_EQ(lastBeacon("location"), "denied");
    EXPECT_NE(lastBeacon("camera"), "granted");
    EXPECT_NE(lastBeacon("clipboard"), "granted");
    EXPECT_EQ(desktop::windows(portal->pid()).size(), windowsBefore) << "a permission asked through a window";
}

TEST_F(Pages, AnUntrustedCertificateIsNeverAcceptedSilently) {
    // A loopback HTTPS server with a certificate made now, which nothing trusts.
    const auto key = temp / "key.pem", cert = temp / "cert.pem", log = temp / "https.log";
    desktop::capture("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key.string() +
                     "' -out '" + cert.string() + "' 2>/dev/null");
    ASSERT_TRUE(std::filesystem::exists(cert));
    writeText(temp / "https.py",
              "import http.server, ssl, sys\n"
              "server = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
              "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
              "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
              "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
              "print(server.server_address[1], flush=True)\n"
              "server.serve_forever()\n");
    desktop::Process https({"/usr/bin/python3", (temp / "https.py").string(), cert.string(), key.string()}, {},
                           {.output = log});
    std::string port;
    desktop::waitFor([&] {
        std::ifstream in(log);
        std::getline(in, port);
        return !port.empty();
    }, 10s);
    ASSERT_FALSE(port.empty()) << "the HTTPS server did not start";

    show(suitePage("<a class=top href='https://127.0.0.1:" + port + "/secret'>pay</a>"));
    const std::size_t left = server.requestsFor("/beacon/left").size();
    clickTop();
    // The engine's error page, which names the certificate, takes the page's place.
    EXPECT_TRUE(desktop::waitFor([&] { return server.requestsFor("/beacon/left").size() > left; }, 10s))
        << "no error page";
    std::this_thread::sleep_for(1s);
    desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "untrusted-certificate.png");
    std::ifstream in(log);
    const std::string served((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(served.find("GET /secret"), std::string::npos) << "the page was fetched over an untrusted connection";
    EXPECT_TRUE(portal->running());
    https.signal(SIGTERM);
}

TEST_F(Pages, KeysWorkInPages) {
    show(suitePage("<input id=a class=top value='copy me'><input id=b class=bottom"
                   " onkeydown=\"if (event.key == 'Enter') beacon('text', a.value + '|' + b.value)\">"));
    clickTop();
    desktop::key("ctrl+a");
    desktop::key("ctrl+c");
    clickBottom();
    desktop::key("ctrl+v");
    desktop::type("岚鹊");
    desktop::key("Return");
    EXPECT_EQ(lastBeacon("text"), "copy me|copy me岚鹊");

    // F5 reloads the view that has the keyboard.
    const std::size_t before = server.requestsFor("/pages/publish").size();
    clickTop();
    desktop::key("F5");
    EXPECT_TRUE(waitServerSaw("/pages/publish", before + 1)) << "F5 did not reload the page";
}

}  // namespace
}  // namespace portal_test
