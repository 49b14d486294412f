// The settings document on the vendor's server.
#pragma once

#include <functional>
#include <string>

#include "settings/download.h"

namespace settings {

using Downloader = std::function<Bytes(const std::string&)>;

// http://<settings host>/kelpwing/en.txt
std::string settingsAddress();
// The bytes up to the first NUL; no conversion, no trimming.
std::string documentText(const Bytes& bytes);
// Downloads the settings address with `download`; empty on failure.
std::string fetchSettingsDocument(const Downloader& download);

}  // namespace settings
