// The property-list fuzz target's seeds and findings, replayed on every test run.
#include "platform/fuzz/PlistFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, PropertyListsReadOrAreRefused) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "plist");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(plistfuzz::exercise(bytes.data(), bytes.size()));
    }
}
