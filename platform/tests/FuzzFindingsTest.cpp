// The property-list fuzz target's seeds and findings, replayed on every test run.
#include "platform/fuzz/PlistFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>

TEST(FuzzFindings, PropertyListsReadOrAreRefused) {
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "plist", plistfuzz::exercise);
}

// A date read from a binary list can lie beyond the 32-bit seconds the XML writer takes: it is
// written as the nearest date the list holds (converting it was undefined behaviour).
TEST(FuzzFindings, DatesBeyondTheWritersRangeAreWrittenAsTheNearest) {
    constexpr double kEpoch = 978307200.0;  // 2001-01-01, where the list's seconds count from
    const struct {
        double seconds, written;
    } cases[] = {
        {kEpoch + 100, kEpoch + 100},
        {kEpoch - 1e12, kEpoch + INT32_MIN},
        {kEpoch + 1e12, kEpoch + INT32_MAX},
        {std::nan(""), kEpoch},
    };
    for (const auto& c : cases) {
        const platform::PlistValue read = platform::parsePlist(platform::toXmlPlist(platform::PlistValue(platform::PlistDate{c.seconds})));
        EXPECT_DOUBLE_EQ(read.date().unixSeconds, c.written) << c.seconds;
    }
}
