// The bytes of user dictionary files, their recovery from damage, and several writers at once.
#include "UserDictFixture.h"

#include "engine/dictfiles/UserDictRecords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace udtest;
using Kind = UDEntryGroupInfo_EX::Kind;

namespace {

std::string Word(int process, int i) {
    return std::string("w") + char('a' + process) + std::to_string(i);
}

UDEntryGroupInfo_EX NumberedNoun(int process, int i) { return Group(Kind::kNoun, {Word(process, i)}, "単語"); }

// Every word is in the dictionary as exactly one group, and the file's own counts agree.
void ExpectWords(const TempUD& file, const std::set<std::string>& words, bool writable = true) {
    Dictionary_EX dict = file.Open(writable);
    for (const std::string& w : words) EXPECT_EQ(Entries(dict.Lookup(w)).size(), 1u) << w;
    std::set<std::string> seen;
    for (auto it = dict.GetEntryIterator_start(); !it.IsAtEnd(); ++it) seen.insert(Headword(*it));
    for (const std::string& w : words) EXPECT_TRUE(seen.count(w)) << w;
}

TEST(UserDictFile, AnEmptyStreamBecomesTheNewFile) {
    TempUD file;
    { Dictionary_EX dict = file.Open(); }
    auto bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), 16601u);
    const std::uint32_t header[] = {0x2FAD0806, 256, 512, 576, 585, 0, 2, 1, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(file.Word(4 * i), header[i]) << "word " << i;
    for (std::size_t i = 40; i < 256; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[256])), "hi mom");
    EXPECT_EQ(file.Word(512), 1u);                                    // block count
    EXPECT_EQ(file.Word(576), 255u);                                  // map checksum
    EXPECT_EQ(file.Word(580), 1u);                                    // map count
    EXPECT_EQ(bytes[584], 0xFE);                                      // block 0 in use
    EXPECT_EQ(file.Word(585), 0x00112982u);                           // index checksum
    EXPECT_EQ(file.Word(589), 4001u);                                 // buckets
    for (std::uint32_t i = 0; i <= 4001; ++i) ASSERT_EQ(WordAt(bytes, 593 + 4 * i), 16601u);
}

TEST(UserDictFile, AnEmptyFileOpenedReadOnlyIsRefusedClearly) {
    TempUD file;
    std::FILE* stream = std::fopen(file.path.c_str(), "r");
    EXPECT_THROW(Dictionary_EJ_35UserDict(stream, false), NotAUserDictionaryFile);
    std::fclose(stream);
    EXPECT_EQ(file.Bytes().size(), 0u);
}

TEST(UserDictFile, DamagedHeadersGiveClearErrors) {
    TempUD good;
    {
        Dictionary_EX dict = good.Open();
        Groups(dict)->CreateNew(Group(Kind::kNoun, {"apple"}, "林檎"), false);
    }
    struct Case {
        const char* what;
        std::uint32_t pos, value;
        int expect;  // 0 NotAUserDictionaryFile, else the code
    };
    const Case cases[] = {
        {"magic", 0, 0x12345678, 0},
        {"version", 24, 3, 5},
        {"description beyond the end", 4, 1 << 20, 202},
        {"block area beyond the end", 8, 1 << 20, 202},
        {"block count beyond the end", 512, 100000, 202},
    };
    for (const Case& c : cases) {
        TempUD file;
        file.Write(good.Bytes());
        file.SetWord(c.pos, c.value);
        try {
            file.Open(false);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const NotAUserDictionaryFile&) {
            EXPECT_EQ(c.expect, 0) << c.what;
        } catch (std::uint16_t code) {
            EXPECT_EQ(code, c.expect) << c.what;
        }
    }
    TempUD tiny;
    tiny.Write({0x2F, 0xAD});
    EXPECT_THROW(tiny.Open(false), NotAUserDictionaryFile);
}

class UserDictRecovery : public ::testing::Test {
protected:
    TempUD file;
    std::set<std::string> words{"apple", "banana", "cherry", "a much longer headword that needs continuation blocks"};
    std::uint32_t mapPos = 0, indexPos = 0, counter = 0;

    void SetUp() override {
        Dictionary_EX dict = file.Open();
        for (const std::string& w : words) Groups(dict)->CreateNew(Group(Kind::kNoun, {w}, "果物"), false);
        mapPos = file.Word(12);
        indexPos = file.Word(16);
        counter = file.Word(36);
    }
};

TEST_F(UserDictRecovery, AMissingMapAndIndexAreRebuiltAndWrittenBack) {
    file.SetWord(12, 0);
    file.SetWord(16, 0);
    file.SetWord(20, 77);  // a group count the recovery recounts
    ExpectWords(file, words);
    EXPECT_EQ(file.Word(12), mapPos);
    EXPECT_EQ(file.Word(16), indexPos);
    EXPECT_EQ(file.Word(20), 4u);
    EXPECT_EQ(file.Word(36), counter + 2);
}

TEST_F(UserDictRecovery, AWrongIndexChecksumRebuildsOnlyTheIndex) {
    file.SetWord(indexPos, file.Word(indexPos) + 1);
    ExpectWords(file, words);
    EXPECT_EQ(file.Word(12), mapPos);
    EXPECT_EQ(file.Word(36), counter + 1);
}

TEST_F(UserDictRecovery, DamagedMapsAndIndexesAreRebuilt) {
    struct Case {
        const char* what;
        std::uint32_t pos;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"map count", mapPos + 4, 99},
        {"map checksum", mapPos, 1},
        {"bucket count 0", indexPos + 4, 0},
        {"bucket table beyond the end", indexPos + 8 + 4 * 4001, 1u << 30},
        {"bucket table going back", indexPos + 8 + 4 * 100, 0},
        {"map position beyond the end", 12, 1u << 30},
        {"index position beyond the end", 16, 1u << 30},
    };
    auto good = file.Bytes();
    for (const Case& c : cases) {
        file.Write(good);
        file.SetWord(c.pos, c.value);
        // A read-only opener rebuilds in memory and leaves the file alone.
        auto damaged = file.Bytes();
        ExpectWords(file, words, false);
        EXPECT_EQ(file.Bytes(), damaged) << c.what;
        ExpectWords(file, words);
        // The rebuilt structures were written back: the next opener reads them as they are.
        std::uint32_t written = file.Word(36);
        Dictionary_EX dict = file.Open(false);
        EXPECT_EQ(Entries(dict.Lookup("apple")).size(), 1u) << c.what;
        EXPECT_EQ(file.Word(36), written) << c.what;
        EXPECT_EQ(file.Word(12), mapPos) << c.what;
        EXPECT_EQ(file.Word(16), indexPos) << c.what;
    }
}

TEST_F(UserDictRecovery, AFileCutAnywhereOpensOrIsRefusedButNeverCrashes) {
    auto good = file.Bytes();
    std::uint32_t blockEnd = 512 + 64 * file.Word(512);
    for (std::size_t cut : {std::size_t(0) + 3, std::size_t(30), std::size_t(300), std::size_t(540), std::size_t(blockEnd - 10),
                            std::size_t(blockEnd), std::size_t(blockEnd + 5), std::size_t(indexPos + 100), good.size() - 1}) {
        file.Write(std::vector<unsigned char>(good.begin(), good.begin() + long(cut)));
        try {
            Dictionary_EX dict = file.Open();
            // Cut after the blocks: everything is still there, the derived structures rebuilt.
            if (cut >= blockEnd) {
                for (const std::string& w : words) EXPECT_EQ(Entries(dict.Lookup(w)).size(), 1u) << cut << " " << w;
            }
        } catch (const NotAUserDictionaryFile&) {
            EXPECT_LT(cut, 4u);
        } catch (std::uint16_t code) {
            EXPECT_EQ(code, 202) << cut;
            EXPECT_LT(cut, blockEnd) << cut;
        }
    }
}

TEST_F(UserDictRecovery, ACycleOfLinksInADamagedFileEndsWith202) {
    Dictionary_EX dict = file.Open();
    // Make the verb's first two records point at each other.
    Groups(dict)->CreateNew(Group(Kind::kVerb, {"go", "went"}, "行く", 2), false);
    Entry_EX went = Entries(dict.Lookup("went")).at(0);
    std::uint32_t wentID = static_cast<EntryRep_EJ_35UserDict*>(went.GetRep())->IDs()[0];
    std::uint32_t goID = ud35::UDGetPrevID(*static_cast<DictionaryRep_EJ_35UserDict*>(dict.GetRep())->File(), wentID);
    file.SetWord(512 + 64 * goID + 16, wentID);
    FinePOS_EX fp = *went.GetFinePOSIterator();
    try {
        fp.GetBaseForm();
        FAIL() << "no error";
    } catch (std::uint16_t code) {
        EXPECT_EQ(code, 202);
    }
    EXPECT_THROW(fp.GetCFIterator_start(), std::uint16_t);
}

TEST(UserDictConcurrency, TwoOpenersSeeEachOthersChanges) {
    TempUD file;
    Dictionary_EX first = file.Open();
    Dictionary_EX second = file.Open();
    Groups(second)->CreateNew(NumberedNoun(1, 1), false);
    EXPECT_EQ(Entries(first.Lookup(Word(1, 1))).size(), 1u);
    Groups(first)->CreateNew(NumberedNoun(0, 1), false);
    EXPECT_EQ(Entries(second.Lookup(Word(0, 1))).size(), 1u);
    // A group the other opener added counts as a duplicate.
    EXPECT_THROW(Groups(first)->CreateNew(NumberedNoun(1, 1), false), std::uint16_t);
}

TEST(UserDictConcurrency, TwoProcessesAddingAtOnceLoseNothing) {
    TempUD file;
    { file.Open(); }
    constexpr int kEach = 150;
    // The second process opens the file while the first is in the middle of its adds: an
    // opener's first reading of the file must wait for the writer, never see half an add.
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            close(p == 0 ? started[0] : started[1]);
            try {
                char go;
                if (p == 1 && read(started[0], &go, 1) != 1) _exit(1);
                Dictionary_EX dict = file.Open();
                for (int i = 0; i < kEach; ++i) {
                    Groups(dict)->CreateNew(NumberedNoun(p, i), false);
                    if (p == 0 && i == 10 && write(started[1], "g", 1) != 1) _exit(1);
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    close(started[0]);
    close(started[1]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> words;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i) words.insert(Word(p, i));
    ExpectWords(file, words);
    EXPECT_EQ(file.Word(20), 2u * kEach);
}

TEST(UserDictConcurrency, AReaderLooksUpWhileAnotherProcessWrites) {
    TempUD file;
    Dictionary_EX reader = file.Open();
    Groups(reader)->CreateNew(NumberedNoun(0, 0), false);
    // An entry kept alive holds the reader's read lock for the whole test, as the engine's
    // entries do during a job.
    Entry_EX held = Entries(reader.Lookup(Word(0, 0))).at(0);
    constexpr int kWords = 200;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int status = 0;
        try {
            Dictionary_EX writer = file.Open();
            for (int i = 0; i < kWords; ++i) Groups(writer)->CreateNew(NumberedNoun(1, i), false);
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    int errors = 0, status = 0;
    // Read for as long as the writer writes.
    for (int round = 0; waitpid(pid, &status, WNOHANG) == 0; ++round) {
        try {
            for (auto& entry : Entries(reader.Lookup(Word(1, round % kWords)))) (void)Rows(entry);
        } catch (...) {
            ++errors;
        }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(errors, 0);
    for (int i = 0; i < kWords; ++i) EXPECT_EQ(Entries(reader.Lookup(Word(1, i))).size(), 1u) << i;
    EXPECT_EQ(Headword(held), Word(0, 0));
}

TEST(UserDictConcurrency, AWriterKilledMidAddLeavesEveryEarlierEntry) {
    for (int round = 0; round < 6; ++round) {
        TempUD file;
        { file.Open(); }
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            try {
                Dictionary_EX dict = file.Open();
                for (int i = 0;; ++i) {
                    // Long headwords, so that adds take continuation blocks too.
                    UDEntryGroupInfo_EX info =
                        Group(Kind::kVerb, {Word(0, i) + std::string(60, 'x'), Word(1, i)}, "走る", 2);
                    Groups(dict)->CreateNew(info, false);
                    if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
                }
            } catch (...) {
            }
            _exit(1);
        }
        close(pipeFds[1]);
        int done = -1, got;
        int wanted = 3 + round * 7;
        while (done < wanted && read(pipeFds[0], &got, sizeof got) == sizeof got) done = got;
        usleep(useconds_t(round * 97));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Whatever the writer confirmed before it died is there after it.
        while (read(pipeFds[0], &got, sizeof got) == sizeof got) done = got;
        close(pipeFds[0]);
        std::set<std::string> words;
        for (int i = 0; i <= done; ++i) {
            words.insert(Word(0, i) + std::string(60, 'x'));
            words.insert(Word(1, i));
        }
        ExpectWords(file, words);
        // And the file takes further entries.
        Dictionary_EX dict = file.Open();
        Groups(dict)->CreateNew(NumberedNoun(2, 0), false);
        EXPECT_EQ(Entries(dict.Lookup(Word(2, 0))).size(), 1u);
    }
}

// What `body` answers, run in a child process that may write no byte of a file past `limit`
// (a full disk, portably: the write fails with EFBIG instead of ENOSPC, and no signal ends
// the child). -1 when the child did not end by itself.
int WithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap{rlim_t(limit), rlim_t(limit)};
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(250);
        int answer = 251;
        try {
            answer = body();
        } catch (...) {
        }
        _exit(answer);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// On a full disk an add whose blocks were written but whose map and index were not was
// answered as refused, though stored; and the dictionary could not be opened again until
// there was room, for the first reading tried to write the rebuilt index back. Adds are now
// answered exactly as they are stored, and a full disk never keeps a dictionary from reading.
TEST(UserDictFaults, OnAFullDiskAddsAreAnsweredAsStoredAndTheFileStillOpens) {
    TempUD file;
    { file.Open(); }
    constexpr int kTries = 24;
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    // Room for a few adds past the new file, not for all of them.
    const int status = WithFileSizeLimit(file.Bytes().size() + 1500, [&] {
        close(answers[0]);
        {
            Dictionary_EX dict = file.Open();
            for (int i = 0; i < kTries; ++i) {
                char stored = 1;
                try {
                    Groups(dict)->CreateNew(Group(Kind::kNoun, {Word(0, i) + std::string(70, 'x')}, "単語"), false);
                } catch (...) {
                    stored = 0;
                }
                if (write(answers[1], &stored, 1) != 1) return 1;
            }
        }
        // Opened again and read while the disk is still full.
        Dictionary_EX again = file.Open();
        return Entries(again.Lookup(Word(0, 0) + std::string(70, 'x'))).size() == 1 ? 0 : 2;
    });
    close(answers[1]);
    EXPECT_EQ(status, 0) << "the dictionary did not open again on the full disk";
    std::vector<char> stored(kTries, 0);
    ASSERT_EQ(read(answers[0], stored.data(), kTries), kTries);
    close(answers[0]);
    ASSERT_EQ(stored.front(), 1) << "no add fitted";
    ASSERT_EQ(stored.back(), 0) << "the disk never filled";
    Dictionary_EX dict = file.Open();
    for (int i = 0; i < kTries; ++i)
        EXPECT_EQ(Entries(dict.Lookup(Word(0, i) + std::string(70, 'x'))).size(), std::size_t(stored[i])) << i;
}

TEST(UserDictFaults, ADictionaryWhoseIndexIsLostReadsOnAFullDiskAndANewOneIsNotLeftHalfMade) {
    TempUD file;
    std::set<std::string> words{"apple", "banana", "a headword long enough for a continuation block"};
    std::uint32_t blocksEnd = 0;
    {
        Dictionary_EX dict = file.Open();
        for (const std::string& w : words) Groups(dict)->CreateNew(Group(Kind::kNoun, {w}, "果物"), false);
    }
    // A writer stopped after its blocks: no map, no index, and the file ends with the blocks.
    blocksEnd = file.Word(8) + 64 * file.Word(file.Word(8));
    file.SetWord(12, 0);
    file.SetWord(16, 0);
    ASSERT_EQ(truncate(file.path.c_str(), off_t(blocksEnd)), 0);
    EXPECT_EQ(WithFileSizeLimit(blocksEnd, [&] {
                  Dictionary_EX dict = file.Open();
                  for (const std::string& w : words)
                      if (Entries(dict.Lookup(w)).size() != 1) return 1;
                  // An add finds no room and leaves no trace.
                  try {
                      Groups(dict)->CreateNew(Group(Kind::kNoun, {"cherry"}, "果物"), false);
                      return 2;
                  } catch (const FileNoSpaceError&) {
                  }
                  return Entries(dict.Lookup("cherry")).empty() ? 0 : 3;
              }),
              0);
    EXPECT_EQ(file.Bytes().size(), blocksEnd);
    // With room again the next opener writes map and index back.
    ExpectWords(file, words);
    EXPECT_NE(file.Word(12), 0u);
    EXPECT_NE(file.Word(16), 0u);

    // A new dictionary the disk cannot hold whole stays an empty file, to be made next time.
    TempUD fresh;
    EXPECT_EQ(WithFileSizeLimit(4096, [&] {
                  try {
                      fresh.Open();
                  } catch (const FileNoSpaceError&) {
                      return 0;
                  }
                  return 1;
              }),
              0);
    EXPECT_EQ(fresh.Bytes().size(), 0u);
    EXPECT_NO_THROW(fresh.Open());
    EXPECT_EQ(fresh.Bytes().size(), std::size_t(ud35::kNewFileSize));
}

}  // namespace

#include "UserDictFuzz.h"

#include <filesystem>

namespace {

TEST(UserDictFuzzFixtures, DamagedFilesAreRefusedOrRepairedWithoutCrashing) {
    std::size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ORVANTIDE_TEST_DATA) + "/userdict-fuzz")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(ExerciseUserDictionary(bytes.data(), bytes.size()));
        ++files;
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
