// A paste into a page of the content view hands the page's paste event what
// the desktop's clipboard holds (a picture as an image file, text as text),
// and the field gets the text exactly once unless the page keeps it. The
// clipboard is held by a helper of the test's own (clipboard-owner); the
// page reports what it saw by asking the server for /beacon/<name>?<value>.
#include <unistd.h>

#include <fstream>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

// A 2 × 1 picture, red and blue.
constexpr unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff,
    0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The field fills the top half. Each paste event the page sees is reported
// whole (files, items, texts); a moment later, what the field holds.
std::string pastePage(const std::string& field, bool keep) {
    return "<!doctype html><html><head><meta charset='utf-8'><style>body{margin:0}"
           "#f{position:fixed;left:0;top:0;width:100%;height:50%;box-sizing:border-box;font-size:20px;"
           "background:#cdf}</style><script>"
           PAGE_BEACON_SCRIPT
           "document.addEventListener('paste', async function(e){" +
           std::string(keep ? "e.preventDefault();" : "") +
           "  const d = e.clipboardData, seen = [];"
           "  for (const f of d.files) {"
           "    const b = new Uint8Array(await f.arrayBuffer());"
           "    seen.push('file ' + f.name + ' ' + f.type + ' ' + f.size + ' ' + b[1] + b[2] + b[3]); }"
           "  for (const i of d.items) seen.push('item ' + i.kind + ' ' + i.type);"
           "  seen.push('text ' + d.getData('text/plain'));"
           "  seen.push('html ' + (/<b[ >].*bold<.b>/.test(d.getData('text/html')) ? 'bold' : 'none'));"
           "  beacon('paste', seen.join('|'));"
           "  setTimeout(function(){ var f = document.getElementById('f');"
           "    beacon('field', f.value !== undefined ? f.value : f.innerHTML); }, 500);"
           "});</script></head><body>" +
           field + "</body></html>";
}

// `html` as the page of a frame that fills the view.
std::string framed(const std::string& html) {
    std::string quoted;
    for (const char c : html) quoted += c == '&' ? "&amp;" : c == '\'' ? "&#39;" : std::string(1, c);
    return "<iframe style='position:fixed;left:0;top:0;width:100%;height:100%;border:0' srcdoc='" + quoted +
           "'></iframe>";
}

class PagesPaste : public ShownPortalTest {
protected:
    void clickField(int button = 1) const {
        const kit::Rect r = mainControl(kContentView);
        desktop::click(w.x + r.centreX(), w.y + r.top + r.height / 4, button);
    }

    // The clipboard holds `offers` ({type, bytes}) from now on.
    void holdClipboard(const std::vector<std::pair<std::string, std::string>>& offers) {
        std::vector<std::string> argv{CLIPBOARD_OWNER};
        for (std::size_t i = 0; i < offers.size(); ++i) {
            const auto file = temp / ("offer" + std::to_string(i));
            std::ofstream(file, std::ios::binary) << offers[i].second;
            argv.push_back(offers[i].first);
            argv.push_back(file.string());
        }
        owner = std::make_unique<desktop::Process>(argv, std::map<std::string, std::string>{},
                                                   desktop::ProcessOptions{.output = {}, .pipes = true});
        char ready[6] = {};
        ASSERT_EQ(read(owner->output(), ready, 5), 5) << "the clipboard's owner did not start";
        ASSERT_STREQ(ready, "ready");
    }


    std::unique_ptr<desktop::Process> owner;
};

TEST_F(PagesPaste, APasteHandsThePageWhatTheClipboardHolds) {
    const std::string picture(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
    const std::string pictureSeen =
        "file image.png image/png " + std::to_string(sizeof kPicture) + " 807871|item file image/png|text |html none";
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> clipboard;
        std::string field;   // the page's field; empty: a text field in a frame
        bool keep;           // the page prevents the default paste
        const char* key;     // null: the context menu's paste
        std::string seen;    // what the page's paste event held
        std::string result;  // what the field holds afterwards
    };
    const Row rows[] = {
        {"a screenshot into a text field", {{"image/png", picture}}, "<input id=f>", false, "ctrl+v", pictureSeen,
         ""},
        {"text into a text field", {{"text", "岚鹊 paste 1"}}, "<input id=f>", false, "ctrl+v",
         "item string text/plain|text 岚鹊 paste 1|html none", "岚鹊 paste 1"},
        {"text by Shift+Insert", {{"text", "by insert"}}, "<textarea id=f></textarea>", false, "shift+Insert",
         "item string text/plain|text by insert|html none", "by insert"},
        {"rich text pasted as plain text", {{"text/html", "<meta charset='utf-8'><b>bold</b>"}, {"text", "bold"}},
         "<div id=f contenteditable></div>", false, "ctrl+shift+v", "item string text/plain|text bold|html none",
         "bold"},
        // Owners that offer one text type: the engine lists no type for
        // the first, and an empty text for the second.
        {"text offered as UTF8_STRING only", {{"UTF8_STRING", "utf8 only"}}, "<input id=f>", false, "ctrl+v",
         "item string text/plain|text utf8 only|html none", "utf8 only"},
        {"text offered as text/plain only", {{"text/plain", "plain only"}}, "<input id=f>", false, "ctrl+v",
         "item string text/plain|text plain only|html none", "plain only"},
        {"text by the context menu", {{"text", "from the menu"}}, "<input id=f>", false, nullptr,
         "item string text/plain|text from the menu|html none", "from the menu"},
        {"text the page keeps for itself", {{"text", "kept"}}, "<input id=f>", true, "ctrl+v",
         "item string text/plain|text kept|html none", ""},
        {"rich text into an editable box",
         {{"text/html", "<meta charset='utf-8'><b>bold</b>"}, {"text", "bold"}},
         "<div id=f contenteditable></div>", false, "ctrl+v",
         "item string text/html|item string text/plain|text bold|html bold", "<b>bold</b>"},
        {"text into a frame's field", {{"text", "in a frame"}}, "", false, "ctrl+v",
         "item string text/plain|text in a frame|html none", "in a frame"},
        {"a picture copied from a browser",
         {{"text/html", "<meta charset='utf-8'><img src='http://x.test/p.png'>"}, {"image/png", picture}},
         "<input id=f>", false, "ctrl+v",
         "file image.png image/png " + std::to_string(sizeof kPicture) +
             " 807871|item string text/html|item file image/png|text |html none",
         ""},
        {"a screenshot onto a page with no field (a paste-anywhere upload)", {{"image/png", picture}},
         "<div id=f>no field</div>", false, "ctrl+v", pictureSeen, "no field"},
        {"a screenshot into an editable box", {{"image/png", picture}}, "<div id=f contenteditable></div>", false,
         "ctrl+v", pictureSeen, "<img src=\"data:image/png;base64,"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        holdClipboard(row.clipboard);
        show(row.field.empty() ? framed(pastePage("<input id=f>", row.keep)) : pastePage(row.field, row.keep));
        clickField();
        if (row.key) {
            desktop::key(row.key);
        } else {
            // In the empty field, paste is the menu's first item that can be chosen.
            clickField(3);
            std::this_thread::sleep_for(700ms);
            desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "paste-menu.png");
            desktop::key("Down");
            desktop::key("Return");
        }
        const auto seen = beacons("paste");
        ASSERT_FALSE(seen.empty()) << "the page saw no paste";
        EXPECT_EQ(seen.front(), row.seen);
        const auto field = beacons("field");
        ASSERT_FALSE(field.empty()) << "the page did not report its field";
        if (row.result.rfind("<img", 0) == 0) {
            EXPECT_EQ(field.front().rfind(row.result, 0), 0u) << field.front();
        } else {
            EXPECT_EQ(field.front(), row.result) << "pasted other than once";
        }
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(beacons("paste").size(), 1u) << "the page saw more than one paste";
    }
    EXPECT_TRUE(portal->running());
}

// The clipboard goes to a page only on the user's paste: a page that asks
// the engine to paste, even from the user's click, gets neither an event
// nor the text, and cannot reach the host's handler for pastes.
TEST_F(PagesPaste, APageCannotPasteTheClipboardByItself) {
    holdClipboard({{"text", "secret"}});
    show("<!doctype html><html><head><meta charset='utf-8'><style>body{margin:0}"
         "#f{position:fixed;left:0;top:0;width:100%;height:50%;font-size:20px}</style><script>"
         PAGE_BEACON_SCRIPT
         "document.addEventListener('paste', function(e){ beacon('paste', e.clipboardData.getData('text/plain')); });"
         "addEventListener('load', function(){ var f = document.getElementById('f');"
         "  f.addEventListener('click', function(){ f.focus();"
         "    var done = document.execCommand('paste');"
         "    var host = window.webkit && webkit.messageHandlers && webkit.messageHandlers.lanquePaste;"
         "    setTimeout(function(){ beacon('asked', done + '|' + f.value + '|' + typeof host); }, 500); }); });"
         "</script></head><body><input id=f></body></html>");
    clickField();
    const auto asked = beacons("asked");
    ASSERT_FALSE(asked.empty()) << "the page did not report";
    EXPECT_EQ(asked.front(), "false||undefined") << "pasted, or the page sees the host's handler";
    EXPECT_TRUE(server.requestsFor("/beacon/paste").empty()) << "the page got a paste of its own";
}

}  // namespace
}  // namespace portal_test
