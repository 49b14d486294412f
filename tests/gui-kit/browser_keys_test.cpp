// The browser keys of the web views and their zoom steps (kit/gtk/web/browser_keys.h).
#include <gtest/gtest.h>

#include "kit/gtk/web/browser_keys.h"

namespace kit::gtk {
namespace {

constexpr auto kCtrl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK;
constexpr auto kNone = GdkModifierType(0);

TEST(BrowserKeys, KeysAskForWhatBrowsersDo) {
    struct Row {
        const char* name;
        guint keyval;
        GdkModifierType state;
        BrowserKey expected;
    } const rows[] = {
        {"Ctrl F finds", GDK_KEY_f, kCtrl, BrowserKey::Find},
        {"Ctrl F with Caps Lock", GDK_KEY_F, GdkModifierType(kCtrl | GDK_LOCK_MASK), BrowserKey::Find},
        {"Ctrl F with Num Lock", GDK_KEY_f, GdkModifierType(kCtrl | GDK_MOD2_MASK), BrowserKey::Find},
        {"F alone is typed", GDK_KEY_f, kNone, BrowserKey::None},
        {"Ctrl Alt F is not find", GDK_KEY_f, GdkModifierType(kCtrl | kAlt), BrowserKey::None},
        {"F3 next", GDK_KEY_F3, kNone, BrowserKey::FindNext},
        {"Shift F3 previous", GDK_KEY_F3, kShift, BrowserKey::FindPrevious},
        {"Ctrl G next", GDK_KEY_g, kCtrl, BrowserKey::FindNext},
        {"Ctrl Shift G previous", GDK_KEY_G, GdkModifierType(kCtrl | kShift), BrowserKey::FindPrevious},
        {"Ctrl = zooms in", GDK_KEY_equal, kCtrl, BrowserKey::ZoomIn},
        {"Ctrl + (Shift =) zooms in", GDK_KEY_plus, GdkModifierType(kCtrl | kShift), BrowserKey::ZoomIn},
        {"Ctrl keypad + zooms in", GDK_KEY_KP_Add, kCtrl, BrowserKey::ZoomIn},
        {"= alone is typed", GDK_KEY_equal, kNone, BrowserKey::None},
        {"Ctrl - zooms out", GDK_KEY_minus, kCtrl, BrowserKey::ZoomOut},
        {"Ctrl keypad - zooms out", GDK_KEY_KP_Subtract, kCtrl, BrowserKey::ZoomOut},
        {"Ctrl 0 resets", GDK_KEY_0, kCtrl, BrowserKey::ZoomReset},
        {"Ctrl keypad 0 resets", GDK_KEY_KP_0, GdkModifierType(kCtrl | GDK_MOD2_MASK), BrowserKey::ZoomReset},
        {"Alt Left back", GDK_KEY_Left, kAlt, BrowserKey::Back},
        {"Alt Right forward", GDK_KEY_Right, kAlt, BrowserKey::Forward},
        {"Left alone moves the caret", GDK_KEY_Left, kNone, BrowserKey::None},
        {"Ctrl Left moves by word", GDK_KEY_Left, kCtrl, BrowserKey::None},
        {"keyboard's Back key", GDK_KEY_Back, kNone, BrowserKey::Back},
        {"Ctrl P prints", GDK_KEY_p, kCtrl, BrowserKey::Print},
        {"Ctrl Shift P is not print", GDK_KEY_P, GdkModifierType(kCtrl | kShift), BrowserKey::None},
        {"F5 reloads", GDK_KEY_F5, kNone, BrowserKey::Reload},
        {"Shift F5 is the page's", GDK_KEY_F5, kShift, BrowserKey::None},
        {"Esc is never the view's", GDK_KEY_Escape, kNone, BrowserKey::None},
        {"Ctrl C copies in the page", GDK_KEY_c, kCtrl, BrowserKey::None},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(browserKey(row.keyval, row.state), row.expected) << row.name;
    }
}

TEST(BrowserKeys, SideButtonsGoBackAndForward) {
    EXPECT_EQ(browserButton(8), BrowserKey::Back);
    EXPECT_EQ(browserButton(9), BrowserKey::Forward);
    for (guint button : {1u, 2u, 3u, 4u, 5u, 10u}) EXPECT_EQ(browserButton(button), BrowserKey::None) << button;
}

TEST(BrowserKeys, ZoomStepsLikeABrowserAndStopsAtTheEnds) {
    struct Row {
        double level;
        bool in;
        double expected;
    } const rows[] = {
        {1.0, true, 1.1},   {1.1, true, 1.25}, {1.0, false, 0.9},  {0.9, false, 0.8},
        {3.0, true, 3.0},   {0.3, false, 0.3}, {5.0, false, 3.0},  {0.1, true, 0.3},
        // The layout's own levels, between steps.
        {0.875, true, 0.9}, {0.875, false, 0.8}, {0.75, false, 0.67},
        // Rounding a level back from the engine does not skip a step.
        {1.0999999, true, 1.25}, {1.2500001, false, 1.1},
    };
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(nextZoom(row.level, row.in), row.expected) << row.level << (row.in ? " in" : " out");
    }
}

TEST(BrowserKeys, FindStepsWrapAroundAndSayWhereTheyAre) {
    struct Row {
        unsigned position, count;
        bool forward;
        unsigned expected;
    } const steps[] = {
        {1, 3, true, 2}, {3, 3, true, 1}, {1, 3, false, 3}, {2, 3, false, 1},
        {0, 3, true, 1}, {0, 3, false, 3}, {5, 3, true, 1}, {1, 0, true, 0},
    };
    for (const Row& row : steps) {
        EXPECT_EQ(findPosition(row.position, row.count, row.forward), row.expected)
            << row.position << "/" << row.count << (row.forward ? " next" : " previous");
    }
    EXPECT_EQ(findCountText(2, 5, true), "第 2 个，共 5 个");
    EXPECT_EQ(findCountText(0, 4, true), "共 4 个");
    EXPECT_EQ(findCountText(0, 0, true), "无结果");
    EXPECT_EQ(findCountText(0, 0, false), "");
}

}  // namespace
}  // namespace kit::gtk
