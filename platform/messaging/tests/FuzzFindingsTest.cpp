// The message-frame fuzz target's seeds and findings, replayed on every test run.
#include "platform/messaging/fuzz/FrameFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, FramesReadOrAreRefused) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "frames");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(framefuzz::exercise(bytes.data(), bytes.size()));
    }
}
