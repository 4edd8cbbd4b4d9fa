// The forward and reverse Patricia-tree indexes: key normalisation, the node shapes of the
// critical-bit examples, look-ups, walks in key order, updates and removals.
#include "TmaTestSupport.h"

#include "engine/lookup/TBE_Matcher.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace tmatest;

TEST(TmaKey, PrepareKeyForMatchingNormalisesInPlace) {
    // One character but two bytes in Shift-JIS, so it must be recognised as a pair and not byte by
    // byte.
    const std::string full = SJ("　");  // the full-width space
    struct Case {
        std::string in;
        bool upcase;
        std::string out;
        // Whether white space was cut off at each end. A key of nothing but white space reports it
        // as leading only.
        bool leading, trailing;
    } cases[] = {
        {"Good  morning ", true, "GOOD MORNING", false, true},
        {"  good\tmorning", false, "good morning", true, false},
        {full + "a" + full + " b" + full, true, "A B", true, true},
        {" \t ", true, "", true, false},
        {SJ("日本 語"), true, SJ("日本 語"), false, false},
        {"\xB1x", true, "\xB1X", false, false},  // a half-width katakana is kept as it is
        // Keys already spaced as the normal form is: a second byte that looks like a letter
        // stays as it is, and so does a first byte that ends the key.
        {SJ("ッツ") + "x y", true, SJ("ッツ") + "X Y", false, false},
        {"one two", false, "one two", false, false},
        {"ab\x83", true, "AB\x83", false, false},
    };
    for (auto& c : cases) {
        std::string key = c.in;
        // Both flags start as the opposite of what is expected, so a flag that the function fails
        // to write makes the case fail.
        bool lw = !c.leading, tw = !c.trailing;
        TBE_Matcher::PrepareKeyForMatching(key, c.upcase, &lw, &tw);
        EXPECT_EQ(key, c.out) << c.in;
        EXPECT_EQ(lw, c.leading) << c.in;
        EXPECT_EQ(tw, c.trailing) << c.in;
    }
    std::string japanese = full + " " + SJ("はい") + " \t" + full;
    StripExternalWhiteFromJapanese(japanese);
    EXPECT_EQ(japanese, SJ("はい"));
}

TEST(TmaIndex, EntriesDifferingInCaseAndSpacingShareOneKey) {
    TempDir dir;
    auto f = OpenNew(dir / "gm.tma");
    ASSERT_TRUE(AddTo(*f, Entry("Good  morning ", SJ("おはようございます"))));
    TBE_Entry second = Entry("good morning", SJ("おはよう"));
    // The same key after normalising, so this replaces the stored entry instead of adding one. The
    // record takes over the new spelling and the new Japanese, and both counts stay at 1.
    ASSERT_TRUE(f->Add(second.GetEnglish(), second));
    EXPECT_EQ(second.GetEnglish(), "good morning");
    EXPECT_EQ(f->CountEntries(), 1u);
    EXPECT_EQ(f->CountEntriesInFile(), 1u);
    std::string key = "GOOD MORNING";
    TBE_Entry found;
    ASSERT_TRUE(f->GetExactMatchEntry(key, found, true));
    EXPECT_EQ(found.GetEnglish(), "good morning");
    EXPECT_EQ(found.GetFormalJapanese(), SJ("おはよう"));

    // Lower-case parts are enough here: the prefix and the suffix are matched without regard to
    // case.
    std::string prefix = "good", suffix = "morning";
    EXPECT_TRUE(f->GetPrefixMatchEntry(prefix, found));
    EXPECT_TRUE(f->GetSuffixMatchEntry(suffix, found));
    std::string other = "evening";
    EXPECT_FALSE(f->GetSuffixMatchEntry(other, found));
}

TEST(TmaIndex, SingleEntryRootsPutTheirSelfLinkOnTheSideOfTheKeyBit) {
    TempDir dir;
    struct Case {
        // The side follows the first bit that each index reads: the top bit of the first byte
        // going forward, the lowest bit of the last byte in reverse. "A" is 0x41, top bit 0 and
        // low bit 1, so left and right; 0xB1 has both bits set; "B" is 0x42 with both clear.
        std::string english;
        bool forwardRight, reverseRight;
    } cases[] = {{"A", false, true}, {"\xB1", true, true}, {"B", false, false}};
    for (auto& c : cases) {
        auto f = OpenNew(dir / "one.tma");
        ASSERT_TRUE(AddTo(*f, Entry(c.english, "x")));
        for (bool forward : {true, false}) {
            TBEFile_Node root;
            unsigned long at = forward ? f->GetPatriciaHeadOffset() : f->GetPatriciaHeadOffsetRevIdx();
            f->ReadNodeAt(root, at);
            bool right = forward ? c.forwardRight : c.reverseRight;
            // 0xFFFF marks the node that has no bit of its own to test. A lone root has this
            // value, no parent, and one link to itself.
            EXPECT_EQ(root.bitIndex, 0xFFFFu);
            EXPECT_EQ(root.parentOffset, 0u);
            EXPECT_EQ(root.rightOffset, right ? at : 0) << c.english << forward;
            EXPECT_EQ(root.leftOffset, right ? 0 : at) << c.english << forward;
        }
        f->DoCleanup();
        // The next case uses the same name and must start from a new archive, not from this one.
        std::filesystem::remove(dir / "one.tma");
    }
}

TEST(TmaIndex, CriticalBitExamplesShapeTheForwardIndex) {
    TempDir dir;
    auto f = OpenNew(dir / "cb.tma");
    TBE_Entry ab = Entry("AB", "x"), abc = Entry("ABC", "y"), ab1 = Entry("AB1", "z");
    ASSERT_TRUE(f->Add(ab.GetEnglish(), ab));
    ASSERT_TRUE(f->Add(abc.GetEnglish(), abc));
    auto nodeAB = static_cast<unsigned long>(ab.GetEntryID());
    auto nodeABC = static_cast<unsigned long>(abc.GetEntryID());
    TBEFile_Node n;
    f->ReadNodeAt(n, nodeABC);
    EXPECT_EQ(f->GetPatriciaHeadOffset(), nodeABC);
    // Bits count from the top of the first byte, and a missing byte reads as zero. "AB" and "ABC"
    // share 16 bits; then 0x00 meets "C", 0x43 or 01000011, and the first difference is the second
    // bit of that byte, number 17. "ABC" has a 1 there and goes right, to itself; "AB" goes left.
    EXPECT_EQ(n.bitIndex, 17u);
    EXPECT_EQ(n.leftOffset, nodeAB);
    EXPECT_EQ(n.rightOffset, nodeABC);
    f->ReadNodeAt(n, nodeAB);
    EXPECT_EQ(n.bitIndex, 0xFFFFu);
    EXPECT_EQ(n.parentOffset, nodeABC);
    TBE_Entry first, last;
    ASSERT_TRUE(f->GetFirstAlphabeticEntry(first));
    ASSERT_TRUE(f->GetLastAlphabeticEntry(last));
    // The shorter key sorts before the one that extends it, because its missing byte counts as
    // zero.
    EXPECT_EQ(first.GetEnglish(), "AB");
    EXPECT_EQ(last.GetEnglish(), "ABC");

    ASSERT_TRUE(f->Add(ab1.GetEnglish(), ab1));
    f->ReadNodeAt(n, nodeAB);
    // "1" is 0x31, or 00110001. Its bit 17 is 0, so "AB1" goes left at the root and meets "AB",
    // from which it first differs at bit 18. The node of "AB" takes that bit, and the new node
    // becomes the one marked 0xFFFF.
    EXPECT_EQ(n.bitIndex, 18u);
    EXPECT_EQ(n.leftOffset, nodeAB);
    EXPECT_EQ(n.rightOffset, static_cast<unsigned long>(ab1.GetEntryID()));
    f->ReadNodeAt(n, static_cast<unsigned long>(ab1.GetEntryID()));
    EXPECT_EQ(n.bitIndex, 0xFFFFu);
    EXPECT_EQ(n.leftOffset, static_cast<unsigned long>(ab1.GetEntryID()));
    EXPECT_EQ(n.rightOffset, 0u);
}

TEST(TmaIndex, ReverseCriticalBitCountsFromTheLastByte) {
    TempDir dir;
    auto f = OpenNew(dir / "rev.tma");
    TBE_Entry ab = Entry("AB", "x"), cb = Entry("CB", "y");
    ASSERT_TRUE(f->Add(ab.GetEnglish(), ab));
    ASSERT_TRUE(f->Add(cb.GetEnglish(), cb));
    TBEFile_Node root;
    f->ReadNodeAt(root, f->GetPatriciaHeadOffsetRevIdx());
    // The last byte, "B", is the same in both and uses up bits 0 to 7. In the byte before it, "A"
    // is 0x41 and "C" 0x43; read from the lowest bit they first differ at the second one, so 8 + 1
    // = 9.
    EXPECT_EQ(root.bitIndex, 9u);
}

TEST(TmaIndex, RemovingTheOnlyEntryEmptiesBothIndexes) {
    TempDir dir;
    auto f = OpenNew(dir / "rm.tma");
    TBE_Entry e = Entry("Good morning", "x");
    ASSERT_TRUE(f->Add(e.GetEnglish(), e));
    // Both node offsets, and the record offset below, must be noted before the removal, which
    // resets the IDs in the entry to 0.
    unsigned long fwd = static_cast<unsigned long>(e.GetEntryID()), rev = static_cast<unsigned long>(e.GetEntryIDRevIdx());
    TBEFile_Node node;
    f->ReadNodeAt(node, fwd);
    unsigned long record = node.entryOffset;
    ASSERT_TRUE(f->Remove(e));
    EXPECT_EQ(e.GetEntryID(), 0);
    EXPECT_EQ(e.GetEntryIDRevIdx(), 0);
    EXPECT_EQ(f->GetPatriciaHeadOffset(), 0u);
    EXPECT_EQ(f->GetPatriciaHeadOffsetRevIdx(), 0u);
    EXPECT_EQ(f->GetSavedEntryCount(), 0u);
    EXPECT_EQ(f->GetFirstFreeEntryOffset(), record);
    EXPECT_TRUE(f->ReadIsEntryEmpty(record));
    unsigned long head = f->GetFirstFreeNodeOffset();
    // The order in which the two nodes are freed is left open. What counts is that both head the
    // free list, one linked to the other.
    EXPECT_TRUE(head == fwd || head == rev);
    EXPECT_EQ(f->GetFreeNodesNextNode(head), head == fwd ? rev : fwd);
}

TEST(TmaIndex, UpdatesMoveToALargerRecordOrRewriteInPlace) {
    TempDir dir;
    auto f = OpenNew(dir / "up.tma");
    TBE_Entry e = Entry("Thank you.", "abc");
    ASSERT_TRUE(f->Add(e.GetEnglish(), e));
    TBEFile_Node node;
    f->ReadNodeAt(node, static_cast<unsigned long>(e.GetEntryID()));
    unsigned long first = node.entryOffset;
    unsigned short size = f->ReadEntrySize(first);

    // The shorter text fits the record it already has, so it is rewritten in place. The record
    // keeps its full size, and the spare bytes remain part of it.
    e.SetFormalJapanese("a");
    ASSERT_TRUE(f->Update(e));
    f->ReadNodeAt(node, static_cast<unsigned long>(e.GetEntryID()));
    EXPECT_EQ(node.entryOffset, first);
    EXPECT_EQ(f->ReadEntrySize(first), size);

    // The text now needs 28 + 10 + 25 = 63 bytes, while the old record has 41. The entry moves to
    // another record and the old one joins the free list, but the entry is still counted once.
    e.SetFormalJapanese("a much longer translation");
    ASSERT_TRUE(f->Update(e));
    f->ReadNodeAt(node, static_cast<unsigned long>(e.GetEntryID()));
    EXPECT_NE(node.entryOffset, first);
    EXPECT_TRUE(f->ReadIsEntryEmpty(first));
    EXPECT_EQ(f->GetFirstFreeEntryOffset(), first);
    EXPECT_EQ(f->GetSavedEntryCount(), 1u);
    std::string key = "thank you.";
    TBE_Entry found;
    ASSERT_TRUE(f->GetExactMatchEntry(key, found, false));
    EXPECT_EQ(found.GetFormalJapanese(), "a much longer translation");
}

TEST(TmaIndex, EntriesWithoutTextAreNotStored) {
    TempDir dir;
    auto f = OpenNew(dir / "none.tma");
    auto before = ReadBytes(dir / "none.tma");
    const std::string full = SJ("　");
    // Blanks, tabs and full-width spaces count as no text, so this entry has no Japanese at any
    // level. The next one lacks an English key instead.
    EXPECT_FALSE(AddTo(*f, Entry("Hello.", " ", full + " ", "\t")));
    EXPECT_FALSE(AddTo(*f, Entry(" \t ", "x")));
    f->DoCleanup();
    EXPECT_EQ(ReadBytes(dir / "none.tma"), before);
}

// Adds and removes many keys in random order and checks, after every step, that both indexes
// find every stored key, that the walk in key order matches a sorted model, and that the
// counts agree.
TEST(TmaIndex, RandomAddsAndRemovesKeepBothIndexesConsistent) {
    TempDir dir;
    auto f = OpenNew(dir / "model.tma");
    // A fixed seed, used with plain remainders and no library distribution, gives the same
    // sequence of steps on each run, so a failing step number can be reproduced.
    std::mt19937 rng(12345);
    // Sorted by the bytes of the normalised key, the order the index walks have to match.
    std::map<std::string, std::string> model;  // upper-cased key -> Japanese
    // Many words begin or end like others, such as A, AB, ABC and BA, so keys are often prefixes
    // or suffixes of each other, and with so few words the same keys come up again.
    const char* words[] = {"A", "AB", "ABC", "B", "the", "cat", "sat", "on", "mat", "3", "pens", "x1", "BA"};
    auto randomKey = [&] {
        std::string k;
        int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) k += std::string(i ? " " : "") + words[rng() % std::size(words)];
        return k;
    };
    for (int step = 0; step < 400; ++step) {
        std::string english = randomKey();
        std::string key = english;
        TBE_Matcher::PrepareKeyForMatching(key, true);
        // Removes a stored key about one time in three. Otherwise a key already there is added
        // again, which must replace its Japanese and leave the count alone.
        bool remove = model.count(key) && rng() % 3 == 0;
        if (remove) {
            TBE_Entry found;
            std::string k = key;
            // The entry is looked up first, so that Remove gets one read from the file, with its
            // node IDs filled in.
            ASSERT_TRUE(f->GetExactMatchEntry(k, found, true));
            ASSERT_TRUE(f->Remove(found));
            model.erase(key);
        } else {
            std::string japanese = "J" + std::to_string(step);
            ASSERT_TRUE(AddTo(*f, Entry(english, japanese)));
            model[key] = japanese;
        }
        ASSERT_EQ(f->CountEntries(), model.size());
        ASSERT_EQ(f->CountEntriesInFile(), model.size());
        for (auto& [k, j] : model) {
            for (bool forward : {true, false}) {
                std::string probe = k;
                TBE_Entry found;
                ASSERT_TRUE(f->GetExactMatchEntry(probe, found, forward)) << k << " step " << step;
                ASSERT_EQ(found.GetFormalJapanese(), j);
            }
        }
        std::vector<std::string> walked;
        TBE_Entry e;
        // The entry is also the position of the walk: each call continues from what it holds.
        // Hence the key is normalised in a copy.
        for (bool ok = f->GetFirstAlphabeticEntry(e); ok; ok = f->GetNextAlphabeticEntry(e)) {
            std::string k = e.GetEnglish();
            TBE_Matcher::PrepareKeyForMatching(k, true);
            walked.push_back(k);
            // Stops the test if a wrong link sends the walk round in a circle, which would
            // otherwise never end.
            ASSERT_LE(walked.size(), model.size());
        }
        std::vector<std::string> expected;
        for (auto& [k, j] : model) expected.push_back(k);
        ASSERT_EQ(walked, expected) << "step " << step;
        std::vector<std::string> backwards;
        for (bool ok = f->GetLastAlphabeticEntry(e); ok; ok = f->GetPrevAlphabeticEntry(e)) {
            std::string k = e.GetEnglish();
            TBE_Matcher::PrepareKeyForMatching(k, true);
            // Inserting at the front turns the backward walk round, so it can be compared with the
            // same ascending list.
            backwards.insert(backwards.begin(), k);
            ASSERT_LE(backwards.size(), model.size());
        }
        ASSERT_EQ(backwards, expected) << "step " << step;
    }
    f->DoCleanup();
    auto again = OpenExisting(dir / "model.tma");
    // Set to true so that the header check has to clear it. The file must still be accepted after
    // 400 mixed steps and a reopening.
    bool needsRebuild = true;
    EXPECT_TRUE(again->VerifyHeader(needsRebuild));
    EXPECT_FALSE(needsRebuild);
}
