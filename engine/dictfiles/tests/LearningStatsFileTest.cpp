#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/LearningStatsFile.h"
#include "engine/dictfiles/tests/DictFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

namespace fs = std::filesystem;

struct LearningFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("learning-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Dictionary_EX dict = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format50>(Parse(kSampleSource))));
    Dictionary_EX other = OpenCompiledDictionaryInAppropriateFormat(MemoryFile(Build<Format50>(Parse(kSampleSource))));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        for (auto& entry : fs::directory_iterator(dir)) fs::permissions(entry.path(), fs::perms::owner_all);
        fs::remove_all(dir);
    }

    std::string Path(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // The pairs of the entry "take": its fine POS with each of its two paraphrases, and
    // "patient" with its first.
    std::vector<std::pair<FinePOS_EX, Paraphrase_EX>> Pairs(const Dictionary_EX& d) const {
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
    EXPECT_EQ(dict.GetDictionaryLearningInterface(true), nullptr);
    EXPECT_FALSE(learning->GetUseLearning());
    learning->SetUseLearning(Path("system.lrn").c_str());
    ASSERT_TRUE(learning->GetUseLearning());
    auto pairs = Pairs(dict);
    ASSERT_EQ(pairs.size(), 3u);
    learning->SetLearningValue(pairs[0].first, pairs[0].second, 0.5025f);
    learning->SetLearningValue(pairs[1].first, pairs[1].second, -1.0f);
    learning->SetLearningValue(pairs[2].first, pairs[2].second, 0.25f);
    learning->FlushAllStats();
    EXPECT_EQ(Read(Path("system.lrn")),
              "patient\tN/\t1\t0.250000\n"
              "take\tVT01/____\t1\t0.502500\n"
              "take\tVT01/____\t2\t-1.000000\n");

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
    a->SetLearningValue(pa[2].first, pa[2].second, 0.75f);
    float value = 0;
    EXPECT_TRUE(b->GetLearningValue(pb[2].first, pb[2].second, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_TRUE(b->IsRecorded(pb[2].first, pb[2].second));
    EXPECT_FALSE(b->IsRecorded(pb[0].first, pb[0].second));

    // The last user to let go saves the file.
    a->SetUseLearning(nullptr);
    EXPECT_EQ(Read(Path("Shared.lrn")), "");
    b->SetUseLearning(nullptr);
    EXPECT_EQ(Read(Path("Shared.lrn")), "patient\tN/\t1\t0.750000\n");
}

TEST_F(LearningFiles, LoadingTakesCompleteLinesOnly) {
    Write(Path("old.lrn"), "take\tVT01/____\t2\t0.25\nbad line\npatient\tN/\t1\tx\npatient\tN/\t1\t0.5");
    auto* learning = dict.GetDictionaryLearningInterface(false);
    learning->SetUseLearning(Path("old.lrn").c_str());
    auto pairs = Pairs(dict);
    float value = 0;
    EXPECT_TRUE(learning->GetLearningValue(pairs[1].first, pairs[1].second, &value));
    EXPECT_FLOAT_EQ(value, 0.25f);
    value = 9;
    EXPECT_FALSE(learning->GetLearningValue(pairs[2].first, pairs[2].second, &value));
    EXPECT_EQ(value, 9);
}

TEST_F(LearningFiles, ReadOnlyFilesAreUsedButNeverWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const std::string text = "take\tVT01/____\t1\t0.125000\n";
    Write(Path("ro.lrn"), text);
    ::chmod(Path("ro.lrn").c_str(), 0444);
    auto* learning = dict.GetDictionaryLearningInterface(false);
    learning->SetUseLearning(Path("ro.lrn").c_str());
    EXPECT_TRUE(learning->IsReadOnly());
    auto pairs = Pairs(dict);
    float value = 0;
    EXPECT_TRUE(learning->GetLearningValue(pairs[0].first, pairs[0].second, &value));
    learning->SetLearningValue(pairs[2].first, pairs[2].second, 1.0f);
    EXPECT_FALSE(learning->IsRecorded(pairs[2].first, pairs[2].second));
    learning->DeleteAllStats();
    learning->FlushAllStats();
    EXPECT_EQ(Read(Path("ro.lrn")), text);

    // A file that can be neither created nor read.
    ::chmod(dir.c_str(), 0500);
    auto* fresh = other.GetDictionaryLearningInterface(false);
    EXPECT_THROW(fresh->SetUseLearning(Path("missing.lrn").c_str()), FileException);
    EXPECT_FALSE(fresh->GetUseLearning());
}
