// Opening, header checks, index rebuilds, interrupted writes, damaged indexes and the
// conversion of old-format files.
#include "TmaTestSupport.h"

#include "engine/lookup/ByteWriter.h"
#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBEFileLayout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace tmatest;

namespace {

// A file with the given entries, closed again; returns its bytes.
std::vector<std::uint8_t> MakeFile(const std::filesystem::path& p, const std::vector<TBE_Entry>& entries) {
    auto f = OpenNew(p);
    for (auto e : entries) EXPECT_TRUE(f->Add(e.GetEnglish(), e));
    f->DoCleanup();
    return ReadBytes(p);
}

std::vector<TBE_Entry> ThreeEntries() {
    return {Entry("Hello", "konnichiwa"), Entry("World", "sekai"), Entry("Thank you", "arigatou")};
}

bool Has(TBE_File& f, const std::string& english, std::string* japanese = nullptr) {
    std::string key = english;
    TBE_Entry e;
    bool found = f.GetExactMatchEntry(key, e, true);
    if (found && japanese) *japanese = e.GetFormalJapanese();
    return found;
}

// An old-format (version 3) file: a 48-byte header, then the records; byte 16 holds the
// first record and byte 32 the head of the free-record list.
struct OldRecord {
    std::string english, formal, polite, informal;
    bool inUse = true;
    unsigned extra = 0;  // spare bytes after the texts
};

std::vector<std::uint8_t> OldFormatFile(const std::vector<OldRecord>& records) {
    ByteWriter w;
    w.Bytes("0.3 ").U16(3).U16(2).U16(0).U16(0).U32(0).U32(48).Zeros(12).U32(0).Zeros(12);
    std::vector<std::uint8_t> bytes = w.Data();
    std::uint32_t freeHead = 0;
    for (auto& r : records) {
        auto at = static_cast<std::uint32_t>(bytes.size());
        auto eng = static_cast<std::uint16_t>(100);  // any base: texts lie relative to it
        auto formal = static_cast<std::uint16_t>(eng + r.english.size() + 1);
        auto polite = static_cast<std::uint16_t>(formal + r.formal.size() + 1);
        auto informal = static_cast<std::uint16_t>(polite + r.polite.size() + 1);
        ByteWriter rw;
        std::size_t size = 20 + r.english.size() + r.formal.size() + r.polite.size() + r.informal.size() + 4 + r.extra;
        rw.U16(static_cast<std::uint16_t>(size)).U16(r.inUse ? 1 : 0).U32(r.inUse ? 0 : freeHead).U32(0);
        rw.U16(eng).U16(formal).U16(polite).U16(informal);
        rw.CString(r.english).CString(r.formal).CString(r.polite).CString(r.informal).Zeros(r.extra);
        if (!r.inUse) freeHead = at;
        bytes.insert(bytes.end(), rw.Data().begin(), rw.Data().end());
    }
    PutU32(bytes, 32, freeHead);
    return bytes;
}

}  // namespace

TEST(TmaLifeCycle, OpeningAnEmptyFileAsksForNothing) {
    TempDir dir;
    RebuildingHelper helper;
    auto f = OpenNew(dir / "e.tma", &helper);
    EXPECT_EQ(helper.dialogs, 0);
    EXPECT_TRUE(f->Ready());
    EXPECT_EQ(f->GetEnd(), 40048u);
}

TEST(TmaLifeCycle, HeaderChecksRefuseOrAskForARebuild) {
    TempDir dir;
    auto good = MakeFile(dir / "good.tma", ThreeEntries());
    struct Case {
        const char* what;
        void (*edit)(std::vector<std::uint8_t>&);
        bool refused;
        bool rebuild;
    } cases[] = {
        {"consistent", [](auto&) {}, false, false},
        {"version 5", [](auto& b) { PutU16(b, 4, 5); }, true, false},
        {"saved size one short", [](auto& b) { PutU32(b, 40, U32(b, 40) - 1); }, true, false},
        {"node area before the header's end", [](auto& b) { PutU32(b, 12, 20); }, true, false},
        {"count one more than the index", [](auto& b) { PutU32(b, 44, U32(b, 44) + 1); }, false, true},
        {"binary head set", [](auto& b) { PutU32(b, 28, 48); }, false, true},
        {"update flag set", [](auto& b) { PutU16(b, 8, 1); }, false, true},
        {"root outside the node area", [](auto& b) { PutU32(b, 20, U32(b, 16) + 4); }, false, true},
    };
    for (auto& c : cases) {
        auto bytes = good;
        c.edit(bytes);
        WriteBytes(dir / "t.tma", bytes);
        RebuildingHelper helper;
        if (c.refused) {
            ExpectBadFileNaming(dir / "t.tma", [&] { OpenExisting(dir / "t.tma", true, &helper); }, c.what);
            continue;
        }
        auto f = OpenExisting(dir / "t.tma", true, &helper, 7);
        EXPECT_EQ(helper.dialogs, c.rebuild ? 1 : 0) << c.what;
        if (c.rebuild) {
            EXPECT_EQ(helper.lastChoice, 7);
            EXPECT_TRUE(helper.rebuilt) << c.what;
        }
        EXPECT_FALSE(f->InUpdate()) << c.what;
        EXPECT_EQ(f->CountEntries(), 3u) << c.what;
        EXPECT_TRUE(Has(*f, "world")) << c.what;
        bool needsRebuild = true;
        EXPECT_TRUE(f->VerifyHeader(needsRebuild));
        EXPECT_FALSE(needsRebuild) << c.what;
    }
}

TEST(TmaLifeCycle, WithTheBaseHelperAFileInUpdateIsUsedAsItIs) {
    TempDir dir;
    auto bytes = MakeFile(dir / "u.tma", ThreeEntries());
    PutU16(bytes, 8, 1);
    WriteBytes(dir / "u.tma", bytes);
    auto f = OpenExisting(dir / "u.tma");
    EXPECT_TRUE(f->InUpdate());
    EXPECT_TRUE(Has(*f, "hello"));
}

TEST(TmaLifeCycle, ARebuildTurnsLeadingFreeRecordsIntoNodes) {
    TempDir dir;
    auto f = OpenNew(dir / "lead.tma");
    std::vector<TBE_Entry> entries = {Entry("One", "1"), Entry("Two", "2"), Entry("Three", "3")};
    for (auto& e : entries) ASSERT_TRUE(f->Add(e.GetEnglish(), e));
    unsigned long nodesBefore = f->CountNodes();
    unsigned long first = f->GetFirstEntryOffset();
    unsigned long size1 = f->ReadEntrySize(first), size2 = f->ReadEntrySize(first + size1);
    ASSERT_TRUE(f->Remove(entries[0]));
    ASSERT_TRUE(f->Remove(entries[1]));
    ASSERT_TRUE(f->RebuildIndex());
    EXPECT_EQ(f->GetFirstEntryOffset(), first + size1 + size2);
    EXPECT_EQ(f->CountNodes(), nodesBefore + (size1 + size2) / 20);
    EXPECT_EQ(f->CountEntries(), 1u);
    EXPECT_TRUE(Has(*f, "three"));
    EXPECT_FALSE(f->InUpdate());
}

TEST(TmaLifeCycle, ARebuildIndexesTheFirstOfTwoEqualKeysAndFreesTheSecond) {
    TempDir dir;
    auto bytes = MakeFile(dir / "dup.tma", ThreeEntries());
    // The second record's English "World" becomes "HELLO": the same key as the first.
    std::size_t second = 40048 + U16(bytes, 40048);
    std::copy_n("HELLO", 5, bytes.begin() + static_cast<long>(second + 24));
    PutU16(bytes, 8, 1);
    WriteBytes(dir / "dup.tma", bytes);
    RebuildingHelper helper;
    auto f = OpenExisting(dir / "dup.tma", true, &helper);
    std::string japanese;
    EXPECT_TRUE(Has(*f, "hello", &japanese));
    EXPECT_EQ(japanese, "konnichiwa");
    EXPECT_TRUE(f->ReadIsEntryEmpty(second));
    EXPECT_EQ(f->GetFirstFreeEntryOffset(), second);
    EXPECT_EQ(f->CountEntries(), 2u);
}

// The rebuild walked the records only until it had indexed as many as the header counted: a
// writer that died after writing a record and before counting it left one record more than the
// count, and when that record stood before the last counted one (it had reused a free record),
// the newest entry the writer had acknowledged vanished from the index. Every record to the end
// of the file is indexed now, whatever the count says.
TEST(TranslationMemoryFaults, ARebuildFindsEveryEntryWhateverTheSavedCount) {
    const std::vector<TBE_Entry> entries = {Entry("Hello", "konnichiwa"), Entry("World", "sekai"),
                                            Entry("Thank you", "arigatou"), Entry("Good night", "oyasumi")};
    struct Case {
        const char* what;
        int countDown;        // subtracted from the header's count
        bool diedMidAdd;      // a writer died after writing a reused record, before counting it
    } cases[] = {
        {"a writer died between writing a record and counting it", 0, true},
        {"a count one short", 1, false},
        {"a count of 0", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir / "died.tma";
        MakeFile(path, entries);
        if (c.diedMidAdd) {
            auto f = OpenExisting(path);
            std::string key = "world";
            TBE_Entry world;
            ASSERT_TRUE(f->GetExactMatchEntry(key, world, true));
            ASSERT_TRUE(f->Remove(world));
            // What Add does up to the count: the free record of "World" (the second one, before
            // "Good night") is taken and written. Then the writer is gone.
            TBE_Entry fresh = Entry("Word", "tango");
            auto size = static_cast<unsigned short>(TBE_File::GetEntrySizeInFile(fresh));
            f->StartUpdate();
            const unsigned long record = f->GetSpaceFromFreeEntries(&size);
            ASSERT_NE(record, 0u);
            f->WriteEntry(fresh, record, size);
            f->DoCleanup();
        } else {
            auto bytes = ReadBytes(path);
            PutU32(bytes, 44, U32(bytes, 44) - static_cast<std::uint32_t>(c.countDown));
            PutU16(bytes, 8, 1);
            WriteBytes(path, bytes);
        }
        RebuildingHelper helper;
        auto f = OpenExisting(path, true, &helper);
        EXPECT_TRUE(helper.rebuilt);
        for (const char* english : {"hello", "thank you", "good night"}) EXPECT_TRUE(Has(*f, english)) << english;
        EXPECT_EQ(Has(*f, "world"), !c.diedMidAdd);
        // The record that was written whole is an entry like any other.
        EXPECT_EQ(Has(*f, "word"), c.diedMidAdd);
        EXPECT_EQ(f->CountEntries(), 4u);
        bool needsRebuild = true;
        EXPECT_TRUE(f->VerifyHeader(needsRebuild));
        EXPECT_FALSE(needsRebuild);
    }
}

TEST(TmaLifeCycle, AnUnreadableRecordDuringARebuildAsksTheHelper) {
    TempDir dir;
    auto bytes = MakeFile(dir / "zero.tma", ThreeEntries());
    std::size_t third = 40048 + U16(bytes, 40048) + U16(bytes, 40048 + U16(bytes, 40048));
    PutU16(bytes, third, 0);
    PutU16(bytes, 8, 1);
    WriteBytes(dir / "zero.tma", bytes);
    {
        auto f = OpenExisting(dir / "zero.tma");
        EXPECT_THROW(f->HandleRebuild(kRefuseOldFormat), TBE_File::TBEFileNotOpenErrorException);
    }
    WriteBytes(dir / "zero.tma", bytes);
    RebuildingHelper helper;
    auto f = OpenExisting(dir / "zero.tma", true, &helper);
    EXPECT_EQ(helper.errors, 1);
    EXPECT_EQ(helper.lastCode, TBEFile_Helper::kUnreadableRecordDuringRebuild);
    EXPECT_EQ(f->CountEntries(), 2u);
    EXPECT_TRUE(Has(*f, "world"));
    EXPECT_EQ(f->GetFirstFreeEntryOffset(), third);
    f->DoCleanup();
    auto again = OpenExisting(dir / "zero.tma", true, &helper);
    EXPECT_EQ(helper.dialogs, 1);  // the repaired file asks for nothing more
}

TEST(TmaLifeCycle, AWriteCutShortLeavesTheFlagSetAndARebuildRepairsIt) {
    TempDir dir;
    MakeFile(dir / "cut.tma", ThreeEntries());
    auto sizeBefore = std::filesystem::file_size(dir / "cut.tma");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file may grow by a few records only; the next write beyond fails half-way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlim_t cap = static_cast<rlim_t>(sizeBefore + 150);
        rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            auto f = OpenExisting(dir / "cut.tma");
            for (int i = 0; i < 100; ++i) {
                TBE_Entry e = Entry("Sentence number " + std::to_string(i), "bun");
                f->Add(e.GetEnglish(), e);
            }
        } catch (...) {
            ::_exit(0);
        }
        ::_exit(1);  // every write fitted: the limit did not bite
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(U16(ReadBytes(dir / "cut.tma"), 8), 1);

    RebuildingHelper helper;
    auto f = OpenExisting(dir / "cut.tma", true, &helper);
    EXPECT_EQ(helper.dialogs, 1);
    EXPECT_FALSE(f->InUpdate());
    for (const char* english : {"hello", "world", "thank you", "sentence number 0"})
        EXPECT_TRUE(Has(*f, english)) << english;
    bool needsRebuild = true;
    EXPECT_TRUE(f->VerifyHeader(needsRebuild));
    EXPECT_FALSE(needsRebuild);
}

// A writer killed at an arbitrary moment: whatever it finished is found after the repair,
// and the repaired file is consistent. The kill comes once the node area has had to grow.
TEST(TmaLifeCycle, AWriterKilledAnywhereLeavesARepairableFile) {
    TempDir dir;
    MakeFile(dir / "kill.tma", ThreeEntries());
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        auto f = OpenExisting(dir / "kill.tma");
        for (int i = 0;; ++i) {
            TBE_Entry e = Entry("Sentence number " + std::to_string(i), "bun");
            f->Add(e.GetEnglish(), e);
            f->Flush();
            if (::write(pipeEnds[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipeEnds[1]);
    int done = -1;
    for (int i; done < 1100 && ::read(pipeEnds[0], &i, sizeof i) == sizeof i;) done = i;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ASSERT_GE(done, 1100);

    RebuildingHelper helper;
    auto f = OpenExisting(dir / "kill.tma", true, &helper);
    EXPECT_FALSE(f->InUpdate());
    for (int i = 0; i <= done; i += 50) EXPECT_TRUE(Has(*f, "sentence number " + std::to_string(i))) << i;
    EXPECT_TRUE(Has(*f, "sentence number " + std::to_string(done)));
    EXPECT_TRUE(Has(*f, "hello"));
    bool needsRebuild = true;
    EXPECT_TRUE(f->VerifyHeader(needsRebuild));
    EXPECT_FALSE(needsRebuild);
}

// One damaged record in the middle of the entry area costs that record alone: the rebuild
// goes on from the record its size names, or from one the old index knew.
TEST(TmaLifeCycle, ARebuildPastADamagedRecordKeepsEveryLaterEntry) {
    std::vector<TBE_Entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(Entry("Line " + std::to_string(i) + std::string(i % 5, 'y'), "gyou"));
    struct Case {
        const char* what;
        void (*edit)(std::vector<std::uint8_t>&, std::size_t record);
    } cases[] = {
        {"size 0", [](auto& b, std::size_t r) { PutU16(b, r, 0); }},
        {"size below a record's", [](auto& b, std::size_t r) { PutU16(b, r, 7); }},
        {"texts out of order", [](auto& b, std::size_t r) { PutU16(b, r + 16, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto bytes = MakeFile(dir / "mid.tma", entries);
        // The tenth record.
        std::size_t record = 40048;
        for (int i = 0; i < 9; ++i) record += U16(bytes, record);
        TBE_Entry damaged;
        {
            auto f = OpenExisting(dir / "mid.tma", false);
            f->ReadEntry(record, &damaged);
        }
        c.edit(bytes, record);
        PutU16(bytes, 8, 1);
        WriteBytes(dir / "mid.tma", bytes);
        RebuildingHelper helper;
        auto f = OpenExisting(dir / "mid.tma", true, &helper);
        EXPECT_EQ(helper.errors, 1);
        EXPECT_EQ(f->CountEntries(), entries.size() - 1);
        for (auto& e : entries) {
            if (e.GetEnglish() == damaged.GetEnglish()) continue;
            EXPECT_TRUE(Has(*f, e.GetEnglish())) << e.GetEnglish();
        }
        bool needsRebuild = true;
        EXPECT_TRUE(f->VerifyHeader(needsRebuild));
        EXPECT_FALSE(needsRebuild);
        // The room of the damaged record is reused.
        EXPECT_TRUE(AddTo(*f, Entry("After the repair", "ato")));
        EXPECT_TRUE(Has(*f, "after the repair"));
    }
}

TEST(TmaLifeCycle, TwoProcessesWritingOneFileLoseNothing) {
    TempDir dir;
    MakeFile(dir / "two.tma", ThreeEntries());
    constexpr int kEach = 150;
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                // Both have the file open before either writes.
                auto f = OpenExisting(dir / "two.tma");
                char c = 0;
                if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
                for (int i = 0; i < kEach; ++i) {
                    TBE_Entry e = Entry("Writer " + std::to_string(p) + " line " + std::to_string(i), "bun");
                    if (!f->Add(e.GetEnglish(), e)) status = 3;
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    char c = 0;
    for (int p = 0; p < 2; ++p) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

    RebuildingHelper helper;
    auto f = OpenExisting(dir / "two.tma", true, &helper);
    EXPECT_EQ(helper.dialogs, 0);
    EXPECT_EQ(f->CountEntries(), 3u + 2 * kEach);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(Has(*f, "writer " + std::to_string(p) + " line " + std::to_string(i))) << p << " " << i;
}

// A reader keeps the pages it has read while the file stays as it was; what another handle
// changes, an entry added or a translation rewritten in place, is seen at the next look-up.
TEST(TmaLifeCycle, AReaderSeesWhatAnotherHandleChanged) {
    TempDir dir;
    const std::filesystem::path path = dir / "shared.tma";
    MakeFile(path, ThreeEntries());
    // Untouched for an hour: the reader may keep its pages.
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
    auto reader = OpenExisting(path, false);
    std::string japanese;
    ASSERT_TRUE(Has(*reader, "world", &japanese));
    EXPECT_EQ(japanese, "sekai");
    EXPECT_FALSE(Has(*reader, "good night"));
    {
        auto writer = OpenExisting(path);
        TBE_Entry added = Entry("Good night", "oyasumi");
        ASSERT_TRUE(writer->Add(added.GetEnglish(), added));
        std::string key = "world";
        TBE_Entry world;
        ASSERT_TRUE(writer->GetExactMatchEntry(key, world, true));
        world.SetFormalJapanese("sekaI");  // the same length
        ASSERT_TRUE(writer->Update(world));
    }
    EXPECT_TRUE(Has(*reader, "good night", &japanese));
    EXPECT_EQ(japanese, "oyasumi");
    ASSERT_TRUE(Has(*reader, "world", &japanese));
    EXPECT_EQ(japanese, "sekaI");
}

// A reader reads through a mapping of the file. Another handle that grows the file far past
// what the reader had mapped, or that cuts it short under the lock, leaves the reader reading
// the file as it is now: the new entries whole, and a record beyond the new end refused as
// damage instead of touched through the mapping.
TEST(TmaLifeCycle, AReaderFollowsAFileThatAnotherHandleGrowsOrCuts) {
    TempDir dir;
    const std::filesystem::path path = dir / "growing.tma";
    MakeFile(path, ThreeEntries());
    auto reader = OpenExisting(path, false);
    ASSERT_TRUE(Has(*reader, "hello"));
    auto longText = [](int i) { return std::string(60000, static_cast<char>('a' + i % 26)); };
    constexpr int kLong = 40;  // about 2.4 MB, past any room the reader mapped for growth
    {
        auto writer = OpenExisting(path);
        for (int i = 0; i < kLong; ++i) ASSERT_TRUE(AddTo(*writer, Entry("Long " + std::to_string(i), longText(i))));
    }
    for (int i = 0; i < kLong; ++i) {
        std::string japanese;
        ASSERT_TRUE(Has(*reader, "long " + std::to_string(i), &japanese)) << i;
        EXPECT_EQ(japanese, longText(i)) << i;
    }

    // Cut the last records off, as a writer holding the lock would.
    const auto size = std::filesystem::file_size(path);
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size - 5 * 60000)), 0);
    ::close(fd);
    EXPECT_TRUE(Has(*reader, "long 0"));
    ExpectBadFileNaming(path, [&] { Has(*reader, "long " + std::to_string(kLong - 1)); }, "record cut off");
}

TEST(TmaLifeCycle, DamagedIndexesEndAsBadFilesNotEndlessWalks) {
    TempDir dir;
    auto good = MakeFile(dir / "dmg.tma", ThreeEntries());
    std::uint32_t root = U32(good, 20);
    struct Case {
        const char* what;
        void (*edit)(std::vector<std::uint8_t>&, std::uint32_t root);
        void (*use)(TBE_File&);
    } cases[] = {
        {"zero link", [](auto& b, std::uint32_t r) { PutU32(b, r + 8, 0); PutU32(b, r + 12, 0); },
         [](TBE_File& f) { Has(f, "world"); }},
        {"link into the header", [](auto& b, std::uint32_t r) { PutU32(b, r + 8, 20); PutU32(b, r + 12, 20); },
         [](TBE_File& f) { Has(f, "world"); }},
        {"parents in a circle", [](auto& b, std::uint32_t r) { PutU32(b, r + 4, r); },
         [](TBE_File& f) {
             TBE_Entry e;
             for (bool ok = f.GetFirstAlphabeticEntry(e); ok; ok = f.GetNextAlphabeticEntry(e)) {}
         }},
        {"free records in a circle", [](auto& b, std::uint32_t) {
             std::uint32_t first = 40048;
             PutU16(b, first + 2, 0);
             PutU32(b, first + 4, first);
             PutU32(b, 36, first);
         },
         [](TBE_File& f) {
             TBE_Entry e = Entry("Something new", "atarashii");
             f.Add(e.GetEnglish(), e);
         }},
    };
    for (auto& c : cases) {
        auto bytes = good;
        c.edit(bytes, root);
        WriteBytes(dir / "d.tma", bytes);
        auto f = OpenExisting(dir / "d.tma");
        ExpectBadFileNaming(dir / "d.tma", [&] { c.use(*f); }, c.what);
    }
}

TEST(TmaLifeCycle, OldFormatFilesAreConvertedInPlace) {
    TempDir dir;
    auto old = OldFormatFile({{"Good night.", "oyasumi", "", ""},
                              {"Unused.", "x", "", "", false, 60000},
                              {"Yes.", "hai", "", ""},
                              {"good  night.", "oyasuminasai", "", ""}});
    ASSERT_GT(old.size(), 60000u);  // longer than the converted file will be
    WriteBytes(dir / "old.tma", old);
    auto cwdBefore = std::distance(std::filesystem::directory_iterator("."), {});
    {
        RebuildingHelper helper;
        auto f = OpenExisting(dir / "old.tma", true, &helper, kConvertOldFormat);
        EXPECT_TRUE(helper.rebuilt);
        EXPECT_EQ(f->GetVersion(), 4);
        std::string japanese;
        EXPECT_TRUE(Has(*f, "GOOD NIGHT.", &japanese));
        EXPECT_EQ(japanese, "oyasuminasai");  // the later record updated the earlier one
        EXPECT_TRUE(Has(*f, "yes."));
        EXPECT_FALSE(Has(*f, "unused."));
        EXPECT_EQ(f->CountEntries(), 2u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), cwdBefore);
    auto f = OpenExisting(dir / "old.tma", false);  // the file ends where the converted content ends
    EXPECT_EQ(f->CountEntries(), 2u);
}

TEST(TmaLifeCycle, OldFormatFilesAreRefusedUnlessConverted) {
    TempDir dir;
    auto old = OldFormatFile({{"Yes.", "hai", "", ""}});
    WriteBytes(dir / "old.tma", old);
    EXPECT_THROW(OpenExisting(dir / "old.tma", true, nullptr, kRefuseOldFormat),
                 TBE_File::TBEOldArchiveFormatErrorException);
    RebuildingHelper helper;
    EXPECT_THROW(OpenExisting(dir / "old.tma", true, &helper, 0), TBE_File::TBEOldArchiveFormatErrorException);
    EXPECT_EQ(helper.dialogs, 1);
    EXPECT_FALSE(helper.rebuilt);  // choice 0: nothing changes
    EXPECT_EQ(ReadBytes(dir / "old.tma"), old);
    // The engine opens its archives read-only and never reads an old file as a current one.
    EXPECT_THROW(TBE_Archive(FFSSpec((dir / "old.tma").string()), kMinTBEDictionaryID, false),
                 TBE_File::TBEOldArchiveFormatErrorException);
}
