// Replays the inputs that once broke the book engine under the fuzzer, and the sample books
// cut at many points: none may crash or hang.
#include "framework/bookdict/fuzz/ExerciseBook.h"
#include "framework/bookdict/fuzz/GaijiFuzz.h"

#include "platform/testing/support/FuzzReplay.h"

#include "TestBooks.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// Digits are joined across line breaks and everything else outside '#' lines is dropped, so "1F 0"
// followed by "2" on the next line reads as the bytes 1F 02.
std::vector<uint8_t> fromHex(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<uint8_t> out;
    std::string hex;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
    }
    // Stops before an unpaired last digit, which is dropped: three digits give one byte.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

TEST(FuzzFindings, ReplayWithoutCrashing) {
    TempDir dir;
    int replayed = 0;
    for (const auto& e : std::filesystem::directory_iterator(ORVANTIDE_TEST_DATA "/fuzz")) {
        if (e.path().extension() != ".hex") continue;
        auto bytes = fromHex(e.path());
        SCOPED_TRACE(e.path().filename().string());
        fuzz::unpackBook(bytes.data(), bytes.size(), dir.path() / "book");
        fuzz::exerciseBook(dir.path() / "book");
        ++replayed;
    }
    // The count is only a message: a folder without .hex files passes with 0, while a missing
    // folder makes directory_iterator throw.
    SUCCEED() << replayed << " findings replayed";
}

TEST(FuzzFindings, SampleBooksCutShortOrFlipped) {
    TempDir dir;
    auto packed = fuzz::packBook(sampleBook("MEDICAL").parent_path());
    ASSERT_GT(packed.size(), 1000u);
    // The cut grows by half each round, 7, 11, 17, 26 and so on, so short packages are tried
    // densely and the number of runs rises only with the logarithm of the size.
    for (std::size_t cut = 7; cut < packed.size(); cut = cut * 3 / 2 + 1) {
        fuzz::unpackBook(packed.data(), cut, dir.path() / "book");
        fuzz::exerciseBook(dir.path() / "book");
    }
    // Steps of 997 spread the damage over the whole package: offsets 5, 1002, 1999 and on.
    for (std::size_t at = 5; at < packed.size(); at += 997) {
        // A fresh copy each round keeps the damage to one byte; XOR with 0xFF inverts all its
        // bits, so the byte is sure to change.
        auto flipped = packed;
        flipped[at] ^= 0xFF;
        fuzz::unpackBook(flipped.data(), flipped.size(), dir.path() / "book");
        fuzz::exerciseBook(dir.path() / "book");
    }
}

// The gaiji-table target's seeds and findings.
TEST(FuzzFindings, GaijiTablesReadOrAreRefused) {
    TempDir dir;
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "gaiji",
                                  [&](const std::uint8_t* data, std::size_t size) { gaijifuzz::exercise(data, size, dir.path() / "table.UNI"); });
}

// The pages target's seeds and findings.
TEST(FuzzFindings, PagesOfAnyBytesAreReadOrRefused) {
    TempDir dir;
    testsupport::replayFuzzInputs(std::filesystem::path(ORVANTIDE_TEST_DATA) / "fuzz" / "pages",
                                  [&](const std::uint8_t* data, std::size_t size) {
                                      fuzz::exercisePages(data, size, dir.path() / "book");
                                  });
}
