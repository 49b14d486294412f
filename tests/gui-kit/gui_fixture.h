// The fixture of the GUI tests: a driver in a private home (HOME, XDG
// folders and runtime folder), and a screenshot of the display when a test
// fails.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "session.h"

namespace guitest {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets a test add to the driver's environment before it starts.
    virtual void prepare(std::map<std::string, std::string>& /*environment*/) {}

    Driver& driver() { return *driver_; }
    const std::filesystem::path& home() const { return home_.path(); }

    // Kind and control of the driver's event lines for `window` from line
    // `from` on, e.g. "pressed btn"; timer ticks left out.
    std::vector<std::string> eventsFrom(std::size_t from, const std::string& window) const;

private:
    desktop::TempFolder home_{"gui-kit-home-"};
    std::unique_ptr<Driver> driver_;
};

}  // namespace guitest
