// What the window thread does with each event while a window waits for a
// download: input to our windows is held back, Esc where it closes ends the
// wait, and everything else (the tray, its menu, a message box) is served.
#include <gtest/gtest.h>

#include "kit/rules.h"

namespace kit {
namespace {

TEST(WaitRoutes, InputToOurWindowsIsHeldBackAndEscAsksForTheEnd) {
    struct Case {
        const char* name;
        InputKind input;
        bool ourWindow, escCloses;
        WaitRoute route;
    } const cases[] = {
        {"paint, ping or timer", InputKind::None, true, true, WaitRoute::Serve},
        {"click on the strip", InputKind::Pointer, true, true, WaitRoute::HoldBack},
        {"key on the portal", InputKind::Key, true, true, WaitRoute::HoldBack},
        {"Esc on the strip", InputKind::Escape, true, true, WaitRoute::EndWait},
        {"Esc on a window that ignores it", InputKind::Escape, true, false, WaitRoute::HoldBack},
        {"click on the tray icon", InputKind::Pointer, false, false, WaitRoute::Serve},
        {"key in the tray menu", InputKind::Key, false, false, WaitRoute::Serve},
        {"Esc in a message box", InputKind::Escape, false, true, WaitRoute::Serve},
    };
    for (const Case& c : cases) EXPECT_EQ(waitRoute(c.input, c.ourWindow, c.escCloses), c.route) << c.name;
}

}  // namespace
}  // namespace kit
