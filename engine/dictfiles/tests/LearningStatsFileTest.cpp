/*
 * Exercises the text files that keep learned values for pairs of a fine POS and a paraphrase, one
 * line to a pair: headword, fine POS, paraphrase number and value, separated by tabs. A
 * dictionary's learning interface opens such a file with SetUseLearning, changes values in memory,
 * and writes them on FlushAllStats or when the last user lets the file go. The fixture opens two
 * dictionaries built from one source, so that a file can have two users. Later tests fork, either
 * to give up root or to let several processes save to one file, where a save has to merge with
 * what is already on disk.
 */
#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/LearningStatsFile.h"
#include "engine/dictfiles/tests/DictFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

namespace fs = std::filesystem;

struct LearningFiles : ::testing::Test {
    // The process id and the test name keep the directories apart when tests run side by side.
    fs::path dir = fs::temp_directory_path() / ("learning-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Both dictionaries come from the same source, so a pair found in one has its counterpart at
    // the same index in the other.
    Dictionary_EX dict = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format50>(Parse(kSampleSource))));
    Dictionary_EX other = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format50>(Parse(kSampleSource))));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // A test may leave the directory or a file without write permission. The rights are given
        // back first, since entries cannot be removed from a directory that is not writable.
        fs::permissions(dir, fs::perms::owner_all);
        for (auto& entry : fs::directory_iterator(dir)) fs::permissions(entry.path(), fs::perms::owner_all);
        fs::remove_all(dir);
    }

    std::string Path(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary, so the file is closed, and its text written out, before this
    // returns.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // The pairs of the entry "take": its fine POS with each of its two paraphrases, and
    // "patient" with its first.
    std::vector<std::pair<FinePOS_EX, Paraphrase_EX>> Pairs(const Dictionary_EX& d) const {
        // The tests name pairs by index: 0 is take with paraphrase 1, 1 is take with paraphrase 2,
        // and 2 is patient with paraphrase 1.
        std::vector<std::pair<FinePOS_EX, Paraphrase_EX>> pairs;
        for (const char* word : {"take", "patient"}) {
            FinePOS_EX fp = *(*d.Lookup(word)).GetFinePOSIterator();
            for (auto p = fp.GetParaphraseIterator(); !p.IsAtEnd(); ++p) pairs.emplace_back(fp, *p);
        }
        return pairs;
    }
};

}  // namespace

TEST_F(LearningFiles, ValuesSurviveAFlushAndLinesHaveTheirFormat) {
    auto* learning = dict.GetDictionaryLearningInterface(false);
    ASSERT_NE(learning, nullptr);
    // This kind of dictionary offers its learning for the argument false only; callers must expect
    // null for the other.
    EXPECT_EQ(dict.GetDictionaryLearningInterface(true), nullptr);
    EXPECT_FALSE(learning->GetUseLearning());
    // The file does not exist yet, which is no error: learning is on from here and the file
    // appears with the flush.
    learning->SetUseLearning(Path("system.lrn").c_str());
    ASSERT_TRUE(learning->GetUseLearning());
    auto pairs = Pairs(dict);
    ASSERT_EQ(pairs.size(), 3u);
    learning->SetLearningValue(pairs[0].first, pairs[0].second, 0.5025f);
    learning->SetLearningValue(pairs[1].first, pairs[1].second, -1.0f);
    learning->SetLearningValue(pairs[2].first, pairs[2].second, 0.25f);
    learning->FlushAllStats();
    // Lines are sorted and do not follow the order of the calls: patient was set last and comes
    // first. Values have six decimals, so 0.5025 is written as 0.502500.
    EXPECT_EQ(Read(Path("system.lrn")),
              "patient\tN/\t1\t0.250000\n"
              "take\tVT01/____\t1\t0.502500\n"
              "take\tVT01/____\t2\t-1.000000\n");

    // Clearing a value removes its line altogether; no zero is left in its place.
    learning->ClearLearningValue(pairs[0].first, pairs[0].second);
    learning->FlushAllStats();
    EXPECT_EQ(Read(Path("system.lrn")), "patient\tN/\t1\t0.250000\ntake\tVT01/____\t2\t-1.000000\n");

    // A reset followed by a flush empties the file.
    learning->DeleteAllStats();
    learning->FlushAllStats();
    EXPECT_EQ(Read(Path("system.lrn")), "");
}

TEST_F(LearningFiles, PathsDifferingInCaseShareOneFile) {
    auto* a = dict.GetDictionaryLearningInterface(false);
    auto* b = other.GetDictionaryLearningInterface(false);
    a->SetUseLearning(Path("Shared.lrn").c_str());
    b->SetUseLearning(Path("SHARED.lrn").c_str());
    auto pa = Pairs(dict), pb = Pairs(other);
    // Nothing is flushed before `b` reads the value, so the two interfaces must share one set of
    // values in memory.
    a->SetLearningValue(pa[2].first, pa[2].second, 0.75f);
    float value = 0;
    EXPECT_TRUE(b->GetLearningValue(pb[2].first, pb[2].second, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_TRUE(b->IsRecorded(pb[2].first, pb[2].second));
    EXPECT_FALSE(b->IsRecorded(pb[0].first, pb[0].second));

    // The last user to let go saves the file.
    a->SetUseLearning(nullptr);
    // `b` still holds the file, so letting go of it here saves nothing yet.
    EXPECT_EQ(Read(Path("Shared.lrn")), "");
    b->SetUseLearning(nullptr);
    // The file is saved under the spelling that opened it first, Shared.lrn.
    EXPECT_EQ(Read(Path("Shared.lrn")), "patient\tN/\t1\t0.750000\n");
}

TEST_F(LearningFiles, LoadingTakesCompleteLinesOnly) {
    // Only the first of the four lines counts: the second has no tabs, the third has no number as
    // its value, and the last lacks its line break. Patient therefore stays without a value,
    // although 0.5 can be read there.
    Write(Path("old.lrn"), "take\tVT01/____\t2\t0.25\nbad line\npatient\tN/\t1\tx\npatient\tN/\t1\t0.5");
    auto* learning = dict.GetDictionaryLearningInterface(false);
    learning->SetUseLearning(Path("old.lrn").c_str());
    auto pairs = Pairs(dict);
    float value = 0;
    EXPECT_TRUE(learning->GetLearningValue(pairs[1].first, pairs[1].second, &value));
    EXPECT_FLOAT_EQ(value, 0.25f);
    // The 9 is a marker: a look-up that finds nothing must leave the caller's variable untouched.
    value = 9;
    EXPECT_FALSE(learning->GetLearningValue(pairs[2].first, pairs[2].second, &value));
    EXPECT_EQ(value, 9);
}

// Permissions do not bind root: as root, the checks run in a child that has given root up.
template <typename Body>
void WithoutRoot(Body body) {
    // Without root the permissions already bind, so the body runs in this process and reports its
    // failures directly.
    if (::geteuid() != 0) return body();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        body();
        // Failures recorded in the child stay in its own memory, so the exit status carries them
        // to the parent. _exit also keeps the child from returning into the test and running
        // TearDown, which would delete the directory under the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged child failed: " << status;
}

TEST_F(LearningFiles, ReadOnlyFilesAreUsedButNeverWritten) {
    ::chmod(dir.c_str(), 0755);
    const std::string text = "take\tVT01/____\t1\t0.125000\n";
    // The file is written while it still can be, and loses its write permission only afterwards.
    Write(Path("ro.lrn"), text);
    ::chmod(Path("ro.lrn").c_str(), 0444);
    WithoutRoot([&] {
        auto* learning = dict.GetDictionaryLearningInterface(false);
        learning->SetUseLearning(Path("ro.lrn").c_str());
        EXPECT_TRUE(learning->IsReadOnly());
        auto pairs = Pairs(dict);
        float value = 0;
        EXPECT_TRUE(learning->GetLearningValue(pairs[0].first, pairs[0].second, &value));
        // Setting a value on a read-only file is ignored without an exception, and the value is
        // not kept in memory either.
        learning->SetLearningValue(pairs[2].first, pairs[2].second, 1.0f);
        EXPECT_FALSE(learning->IsRecorded(pairs[2].first, pairs[2].second));
        // Even a reset followed by a flush, which empties a writable file, must leave this one
        // byte for byte as it was.
        learning->DeleteAllStats();
        learning->FlushAllStats();
        EXPECT_EQ(Read(Path("ro.lrn")), text);

        // A file that can be neither created nor read.
        ::chmod(dir.c_str(), 0500);
        // In a directory without write permission the file cannot be created. SetUseLearning then
        // throws, and the interface stays as it was, with learning off.
        auto* fresh = other.GetDictionaryLearningInterface(false);
        EXPECT_THROW(fresh->SetUseLearning(Path("missing.lrn").c_str()), FileException);
        EXPECT_FALSE(fresh->GetUseLearning());
    });
}

namespace {

// Runs body in a child process and waits for it; the child exits 0 when body returned.
template <typename Body>
pid_t Spawn(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        // An exception must not leave the child's branch, or the child would go on through the
        // parent's test. It becomes exit status 1, and _exit skips the clean-up that belongs to
        // the parent.
        try {
            body();
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    return pid;
}

bool ExitedCleanly(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(LearningFiles, SavingKeepsWhatAnotherProcessLearnedMeanwhile) {
    // The other process names the file by another spelling, so that it opens the file anew
    // rather than sharing the StatsFile it inherited.
    const std::string path = Path("shared.lrn"), alias = (dir / "." / "shared.lrn").string();
    auto* learning = dict.GetDictionaryLearningInterface(false);
    learning->SetUseLearning(path.c_str());
    auto pairs = Pairs(dict);

    auto learnInChild = [&](std::size_t pair, float value) {
        // The pair and the value are copied into the body, and the rest is captured by reference;
        // the child sees its own copy of that memory as it was at the fork.
        return Spawn([&, pair, value] {
            auto* child = other.GetDictionaryLearningInterface(false);
            child->SetUseLearning(alias.c_str());
            auto childPairs = Pairs(other);
            child->SetLearningValue(childPairs[pair].first, childPairs[pair].second, value);
            // Letting go of the file is what saves it. The child leaves through _exit, so no
            // destructor would do it later.
            child->SetUseLearning(nullptr);
        });
    };
    ASSERT_TRUE(ExitedCleanly(learnInChild(2, 0.75f)));
    // This process read the file before the other learned: its save merges.
    learning->SetLearningValue(pairs[0].first, pairs[0].second, 0.5f);
    learning->FlushAllStats();
    // The 0.75 comes from the child and the 0.5 from this process. Writing out only what this
    // process knew would have lost the line for patient.
    EXPECT_EQ(Read(path), "patient\tN/\t1\t0.750000\ntake\tVT01/____\t1\t0.500000\n");
    float value = 0;
    // The merge works in both directions: after the save, the child's value is known in memory
    // here too.
    EXPECT_TRUE(learning->GetLearningValue(pairs[2].first, pairs[2].second, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);

    // A value changed elsewhere and one removed here: the removal and the other's change both hold.
    ASSERT_TRUE(ExitedCleanly(learnInChild(1, -1.0f)));
    // Paraphrase 1 of take is still in the file, as 0.5, when this process removes it. The merge
    // must not take it for something new learned elsewhere and bring it back.
    learning->ClearLearningValue(pairs[0].first, pairs[0].second);
    learning->FlushAllStats();
    EXPECT_EQ(Read(path), "patient\tN/\t1\t0.750000\ntake\tVT01/____\t2\t-1.000000\n");

    // A process that changed nothing since its last save writes nothing at its close.
    ASSERT_TRUE(ExitedCleanly(learnInChild(0, 0.125f)));
    // The flush above left nothing unsaved, so the file is closed without a write. Saving what is
    // in memory would have dropped the child's 0.125.
    learning->SetUseLearning(nullptr);
    EXPECT_EQ(Read(path), "patient\tN/\t1\t0.750000\ntake\tVT01/____\t1\t0.125000\ntake\tVT01/____\t2\t-1.000000\n");
}

TEST_F(LearningFiles, TwoProcessesSavingAtOnceLoseNothing) {
    const std::string path = Path("busy.lrn");
    // Each process writes keys of its own, w0 or w1 with the numbers 0 to 119, so a run without
    // loss ends with 2 * 120 = 240 different lines.
    constexpr int kEach = 120;
    // Both open the file before either saves.
    int ready[2], go[2];
    // The children report on `ready` that they have the file open, then wait on `go` for the
    // start.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p)
        children.push_back(Spawn([&, p] {
            StatsFile* file = StatsFileManager::Get().DoOpen(path);
            char c = 0;
            // A failed pipe call throws, which Spawn turns into a failing exit status.
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) throw 1;
            for (int i = 0; i < kEach; ++i) {
                file->SetLearningValue({L"w" + std::to_wstring(p), L"N/", std::to_wstring(i)}, float(i));
                // Saving after every value makes the saves of the two processes overlap many
                // times, and each has to keep the lines the other has added since.
                file->SaveToFile();
            }
            StatsFileManager::Get().Release(file);
        }));
    char c = 0;
    for (int p = 0; p < 2; ++p) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // One byte for each child, as each reads exactly one. They are sent only after both have
    // reported.
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    for (pid_t pid : children) EXPECT_TRUE(ExitedCleanly(pid));
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    std::string text = Read(path);
    std::set<std::string> lines;
    // Takes complete lines only; text after the last line break is not counted. The set would also
    // hide a repeated line, so the size counts different lines.
    for (std::size_t start = 0, lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.insert(text.substr(start, lf - start));
    EXPECT_EQ(lines.size(), 2u * kEach);
    EXPECT_TRUE(lines.count("w1\tN/\t119\t119.000000"));
}
