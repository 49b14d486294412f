// The program initialises OLE once at start, before any browser control is
// made; so do the tests. Page requests go straight to the loopback server.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "environment.h"

namespace {

constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (const char* variable : kProxyVariables) lanque::test::setVariable(variable, std::nullopt);
    if (FAILED(OleInitialize(nullptr))) {
        std::fprintf(stderr, "OleInitialize failed\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
