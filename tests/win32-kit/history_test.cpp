// The history steps a web view takes for WM_APPCOMMAND (kit/win32/rules.h).
#include <gtest/gtest.h>

#include "kit/win32/rules.h"

namespace kit::win32 {
namespace {

TEST(History, SideButtonsAndBrowserKeysStepBackAndForwardOnly) {
    struct Case {
        const char* name;
        short command;
        int step;
    } const cases[] = {
        {"back (XBUTTON1, Browser Back key)", APPCOMMAND_BROWSER_BACKWARD, -1},
        {"forward (XBUTTON2, Browser Forward key)", APPCOMMAND_BROWSER_FORWARD, 1},
        {"refresh is the control's own", APPCOMMAND_BROWSER_REFRESH, 0},
        {"home never leaves the portal's page", APPCOMMAND_BROWSER_HOME, 0},
        {"volume", APPCOMMAND_VOLUME_UP, 0},
        {"none", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(historyStep(c.command), c.step) << c.name;
}

}  // namespace
}  // namespace kit::win32
