// Build settings for the hosts the program talks to, each overridable at run
// time by the environment variable of the same name.
#pragma once

#include <string>

namespace settings {

std::string settingsHost();  // LANQUE_SETTINGS_HOST
std::string vendor2Host();   // LANQUE_VENDOR2_HOST
std::string searchPage();    // LANQUE_SEARCH_PAGE
std::string chatHost();      // LANQUE_CHAT_HOST
std::string supportUin();    // LANQUE_SUPPORT_UIN

}  // namespace settings
