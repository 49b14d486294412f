// Downloads a page starts, and the menu a right click on a page opens: the
// rows that show a running download and stop it, the program's own menu
// entries, and saving a link or a picture where the user says.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

class PageDownloads : public ShownPortalTest {
protected:
    void SetUp() override {
        // The desktop's file manager: writes down the folder it was given.
        const auto script = temp / "file-manager";
        std::filesystem::create_directories(home / ".local/share/applications");
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (temp / "folders.log").string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream(home / ".local/share/applications/fake-files.desktop")
            << "[Desktop Entry]\nType=Application\nName=Fake Files\nExec=" << script.string()
            << " %u\nMimeType=inode/directory;\n";
        std::ofstream(home / ".config/mimeapps.list", std::ios::app) << "inode/directory=fake-files.desktop\n";
        ShownPortalTest::SetUp();
    }
    // The folders the file manager was asked to show, in order.
    std::vector<std::string> foldersShown() const {
        std::vector<std::string> lines;
        std::ifstream in(temp / "folders.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Presses "打开文件夹" on the notice that `name` was saved; true once the
    // file manager was asked for `folder`.
    bool openFolderFromNotice(const std::string& name, const std::filesystem::path& folder) {
        std::vector<Geometry> notice;
        desktop::waitFor([&] { return !(notice = desktop::windowsNamed("已下载：" + name)).empty(); }, 10s);
        if (notice.empty()) return false;
        const std::size_t before = foldersShown().size();
        desktop::click(notice[0].x + notice[0].width - 40, notice[0].y + notice[0].height / 2);
        desktop::waitFor([&] { return foldersShown().size() > before; }, 10s);
        // The launcher hands a local folder over as its path.
        return foldersShown().size() > before && foldersShown().back() == folder.string();
    }
    // Shows the page, a link over its top half and a picture over its bottom
    // half, in the content view and waits until it has asked for it.
    void showPage(const std::string& top, const std::string& bottom) {
        const std::string html =
            "<!doctype html><html><head><meta charset='utf-8'><style>body{margin:0} "
            ".top,.bottom{position:fixed;left:0;width:100%;height:50%;display:block} .top{top:0;background:#cdf} "
            ".bottom{top:50%}</style></head><body>" +
            top + bottom + "</body></html>";
        show(html);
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
    // The entries of the page menu the program built last ("" when none yet).
    std::string lastMenu() const {
        std::ifstream in(logs.front());
        std::string last;
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find("page menu: ");
            if (at != std::string::npos) last = line.substr(at + 11);
        }
        return last;
    }
    // Right-clicks at the point and waits for the menu to open; what the
    // program built for it.
    std::string openMenu(std::pair<int, int> point) {
        const std::size_t before = desktop::windows(portal->pid()).size();
        desktop::click(point.first, point.second, 3);
        EXPECT_TRUE(desktop::waitFor([&] { return desktop::windows(portal->pid()).size() > before; }, 5s))
            << "no menu";
        std::this_thread::sleep_for(500ms);
        return lastMenu();
    }
    // A page with a link to a file over its top half, a picture below.
    void showLinkAndPicture(const std::string& notes) {
        server.serve("/files/notes.txt", lanque::test::Reply{.body = notes, .contentType = "text/plain; charset=utf-8"});
        server.serve("/files/picture.gif", lanque::test::Reply{.body = kPicture, .contentType = "image/gif"});
        showPage("<a class=top href='/files/notes.txt'>notes</a>",
                 "<img class=bottom style='width:100%' src='/files/picture.gif'>");
        ASSERT_TRUE(waitServerSaw("/files/picture.gif")) << "the page did not show its picture";
    }
    inline static const std::string kPicture{"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                             "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                                             "\x01\x00\x00\x02\x02\x44\x01\x00;",
                                             43};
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

TEST_F(PageDownloads, PageMenuHasTheProgramsOwnEntries) {
    showLinkAndPicture("notes");
    EXPECT_EQ(openMenu(top()), "在浏览器中打开链接|复制链接地址|链接另存为…");
    desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) / "page-menu.png");
    // Its first entry hands the link to the user's browser.
    desktop::key("Down");
    desktop::key("Return");
    EXPECT_TRUE(desktop::waitFor([&] { return !browserRecord().empty(); }, 10s)) << "the browser was not asked";
    if (!browserRecord().empty()) {
        EXPECT_EQ(browserRecord().back(), server.url("/files/notes.txt"));
    }

    EXPECT_EQ(openMenu(bottom()), "复制图片|图片另存为…");
    desktop::key("Escape");

    // A text field, and the page itself, which has been to the home page before.
    server.serve("/beacon/selected", lanque::test::Reply{.body = "ok"});
    showPage("<input class=top value='单号12345' onselect=\"fetch('/beacon/selected?' + this.selectionStart + '-' + "
             "this.selectionEnd)\">",
             "<div class=bottom></div>");
    // Nothing selected: nothing to cut or copy, only what the engine can do there.
    const std::string field = openMenu(top());
    EXPECT_EQ(field, "粘贴|全选");
    // The engine does what the entries say: "全选" selects the field's text.
    for (std::size_t i = 0, entries = std::count(field.begin(), field.end(), '|') + 1; i < entries; ++i)
        desktop::key("Down");
    desktop::key("Return");
    EXPECT_TRUE(waitServerSaw("/beacon/selected")) << "全选 selected nothing";
    if (serverSaw("/beacon/selected")) {
        EXPECT_EQ(server.requestsFor("/beacon/selected").back().target, "/beacon/selected?0-7");
    }
    EXPECT_EQ(openMenu(bottom()), "后退|重新载入");
    desktop::key("Escape");
    EXPECT_TRUE(portal->running());
}

TEST_F(PageDownloads, SaveAsAsksWhereAndCancelSavesNothing) {
    restartForFileChooser();
    const std::string notes = "单号,状态\n1,已发货\n";
    showLinkAndPicture(notes);

    struct Case {
        const char* name;
        std::pair<int, int> point;
        int downs;  // to the entry
        const char* title;  // of the save dialog
        const char* saved;  // the offered name
    } const cases[] = {
        {"a link", top(), 3, "链接另存为", "notes.txt"},
        {"a picture", bottom(), 2, "图片另存为", "picture.gif"},
    };
    const auto chosen = temp / "chosen";
    std::filesystem::create_directories(chosen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked: accepted as offered, then elsewhere, then cancelled.
        for (const char* answer : {"offered", "elsewhere", "cancel"}) {
            SCOPED_TRACE(answer);
            const auto filesBefore = downloaded();
            openMenu(c.point);
            for (int i = 0; i < c.downs; ++i) desktop::key("Down");
            desktop::key("Return");
            ASSERT_TRUE(desktop::waitFor([&] { return !desktop::windowsNamed(c.title).empty(); }, 10s))
                << "no save dialog";
            std::this_thread::sleep_for(700ms);
            if (std::string_view(answer) == "offered") {
                desktop::Screenshot().save(std::filesystem::path(LANQUE_SCREENSHOT_DIR) /
                                           (std::string("save-as-") + (c.downs == 3 ? "link" : "picture") + ".png"));
                desktop::key("Return");
                EXPECT_TRUE(desktop::waitFor([&] { return std::filesystem::exists(home / "Downloads" / c.saved); }, 15s))
                    << "not saved under the offered name in the download folder";
                EXPECT_TRUE(openFolderFromNotice(c.saved, home / "Downloads")) << "the notice shows another folder";
            } else if (std::string_view(answer) == "elsewhere") {
                desktop::key("ctrl+a");
                desktop::type((chosen / c.saved).string());
                std::this_thread::sleep_for(700ms);
                desktop::key("Return");
                // A slow chooser may still be completing the typed path when
                // Return comes, and take it for the completion: once more.
                if (!desktop::waitFor([&] { return desktop::windowsNamed(c.title).empty(); }, 5s)) {
                    desktop::key("Return");
                }
                EXPECT_TRUE(desktop::waitFor([&] { return std::filesystem::exists(chosen / c.saved); }, 15s))
                    << "not saved where the user chose";
                EXPECT_TRUE(openFolderFromNotice(c.saved, chosen)) << "the notice shows another folder";
                EXPECT_EQ(downloaded(), filesBefore) << "saved in the download folder as well";
            } else {
                desktop::key("Escape");
                EXPECT_TRUE(desktop::waitFor([&] { return desktop::windowsNamed(c.title).empty(); }, 10s));
                std::this_thread::sleep_for(1500ms);
                EXPECT_EQ(downloaded(), filesBefore) << "a cancelled save left a file";
                EXPECT_TRUE(desktop::windowsNamed("下载失败.*").empty()) << "a cancel was told as a failure";
            }
            EXPECT_TRUE(desktop::waitFor([&] { return rows().empty(); }, 15s)) << "a row stayed after its download";
        }
        EXPECT_EQ(read(home / "Downloads" / c.saved).empty(), false);
        EXPECT_EQ(read(home / "Downloads" / c.saved), read(chosen / c.saved)) << "the two saves differ";
    }
    EXPECT_EQ(read(home / "Downloads/notes.txt"), notes) << "the link was not saved whole";
    EXPECT_TRUE(portal->running());
}

}  // namespace
}  // namespace portal_test
