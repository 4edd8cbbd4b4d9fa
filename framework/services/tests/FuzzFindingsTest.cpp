// The feed fuzz target's seeds and findings, replayed on every test run.
#include "framework/services/fuzz/RssFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, FeedsReadOrAreRefused) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "rss", rssfuzz::exercise);
}
