// The message-frame fuzz target's seeds and findings, replayed on every test run.
#include "platform/messaging/fuzz/FrameFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzFindings, FramesReadOrAreRefused) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "frames", framefuzz::exercise);
}
