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

// A null field is allowed only with an action whose branch in run does not read it. Navigate and
// OpenInBrowser dereference the pointer without a check.
struct Command {
    std::string_view control;
    std::string_view caption;  // the button's face; empty for other controls
    kit::EventKind event;
    Action action;
    std::string RemoteSettings::*field;  // read when the command runs
};

using kit::EventKind;
using namespace main_controls;

// control             caption     event                    action                  field
constexpr std::array<Command, 11> kCommands{{
    {kPublishTaskButton,  "发布任务",  EventKind::Clicked,       Action::Navigate,       &RemoteSettings::publishTaskPage},
    {kTakeTaskButton,     "接手任务",  EventKind::Clicked,       Action::Navigate,       &RemoteSettings::takeTaskPage},
    {kBuySilverButton,    "购买碎银",  EventKind::Clicked,       Action::Navigate,       &RemoteSettings::buySilverPage},
    {kTrackingToolButton, "单号工具",  EventKind::Clicked,       Action::OpenInBrowser,  &RemoteSettings::trackingToolLink},
    {kParcelQueryButton,  "快件查询",  EventKind::Clicked,       Action::ParcelQuery,    nullptr},
    {kShopAccountsButton, "淘宝小号",  EventKind::Clicked,       Action::OpenInBrowser,  &RemoteSettings::shopAccountsLink},
    {kTaskHallButton,     "返回大厅",  EventKind::Clicked,       Action::Navigate,       &RemoteSettings::taskHallPage},
    {kRefreshButton,      "刷新",      EventKind::Clicked,       Action::Reload,         nullptr},
    {kHideButton,         "",          EventKind::Clicked,       Action::HideToTray,     nullptr},
    {kTitleLink,          "",          EventKind::LeftPressed,   Action::OpenInBrowser,  &RemoteSettings::titleLink},
    {kChatPicture,        "",          EventKind::LeftReleased,  Action::OpenChat,       nullptr},
}};

void run(program::App& app, const Command& command, const kit::Event& e) {
    switch (command.action) {
        case Action::Navigate:
            app.kit.navigate({e.window, kContentView}, app.settings.*command.field);
            // The keyboard goes with it: typing reaches the page's field, and
            // Enter no longer presses the button again.
            app.kit.focusWebView({e.window, kContentView});
            break;
        case Action::OpenInBrowser:
            app.kit.openInBrowser(app.settings.*command.field);
            break;
        case Action::OpenChat:
            app.kit.openInBrowser(supportChatAddress());
            break;
        case Action::Reload:
            app.kit.refresh({e.window, kContentView});
            app.kit.focusWebView({e.window, kContentView});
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

// An unknown name and a row with an empty caption give the same empty result. The view points at a
// string literal and stays valid for the whole run.
std::string_view commandCaption(std::string_view control) {
    for (const Command& command : kCommands) {
        if (command.control == control) return command.caption;
    }
    return {};
}

kit::Bindings mainCommandBindings(program::App& app) {
    kit::Bindings bindings;
    for (const Command& command : kCommands) {
        // The lambda holds a reference to the table row, which works because kCommands has static
        // storage. Looping over a copy of each row would leave the reference dangling. The app
        // must outlive the bindings.
        bindings.push_back({command.event, command.control,
                            [&app, &command](const kit::Event& e) { run(app, command, e); }});
    }
    return bindings;
}

}  // namespace windows
