#include "app_fixture.h"

#include "base/text.h"
#include "environment.h"
#include "settings/document.h"
#include "windows/main_window.h"

namespace testing_kit {

std::string gbk(std::string_view utf8) { return base::utf8ToCp936(utf8); }

AppTest::AppTest() {
    temp = std::filesystem::temp_directory_path() /
           ("lanque-app-test-" + std::to_string(lanque::test::processId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(temp / "bin");
    std::filesystem::create_directories(temp / "Desktop");
    std::filesystem::create_directories(temp / "run");
    lanque::test::setVariable("LANQUE_SETTINGS_HOST", "settings.test");
    lanque::test::setVariable("LANQUE_CHAT_HOST", "chat.test");
    lanque::test::setVariable("LANQUE_SUPPORT_UIN", "12345");

    program::Services services{
        .download =
            [this](const std::string& address) {
                // Never on the window thread: the window that asked waits.
                EXPECT_TRUE(kit.waiting) << "download of " << address << " outside a wait";
                requests.push_back(address);
                auto it = network.find(address);
                if (it == network.end()) return settings::Bytes{};
                return settings::Bytes(it->second.begin(), it->second.end());
            },
        .exitProcess = [](int code) { throw ProgramEnded{code}; },
    };
    app = std::make_unique<program::App>(kit, std::move(services),
                                       program::ProgramPaths{.folder = (temp / "bin").string(),
                                                           .fileName = "lanque-portal",
                                                           .desktopFolder = (temp / "Desktop").string(),
                                                           .runtimeFolder = (temp / "run").string()});
}

AppTest::~AppTest() {
    app.reset();
    std::filesystem::remove_all(temp);
}

std::string AppTest::settingsAddress() const { return settings::settingsAddress(); }

void AppTest::serveDocument(const std::string& body) { network[settingsAddress()] = body; }

void AppTest::serve(const std::string& address, const std::string& body) { network[address] = body; }

kit::WindowId AppTest::openMain() {
    app->splash = kit.openWindow(kit::WindowLayout{.window = {.name = "SplashWindow"}}, {}, false);
    windows::openMainWindow(*app);
    return kit.find("MainWindow");
}

}  // namespace testing_kit
