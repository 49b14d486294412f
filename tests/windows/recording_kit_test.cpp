// The recording kit catches a window that names a control it does not have,
// so a renamed control cannot pass the window tests unnoticed.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "recording_kit.h"

namespace testing_kit {
namespace {

kit::WindowLayout twoLabels(std::string_view second) {
    return {.window = {.name = "W"},
            .controls = {{.kind = kit::ControlKind::Label, .name = "a"}, {.kind = kit::ControlKind::Label, .name = second}}};
}

TEST(RecordingKit, FailsOnALayoutThatRepeatsAName) {
    RecordingKit kit;
    EXPECT_NONFATAL_FAILURE(kit.openWindow(twoLabels("a"), {}, false), "repeats the control name a");
}

TEST(RecordingKit, FailsOnABindingToNoControl) {
    RecordingKit kit;
    kit::Bindings bindings = {{kit::EventKind::Clicked, "c", [](const kit::Event&) {}}};
    EXPECT_NONFATAL_FAILURE(kit.openWindow(twoLabels("b"), std::move(bindings), false), "binds clicked to no control c");
}

TEST(RecordingKit, FailsOnAnOperationOnNoControl) {
    RecordingKit kit;
    const kit::WindowId w = kit.openWindow(twoLabels("b"), {}, false);
    kit.setText({w, "b"}, "x");
    EXPECT_NONFATAL_FAILURE(kit.setText({w, "c"}, "x"), "no control W.c");
    EXPECT_NONFATAL_FAILURE(kit.navigate({w, "c"}, "x"), "no control W.c");
    // Only a web view takes the keyboard for its page.
    EXPECT_NONFATAL_FAILURE(kit.focusWebView({w, "b"}), "no web view");
    // A window that is gone stays quiet, as in the real kit.
    kit.setText({w + 1, "c"}, "x");
}

}  // namespace
}  // namespace testing_kit
