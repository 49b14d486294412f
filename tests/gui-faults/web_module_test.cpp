// The program whose web module is missing: it says so in its fatal box once
// the strip is up and ends with the fatal status, instead of crashing when a
// web view is first wanted.
#include <filesystem>

#include "fault_fixture.h"

namespace fault_test {
namespace {

namespace fs = std::filesystem;

class MissingWebModule : public portal_test::PortalTest {};

TEST_F(MissingWebModule, EndsThroughTheFatalBox) {
    const fs::path program = temp / "bin" / "lanque-portal";
    fs::create_directories(program.parent_path());
    fs::copy_file(desktop::program(LANQUE_PORTAL_LACKING_WEB), program);
    // Owned by the fixture, which collects what a sanitizer found in it.
    processes.push_back(
        std::make_unique<desktop::Process>(std::vector<std::string>{program.string()}, homeEnvironment));
    desktop::Process& portal = *processes.back();

    const auto box = desktop::waitWindow(portal.pid(), "message");
    ASSERT_TRUE(box) << "no fatal box";
    EXPECT_TRUE(portal.running()) << "ended before the user read the box";
    // The strip is gone behind the box, and the portal never opens.
    EXPECT_TRUE(desktop::windows(portal.pid(), "SplashWindow").empty());
    EXPECT_TRUE(desktop::windows(portal.pid(), "MainWindow").empty());

    desktop::click(box->x + box->width / 2, box->y + box->height / 2);
    desktop::key("Return");
    EXPECT_EQ(portal.waitExit(), 255) << "not the fatal status";
}

}  // namespace
}  // namespace fault_test
