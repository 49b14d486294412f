// A failed allocation ends in the fatal box. Linux only: the death test
// reads what reached the box on standard error, where Windows shows a box of
// its own when there is no kit.
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "app_fixture.h"
#include "base/text.h"
#include "program/allocation_failure.h"

namespace testing_kit {
namespace {

// Shows what reached the box on standard error, where a death test reads it.
class EchoingKit : public RecordingKit {
public:
    void showMessage(const kit::Text& text, const kit::Text& title) override {
        RecordingKit::showMessage(text, title);
        std::fprintf(stderr, "box [%s] [%s]\n", base::cp936ToUtf8(title).c_str(),
                     base::cp936ToUtf8(text).c_str());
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
