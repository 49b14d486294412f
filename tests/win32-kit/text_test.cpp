// The Win32 kit's fonts draw the program's Chinese texts under any system
// code page: tests run under 936 and again under 1252, where nothing links
// a Chinese face into the system's own.
#include <gtest/gtest.h>

#include <windows.h>

#include "kit/win32/control.h"
#include "kit/win32/display.h"
#include "kit/win32/text.h"

namespace kit::win32 {
namespace {

// Glyphs of the font's own for every character, or not.
bool hasGlyphs(HFONT font, const wchar_t* text) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    const int length = lstrlenW(text);
    std::wstring glyphs(length, L'\0');
    const DWORD found = GetGlyphIndicesW(screen, text, length, reinterpret_cast<WORD*>(glyphs.data()),
                                         GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return found == static_cast<DWORD>(length) && glyphs.find(static_cast<wchar_t>(0xFFFF)) == std::wstring::npos;
}

TEST(Fonts, TheGuiFontDrawsChineseAtEveryScale) {
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const FontHandle font = guiFontFor(dpi);
        ASSERT_TRUE(font);
        EXPECT_TRUE(hasGlyphs(font.get(), L"发布任务 快件查询 联系客服"));
        LOGFONTW made{};
        GetObjectW(font.get(), sizeof made, &made);
        // The stock font is made for the system's scale; ours for the monitor's.
        EXPECT_EQ(made.lfHeight, MulDiv(stock.lfHeight, dpi, systemDpi()));
    }
}

TEST(Fonts, LayoutFontsDrawChineseAtTheirHeightAndWeight) {
    struct Case {
        const char* face;
        int pixelHeight, weight, dpi, height;
    } const cases[] = {
        {"微软雅黑", 16, 700, 96, 16},        // the layouts' face, by its Chinese name
        {"微软雅黑", 16, 700, 120, 20},       // at 125 %
        {"微软雅黑", 16, 400, 144, 24},
        {"宋体", 12, 400, 192, 24},
        {"No Such Face At All", 14, 400, 96, 14},
        {"Tahoma", 14, 700, 96, 14},          // a face of the system's with no Chinese
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " at " << c.dpi);
        const FontHandle font =
            fontFor({.face = c.face, .pixelHeight = c.pixelHeight, .weight = c.weight}, c.dpi);
        ASSERT_TRUE(font);
        EXPECT_TRUE(hasGlyphs(font.get(), L"岚鹊任务平台"));
        LOGFONTW made{};
        GetObjectW(font.get(), sizeof made, &made);
        EXPECT_EQ(made.lfHeight, -c.height);
        EXPECT_EQ(made.lfWeight, c.weight);
    }
}

}  // namespace
}  // namespace kit::win32
