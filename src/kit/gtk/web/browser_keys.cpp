#include "kit/gtk/web/browser_keys.h"

#include <gdk/gdkkeysyms.h>

#include <iterator>

namespace kit::gtk {

namespace {

enum class Shift { No, Yes, Either };  // Shift: never, required, or ignored

struct KeyRow {
    guint keyval;
    GdkModifierType modifiers;  // besides Shift
    Shift shift;
    BrowserKey key;
};

// keyval           modifiers           Shift          asks for
constexpr KeyRow kKeys[] = {
    {GDK_KEY_f, GDK_CONTROL_MASK, Shift::No, BrowserKey::Find},
    {GDK_KEY_F3, GdkModifierType(0), Shift::No, BrowserKey::FindNext},
    {GDK_KEY_F3, GdkModifierType(0), Shift::Yes, BrowserKey::FindPrevious},
    {GDK_KEY_g, GDK_CONTROL_MASK, Shift::No, BrowserKey::FindNext},
    {GDK_KEY_g, GDK_CONTROL_MASK, Shift::Yes, BrowserKey::FindPrevious},
    // Ctrl + is Shift and = on most layouts, and = alone as well.
    {GDK_KEY_plus, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomIn},
    {GDK_KEY_equal, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomIn},
    {GDK_KEY_KP_Add, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomIn},
    {GDK_KEY_minus, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomOut},
    {GDK_KEY_underscore, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomOut},
    {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, Shift::Either, BrowserKey::ZoomOut},
    {GDK_KEY_0, GDK_CONTROL_MASK, Shift::No, BrowserKey::ZoomReset},
    {GDK_KEY_KP_0, GDK_CONTROL_MASK, Shift::No, BrowserKey::ZoomReset},
    {GDK_KEY_KP_Insert, GDK_CONTROL_MASK, Shift::No, BrowserKey::ZoomReset},
    {GDK_KEY_Left, GDK_MOD1_MASK, Shift::No, BrowserKey::Back},
    {GDK_KEY_Right, GDK_MOD1_MASK, Shift::No, BrowserKey::Forward},
    {GDK_KEY_Back, GdkModifierType(0), Shift::No, BrowserKey::Back},
    {GDK_KEY_Forward, GdkModifierType(0), Shift::No, BrowserKey::Forward},
    {GDK_KEY_p, GDK_CONTROL_MASK, Shift::No, BrowserKey::Print},
    {GDK_KEY_F5, GdkModifierType(0), Shift::No, BrowserKey::Reload},
};

// The modifiers a key's meaning depends on: not Caps Lock or Num Lock.
constexpr guint kMeaningful = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;

}  // namespace

BrowserKey browserKey(guint keyval, GdkModifierType state) {
    const guint modifiers = state & kMeaningful;
    const bool shifted = (modifiers & GDK_SHIFT_MASK) != 0;
    // Caps Lock turns f into F.
    const guint key = gdk_keyval_to_lower(keyval);
    for (const KeyRow& row : kKeys) {
        if (row.keyval != key || (modifiers & ~GDK_SHIFT_MASK) != row.modifiers) continue;
        if (row.shift == Shift::Either || shifted == (row.shift == Shift::Yes)) return row.key;
    }
    return BrowserKey::None;
}

BrowserKey browserButton(guint button) {
    // X's buttons 8 and 9 are the mouse's back and forward side buttons.
    switch (button) {
        case 8: return BrowserKey::Back;
        case 9: return BrowserKey::Forward;
        default: return BrowserKey::None;
    }
}

double nextZoom(double level, bool in) {
    // A level between steps (the layout's own text size) goes to the next
    // one in that direction.
    constexpr double kSame = 0.001;
    if (in) {
        for (double step : kZoomSteps) {
            if (step > level + kSame) return step;
        }
        return kZoomSteps[std::size(kZoomSteps) - 1];
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < level - kSame) return *it;
    }
    return kZoomSteps[0];
}

unsigned findPosition(unsigned position, unsigned count, bool forward) {
    if (count == 0) return 0;
    if (position == 0 || position > count) return forward ? 1 : count;
    if (forward) return position == count ? 1 : position + 1;
    return position == 1 ? count : position - 1;
}

std::string findCountText(unsigned position, unsigned count, bool searched) {
    if (!searched) return {};
    if (count == 0) return "无结果";
    if (position == 0) return "共 " + std::to_string(count) + " 个";
    return "第 " + std::to_string(position) + " 个，共 " + std::to_string(count) + " 个";
}

}  // namespace kit::gtk
