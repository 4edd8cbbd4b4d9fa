#include "framework/bookdict/BlockSet.h"
#include "framework/bookdict/BookLayout.h"

#include "TestBooks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// A section file of one set made of the given tokens.
std::vector<uint8_t> sectionFile(const std::vector<std::array<uint8_t, 3>>& tokens, uint8_t fill, uint32_t count) {
    std::vector<uint8_t> f(64, 0);
    f.insert(f.end(), {0, 0, 0, 68});
    f.insert(f.end(), {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), fill});
    for (const auto& t : tokens) f.insert(f.end(), t.begin(), t.end());
    return f;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& file, int* ok = nullptr, uint32_t set = 0) {
    TempDir dir;
    auto p = dir.path() / "S";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    std::vector<uint8_t> out(layout::kSetSize, 0xEE);
    int r = SFDecodeBlockSet(out.data(), set, f);
    std::fclose(f);
    if (ok) *ok = r;
    return out;
}

}  // namespace

TEST(BlockSet, DecodesTokens) {
    // A literal; a literal repeated 15 times by a copy that overlaps itself; a copy from the
    // fill bytes before the output.
    int ok = 0;
    auto out = decode(sectionFile({{0, 0, 'A'}, {0xFE, 0xFF, 'B'}, {0, 0x03, 'C'}}, '.', 3), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 21), "A" + std::string(15, 'A') + "B...C");
    EXPECT_EQ(out[21], '.');  // nothing written: the fill byte
    EXPECT_EQ(out.back(), '.');

    // No tokens at all: a set of fill bytes.
    out = decode(sectionFile({}, 0x7A, 0), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(out[0], 0x7A);

    // More output than a set holds is cut at 32,768 bytes.
    std::vector<std::array<uint8_t, 3>> many(3000, {0xFE, 0xFF, 'x'});
    out = decode(sectionFile(many, 0, uint32_t(many.size())), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(out.back(), 'x');

    // A token count beyond the file, a set table beyond the file, no file.
    decode(sectionFile({{0, 0, 'A'}}, 0, 1000), &ok);
    EXPECT_EQ(ok, 0);
    decode(sectionFile({{0, 0, 'A'}}, 0, 1), &ok, 50);
    EXPECT_EQ(ok, 0);
    uint8_t buffer[16];
    EXPECT_EQ(SFDecodeBlockSet(buffer, 0, nullptr), 0);
}

TEST(BlockSet, CompressorRoundTrips) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(3 * layout::kSetSize + 777);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = i % 3000 < 1500 ? uint8_t(rng() % 4) : uint8_t("book text "[i % 10]);
    auto file = writer::compressSection(data);
    EXPECT_LT(file.size(), data.size());
    for (uint32_t s = 0; s < 4; ++s) {
        int ok = 0;
        auto out = decode(file, &ok, s);
        ASSERT_EQ(ok, 1);
        for (std::size_t i = 0; i < layout::kSetSize; ++i) {
            std::size_t at = s * layout::kSetSize + i;
            ASSERT_EQ(out[i], at < data.size() ? data[at] : 0) << at;
        }
    }
}

// A set decoded block by block, in any order and with copies that run across block ends,
// gives the bytes of the whole set decoded at once.
TEST(BlockSet, BlocksInAnyOrderMatchTheWholeSet) {
    std::mt19937 rng(11);
    std::vector<uint8_t> data(3 * layout::kSetSize);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = i % 5000 < 700 ? uint8_t(rng()) : uint8_t("entry text "[(i + i / 977) % 11]);
    auto file = writer::compressSection(data, 0x3C);
    // Set 2 becomes one of hand-made tokens: copies of up to 15 bytes from the fill before the
    // set, from just behind the write point and from bytes not yet written, literals between,
    // so that copies straddle block ends at every phase.
    std::vector<std::array<uint8_t, 3>> tokens;
    for (int i = 0; tokens.size() < 3001; ++i) {  // the last is a copy from the fill before the set
        const uint16_t distance = i % 3 == 0 ? 0 : i % 3 == 1 ? 4090 : 4079;
        tokens.push_back({uint8_t(distance >> 4), uint8_t((distance & 15) << 4 | (i % 16)), uint8_t('a' + i % 26)});
    }
    const std::vector<uint8_t> handmade = sectionFile(tokens, 0x2E, uint32_t(tokens.size()));
    const uint32_t at = uint32_t(file.size());
    file.insert(file.end(), handmade.begin() + 68, handmade.end());
    const std::size_t entry = layout::section::kSetTable + 4 * 2;
    for (int k = 0; k < 4; ++k) file[entry + std::size_t(k)] = uint8_t(at >> (24 - 8 * k));

    // What the hand-made set decodes to, byte by byte: the source of a copy lies 4,080 bytes
    // before the write point plus the distance, and reads the fill byte before the set and at
    // or past the write point.
    std::vector<uint8_t> expected2;
    for (const auto& t : tokens) {
        const std::size_t distance = std::size_t(t[0]) << 4 | t[1] >> 4;
        for (std::size_t i = 0; i < (t[1] & 15u) && expected2.size() < layout::kSetSize; ++i) {
            const std::size_t from = expected2.size() + distance;
            expected2.push_back(from < 4080 || from - 4080 >= expected2.size() ? 0x2E : expected2[from - 4080]);
        }
        if (expected2.size() < layout::kSetSize) expected2.push_back(t[2]);
    }
    expected2.resize(layout::kSetSize, 0x2E);

    TempDir dir;
    auto path = dir.path() / "S";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (uint32_t set : {0u, 1u, 2u}) {
        std::vector<uint8_t> whole(layout::kSetSize);
        ASSERT_EQ(SFDecodeBlockSet(whole.data(), set, f), 1) << set;
        if (set < 2) ASSERT_TRUE(std::equal(whole.begin(), whole.end(), data.begin() + long(set * layout::kSetSize)));
        else ASSERT_EQ(whole, expected2);
        for (const auto& order : {std::vector<std::size_t>{15, 3, 0, 7, 8, 1}, std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6,
                                                                                                        7, 8, 9, 10, 11, 12,
                                                                                                        13, 14, 15}}) {
            BlockSetDecoder decoder;
            ASSERT_TRUE(decoder.load(::fileno(f), file.size(), set));
            for (std::size_t b : order) {
                const uint8_t* block = decoder.block(b);
                ASSERT_NE(block, nullptr);
                ASSERT_TRUE(std::equal(block, block + layout::kBlockSize, whole.begin() + long(b * layout::kBlockSize)))
                    << "set " << set << " block " << b;
            }
            EXPECT_EQ(decoder.block(16), nullptr);
        }
    }
    // Tokens past the end of the file: the set does not load.
    BlockSetDecoder decoder;
    EXPECT_FALSE(decoder.load(::fileno(f), file.size() - 1, 2));
    EXPECT_EQ(decoder.block(0), nullptr);
    std::fclose(f);
}

TEST(BlockSet, ReadsAcrossBlockEndsThroughTheCache) {
    TempDir dir;
    writer::BookWriter w(dir.path());
    std::vector<uint8_t> body(21 * layout::kBlockSize);  // 21 blocks: the second set ends at its 5th block
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i / layout::kBlockSize * 7 + i % 251);
    auto section = w.addSection(0x0000, "HONMON", body);
    auto book = openBook(w.finish());
    ASSERT_TRUE(book->isOpen());
    uint32_t first = 0, last = 0;
    book->Fn_GetHonbunBlockInformation(&first, &last);
    EXPECT_EQ(first, section.firstBlock);
    EXPECT_EQ(last, section.firstBlock + 20);

    auto expect = [&](uint32_t block, uint32_t offset, std::size_t n) {
        std::vector<uint8_t> out(n);
        ASSERT_TRUE(book->Fp_ReadBook({block, offset}, long(n), out.data()));
        std::size_t at = std::size_t(block - first) * layout::kBlockSize + offset;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), body.begin() + long(at))) << block << " " << offset;
    };
    expect(first, 2044, 10);           // 4 bytes from one block, 6 from the next
    expect(first, 4100, 16);           // offset past the block: block + 2, byte 4
    expect(first + 14, 100, 5000);     // across a set boundary
    expect(first + 20, 2000, 48);      // the last block of the section
    std::vector<uint8_t> out(64);
    EXPECT_FALSE(book->Fp_ReadBook({first + 20, 2040}, 16, out.data()));  // runs past the section
    EXPECT_FALSE(book->Fp_ReadBook({first + 21, 0}, 1, out.data()));
    EXPECT_FALSE(book->Fp_ReadBook({first, 0}, -1, out.data()));
    EXPECT_TRUE(book->Fp_ReadBlock(first + 16, 0));
    EXPECT_FALSE(book->Fp_ReadBlock(first + 21, 0));

    // A section file that disappears after the open makes its reads fail.
    ASSERT_TRUE(book->Fp_ReadBook({first + 20, 0}, 8, out.data()));
    std::filesystem::remove(dir.path() / "HONMON");
    EXPECT_TRUE(book->Fp_ReadBook({first + 20, 0}, 8, out.data()));  // still cached
    EXPECT_FALSE(book->Fp_ReadBook({first, 0}, 8, out.data()));
}

// Section files stay open and decoded sets are kept, but a section file replaced after the open
// is read anew: no set of the old file is served for it.
TEST(BlockSet, AReplacedSectionFileIsReadAnew) {
    auto bodyOf = [](uint8_t salt) {
        std::vector<uint8_t> body(40 * layout::kBlockSize);  // three sets
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i / layout::kBlockSize * 7 + i % 251 + salt);
        return body;
    };
    TempDir first, second;
    writer::BookWriter w(first.path());
    const std::vector<uint8_t> before = bodyOf(0);
    w.addSection(0x0000, "HONMON", before);
    auto book = openBook(w.finish());
    ASSERT_TRUE(book->isOpen());
    uint32_t start = 0, last = 0;
    book->Fn_GetHonbunBlockInformation(&start, &last);
    std::vector<uint8_t> out(8);
    // Sets 0, 1 and 2 in turn, so that set 0 is no longer in the book's two block slots.
    for (uint32_t block : {start, start + 16, start + 32}) ASSERT_TRUE(book->Fp_ReadBook({block, 0}, 8, out.data()));

    writer::BookWriter other(second.path());
    const std::vector<uint8_t> after = bodyOf(100);
    other.addSection(0x0000, "HONMON", after);
    other.finish();
    std::filesystem::rename(second.path() / "HONMON", first.path() / "HONMON");
    ASSERT_TRUE(book->Fp_ReadBook({start, 0}, 8, out.data()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), after.begin()));
    EXPECT_FALSE(std::equal(out.begin(), out.end(), before.begin()));
}
