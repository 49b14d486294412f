// The WinINet backend takes the system's proxy settings; under Wine these
// include the usual *_proxy variables, so the caller's are cleared.
#include <gtest/gtest.h>

#include "environment.h"

namespace {

constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (const char* variable : kProxyVariables) lanque::test::setVariable(variable, std::nullopt);
    return RUN_ALL_TESTS();
}
