// An application on the recording kit, with a scripted network and an exit
// that unwinds instead of ending the test process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recording_kit.h"
#include "program/app.h"

namespace testing_kit {

struct ProgramEnded {
    int code;
};

class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    // Serves `body` (CP936 bytes) at the settings address; no document = server down.
    void serveDocument(const std::string& body);
    void serve(const std::string& address, const std::string& body);
    std::string settingsAddress() const;
    // Runs `f`, expecting the program to end; returns its exit code (or -999).
    template <typename F>
    int expectEnd(F&& f) {
        try {
            f();
        } catch (const ProgramEnded& ended) {
            return ended.code;
        }
        return -999;
    }
    // Opens the portal as the splash hands over, keeping it open.
    kit::WindowId openMain();

    RecordingKit kit;
    std::map<std::string, std::string> network;
    std::vector<std::string> requests;
    std::filesystem::path temp;
    std::unique_ptr<program::App> app;
};

// A CP936 text from a UTF-8 literal.
std::string gbk(std::string_view utf8);
// A file name in UTF-8 as a path (std::string means the ANSI code page on Windows).
inline std::filesystem::path utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace testing_kit
