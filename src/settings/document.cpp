/*
 * Builds the settings address, fetches it through the caller's downloader and cuts the answer at
 * its first NUL.
 */
#include "settings/document.h"

#include <algorithm>

#include "settings/hosts.h"

namespace settings {

std::string settingsAddress() { return "http://" + settingsHost() + "/kelpwing/en.txt"; }

std::string documentText(const Bytes& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string fetchSettingsDocument(const Downloader& download) {
    // Calling an empty std::function would throw, so that case gives an empty document instead.
    return download ? documentText(download(settingsAddress())) : std::string();
}

}  // namespace settings
