#include "gui_fixture.h"

#include <glib.h>

#include <sstream>

namespace guitest {

void GuiTest::SetUp() {
    gchar* folder = g_dir_make_tmp("gui-kit-home-XXXXXX", nullptr);
    ASSERT_NE(folder, nullptr);
    home_ = folder;
    g_free(folder);
    std::map<std::string, std::string> environment{
        {"HOME", home_.string()},
        {"XDG_DATA_HOME", (home_ / "data").string()},
        {"XDG_CONFIG_HOME", (home_ / "config").string()},
        {"XDG_CACHE_HOME", (home_ / "cache").string()},
    };
    for (const auto& [name, path] : environment) std::filesystem::create_directories(path);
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
        runTool("import -window root " + picture);
        std::fprintf(stderr, "screen at the failure: %s\n", picture.c_str());
    }
    driver_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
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
