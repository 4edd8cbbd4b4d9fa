// The ".tma" storage layer: the exact bytes of a new file and of a record, the free lists, the
// growth of the node area, and the refusal of inconsistent records.
#include "TmaTestSupport.h"

#include "engine/lookup/TBEFileLayout.h"

#include <gtest/gtest.h>

using namespace tmatest;

// The size is a header of 48 bytes plus 2,000 nodes of 20 bytes: 48 + 40,000 = 40,048. The entry
// area is still empty.
TEST(TmaFile, EmptyFileBecomesAFreshArchiveOfExactly40048Bytes) {
    TempDir dir;
    auto f = OpenNew(dir / "new.tma");
    f->DoCleanup();
    auto b = ReadBytes(dir / "new.tma");
    ASSERT_EQ(b.size(), 40048u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "0.4 ");
    EXPECT_EQ(U16(b, 4), 4);       // version
    EXPECT_EQ(U16(b, 6), 2);       // Shift-JIS
    EXPECT_EQ(U16(b, 8), 0);       // update flag
    EXPECT_EQ(U32(b, 12), 48u);
    EXPECT_EQ(U32(b, 16), 40048u);
    EXPECT_EQ(U32(b, 20), 0u);
    EXPECT_EQ(U32(b, 24), 0u);
    EXPECT_EQ(U32(b, 32), 48u);    // free-node list head
    EXPECT_EQ(U32(b, 36), 0u);
    EXPECT_EQ(U32(b, 40), 40048u);
    EXPECT_EQ(U32(b, 44), 0u);
    // The new nodes form one free list in file order, linked through the field at byte 4 of each
    // node. Node 48 points to 68, and the last one, at 40028, holds 0 to end the list. The other
    // fields must be zero.
    for (std::uint32_t node = 48; node < 40048; node += 20) {
        ASSERT_EQ(U32(b, node + 4), node + 20 < 40048 ? node + 20 : 0) << node;
        ASSERT_EQ(U32(b, node) | U32(b, node + 8) | U32(b, node + 12) | U32(b, node + 16), 0u);
    }
}

TEST(TmaFile, RecordBytesFollowTheLayout) {
    TempDir dir;
    auto f = OpenNew(dir / "r.tma");
    TBE_Entry e = Entry("abc", "xy");
    unsigned long record = f->AddEntry(e);
    f->Flush();
    auto b = ReadBytes(dir / "r.tma");
    // The first record begins right where the node area ends.
    ASSERT_EQ(record, 40048u);
    ASSERT_EQ(b.size(), 40048u + 33);
    // Numbers are stored high byte first. The record is 33 bytes long and marked 1 for in use; its
    // four text offsets, at bytes 16 to 23, count from the start of the record. English starts at
    // 24, and "abc" with its zero byte leads to 28; "xy" leads to 31; the two empty levels take
    // one byte each, at 31 and 32, ending at 33.
    const std::vector<std::uint8_t> expected = {0, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 24, 0, 28, 0, 31, 0, 32, 'a', 'b', 'c', 0, 'x', 'y', 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 40048, b.end()), expected);
    EXPECT_EQ(f->GetSavedEntryCount(), 1u);
    EXPECT_EQ(f->GetSavedFileSize(), 40048u + 33);
}

TEST(TmaFile, FreeRecordsAreKeptBySizeAndReusedWhole) {
    TempDir dir;
    auto f = OpenNew(dir / "free.tma");
    // Records of 40, 30 and 40 bytes.
    TBE_Entry a = Entry("aaaaaaaaaaa", "b"), b = Entry("c", "d"), c = Entry("eeeeeeeeeee", "f");
    // A record costs 28 bytes besides its text: 24 before the strings and four terminators. Eleven
    // letters plus one make 40, one plus one make 30.
    unsigned long ra = f->AddEntry(a), rb = f->AddEntry(b), rc = f->AddEntry(c);
    ASSERT_EQ(f->ReadEntrySize(ra), 40);
    ASSERT_EQ(f->ReadEntrySize(rb), 30);
    f->FreeEntry(ra);
    f->FreeEntry(rb);
    f->FreeEntry(rc);
    // The free list runs from small to large whatever the order of freeing, and a newly freed
    // record goes before others of its size: 30, then the later 40, then the earlier 40.
    EXPECT_EQ(f->GetFirstFreeEntryOffset(), rb);
    EXPECT_EQ(f->ReadNextFreeEntry(rb), rc);
    EXPECT_EQ(f->ReadNextFreeEntry(rc), ra);
    EXPECT_EQ(f->ReadNextFreeEntry(ra), 0u);

    TBE_Entry needs35 = Entry("abcdefg", "");  // 28 + 7
    needs35.SetFormalJapanese("");
    // The size goes in as the bytes needed and comes back as the bytes granted. For 35 the record
    // of 30 is too small, so the next one is handed out with all its 40 bytes, not split.
    unsigned short size = 35;
    unsigned long got = f->GetSpaceForEntry(&size);
    EXPECT_EQ(got, rc);  // the 40-byte record freed last comes first among equals
    EXPECT_EQ(size, 40);
    // The record handed out has left the list, so its neighbours are now linked directly.
    EXPECT_EQ(f->ReadNextFreeEntry(rb), ra);
}

TEST(TmaFile, TheNodeAreaGrowsByDisplacingTheFirstRecords) {
    TempDir dir;
    auto f = OpenNew(dir / "grow.tma");
    // 1,001 entries need 2,002 nodes; the 2,001st takes room from the entry area.
    std::vector<std::string> keys;
    for (int i = 0; i < 1001; ++i) {
        keys.push_back("Sentence number " + std::to_string(i) + " of the grown file.");
        ASSERT_TRUE(AddTo(*f, Entry(keys.back(), "J" + std::to_string(i))));
    }
    // The first record no longer sits at the original end of the node area, since that space now
    // holds nodes.
    EXPECT_GT(f->GetFirstEntryOffset(), 40048u);
    EXPECT_GE(f->CountNodes(), 4000u);
    EXPECT_EQ(f->GetSavedEntryCount(), 1001u);
    EXPECT_EQ(f->CountEntriesInFile(), 1001u);
    // The sample starts at entry 0, one of the first records and so among those that had to move.
    // Its nodes must point to the new place.
    for (int i = 0; i < 1001; i += 97) {
        std::string key = keys[i];
        TBE_Entry found;
        ASSERT_TRUE(f->GetExactMatchEntry(key, found, true)) << i;
        EXPECT_EQ(found.GetFormalJapanese(), "J" + std::to_string(i));
        // A fresh copy of the key, so that the second look-up does not depend on what the first
        // left in the string.
        key = keys[i];
        ASSERT_TRUE(f->GetExactMatchEntry(key, found, false)) << i;
    }
    f->DoCleanup();
    // Starts as true, so the expectation below holds only if VerifyHeader really sets it to false.
    bool needsRebuild = true;
    auto again = OpenExisting(dir / "grow.tma");
    EXPECT_TRUE(again->VerifyHeader(needsRebuild));
    EXPECT_FALSE(needsRebuild);
}

namespace {

// A file holding one entry, and the offset of its record.
std::vector<std::uint8_t> OneEntryFile(const TempDir& dir, unsigned long& record) {
    auto f = OpenNew(dir / "one.tma");
    TBE_Entry e = Entry("abc", "xy");
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(f->Add(e.GetEnglish(), e));
    TBEFile_Node node;
    // The entry ID is the file offset of the entry's node in the forward index; the node in turn
    // holds the offset of the record.
    f->ReadNodeAt(node, static_cast<unsigned long>(e.GetEntryID()));
    record = node.entryOffset;
    f->DoCleanup();
    return ReadBytes(dir / "one.tma");
}

}  // namespace

TEST(TmaFile, InconsistentRecordsAreRefused) {
    TempDir dir;
    unsigned long record = 0;
    auto good = OneEntryFile(dir, record);
    struct Damage {
        const char* what;
        // Gets the file's bytes and the offset of the record in them. The lambdas capture nothing,
        // so they convert to a plain function pointer.
        void (*edit)(std::vector<std::uint8_t>&, std::size_t);
        bool badFile;  // else: an unsupported version (a record not in use)
    } cases[] = {
        {"formal offset off by one", [](auto& b, std::size_t r) { PutU16(b, r + 18, 29); }, true},
        {"no Japanese at all", [](auto& b, std::size_t r) {
             // Blanks the formal text and moves the two later offsets to 29 and 30, just behind
             // each terminator. The offsets thus still agree with the strings, and the lack of
             // Japanese is what remains to be refused.
             b[r + 28] = b[r + 29] = b[r + 30] = 0;
             PutU16(b, r + 20, 29);
             PutU16(b, r + 22, 30);
         }, true},
        {"English offset below 24", [](auto& b, std::size_t r) { PutU16(b, r + 16, 20); }, true},
        {"record shorter than its fields", [](auto& b, std::size_t r) { PutU16(b, r, 20); }, true},
        {"terminator missing", [](auto& b, std::size_t r) { b[r + 32] = 'z'; }, true},
        {"not in use", [](auto& b, std::size_t r) { PutU16(b, r + 2, 7); }, false},
    };
    for (auto& c : cases) {
        // Each case damages its own copy, so the faults do not add up.
        auto bytes = good;
        c.edit(bytes, record);
        WriteBytes(dir / "bad.tma", bytes);
        auto f = OpenExisting(dir / "bad.tma", false);
        TBE_Entry e;
        if (c.badFile)
            ExpectBadFileNaming(dir / "bad.tma", [&] { f->ReadEntry(record, &e); }, c.what);
        else
            EXPECT_THROW(f->ReadEntry(record, &e), UnsupportedFileVersion) << c.what;
    }
}

TEST(TmaFile, ARecordRunningPastTheEndMarksTheFileAndClosesIt) {
    TempDir dir;
    unsigned long record = 0;
    auto bytes = OneEntryFile(dir, record);
    // The file ends 33 bytes after the start of this record, so a length of 200 reaches past the
    // end.
    PutU16(bytes, record, 200);
    WriteBytes(dir / "long.tma", bytes);
    auto f = OpenExisting(dir / "long.tma");
    TBE_Entry e;
    ExpectBadFileNaming(dir / "long.tma", [&] { f->ReadEntry(record, &e); }, "long record");
    EXPECT_FALSE(f->Ready());
    // The update flag in the header is now set on disk, so the mark outlasts the closed file
    // object.
    EXPECT_EQ(U16(ReadBytes(dir / "long.tma"), 8), 1);
    EXPECT_THROW(f->CountEntries(), TBE_File::TBEFileNotOpenErrorException);
}

TEST(TmaFile, AnEntryTooLongForOneRecordIsRefusedBeforeAnyWrite) {
    TempDir dir;
    auto f = OpenNew(dir / "big.tma");
    auto before = ReadBytes(dir / "big.tma");
    // Record lengths and text offsets are 16-bit, so 70,000 bytes of Japanese cannot be described
    // by one record.
    TBE_Entry e = Entry("Long one.", std::string(70000, 'x'));
    EXPECT_FALSE(f->Add(e.GetEnglish(), e));
    f->DoCleanup();
    // Comparing the whole file shows that neither the header nor the free lists were touched by
    // the refused entry.
    EXPECT_EQ(ReadBytes(dir / "big.tma"), before);
}
