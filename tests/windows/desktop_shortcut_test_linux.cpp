#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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

class DesktopShortcut : public AppTest {
protected:
    std::filesystem::path entry() const { return temp / "Desktop" / "岚鹊淘宝互刷软件.desktop"; }
};

TEST_F(DesktopShortcut, IsWrittenAfreshEveryStart) {
    program::ensureDesktopShortcut(*app);
    const std::string expected = "[Desktop Entry]\nType=Application\nName=岚鹊淘宝互刷软件\nExec=\"" +
                                 (temp / "bin").string() + "/岚鹊软件启动\"\n";
    EXPECT_EQ(readFile(entry()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(entry().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    std::ofstream(entry()) << "edited by the user";
    program::ensureDesktopShortcut(*app);
    EXPECT_EQ(readFile(entry()), expected);
    std::filesystem::remove(entry());
    program::ensureDesktopShortcut(*app);
    EXPECT_EQ(readFile(entry()), expected);
}

TEST_F(DesktopShortcut, FailuresAreSilentAndHarmless) {
    // No desktop folder: nothing is created.
    app->paths.desktopFolder = (temp / "NoDesktop").string();
    program::ensureDesktopShortcut(*app);
    EXPECT_FALSE(std::filesystem::exists(temp / "NoDesktop"));

    // The entry's name is taken by a folder: left alone, no temporary left over.
    app->paths.desktopFolder = (temp / "Desktop").string();
    std::filesystem::create_directories(entry());
    EXPECT_FALSE(program::writeDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_TRUE(std::filesystem::is_directory(entry()));
    std::filesystem::remove(entry());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Desktop"), {}), 0);

    // The entry's name is a symlink to a file elsewhere: the link is replaced, the target untouched.
    const std::filesystem::path outside = temp / "outside.txt";
    std::ofstream(outside) << "not ours";
    std::filesystem::create_symlink(outside, entry());
    EXPECT_TRUE(program::writeDesktopShortcut(app->paths.desktopFolder, app->paths.folder));
    EXPECT_FALSE(std::filesystem::is_symlink(entry()));
    EXPECT_EQ(readFile(outside), "not ours");
}

}  // namespace
}  // namespace testing_kit
