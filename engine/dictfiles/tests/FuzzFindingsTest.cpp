// The learning-file fuzz target's seeds and findings, replayed on every test run.
#include "engine/dictfiles/fuzz/LearningFileFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, LearningFilesReadOrAreRefused) {
    const std::filesystem::path file = std::filesystem::path(ORVANTIDE_BINARY_DIR) / "learning-fuzz-replay.txt";
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "learning-fuzz",
                                  [&](const std::uint8_t* data, std::size_t size) { learningfuzz::exercise(data, size, file); });
}
