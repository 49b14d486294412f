#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "app_fixture.h"
#include "kit/text.h"
#include "program/allocation_failure.h"
#include "program/fatal.h"
#include "shell/start.h"
#include "program/program_paths.h"

namespace testing_kit {
namespace {

class LifeCycle : public AppTest {};

TEST_F(LifeCycle, EscOnTheSplashEndsTheProgramInOrder) {
    // The loop ends when no window is left; the end follows with code 0.
    const int code = expectEnd([&] { shell::startProgram(*app); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kit.log.front(), "openWindow(SplashWindow)");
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

// Shows what reached the box on standard error, where a death test reads it.
class EchoingKit : public RecordingKit {
public:
    void showMessage(const kit::Text& text, const kit::Text& title) override {
        RecordingKit::showMessage(text, title);
        std::fprintf(stderr, "box [%s] [%s]\n", kit::cp936ToUtf8(title).c_str(),
                     kit::cp936ToUtf8(text).c_str());
    }
};

TEST(AllocationFailure, ShowsTheBoxAndExitsWithMinusOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports a failed allocation itself";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kHuge = SIZE_MAX / 4;
    struct Case {
        const char* name;
        void (*allocate)();
        const char* box;
    } const cases[] = {
        {"a plain allocation names its size", [] { std::vector<char> v(kHuge); },
         "box \\[\\] \\[运行时出错!\n\n错误信息：分配 4611686018427387903 字节内存失败!\\]"},
        {"one the program cannot see the size of still ends in the box",
         [] { ::operator delete(::operator new(kHuge, std::align_val_t{64}), std::align_val_t{64}); },
         "box \\[\\] \\[运行时出错!\n\n错误信息：分配内存失败!\\]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                EchoingKit echoing;
                program::watchAllocations(&echoing);
                c.allocate();
            },
            testing::ExitedWithCode(255), c.box);
    }
#endif
}

TEST(AllocationFailure, WithoutAKitTheTextGoesToStandardError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports a failed allocation itself";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program::watchAllocations(nullptr);
            std::vector<char> v(SIZE_MAX / 4);
        },
        testing::ExitedWithCode(255), "分配 4611686018427387903 字节内存失败!");
#endif
}

}  // namespace
}  // namespace testing_kit
