// The Japanese-to-English stand-in: its command line and exits as textengine's, sentence
// splitting, look-ups on the sample library's Japanese side, and the result plist it writes.
#include "outside/jetextengine/JeTextEngine.h"

#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace jetextengine;
namespace fs = std::filesystem;

namespace {

std::string sjis(const std::string& utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(ORVANTIDE_BINARY_DIR) / "jetextengine-tests" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs the staged program; its exit value as a signed byte, as textengine's callers see it.
int runProgram(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(TEXTENGINE_JE)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
}

struct SampleEngine : ::testing::Test {
    static void SetUpTestSuite() {
        const auto folder = dictionaryFolder(true);
        ASSERT_TRUE(folder);
        dictionary = new JapaneseDictionary(*folder);
        mecab = new QKMecabEngine(kDefaultMecabDictionary);
    }
    static void TearDownTestSuite() {
        delete dictionary;
        delete mecab;
    }
    static JapaneseDictionary* dictionary;
    static QKMecabEngine* mecab;
};
JapaneseDictionary* SampleEngine::dictionary = nullptr;
QKMecabEngine* SampleEngine::mecab = nullptr;

}  // namespace

TEST(JeOptions, TakesTextengineLettersAndRefusesOthers) {
    std::string error;
    auto o = parseOptions({"-m", "-i", "/s.plist", "-s", "3", "-I", "TE", "-e", "/src.txt", "-r", "/r.plist", "-w"}, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->medical);
    EXPECT_TRUE(o->lookup);
    EXPECT_EQ(o->stylePlist, "/s.plist");
    EXPECT_EQ(o->style, 3);
    EXPECT_EQ(o->appletKey, "TE");
    EXPECT_EQ(o->source, "/src.txt");
    EXPECT_EQ(o->result, "/r.plist");

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"-x"}, {"-m", "stray"}, {"-q", "1"}}) {
        error.clear();
        EXPECT_FALSE(parseOptions(bad, error)) << bad[0];
        EXPECT_EQ(error, "Parameter error");
    }
}

TEST(JeSentences, SplitAtEndMarksAndLineBreaks) {
    struct Case {
        const char* text;
        std::vector<Sentence> sentences;
    } cases[] = {
        {"頭が痛い。足が痛い。", {{"", "頭が痛い。"}, {"", "足が痛い。"}}},
        {"  薬を飲む\n\n医者", {{"  ", "薬を飲む"}, {"\n\n", "医者"}}},
        {"「痛い！」と言った。", {{"", "「痛い！」"}, {"", "と言った。"}}},
        {"本当？！　はい。 \n", {{"", "本当？！"}, {"　", "はい。"}}},
        {" \n ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto got = splitSentences(c.text);
        ASSERT_EQ(got.size(), c.sentences.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].head, c.sentences[i].head) << c.text;
            EXPECT_EQ(got[i].text, c.sentences[i].text) << c.text;
        }
    }
}

TEST_F(SampleEngine, LooksUpTheJapaneseSide) {
    ASSERT_TRUE(dictionary->isOpen());
    EXPECT_EQ(dictionary->candidates("頭"), std::vector<std::string>{"head"});
    EXPECT_EQ(dictionary->candidates("足"), (std::vector<std::string>{"foot", "leg"}));
    EXPECT_EQ(dictionary->candidates("あたま"), std::vector<std::string>{"head"});
    // Homographs: every record's translations, in order.
    const auto kaki = dictionary->candidates("かき");
    EXPECT_EQ(kaki.front(), "persimmon");
    EXPECT_NE(std::find(kaki.begin(), kaki.end(), "oyster"), kaki.end());
    EXPECT_TRUE(dictionary->candidates("存在しない語").empty());
    EXPECT_TRUE(dictionary->candidates("").empty());
}

TEST_F(SampleEngine, RendersWordByWordKeepingUnknownWords) {
    WordByWord engine(*dictionary, *mecab);
    EXPECT_EQ(engine.render("医者を呼んだ。"), "doctor を 呼ん だ.");
    EXPECT_EQ(engine.render("頭、足"), "head, foot");
    EXPECT_EQ(engine.lookup(" 頭 "), std::vector<std::string>{"head"});
    EXPECT_TRUE(engine.lookup("ほげほげ").empty());
}

TEST(JeProgram, WritesTextengineResultPlist) {
    const fs::path dir = scratch("program");
    writeFile(dir / "src.txt", sjis("頭が痛い。\n  足"));
    ASSERT_EQ(runProgram({"-m", "-s", "0", "-e", (dir / "src.txt").string(), "-r", (dir / "r.plist").string()}), 0);
    const auto result = platform::readPlistFile(dir / "r.plist");
    const auto* sentences = result.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 2u);
    EXPECT_EQ((*sentences)[0].stringAt("Rst"), "head が 痛い.");
    EXPECT_EQ((*sentences)[0].stringAt("Hd"), "");
    EXPECT_EQ((*sentences)[0].booleanAt("Sts"), false);
    EXPECT_EQ((*sentences)[1].stringAt("Rst"), "foot");
    EXPECT_EQ((*sentences)[1].stringAt("Hd"), "\n  ");

    writeFile(dir / "q.txt", sjis("頭"));
    ASSERT_EQ(runProgram({"-m", "-I", "TE", "-e", (dir / "q.txt").string(), "-r", (dir / "s.plist").string(), "-w"}), 0);
    const auto search = platform::readPlistFile(dir / "s.plist");
    ASSERT_TRUE(search.arrayAt("Search"));
    EXPECT_EQ(*search.arrayAt("Search"), platform::PlistArray{platform::PlistValue("head")});
}

TEST(JeProgram, ExitsAsTextengineDoes) {
    const fs::path dir = scratch("exits");
    writeFile(dir / "src.txt", sjis("頭"));
    EXPECT_EQ(runProgram({"-z"}), kExitUsage);
    EXPECT_EQ(runProgram({"-m", "-e", (dir / "missing.txt").string(), "-r", (dir / "r.plist").string()}), kExitSourceFile);
    EXPECT_FALSE(fs::exists(dir / "r.plist"));
    EXPECT_EQ(runProgram({"-m", "-e", (dir / "src.txt").string(), "-r", (dir / "no/such/folder/r.plist").string()}),
              kExitResultFile);
}
