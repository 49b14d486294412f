#include "windows/main_commands.h"

#include <array>
#include <string>

#include "settings/remote_settings.h"
#include "program/app.h"
#include "program/tray.h"
#include "windows/main_window.h"
#include "windows/parcel_query_window.h"

namespace windows {

namespace {

using settings::RemoteSettings;

enum class Action { Navigate, OpenInBrowser, OpenChat, Reload, ParcelQuery, HideToTray };

struct Command {
    std::string_view control;
    kit::EventKind event;
    Action action;
    std::string RemoteSettings::*field;  // read when the command runs
};

// control        event                          action                 field
constexpr std::array kCommands{
    Command{"超级按钮1", kit::EventKind::Clicked, Action::Navigate, &RemoteSettings::publishTaskPage},
    Command{"超级按钮2", kit::EventKind::Clicked, Action::Navigate, &RemoteSettings::takeTaskPage},
    Command{"超级按钮3", kit::EventKind::Clicked, Action::Navigate, &RemoteSettings::buySilverPage},
    Command{"超级按钮4", kit::EventKind::Clicked, Action::OpenInBrowser, &RemoteSettings::trackingToolLink},
    Command{"超级按钮5", kit::EventKind::Clicked, Action::ParcelQuery, nullptr},
    Command{"超级按钮6", kit::EventKind::Clicked, Action::OpenInBrowser, &RemoteSettings::shopAccountsLink},
    Command{"超级按钮7", kit::EventKind::Clicked, Action::Navigate, &RemoteSettings::taskHallPage},
    Command{"超级按钮8", kit::EventKind::Clicked, Action::Reload, nullptr},
    Command{"超级按钮9", kit::EventKind::Clicked, Action::HideToTray, nullptr},
    Command{"透明标签2", kit::EventKind::LeftPressed, Action::OpenInBrowser, &RemoteSettings::titleLink},
    Command{"图片框2", kit::EventKind::LeftReleased, Action::OpenChat, nullptr},
};

constexpr std::string_view kContentView = "超文本浏览框2";

void run(program::App& app, const Command& command, const kit::Event& e) {
    switch (command.action) {
        case Action::Navigate:
            app.kit.navigate({e.window, kContentView}, app.settings.*command.field);
            break;
        case Action::OpenInBrowser:
            app.kit.openInBrowser(app.settings.*command.field);
            break;
        case Action::OpenChat:
            app.kit.openInBrowser(supportChatAddress());
            break;
        case Action::Reload:
            app.kit.refresh({e.window, kContentView});
            break;
        case Action::ParcelQuery:
            openParcelQueryWindow(app);
            break;
        case Action::HideToTray:
            program::hideToTray(app, e.window);
            break;
    }
}

}  // namespace

kit::Bindings mainCommandBindings(program::App& app) {
    kit::Bindings bindings;
    for (const Command& command : kCommands) {
        bindings.push_back({command.event, command.control,
                            [&app, &command](const kit::Event& e) { run(app, command, e); }});
    }
    return bindings;
}

}  // namespace windows
