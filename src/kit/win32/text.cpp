#include "kit/win32/text.h"

#include "kit/win32/control.h"
#include "kit/win32/rules.h"

namespace kit::win32 {

FontHandle fontFor(const Font& font) {
    LOGFONTW description;
    if (!logFont(font, description)) return {};
    return FontHandle(CreateFontIndirectW(&description));
}

void drawText(HDC dc, const std::wstring& text, HFONT font, COLORREF colour, const TextBox& box) {
    if (text.empty() || box.area.right <= box.area.left || box.area.bottom <= box.area.top) return;
    const int saved = SaveDC(dc);
    SelectObject(dc, font ? font : guiFont());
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
