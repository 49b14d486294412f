// What Esc does in each of the program's windows: a key typed in a page of the
// portal stays with the page (a half-filled form is never lost to it), while
// the strip, the portal's own controls and the parcel window close on it.
#include <gtest/gtest.h>

#include "kit/rules.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"
#include "windows/splash_window.h"

namespace testing_kit {
namespace {

using kit::EscFocus;

TEST(EscInTheWindows, ClosesAllButThePortalFromItsPages) {
    struct Case {
        const char* name;
        kit::WindowLayout layout;
        EscFocus focus;
        bool closes;
    } const cases[] = {
        {"strip", windows::splashWindowLayout(), EscFocus::Window, true},
        {"portal, on a button", windows::mainWindowLayout(), EscFocus::Window, true},
        {"portal, in a page", windows::mainWindowLayout(), EscFocus::WebView, false},
        {"parcel window, on a button", windows::parcelQueryWindowLayout(), EscFocus::Window, true},
        {"parcel window, in its page", windows::parcelQueryWindowLayout(), EscFocus::WebView, true},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::escClosesWindow(c.layout.window, c.focus), c.closes) << c.name;
}

}  // namespace
}  // namespace testing_kit
