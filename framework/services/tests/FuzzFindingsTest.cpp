// The feed fuzz target's seeds and findings, replayed on every test run.
#include "framework/services/fuzz/RssFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, FeedsReadOrAreRefused) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "rss");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(rssfuzz::exercise(bytes.data(), bytes.size()));
    }
}
