/*
 * Supplies the libcurl answers to the shared download tests: nothing added, wording and proxy
 * target unchanged, and cookies forgotten by deleting their file.
 */
#include <filesystem>

#include "download_fixture.h"

namespace download_test {

std::vector<std::pair<std::string, std::string>> backendHeaders() { return {}; }

std::string backendWording(const std::string& wording) { return wording; }

std::string proxiedTarget(const std::string& address) { return address; }

void forgetCookies(const lanque::test::TestServer&) {
    std::error_code ignored;
    std::filesystem::remove(settings::cookieFilePath(), ignored);
}

}  // namespace download_test
