#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "program/fatal.h"
#include "program/program_paths.h"
#include "shell/start.h"

namespace testing_kit {
namespace {

class LifeCycle : public AppTest {};

TEST_F(LifeCycle, EscOnTheSplashEndsTheProgramInOrder) {
    // The loop ends when no window is left; the end follows with code 0.
    const int code = expectEnd([&] { shell::startProgram(*app); });
    EXPECT_EQ(code, 0);
    // The web engine is readied behind the strip, not before it.
    std::vector<std::string> start;
    std::copy_if(kit.log.begin(), kit.log.end(), std::back_inserter(start), [](const std::string& entry) {
        return entry == "openWindow(SplashWindow)" || entry == "warmUp()" || entry == "run()";
    });
    EXPECT_EQ(start, (std::vector<std::string>{"openWindow(SplashWindow)", "warmUp()", "run()"}));
    EXPECT_EQ(kit.log.back(), "stop()");
    EXPECT_TRUE(app->settingsReleased);
}

TEST_F(LifeCycle, TheExitRoutineRunsOnce) {
    app->settings.homePage = "http://home/";
    EXPECT_EQ(expectEnd([&] { program::endProgram(*app, 0); }), 0);
    EXPECT_EQ(app->settings.homePage, "");
    app->settings.homePage = "set after the end";
    EXPECT_EQ(expectEnd([&] { program::endProgram(*app, 0); }), 0);
    EXPECT_EQ(app->settings.homePage, "set after the end");
    EXPECT_EQ(kit.logged("stop()").size(), 1u);
}

// Written with '/'; each row runs with the system's separator.
TEST(ExecutablePath, SplitsAtTheLastSeparator) {
    struct Row {
        const char* path;
        const char* folder;
        const char* file;
    };
    const Row rows[] = {{"/opt/lanque/bin/lanque-portal", "/opt/lanque/bin", "lanque-portal"},
                        {"/lanque-portal", "", "lanque-portal"},
                        {"/a b/c.d/x.bin", "/a b/c.d", "x.bin"},
                        {"C:/Main.exe", "C:", "Main.exe"}};
    const auto native = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', program::kFolderSeparator);
        return text;
    };
    for (const Row& row : rows) {
        std::string folder, file;
        program::splitExecutablePath(native(row.path), folder, file);
        EXPECT_EQ(folder, native(row.folder)) << row.path;
        EXPECT_EQ(file, row.file) << row.path;
    }
}

TEST(FatalError, TextFollowsTheBoxLayout) {
    EXPECT_EQ(program::fatalErrorText(std::nullopt, "载入启动窗口失败"), "运行时出错!\n\n错误信息：载入启动窗口失败");
    EXPECT_EQ(program::fatalErrorText(8, "分配 64 字节内存失败!"),
              "运行时出错!\n\n错误代码：8\n\n错误信息：分配 64 字节内存失败!");
}

}  // namespace
}  // namespace testing_kit
