// Settings documents that do not arrive, arrive in part, arrive from the
// wrong place, or arrive meant to hurt: the window still comes, nothing is
// reported, and what did arrive is used as far as it goes.
#include <filesystem>
#include <fstream>
#include <thread>

#include "fault_fixture.h"
#include "windows/main_window.h"

namespace fault_test {
namespace {

using lanque::test::Reply;

// What a row's own check receives. The stage is held by reference, for the server's record of
// requests, and the window's x and y turn offsets within the portal into places on the screen.
struct Outcome {
    const Stage& stage;
    Geometry window;
};

using Calls = std::vector<std::vector<std::string>>;

// One case as data. The rows name these fields in designated initializers, which C++ accepts only
// in declaration order, so moving a field means moving it in the rows too. The fields with a
// default may be left out, and an empty function skips its part of the test.
struct DocumentRow {
    std::string name;
    std::function<void(Stage&)> arrange;
    std::string views;     // viewStates() letters, '?' for either
    std::string captions;  // captionStates() letters
    std::vector<std::string> seen = {};    // paths the server must see
    std::vector<std::string> unseen = {};  // and must not
    // When set, 单号工具, 淘宝小号 and the right caption (whose 标题3网址 is
    // always a good address) are clicked and the browser's calls checked.
    std::function<void(const Stage&, const Calls&)> browser = {};
    // Runs after the browser part and before the memory reading, so the peak covers its work as
    // well.
    std::function<void(const Outcome&)> check = {};
};

// GoogleTest finds this through the argument's namespace and prints the row's name in a failure.
// Without it a row would be dumped as raw bytes, so it has to stay in the same namespace as
// DocumentRow.
void PrintTo(const DocumentRow& row, std::ostream* out) { *out << row.name; }

class DocumentFaults : public FaultTest, public ::testing::WithParamInterface<DocumentRow> {};

// The order matters: arrange, start, wait for the window, then wait for the wanted requests and
// for the screen to settle before looking for unwanted requests. Memory and health come last, when
// the row has done all it can to the program.
TEST_P(DocumentFaults, TheWindowComesAndWhatArrivedIsUsed) {
    const DocumentRow& row = GetParam();
    // The row's environment and routes must be in place before the process starts; a change to the
    // environment afterwards would not reach it.
    row.arrange(stage);
    desktop::Process* portal = startStaged();
    const Geometry w = waitPortal(*portal);
    ASSERT_NE(w.id, 0);

    // These are waited for, since a page may be asked for some time after the window shows.
    for (const std::string& path : row.seen) EXPECT_TRUE(waitServerSaw(path)) << "the server never saw " << path;
    // What settle returns is compared once more, so that a failure prints both the letters seen
    // and the letters wanted.
    const std::string views = settle([&] { return viewStates(w); }, row.views);
    EXPECT_TRUE(matches(views, row.views)) << "web views show " << views << ", expected " << row.views;
    const std::string captions = settle([&] { return captionStates(w); }, row.captions);
    EXPECT_TRUE(matches(captions, row.captions)) << "captions " << captions << ", expected " << row.captions;
    // Checked once and without waiting, which is why it stands after the views and captions have
    // settled: a stray request has had that long to reach the server.
    for (const std::string& path : row.unseen) EXPECT_FALSE(serverSaw(path)) << "the server saw " << path;
    EXPECT_TRUE(std::filesystem::exists(home / "Desktop" / "岚鹊淘宝互刷软件.desktop"))
        << "the start-up did not run to its end (no shortcut)";

    if (row.browser) {
        // The two buttons carry the row's own addresses and are clicked first. The right caption
        // follows as the control.
        for (std::string_view button :
             {windows::main_controls::kTrackingToolButton, windows::main_controls::kShopAccountsButton}) {
            auto [x, y] = portal_test::at(w, button);
            desktop::click(x, y);
        }
        auto [x, y] = portal_test::at(w, windows::main_controls::kTitleLink);
        desktop::click(x, y);
        const std::string control = stage.page("title");
        // The control's arrival proves that clicks do reach the recording browser. Without it, a
        // row expecting that nothing was opened would also pass if clicking did not work.
        EXPECT_TRUE(desktop::waitFor([&] {
            for (const auto& call : browserCalls()) {
                // The call must consist of exactly one argument equal to the address, so an
                // address split in two does not count.
                if (call == std::vector<std::string>{control}) return true;
            }
            return false;
        }, 15s)) << "the browser never got the right caption's address";
        // The calls may be recorded in another order than the clicks, so one from an earlier
        // button gets another second to turn up before the row judges the list.
        std::this_thread::sleep_for(1s);
        row.browser(stage, browserCalls());
        // Nothing a page or a command did opened a window of ours (an alert).
        for (const Geometry& g : desktop::windows(portal->pid())) {
            // Windows are told apart by size alone: 998x636 is the portal and up to 64x64 a tray
            // icon. A 300x120 alert would be neither and fails the row. A change to the portal's
            // size has to be repeated here.
            const bool portalWindow = g.width == 998 && g.height == 636;
            const bool trayIcon = g.width <= 64 && g.height <= 64;
            EXPECT_TRUE(portalWindow || trayIcon) << "an unexpected " << g.width << "x" << g.height << " window";
        }
    }
    if (row.check) row.check({stage, w});

    // VmHWM is the highest resident size the kernel has seen for the process, so a large buffer
    // that was freed long ago still counts. The test against zero keeps an absent reading from
    // passing as a small one.
    const long peak = statusKiB(portal->pid(), "VmHWM");
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBoundKiB) << "peak resident memory in KiB";
    expectHealthy(*portal, w);
}

// The values before the cut are whole; 公告网址's end marker is cut off.
std::string partialDocument(const Stage& s) {
    // Three whole entries, then a name, an opening bracket and an address with nothing to close
    // it. Rows built on this expect PPBB and TB: two pages and the left caption from the whole
    // entries, nothing from the cut one, and no request for the notice page.
    return desktop::documentEntry("广告网址", s.page("ad")) + desktop::documentEntry("网页网址", s.page("home")) +
           desktop::documentEntry("标题文字1", base::utf8ToCp936("岚鹊任务平台")) + base::utf8ToCp936("公告网址[") + s.page("notice");
}

// Starts with the bracket that partialDocument lacks, so the two together close 公告网址 and add the
// right caption. If the program did wait for this part, the notice page would be requested and the
// row would fail.
std::string restOfPartialDocument() { return base::utf8ToCp936("]公告网址\r\n标题文字3[联系客服]标题文字3\r\n"); }

// Failures of the transfer itself. The rows show how the letters are ordered: 广告网址 is the first
// view and 网页网址 the second, and 标题文字1 is the left caption and 标题文字3 the right one. An entry that
// did not arrive leaves its letter at B.
std::vector<DocumentRow> networkRows() {
    return {
        {.name = "refused_connection",
         .arrange = [](Stage& s) { s.env["LANQUE_SETTINGS_HOST"] = "127.0.0.1:" + std::to_string(closedPort()); },
         .views = "BBBB", .captions = "BB"},
        {.name = "unknown_host",
         .arrange = [](Stage& s) { s.env["LANQUE_SETTINGS_HOST"] = "nonexistent.invalid"; },
         .views = "BBBB", .captions = "BB"},
        {.name = "no_route",
         .arrange = [](Stage& s) {
             // The address lies in a block reserved for documentation, so no real host should
             // answer there. The short connect timeout keeps the row from waiting as long as the
             // system would.
             s.env["LANQUE_SETTINGS_HOST"] = "192.0.2.1:80";
             s.env["LANQUE_CONNECT_TIMEOUT"] = "2";
         },
         .views = "BBBB", .captions = "BB"},
        {.name = "stalled_before_the_body",
         .arrange = [](Stage& s) {
             // Nothing of the body comes before the pause, and the pause of ten minutes far
             // outlasts the stall timeout of 2. The whole document is held back behind it, so a
             // request for the home page would show that the program had waited for it.
             s.server.stall("/kelpwing/en.txt", "", s.fullDocument(), 10min);
             s.env["LANQUE_STALL_TIMEOUT"] = "2";
         },
         .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}, .unseen = {"/pages/home"}},
        {.name = "stalled_mid_body",
         .arrange = [](Stage& s) {
             // The same pause, but after part of the body: giving up on the transfer must not
             // throw away the entries already received.
             s.server.stall("/kelpwing/en.txt", partialDocument(s), restOfPartialDocument(), 10min);
             s.env["LANQUE_STALL_TIMEOUT"] = "2";
         },
         .views = "PPBB", .captions = "TB", .seen = {"/pages/ad", "/pages/home"}, .unseen = {"/pages/notice"}},
        {.name = "closed_mid_body",
         .arrange = [](Stage& s) {
             const std::string partial = partialDocument(s);
             // Announces four times the bytes it sends and then closes, so 200 bytes would be
             // announced as 800. The program sees a broken transfer, not a short but complete
             // document.
             s.server.closeMidBody("/kelpwing/en.txt", partial, partial.size() * 4);
         },
         .views = "PPBB", .captions = "TB", .seen = {"/pages/ad", "/pages/home"}, .unseen = {"/pages/notice"}},
        {.name = "announced_300_mib_body",
         .arrange = [](Stage& s) {
             // The default cap: the announced size alone must not take memory.
             s.server.closeMidBody("/kelpwing/en.txt", partialDocument(s), std::size_t{300} << 20);
         },
         .views = "PPBB", .captions = "TB", .seen = {"/pages/ad", "/pages/home"}, .unseen = {"/pages/notice"}},
        {.name = "redirect_loop",
         .arrange = [](Stage& s) {
             // Three addresses in a ring: the document leads to a, a to b, and b back to the
             // document. The second step is given as a full address and the others as bare paths,
             // so both forms have to be followed.
             s.server.redirect("/kelpwing/en.txt", "/loop/a");
             s.server.redirect("/loop/a", s.server.url("/loop/b"));
             s.server.redirect("/loop/b", "/kelpwing/en.txt");
         },
         .views = "BBBB", .captions = "BB",
         .check = [](const Outcome& o) {
             // The document is asked for once per lap of three redirects. Two requests therefore
             // mean that the ring was followed round, and a tenth comes after 27 redirects. A
             // limit of 20 redirects, for example, gives requests after 0, 3, 6 and so on up to
             // 18, which is seven.
             const std::size_t asked = o.stage.server.requestsFor("/kelpwing/en.txt").size();
             EXPECT_GE(asked, 2u) << "the redirects were not followed at all";
             EXPECT_LE(asked, 10u) << "the loop was followed too long";
         }},
        {.name = "redirect_to_a_local_file",
         .arrange = [](Stage& s) {
             // Were it followed, this document would send the views to the server.
             std::ofstream(s.temp / "local.txt", std::ios::binary) << s.fullDocument();
             s.server.redirect("/kelpwing/en.txt", "file://" + (s.temp / "local.txt").string());
         },
         .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}, .unseen = {"/pages/home", "/pages/ad"}},
        {.name = "redirect_to_etc_passwd",
         .arrange = [](Stage& s) { s.server.redirect("/kelpwing/en.txt", "file:///etc/passwd"); },
         .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}},
        {.name = "redirect_to_ftp",
         .arrange = [](Stage& s) {
             s.server.redirect("/kelpwing/en.txt", "ftp://127.0.0.1:" + std::to_string(s.server.port()) + "/en.txt");
         },
         .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}},
        {.name = "not_found_page",  // the server has no route for it
         .arrange = [](Stage&) {}, .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}},
        {.name = "server_error_page",
         .arrange = [](Stage& s) {
             // The page holds none of the document's keys, so nothing is found in it and
             // everything stays blank. The next row sends the same status with a full document and
             // expects all of it to be used.
             s.server.serve("/kelpwing/en.txt",
                            Reply{.body = "<html><body><h1>500 Internal Server Error</h1></body></html>",
                                  .status = 500, .contentType = "text/html"});
         },
         .views = "BBBB", .captions = "BB", .seen = {"/kelpwing/en.txt"}},
        {.name = "error_page_holding_keys",  // the status is not looked at
         .arrange = [](Stage& s) {
             s.server.serve("/kelpwing/en.txt", Reply{.body = s.fullDocument(), .status = 500});
         },
         .views = "PPPP", .captions = "TT", .seen = {"/pages/ad", "/pages/home"}},
        {.name = "body_over_the_cap",
         .arrange = [](Stage& s) {
             // 40 MiB with the cap at 8: a key past 8 MiB never arrives.
             std::string body = desktop::documentEntry("网页网址", s.page("home")) + desktop::documentEntry("标题文字1", base::utf8ToCp936("岚鹊"));
             // Pads with spaces so that the 广告网址 entry starts at 9 MiB, one past the cap, while
             // the two entries before it lie at the very start. The second resize brings the body
             // to 40 MiB, so most of it has to be left unread or dropped.
             body.resize(std::size_t{9} << 20, ' ');
             body += desktop::documentEntry("广告网址", s.page("ad"));
             body.resize(std::size_t{40} << 20, ' ');
             s.serveDocument(body);
             // The cap is given in bytes: 8 << 20 is 8388608.
             s.env["LANQUE_BODY_CAP"] = std::to_string(std::size_t{8} << 20);
         },
         .views = "BPBB", .captions = "TB", .seen = {"/pages/home"}, .unseen = {"/pages/ad"}},
    };
}

// The row's name becomes part of the test's name, so it must be unique within the list and hold
// nothing but ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Network, DocumentFaults, ::testing::ValuesIn(networkRows()),
                         [](const auto& info) { return info.param.name; });

// The same hostile value for every page and browser command.
std::function<void(Stage&)> everyAddress(const std::function<std::string(const Stage&)>& value) {
    // The function is captured by copy because the lambda runs later, in the test, when the
    // argument passed in here may be gone.
    return [value](Stage& s) {
        const std::string v = value(s);
        std::map<std::string, std::string> replaced;
        for (const char* key : {"广告网址", "公告网址", "标题公告", "网页网址", "任务大厅", "发布任务", "接手任务",
                                "购买碎银", "单号工具", "淘宝小号"}) {
            // 标题3网址 is left out of the list on purpose: the right caption has to keep a good
            // address to serve as the control.
            replaced[key] = v;
        }
        s.serveDocument(s.fullDocument(replaced));
    };
}

void browserGotOnlyTheCaption(const Stage& s, const Calls& calls) {
    // The whole list is compared, so the caption's address must be the one call and its one
    // argument. A hostile address fails this, and so does opening the caption twice.
    EXPECT_EQ(calls, Calls{std::vector<std::string>{s.page("title")}}) << "the browser was handed a hostile address";
}

DocumentRow hostileScheme(const std::string& name, const std::function<std::string(const Stage&)>& value) {
    // All four views stay blank because each address is refused, while both captions still show
    // because their texts were not replaced.
    return {.name = name, .arrange = everyAddress(value), .views = "BBBB", .captions = "TT",
            .browser = browserGotOnlyTheCaption};
}

// Here the document arrives whole and its content is the trouble. Odd bytes, sizes and characters
// must not stop the good entries from working, so those rows mostly expect PPPP; addresses of a
// scheme other than the web's must lead nowhere, so those expect BBBB.
std::vector<DocumentRow> hostileRows() {
    return {
        {.name = "invalid_code_page_bytes",
         .arrange = [](Stage& s) {
             // Bytes no CP936 text holds. A high byte starts a two-byte
             // character whatever follows it, so each is paired with a byte
             // that is no marker's first.
             s.serveDocument("\x80\xff\x81 \r\n" + s.fullDocument({{"标题文字1", "\x80\xff" + base::utf8ToCp936("平台") + "\xff!"}}) +
                             "\xff\x80\r\n");
         },
         .views = "PPPP", .captions = "TT", .seen = {"/pages/ad", "/pages/home", "/pages/notice", "/pages/headline"}},
        {.name = "text_after_a_nul_is_ignored",
         .arrange = [](Stage& s) {
             // The NUL is added as a string of length one, since a literal "\0" would append
             // nothing. Of the four entries the two before it count, the home page and the right
             // caption, which gives BPBB and BT.
             s.serveDocument(desktop::documentEntry("网页网址", s.page("home")) + desktop::documentEntry("标题文字3", base::utf8ToCp936("联系客服")) +
                             std::string(1, '\0') + desktop::documentEntry("广告网址", s.page("ad")) +
                             desktop::documentEntry("标题文字1", base::utf8ToCp936("岚鹊")));
         },
         .views = "BPBB", .captions = "BT", .seen = {"/pages/home"}, .unseen = {"/pages/ad"}},
        {.name = "hundred_thousand_keys",
         .arrange = [](Stage& s) {
             std::string document;
             const std::string decoy = s.page("decoy");
             // The decoys come before the real entries, so each real key has to be found behind
             // all of them. None of their names is one the program uses, so the decoy page must
             // not be requested.
             for (int i = 0; i < 100000; ++i) document += desktop::documentEntry("键" + std::to_string(i), decoy);
             s.serveDocument(document + s.fullDocument());
         },
         .views = "PPPP", .captions = "TT", .seen = {"/pages/home"}, .unseen = {"/pages/decoy"}},
        {.name = "megabyte_caption",
         .arrange = [](Stage& s) {
             // Two characters of two bytes each. One MiB is a multiple of these four bytes, so the
             // caption ends after 262144 whole pairs and not in the middle of a character.
             const std::string pair = base::utf8ToCp936("岚鹊");
             std::string caption;
             while (caption.size() < (std::size_t{1} << 20)) caption += pair;
             s.serveDocument(s.fullDocument({{"标题文字1", caption}}));
         },
         .views = "PPPP", .captions = "TT", .seen = {"/pages/home"},
         .check = [](const Outcome& o) {
             // Cut at the label's edge: nothing white between the picture box
             // and the right caption.
             const desktop::Screenshot shot;
             int spilled = 0;
             for (int x = 600; x < 855; ++x) {
                 for (int y = 9; y < 41; ++y) {
                     const Rgb c = shot.pixel(o.window.x + x, o.window.y + y);
                     // The comparison adds 0 or 1 to the count. The limit of 250 also takes in the
                     // nearly white pixels at the edges of letters, so 252, 251, 250 counts as
                     // spilled text.
                     spilled += c.r >= 250 && c.g >= 250 && c.b >= 250;
                 }
             }
             EXPECT_EQ(spilled, 0) << "the caption ran past its label";
         }},
        hostileScheme("javascript_addresses", [](const Stage&) { return std::string("javascript:alert(1)"); }),
        hostileScheme("file_addresses",
                      [](const Stage& s) {
                          // A page in the document's colours: were it loaded, the views would show it.
                          std::ofstream(s.temp / "page.html")
                              << "<body style='margin:0;background:#285ac8'>file</body>";
                          // The file really exists, so a blank view means that the address was
                          // refused and not that there was nothing to load.
                          return "file://" + (s.temp / "page.html").string();
                      }),
        hostileScheme("etc_passwd_addresses", [](const Stage&) { return std::string("file:///etc/passwd"); }),
        hostileScheme("data_addresses",
                      [](const Stage&) { return std::string("data:text/html,<body style='background:%23285ac8'>x"); }),
        hostileScheme("custom_scheme_addresses", [](const Stage&) { return std::string("foo:bar"); }),
        {.name = "control_characters",
         .arrange = [](Stage& s) {
             // Control characters in the query, at the end of an address and inside a caption. The
             // 单号工具 value also holds a line break, a tab and a space, where a command line put
             // together as text would break apart.
             s.serveDocument(s.fullDocument({
                 {"网页网址", s.page("home") + "?q=\x01\x02\x1b[0m\x7f"},
                 {"广告网址", s.page("ad") + "\t\r\n"},
                 {"单号工具", s.page("tool") + "?a=\x01\n\tb c"},
                 {"淘宝小号", s.page("shop") + "\x07\x1b"},
                 {"标题文字1", "A\x01\x07\x1b[2J\r\nB\tC"},
             }));
         },
         .views = "PPPP", .captions = "TT", .seen = {"/pages/home", "/pages/ad"},
         .browser = [](const Stage& s, const Calls& calls) {
             // Two buttons and the caption make three calls at most. Fewer are accepted, since an
             // address with such characters may also be turned away; the test has already seen the
             // caption's call.
             EXPECT_LE(calls.size(), 3u);
             for (const auto& call : calls) {
                 // One address stays one argument, whatever it holds.
                 ASSERT_EQ(call.size(), 1u) << "an address was split into arguments";
                 // rfind with position 0 can match nowhere but at the start, so this asks whether
                 // the address begins with the server's page folder.
                 EXPECT_EQ(call[0].rfind(s.server.url("/pages/"), 0), 0u) << call[0];
             }
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Hostile, DocumentFaults, ::testing::ValuesIn(hostileRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace fault_test
