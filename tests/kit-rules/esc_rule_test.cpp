// Esc in one of our windows: closes it where its layout says so, except that
// a window whose pages keep Esc leaves a key typed in a page to the page.
#include <gtest/gtest.h>

#include "kit/rules.h"

namespace kit {
namespace {

TEST(EscRule, ClosesWhereTheLayoutSaysUnlessAPageKeepsIt) {
    struct Case {
        const char* name;
        bool escCloses, pagesKeepEsc;
        EscFocus focus;
        bool closes;
    } const cases[] = {
        {"portal, focus on a button", true, true, EscFocus::Window, true},
        {"portal, focus in a page's text field", true, true, EscFocus::WebView, false},
        {"parcel window, focus on a button", true, false, EscFocus::Window, true},
        {"parcel window, focus in its page", true, false, EscFocus::WebView, true},
        {"a window Esc never closes", false, false, EscFocus::Window, false},
        {"a window Esc never closes, focus in a page", false, false, EscFocus::WebView, false},
        {"pages keep Esc, but Esc never closes", false, true, EscFocus::Window, false},
    };
    for (const Case& c : cases) {
        const WindowSettings window{.escCloses = c.escCloses, .pagesKeepEsc = c.pagesKeepEsc};
        EXPECT_EQ(escClosesWindow(window, c.focus), c.closes) << c.name;
    }
}

}  // namespace
}  // namespace kit
