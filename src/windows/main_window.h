// The portal window: banner, four web views and the row of commands.
#pragma once

#include <string>

#include "kit/kit.h"

namespace program {
struct App;
}

namespace windows {

kit::WindowLayout mainWindowLayout();
kit::Bindings mainWindowBindings(program::App& app);
// Opens the portal modally; returns when it has been destroyed.
void openMainWindow(program::App& app);

// Addresses built from the build settings.
std::string consultationPictureAddress();
std::string supportChatAddress();

}  // namespace windows
