// The theme that stands in for GTK's default one while the first window
// comes up: the same named colours as the full theme, and the full theme in
// force before anything is built or shown that GTK's theme draws. Each case
// runs in a process of its own, since GTK loads its theme once a process.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "kit/gtk/gtk_kit.h"
#include "kit/gtk/stand_in_theme.h"
#include "kit/gtk/theme.h"
#include "kit_layouts.h"

namespace {

using kit::gtk::StandInTheme;
using kit::gtk::Theme;

class StandIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kit::openDisplay(nullptr, nullptr)) << "no display"; }

    // Runs the main loop until `done` holds, for five seconds at most.
    static bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
        return done();
    }

    // Padding the theme gives a button: none under the stand-in.
    static int buttonPadding() {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* button = gtk_button_new_with_label("x");
        gtk_container_add(GTK_CONTAINER(window), button);
        GtkStyleContext* context = gtk_widget_get_style_context(button);
        GtkBorder padding;
        gtk_style_context_get_padding(context, gtk_style_context_get_state(context), &padding);
        gtk_widget_destroy(window);
        return padding.left + padding.right + padding.top + padding.bottom;
    }

    static kit::WindowLayout plainWindow(std::vector<kit::MenuRecord> menu = {}) {
        return {.window = kit_test::window("plain", 200, 100, kit_test::kGrey), .menu = std::move(menu)};
    }
};

void expectSameColour(const kit::gtk::Rgb& a, const kit::gtk::Rgb& b, const char* name) {
    EXPECT_NEAR(a.r, b.r, 0.5 / 255) << name;
    EXPECT_NEAR(a.g, b.g, 0.5 / 255) << name;
    EXPECT_NEAR(a.b, b.b, 0.5 / 255) << name;
}

TEST_F(StandIn, LendsTheFullThemesColoursAndEndsIntoIt) {
    StandInTheme standIn;
    const Theme lent = Theme::fromDesktop();
    ASSERT_TRUE(StandInTheme::inUse());
    EXPECT_EQ(buttonPadding(), 0) << "the full theme was parsed at start";

    EXPECT_TRUE(standIn.end());
    EXPECT_FALSE(StandInTheme::inUse());
    EXPECT_GT(buttonPadding(), 0) << "the full theme was not loaded";
    const Theme full = Theme::fromDesktop();
    expectSameColour(lent.face, full.face, "face");
    expectSameColour(lent.text, full.text, "text");
    expectSameColour(lent.selection, full.selection, "selection");
    expectSameColour(lent.field, full.field, "field");
    expectSameColour(lent.grayText, full.grayText, "grayText");
}

TEST_F(StandIn, IsNotUsedForAThemeTheUserNames) {
    g_setenv("GTK_THEME", "Adwaita", TRUE);
    StandInTheme standIn;
    Theme::fromDesktop();
    EXPECT_FALSE(standIn.standing());
    EXPECT_FALSE(StandInTheme::inUse());
    EXPECT_GT(buttonPadding(), 0);
}

TEST_F(StandIn, EndsOnceTheFirstWindowHasPainted) {
    auto kit = kit::makeGtkKit("");
    ASSERT_TRUE(StandInTheme::inUse());
    kit->openWindow(plainWindow(), {}, false);
    EXPECT_TRUE(StandInTheme::inUse()) << "ended before the first window showed";
    EXPECT_TRUE(runUntil([] { return !StandInTheme::inUse(); })) << "still in use after the first paint";
}

TEST_F(StandIn, EndsBeforeAWindowWithAMenuIsBuilt) {
    auto kit = kit::makeGtkKit("");
    ASSERT_TRUE(StandInTheme::inUse());
    kit->openWindow(plainWindow({{.caption = "文件"}, {.caption = "退出", .level = 1}}), {}, false);
    EXPECT_FALSE(StandInTheme::inUse());
}

TEST_F(StandIn, EndsBeforeASecondWindowIsBuilt) {
    auto kit = kit::makeGtkKit("");
    kit->openWindow(plainWindow(), {}, false);
    auto second = plainWindow();
    second.window.name = "second";
    kit->openWindow(second, {}, false);
    EXPECT_FALSE(StandInTheme::inUse());
}

}  // namespace
