#include "gui_fixture.h"

#include <sstream>

namespace guitest {

void GuiTest::SetUp() {
    ASSERT_FALSE(home().empty());
    std::map<std::string, std::string> environment = desktop::privateHome(home(), home() / "runtime");
    // The tests write their desktop's files into these before the driver starts.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        std::filesystem::create_directories(environment.at(name));
    }
    prepare(environment);
    driver_ = std::make_unique<Driver>(environment);
    ASSERT_TRUE(driver_->started());
}

void GuiTest::TearDown() {
    if (HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::create_directories(GUI_KIT_ARTIFACTS);
        const std::string picture =
            std::string(GUI_KIT_ARTIFACTS) + "/" + info->test_suite_name() + "." + info->name() + ".png";
        desktop::Screenshot().save(picture);
        std::fprintf(stderr, "screen at the failure: %s\n", picture.c_str());
    }
    driver_.reset();
}

std::vector<std::string> GuiTest::eventsFrom(std::size_t from, const std::string& window) const {
    std::vector<std::string> events;
    for (const std::string& line : driver_->linesFrom(from, "event " + window + " ")) {
        std::istringstream in(line);
        std::string event, name, kind, control;
        in >> event >> name >> kind >> control;
        if (kind != "tick") events.push_back(kind + " " + control);
    }
    return events;
}

}  // namespace guitest
