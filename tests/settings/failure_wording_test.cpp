// The reasons a download gives for the limits that end it: each names the
// limit's value as the environment set it.
#include <gtest/gtest.h>

#include "settings/download_backend.h"

namespace {

using settings::backend::Failure;

TEST(FailureWording, EachLimitSaysItsValue) {
    const settings::backend::Limits limits{.connectSeconds = 7, .stallSeconds = 11, .totalSeconds = 30, .bodyCap = 1000};
    const struct {
        Failure failure;
        const char* text;
    } cases[] = {
        {Failure::none, ""},
        {Failure::connectTimedOut, "timed out connecting (7 s)"},
        {Failure::stalled, "timed out waiting for data (11 s)"},
        {Failure::tookTooLong, "took longer than the limit (30 s)"},
        {Failure::bodyCap, "body larger than the cap (1000 bytes)"},
        {Failure::refused, "connection refused"},
    };
    for (const auto& c : cases) {
        const settings::backend::Transfer transfer{.body = {}, .status = 200, .failure = c.failure, .detail = {}};
        EXPECT_EQ(settings::backend::failureText(transfer, limits), c.text) << c.text;
    }
}

}  // namespace
