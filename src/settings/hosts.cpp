/*
 * Each setting is looked up in the environment on every call, with the value built into the
 * program as the fallback.
 */
#include "settings/hosts.h"

#include <cstdlib>

#include "build_settings.h"

namespace settings {
namespace {

std::string overridable(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    // A variable set to the empty text counts as unset, so it cannot blank out a built-in value.
    return value != nullptr && *value != '\0' ? value : builtIn;
}

}  // namespace

std::string settingsHost() { return overridable("LANQUE_SETTINGS_HOST", LANQUE_DEFAULT_SETTINGS_HOST); }
std::string vendor2Host() { return overridable("LANQUE_VENDOR2_HOST", LANQUE_DEFAULT_VENDOR2_HOST); }
std::string searchPage() { return overridable("LANQUE_SEARCH_PAGE", LANQUE_DEFAULT_SEARCH_PAGE); }
std::string chatHost() { return overridable("LANQUE_CHAT_HOST", LANQUE_DEFAULT_CHAT_HOST); }
std::string supportUin() { return overridable("LANQUE_SUPPORT_UIN", LANQUE_DEFAULT_SUPPORT_UIN); }

}  // namespace settings
