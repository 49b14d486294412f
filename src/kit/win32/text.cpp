#include "kit/win32/text.h"

#include "kit/win32/display.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

namespace {

// Whether the font draws the program's Chinese texts with glyphs of its own.
bool drawsChinese(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    WORD glyphs[2] = {};
    const DWORD found = GetGlyphIndicesW(screen, L"岚鹊", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return found == 2 && glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

// Faces that have the Chinese glyphs: the system's own first, then those a
// free desktop has.
constexpr const wchar_t* kChineseFaces[] = {L"Microsoft YaHei", L"SimSun", L"Noto Sans CJK SC", L"Noto Sans SC",
                                            L"WenQuanYi Zen Hei", L"Droid Sans Fallback"};

}  // namespace

FontHandle fontWithChinese(LOGFONTW description) {
    FontHandle font(CreateFontIndirectW(&description));
    if (!font || drawsChinese(font.get())) return font;
    for (const wchar_t* face : kChineseFaces) {
        const std::wstring name(face);
        description.lfFaceName[name.copy(description.lfFaceName, LF_FACESIZE - 1)] = L'\0';
        FontHandle other(CreateFontIndirectW(&description));
        if (other && drawsChinese(other.get())) return other;
    }
    return font;
}

FontHandle fontFor(const Font& font, int dpi) {
    LOGFONTW description;
    if (!logFont(font, description, dpi)) return {};
    return fontWithChinese(description);
}

FontHandle guiFontFor(int dpi) {
    LOGFONTW description{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    // The stock font is made for the system's scale at logon; a monitor of
    // another scale gets it in proportion.
    description.lfHeight = MulDiv(description.lfHeight, dpi, systemDpi());
    return fontWithChinese(description);
}

void drawText(HDC dc, const std::wstring& text, HFONT font, COLORREF colour, const TextBox& box) {
    if (text.empty() || box.area.right <= box.area.left || box.area.bottom <= box.area.top) return;
    const int saved = SaveDC(dc);
    SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    const UINT format = textFormat(box.hAlign, box.vAlign, box.wrap);
    RECT area = box.area;
    if (box.wrap) {
        // DrawText places only single lines vertically: measure, then move.
        RECT measured = area;
        const int height = DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
        area.top = wrappedTextTop(box.vAlign, area.top, area.bottom, height);
        IntersectClipRect(dc, box.area.left, box.area.top, box.area.right, box.area.bottom);
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    RestoreDC(dc, saved);
}

}  // namespace kit::win32
