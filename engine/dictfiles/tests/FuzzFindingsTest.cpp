// The learning-file fuzz target's seeds and findings, replayed on every test run.
#include "engine/dictfiles/fuzz/LearningFileFuzz.h"

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, LearningFilesReadOrAreRefused) {
    const auto inputs = testsupport::readHexFolder(std::filesystem::path(ORVANTIDE_TEST_DATA) / "learning-fuzz");
    ASSERT_FALSE(inputs.empty());
    const std::filesystem::path file = std::filesystem::path(ORVANTIDE_BINARY_DIR) / "learning-fuzz-replay.txt";
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(learningfuzz::exercise(bytes.data(), bytes.size(), file));
    }
}
