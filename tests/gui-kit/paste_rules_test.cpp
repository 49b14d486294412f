// What a paste hands a page of the clipboard's bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/gtk/web/paste_rules.h"

namespace kit::gtk::paste {
namespace {

using namespace std::string_literals;

TEST(PasteRules, OnlyAPngWithinTheLimitIsHanded) {
    const std::string png = "\x89PNG\r\n\x1a\n"s + "\0\0\0\x0dIHDR"s;
    struct Row {
        const char* name;
        std::string bytes;
        bool handed;
    };
    const Row rows[] = {
        {"a PNG", png, true},
        {"at the limit", png + std::string(kPictureMax - png.size(), '\0'), true},
        {"past the limit", png + std::string(kPictureMax - png.size() + 1, '\0'), false},
        {"the signature alone", png.substr(0, 8), false},
        {"a JPEG named image/png", "\xff\xd8\xff\xe0\0\x10JFIF"s, false},
        {"a GIF", "GIF89a\x01\0\x01\0"s, false},
        {"nothing", "", false},
    };
    for (const Row& row : rows) EXPECT_EQ(handedPicture(row.bytes), row.handed) << row.name;
}

TEST(PasteRules, TextsAreHandedAsUtf8) {
    struct Row {
        const char* name;
        std::string bytes;
        std::optional<std::string> handed;
    };
    const Row rows[] = {
        {"UTF-8", "<b>岚鹊</b>", "<b>岚鹊</b>"},
        {"UTF-8 with a C string's end", "<b>x</b>"s + '\0', "<b>x</b>"},
        {"UTF-16, little end first", "\xff\xfe<\0b\0>\0\x9a\x5c"s, "<b>岚"},
        {"UTF-16, big end first", "\xfe\xff\0<\0b\0>\x5c\x9a"s, "<b>岚"},
        {"UTF-16 cut in a character", "\xff\xfe<\0b"s, std::nullopt},
        {"broken UTF-8", "<b>\xff</b>", "<b>\xef\xbf\xbd</b>"},
        {"past the limit", std::string(kTextMax + 1, 'a'), std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(handedText(row.bytes), row.handed) << row.name;
}

}  // namespace
}  // namespace kit::gtk::paste
