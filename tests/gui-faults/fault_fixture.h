// The program under hostile conditions: what every fault row sets up and what
// it checks afterwards (the window, the tray, the views, memory).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "portal_fixture.h"
#include "process_tree.h"
#include "settings_document.h"

namespace fault_test {

using namespace std::chrono_literals;
using desktop::alive;
using desktop::descendants;
using desktop::Fd;
using desktop::Geometry;
using desktop::Rgb;
using desktop::statusKiB;

// Pages are told apart on screen by their background.
constexpr Rgb kPageColour{40, 90, 200};     // pages the settings document names
constexpr Rgb kInitialColour{200, 40, 160};  // the views' built-in first pages

// Peak resident memory of the program's own process that a row may reach.
constexpr long kMemoryBoundKiB = 600 * 1024;

// What a row may prepare before the program starts.
struct Stage {
    lanque::test::TestServer& server;
    std::filesystem::path temp;
    std::filesystem::path home;
    // A short runtime folder of the row's own: the test's temporary folder
    // is named after the row and would be too long for the web sandbox's
    // sockets, which turns the sandbox off.
    std::filesystem::path runtime;
    std::map<std::string, std::string> env = {};

    std::string page(const std::string& name) const { return server.url("/pages/" + name); }
    // A settings document in which every key names its page on the test
    // server, in CP936 as the server sends it; `replaced` gives raw values
    // for some keys (by their UTF-8 names) instead.
    std::string fullDocument(const std::map<std::string, std::string>& replaced = {}) const;
    void serveDocument(const std::string& bytes) const;
};

// A page of that title in one colour, as the views show it.
std::string colouredPage(const std::string& name, Rgb colour);

// A loopback port nobody listens on.
int closedPort();
bool runningAsRoot();

class FaultTest : public portal_test::PortalTest {
protected:
    FaultTest();
    ~FaultTest() override;

    desktop::Process* startStaged(const std::string& folder = "bin") { return start(folder, stage.env); }

    // The window has its size, no message box is up, the program runs and
    // its tray icon answers a right click with a menu that Escape closes.
    void expectHealthy(desktop::Process& process, const Geometry& window);
    void expectTrayMenuOpensAndCloses(desktop::Process& process);

    // One letter per web view (advertisement, content, notice, headline):
    // B blank, P a document's page, I the built-in first page, ? other.
    std::string viewStates(const Geometry& window) const;
    // One letter per caption (left, right): T text drawn, B none, ? unsure.
    std::string captionStates(const Geometry& window) const;
    // Waits for the states to match `expected` ('?' matches anything) and
    // for them to stay so; returns the last states seen.
    std::string settle(const std::function<std::string()>& states, const std::string& expected) const;

    // Each call of the fake browser, its arguments in order.
    std::vector<std::vector<std::string>> browserCalls() const;

private:
    // A short runtime folder of the row's own: see Stage::runtime.
    desktop::TempFolder runtime_{"lqf-"};

protected:
    Stage stage;
};

bool matches(const std::string& states, const std::string& expected);

}  // namespace fault_test
