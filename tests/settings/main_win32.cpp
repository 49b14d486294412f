// The WinINet backend takes the system's proxy settings; under Wine these
// include the usual *_proxy variables, so the caller's are cleared.
#include <gtest/gtest.h>

#include "environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    lanque::test::clearProxyVariables();
    return RUN_ALL_TESTS();
}
