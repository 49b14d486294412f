#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "program/desktop_shortcut.h"

namespace testing_kit {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopShortcutQuoting, SurvivesAnyPath) {
    struct Row {
        const char* path;
        const char* quoted;
    };
    const Row rows[] = {
        {"/opt/lanque/bin/岚鹊软件启动", R"("/opt/lanque/bin/岚鹊软件启动")"},
        {"/home/a b/x", R"("/home/a b/x")"},
        {R"(/q"uote)", R"("/q\\"uote")"},
        {"/dollar$HOME", R"("/dollar\\$HOME")"},
        {"/back`tick`", R"("/back\\`tick\\`")"},
        {R"(/back\slash)", R"("/back\\\\slash")"},
        {"/per%cent", R"("/per%%cent")"},
        {"/new\nline", R"("/new\nline")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(program::quoteExecArgument(row.path), row.quoted);
    }
}

TEST(DesktopShortcutRewrite, OnlyAnEntryThatDiffersIsWrittenAgain) {
    const std::string wanted = "[Desktop Entry]\nType=Application\nExec=x\n";
    struct Row {
        const char* name;
        program::FoundEntry found;
        bool rewrite;
    };
    const Row rows[] = {
        {"the same entry", {.regularFile = true, .mode = 0755, .text = wanted}, false},
        {"missing or not a file of its own", {.regularFile = false, .mode = 0755, .text = wanted}, true},
        {"other text", {.regularFile = true, .mode = 0755, .text = "edited by the user"}, true},
        {"cut short", {.regularFile = true, .mode = 0755, .text = wanted.substr(0, wanted.size() - 1)}, true},
        {"a line added", {.regularFile = true, .mode = 0755, .text = wanted + "Icon=x\n"}, true},
        {"empty", {.regularFile = true, .mode = 0755, .text = ""}, true},
        {"not executable", {.regularFile = true, .mode = 0644, .text = wanted}, true},
        {"writable by the group", {.regularFile = true, .mode = 0775, .text = wanted}, true},
        {"set-user-id", {.regularFile = true, .mode = 04755, .text = wanted}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(program::entryNeedsRewrite(row.found, wanted), row.rewrite);
    }
}

class DesktopShortcut : public AppTest {
protected:
    std::filesystem::path desktop() const { return temp / "Desktop"; }
    std::filesystem::path entry() const { return desktop() / "岚鹊淘宝互刷软件.desktop"; }
};

// The modification time of a path itself, symbolic links not followed.
std::int64_t modifiedAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Sets a path's modification time far into the past, so that any write shows.
void ageTo2001(const std::filesystem::path& path) {
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(DesktopShortcut, IsRestoredWhenMissingOrChangedAndLeftAloneWhenIntact) {
    const std::string expected = "[Desktop Entry]\nType=Application\nName=岚鹊淘宝互刷软件\nExec=\"" +
                                 (temp / "bin").string() + "/岚鹊软件启动\"\n";
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path& entry)> change;
        bool rewritten;
    };
    const std::filesystem::path elsewhere = temp / "elsewhere.desktop";
    const Row rows[] = {
        {"intact", [](const auto&) {}, false},
        {"deleted", [](const auto& e) { std::filesystem::remove(e); }, true},
        {"edited", [](const auto& e) { std::ofstream(e) << "edited by the user"; }, true},
        {"a line added", [](const auto& e) { std::ofstream(e, std::ios::app) << "Icon=x\n"; }, true},
        {"not executable", [](const auto& e) { std::filesystem::permissions(e, std::filesystem::perms(0644)); },
         true},
        {"a symbolic link to the same text",
         [&](const auto& e) {
             std::filesystem::rename(e, elsewhere);
             std::filesystem::create_symlink(elsewhere, e);
         },
         true},
        {"a pipe, which must not be waited on",
         [](const auto& e) {
             std::filesystem::remove(e);
             ASSERT_EQ(::mkfifo(e.c_str(), 0755), 0);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(entry());
        ASSERT_TRUE(program::updateDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
        row.change(entry());
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(entry()))) ageTo2001(entry());
        ageTo2001(desktop());
        const std::int64_t entryBefore = modifiedAt(entry());
        const std::int64_t desktopBefore = modifiedAt(desktop());

        program::ensureDesktopShortcut(*app);

        EXPECT_EQ(readFile(entry()), expected);
        struct stat st {};
        ASSERT_EQ(::lstat(entry().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        // The desktop folder changes with any file made, renamed or removed in it.
        EXPECT_EQ(modifiedAt(desktop()) != desktopBefore, row.rewritten) << "the desktop folder was written";
        if (!row.rewritten) {
            EXPECT_EQ(modifiedAt(entry()), entryBefore) << "the intact entry was written";
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(desktop()), {}), 1) << "a temporary was left";
        std::filesystem::remove(elsewhere);
    }
}

TEST_F(DesktopShortcut, FailuresAreSilentAndHarmless) {
    // No desktop folder: nothing is created.
    app->paths.desktopFolder = (temp / "NoDesktop").string();
    program::ensureDesktopShortcut(*app);
    EXPECT_FALSE(std::filesystem::exists(temp / "NoDesktop"));

    // The entry's name is taken by a folder: left alone, no temporary left over.
    app->paths.desktopFolder = (temp / "Desktop").string();
    std::filesystem::create_directories(entry());
    EXPECT_FALSE(program::updateDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_TRUE(std::filesystem::is_directory(entry()));
    std::filesystem::remove(entry());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Desktop"), {}), 0);

    // The entry's name is a symlink to a file elsewhere: the link is replaced, the target untouched.
    const std::filesystem::path outside = temp / "outside.txt";
    std::ofstream(outside) << "not ours";
    std::filesystem::create_symlink(outside, entry());
    EXPECT_TRUE(program::updateDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_FALSE(std::filesystem::is_symlink(entry()));
    EXPECT_EQ(readFile(outside), "not ours");
}

}  // namespace
}  // namespace testing_kit
