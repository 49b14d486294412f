// Window layouts as data: window settings, control records and menus.
//
// Layout texts (captions, titles, menu items, control names) are source
// literals and therefore UTF-8. Everything that reaches the kit at run time
// through an operation (setText, navigate, showMessage, ...) is a CP936 byte
// string, as the settings document delivers it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/codes.h"

namespace kit {

// 0x00BBGGRR; kSystemDefault asks for the desktop's own colour.
using Colour = std::uint32_t;
inline constexpr Colour kSystemDefault = 0xFF000000u;
constexpr Colour rgb(unsigned r, unsigned g, unsigned b) { return (b << 16) | (g << 8) | r; }

enum class ControlKind { Label, PictureBox, ProgressBar, Timer, TransparentLabel, Button, WebView };
enum class Cursor { Arrow, Hand };

struct Font {
    std::string_view face = {};  // empty: the desktop's default GUI font
    int pixelHeight = 0;    // character height in pixels
    int weight = 400;       // 400 normal, 700 bold
};

struct ControlRecord {
    ControlKind kind = ControlKind::Label;
    std::string_view name = {};
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    Cursor cursor = Cursor::Arrow;

    // Label, picture box: background. Transparent label: text colour in `textColour`.
    Colour background = kSystemDefault;
    // Built-in picture resource name (see resources/): tiled on a label, at natural
    // size in a picture box, masked on a button.
    std::string_view picture = {};
    // Label / transparent label text, button caption (UTF-8).
    std::string_view text = {};
    Colour textColour = 0;
    Font font = {};
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    ButtonStyle buttonStyle = ButtonStyle::Raised;
    // Progress bar.
    int minimum = 0, maximum = 100, position = 0;
    // Timer period in ms; 0 is stopped.
    int period = 0;
    // Picture box.
    int displayMode = 0;
    bool animate = false;
    // Web view. Empty: no initial page. Loaded once the window's created
    // event has run, unless the handler has sent the view elsewhere.
    std::string initialAddress = {};
    bool online = true;
    bool silent = false;
    int textSize = 2;  // 0..4, 2 is the medium size
    // What assistive technology calls a control that shows no text of its
    // own (a picture-only button, a clickable picture); empty: its text.
    std::string_view accessibleName = {};
};

struct MenuRecord {
    std::string_view caption = {};  // also the control name of its selected event
    int level = 0;             // 0 top level, 1 nested under the previous level-0 item
    bool hidden = false;
    bool disabled = false;
    bool checked = false;

    bool operator==(const MenuRecord&) const = default;
};

struct WindowSettings {
    std::string_view name = {};  // identifies the window: opening it twice reuses it
    int left = 0, top = 0, width = 0, height = 0;  // outer rectangle
    Border border = Border::None;
    std::string_view title = {};
    bool controlBox = false, minimiseBox = false, maximiseBox = false;
    Colour background = kSystemDefault;
    StartPosition startPosition = StartPosition::Centred;
    bool movable = true;
    bool dragAnywhere = false;
    bool escCloses = false;
    bool showInTaskbar = true;
    // With escCloses: Esc typed while a web view has the keyboard stays with
    // its page and never closes the window (a half-filled form would be lost).
    bool pagesKeepEsc = false;
};

struct WindowLayout {
    WindowSettings window = {};
    std::vector<ControlRecord> controls = {};  // stacking order: first row on top
    std::vector<MenuRecord> menu = {};
};

// The control of that name; null when the layout has none.
inline const ControlRecord* findControl(const WindowLayout& layout, std::string_view name) {
    for (const ControlRecord& c : layout.controls) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int centreX() const { return left + width / 2; }
    int centreY() const { return top + height / 2; }
};

// Where a control sits in its window (client coordinates); empty when the
// layout has none of that name.
inline Rect controlRect(const WindowLayout& layout, std::string_view name) {
    const ControlRecord* c = findControl(layout, name);
    return c ? Rect{c->left, c->top, c->width, c->height} : Rect{};
}

}  // namespace kit
