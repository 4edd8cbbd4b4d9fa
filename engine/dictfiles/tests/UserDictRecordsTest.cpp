// Blocks, keys and part-of-speech codes of user dictionary records.
#include "UserDictFixture.h"

#include "engine/dictfiles/UserDictPOS.h"
#include "engine/dictfiles/UserDictRecords.h"

#include <gtest/gtest.h>

using namespace udtest;
using namespace ud35;

namespace {

// Each case is checked twice: how DExtractAllWords splits the headword, and which key FirstWordKey
// makes. The key is the first piece of that split in capitals, so "don't" splits to "don 't" and
// gives "DON", while "1,000 yen" keeps its comma and gives "1,000". A leading space leaves the key
// empty, yet the call still returns true.
TEST(UserDictKeys, FirstWordKeysFollowTheWordSplitting) {
    const struct {
        const char* headword;
        const char* words;
        const char* key;
    } cases[] = {
        {"Mr. Smith", "Mr Smith", "MR"}, {"don't", "don 't", "DON"}, {"e-mail", "e - mail", "E"},
        {"U.S.A.", "U.S.A", "U.S.A"},    {"1,000 yen", "1,000 yen", "1,000"}, {"Mr.", "Mr", "MR"},
        {"Dr. No", "Dr No", "DR"},       {"'til", "'til", "'TIL"},         {"e.g.", "e.g", "E.G"},
        {" run", " run", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DExtractAllWords(nullptr, c.headword), c.words) << c.headword;
        std::string key;
        ASSERT_TRUE(FirstWordKey(c.headword, &key)) << c.headword;
        EXPECT_EQ(key, c.key) << c.headword;
    }
    std::string key;
    // The limit sits between 79 and 80 characters: a first word of 79 still gets a key, one of 80
    // makes the call return false.
    EXPECT_FALSE(FirstWordKey(std::string(80, 'a'), &key));
    EXPECT_TRUE(FirstWordKey(std::string(79, 'a'), &key));
    EXPECT_EQ(KanaPostposFromRomaji("wa"), nullptr);
    EXPECT_STREQ(KanaPostposFromRomaji("kara"), "\x82\xA9\x82\xE7");
}

// Zero is a real answer here ("PP" gives 0), so callers must test for -1 to recognise a code
// without a class.
TEST(UserDictPOS, CodesMapToCookingClassesAndSlots) {
    EXPECT_EQ(cvtUDPos("VI_GER"), 3);
    EXPECT_EQ(cvtUDPos("PP"), 0);
    EXPECT_EQ(cvtUDPos("N"), -1);
    EXPECT_EQ(GetCookTableGrossPOS(3, 0, 0, 0), 2);
    // With 4 as the first argument, 9 is still accepted as the second and 10 gives -1, which pins
    // the end of the range.
    EXPECT_EQ(GetCookTableGrossPOS(4, 9, 0, 0), 3);
    EXPECT_EQ(GetCookTableGrossPOS(4, 10, 0, 0), -1);
    EXPECT_EQ(GetCookTableGrossPOS(6, 0, 2, 0), 6);
    // Round trip over every slot of kinds 1 to 7. Kind and slot must come back unchanged in all of
    // them, the third value only for kind 4; the fourth (0, 1, 0 as t runs) is varied but not
    // compared.
    for (int kind = 1; kind <= 7; ++kind)
        for (int slot = 0; slot < UDEntryGroupInfo_EX::SlotCount(kind); ++slot)
            for (int t = 0; t < 3; ++t) {
                std::string code = EncodeUDPos(kind, slot, t, t % 2);
                int k, s, tr, p;
                ASSERT_TRUE(DecodeUDPos(code, &k, &s, &tr, &p)) << code;
                EXPECT_EQ(k, kind);
                EXPECT_EQ(s, slot);
                if (kind == 4) {
                    EXPECT_EQ(tr, t) << code;
                }
            }
}

class UserDictBlocks : public ::testing::Test {
protected:
    TempUD file;
    // Members are built in this order: dict opens the file, and ud refers into dict's
    // representation, so ud must stay declared after dict.
    Dictionary_EX dict = file.Open();
    ud_t& ud = *static_cast<DictionaryRep_EJ_35UserDict*>(dict.GetRep())->File();

    // Does by hand what adding an entry takes: under the write lock it drops derived data, writes
    // the blocks, then lists the id under the first-word key. WriteEntry must come before
    // AddIDtoFirstword, which needs the id it sets. That id is the number of the entry's first
    // block.
    std::uint32_t Write(std::string headword, std::string translation = "x") {
        UDWriteLocker lock(ud);
        ud.InvalidateDerived();
        ud_entry_t entry;
        entry.text[0] = headword;
        entry.text[1] = "ADJ";
        entry.text[2] = translation;
        WriteEntry(entry, ud);
        std::string key;
        FirstWordKey(headword, &key);
        AddIDtoFirstword(*FindFirstword(ud, key, true), entry, ud);
        return entry.id;
    }
};

TEST_F(UserDictBlocks, StringAreasSpillIntoContinuationBlocksExactly) {
    // 22 + 4 + 2 + 1 + 1 + 1 bytes of texts with their NULs, plus the final NUL: 32, one block.
    std::uint32_t one = Write(std::string(21, 'a'), "x");
    // A new file already counts one block, so a one-block entry brings the count to 2, and the
    // two-block entry below to 4.
    EXPECT_EQ(ud.blockCount, 2u);
    // One byte more: a continuation block holding that last NUL.
    std::uint32_t two = Write(std::string(22, 'b'), "x");
    EXPECT_EQ(ud.blockCount, 4u);
    dblock_t head, cont;
    ASSERT_EQ(ReadDataBlock(head, ud, two), 0);
    ASSERT_EQ(ReadDataBlock(cont, ud, head.next), 0);
    EXPECT_EQ(cont.kind, dblock_t::kContinuation);
    EXPECT_EQ(cont.next, 0u);
    for (unsigned char b : cont.data) EXPECT_EQ(b, 0);
    ud_entry_t back;
    ASSERT_EQ(ReadEntry(back, one, ud), 0);
    EXPECT_EQ(back.word(), std::string(21, 'a'));
    ASSERT_EQ(ReadEntry(back, two, ud), 0);
    EXPECT_EQ(back.word(), std::string(22, 'b'));
    // A continuation block's number is no entry id: reading it as one must throw, not return half
    // an entry.
    EXPECT_THROW(ReadEntry(back, head.next, ud), UserDictionaryFileCorrupt);
}

TEST_F(UserDictBlocks, FreedBlocksAreReusedLowestFirstAndTheMapGrows) {
    for (int i = 0; i < 260; ++i) Write("w" + std::to_string(i));
    // The block already in a new file plus 260 entries of one block each: numbers 0 to 260 are
    // taken, so 261 is the next fresh one.
    EXPECT_EQ(ud.blockCount, 261u);
    EXPECT_EQ(ud.map.size(), 64u);
    {
        UDWriteLocker lock(ud);
        // Freed with the higher number first, so that reuse in order of freeing would hand out 7
        // before 3 and fail below.
        FreeDataBlock(ud, 7);
        FreeDataBlock(ud, 3);
    }
    EXPECT_EQ(Write("again"), 3u);
    EXPECT_EQ(Write("and again"), 7u);
    EXPECT_EQ(Write("new"), 261u);
}

TEST_F(UserDictBlocks, EqualKeysListIdsInEntryOrder) {
    std::uint32_t lower = Write("apple");
    std::uint32_t upper = Write("Apple");
    fword_t* record = FindFirstword(ud, "APPLE", false);
    ASSERT_NE(record, nullptr);
    // Both headwords share the key "APPLE". "Apple" was written second but is listed first, so the
    // order follows the entries' text and not their ids.
    EXPECT_EQ(record->ids, (std::vector<std::uint32_t>{upper, lower}));
}

}  // namespace
