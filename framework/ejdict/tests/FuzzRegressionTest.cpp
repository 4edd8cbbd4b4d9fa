// Replays what the fuzz target found, and damaged copies of a real library, through every
// search: none may crash or read out of bounds (the sanitizer builds check the latter).
#include "FuzzHarness.h"
#include "LibraryFixture.h"

#include <cstring>
#include <random>

using namespace ejdict;
using namespace ejdict::test;

TEST(FuzzRegression, RecordedInputs) {
    auto dir = std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz";
    auto work = scratch("fuzz-replay");
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string bytes = readFile(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        fuzz::runLibraryInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), work);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

TEST(FuzzRegression, DamagedSampleLibrary) {
    std::string seed = fuzz::packLibraryInput(sampleFolder());
    ASSERT_GT(seed.size(), 1000u);
    auto work = scratch("fuzz-damaged");
    // The intact library answers; then bytes of it are overwritten at random.
    fuzz::runLibraryInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size(), work);
    std::mt19937 random(2026);
    for (int round = 0; round < 40; ++round) {
        std::string bytes = seed;
        for (int k = 0; k < 8; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        fuzz::runLibraryInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), work);
    }
}

// The seed with user dictionaries carries every file, so the fuzzer starts inside the user
// dictionaries' code; damaged copies of it read safely too.
TEST(FuzzRegression, LibraryWithUserDictionaries) {
    auto work = scratch("fuzz-user-seed");
    std::string seed = fuzz::packLibraryWithUserDictionaries(sampleFolder(), work / "library");
    std::size_t sections = 0;
    for (std::size_t at = 0; at + 4 <= seed.size(); ++sections) {
        std::uint32_t length;
        std::memcpy(&length, seed.data() + at, 4);
        at += 4 + length;
    }
    EXPECT_EQ(sections, 21u);
    fuzz::runLibraryInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size(), work / "run");
    std::mt19937 random(36);
    for (int round = 0; round < 40; ++round) {
        std::string bytes = seed;
        for (int k = 0; k < 8; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        fuzz::runLibraryInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), work / "run");
    }
}
