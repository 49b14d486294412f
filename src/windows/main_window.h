// The portal window: banner, four web views and the row of commands.
#pragma once

#include <string>
#include <string_view>

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

// The portal's control names, used by its layout, its handlers and its command
// table, and by the tests that find a control's place in the layout.
namespace main_controls {
inline constexpr std::string_view kChatPicture = "图片框2";
inline constexpr std::string_view kHideButton = "超级按钮9";
inline constexpr std::string_view kLeftEdge = "标签6";
inline constexpr std::string_view kPublishTaskButton = "超级按钮1";
inline constexpr std::string_view kHeadlineStrip = "标签5";
inline constexpr std::string_view kTitleLink = "透明标签2";
inline constexpr std::string_view kNoticeEdge = "标签4";
inline constexpr std::string_view kRightEdge = "标签2";
inline constexpr std::string_view kRefreshButton = "超级按钮8";
inline constexpr std::string_view kTaskHallButton = "超级按钮7";
inline constexpr std::string_view kShopAccountsButton = "超级按钮6";
inline constexpr std::string_view kParcelQueryButton = "超级按钮5";
inline constexpr std::string_view kTrackingToolButton = "超级按钮4";
inline constexpr std::string_view kBuySilverButton = "超级按钮3";
inline constexpr std::string_view kTakeTaskButton = "超级按钮2";
inline constexpr std::string_view kTitleCaption = "透明标签1";
inline constexpr std::string_view kNoticeView = "超文本浏览框3";
inline constexpr std::string_view kContentView = "超文本浏览框2";
inline constexpr std::string_view kAdView = "超文本浏览框1";
inline constexpr std::string_view kLogo = "图片框1";
inline constexpr std::string_view kBanner = "标签1";
inline constexpr std::string_view kHeadlineView = "超文本浏览框4";
inline constexpr std::string_view kCommandStrip = "标签3";
// The task buttons from left to right.
inline constexpr std::string_view kTaskButtons[] = {kPublishTaskButton, kTakeTaskButton, kBuySilverButton,
                                                    kTrackingToolButton, kParcelQueryButton, kShopAccountsButton,
                                                    kTaskHallButton, kRefreshButton};
}  // namespace main_controls

kit::WindowLayout mainWindowLayout();
kit::Bindings mainWindowBindings(program::App& app);
// Opens the portal modally; returns when it has been destroyed.
void openMainWindow(program::App& app);

// Addresses built from the build settings.
std::string consultationPictureAddress();
std::string supportChatAddress();

}  // namespace windows
