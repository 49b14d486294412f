/*
 * Removes both the lower-case and the upper-case spelling of each proxy variable through the
 * platform's own setVariable.
 */
#include "environment.h"

namespace lanque::test {

void clearProxyVariables() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        setVariable(name, std::nullopt);
    }
}

}  // namespace lanque::test
