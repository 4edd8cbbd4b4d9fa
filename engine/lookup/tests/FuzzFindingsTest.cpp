// The fuzzer's starting point and its findings, replayed on every test run.
#include "TmaFuzzExercise.h"
#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kFuzzData = std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz";

// A file that cannot be opened gives an empty string, not an error, so callers have to check for
// that themselves.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ORVANTIDE_WRITE_FUZZ_SEED=1 rewrites the seed after a deliberate change of the writer.
TEST(TmaFuzzFindings, TheCommittedSeedIsWhatOurWriterMakes) {
    // Setting the variable to any value, even 0, triggers the rewrite. The stream is a temporary,
    // closed at the end of the statement, so the read below already sees the new seed.
    if (std::getenv("ORVANTIDE_WRITE_FUZZ_SEED")) {
        std::ofstream(kFuzzData / "seed-compact.hex")
            << "# A valid translation memory with room for three entries' nodes, from our writer.\n"
            << testsupport::toHexText(tmafuzz::CompactSeedFile());
    }
    std::string text = Slurp(kFuzzData / "seed-compact.hex");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(testsupport::fromHexText(text), tmafuzz::CompactSeedFile());
}

// Nothing is asserted about the outcome of an input: the test passes when each one returns without
// a crash. The count at the end keeps a folder without .hex files from passing unnoticed.
TEST(TmaFuzzFindings, EveryKeptInputRunsToTheEnd) {
    int replayed = 0;
    for (auto& entry : std::filesystem::directory_iterator(kFuzzData)) {
        if (entry.path().extension() != ".hex") continue;
        auto bytes = testsupport::fromHexText(Slurp(entry.path()));
        SCOPED_TRACE(entry.path().filename().string());
        tmafuzz::ExerciseTmaBytes(bytes.data(), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
