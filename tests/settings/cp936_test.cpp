/*
 * Converts text between code page 936 and UTF-8 in both directions and compares exact bytes. Bad
 * input does not end a conversion: it becomes U+FFFD on the way to UTF-8 and a question mark on
 * the way back.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace {

// Some literals are split because a hex escape would swallow a following a or b as another digit.
// The s suffix keeps the length, so the embedded NUL survives.
TEST(Cp936, ToUtf8) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string cp936;
        std::string utf8;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "http://a.test/?q=1", "http://a.test/?q=1"},
        {"Chinese", "\xE1\xB0\xC8\xB5\xC8\xCE\xCE\xF1\xC6\xBD\xCC\xA8", "岚鹊任务平台"},
        {"code page 936 euro sign", "\x80", "€"},
        {"NUL kept", "a\0b"s, "a\0b"s},
        {"byte 0xFF is invalid", "a\xFF" "b", "a\uFFFDb"},
        {"lead byte without a second byte at the end", "ab\xB0", "ab\uFFFD"},
        {"lead byte before an ASCII byte that cannot be second", "\xB0 x", "\uFFFD x"},
        {"unassigned pair is one unknown character", "\xA2\xE3" "a", "\uFFFD" "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::cp936ToUtf8(c.cp936), c.utf8);
    }
}

// The emoji is one character of four bytes and gives one question mark; the two bytes of a cut
// sequence give one each.
TEST(Cp936, FromUtf8) {
    const struct {
        const char* name;
        std::string utf8;
        std::string cp936;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "K[v]K", "K[v]K"},
        {"key", "标题公告", "\xB1\xEA\xCC\xE2\xB9\xAB\xB8\xE6"},
        {"quote token", "#引号", "#\xD2\xFD\xBA\xC5"},
        {"full-width letter", "Ａ", "\xA3\xC1"},
        {"character outside code page 936", "a😀b", "a?b"},
        {"broken UTF-8", "a\xE5\xB2" "b", "a??b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::utf8ToCp936(c.utf8), c.cp936);
    }
}

// The text is 67,890 bytes of UTF-8.
TEST(Cp936, LongTextRoundTrips) {
    std::string utf8;
    for (int i = 0; i < 3000; ++i) utf8 += "任务大厅 line " + std::to_string(i) + "\n";
    EXPECT_EQ(base::cp936ToUtf8(base::utf8ToCp936(utf8)), utf8);
}

}  // namespace
