// Replays a fuzz target's seeds and findings, kept as hex text in a folder, through the
// target's own work: none may throw (the sanitizer builds also check what they check).
#pragma once

#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace testsupport {

template <typename Exercise>
void replayFuzzInputs(const std::filesystem::path& folder, Exercise exercise) {
    const auto inputs = readHexFolder(folder);
    ASSERT_FALSE(inputs.empty()) << folder;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(exercise(bytes.data(), bytes.size()));
    }
}

}  // namespace testsupport
