// The Japanese-to-English engine's program: its command line, exits and progress as
// textengine's, sentence splitting, look-ups on the lexicon and the sample library's Japanese
// side, and the result plist it writes with each word's place.
#include "outside/jetextengine/JeTextEngine.h"

#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Runs the staged program; its exit value as a signed byte, as textengine's callers see it, and
// what it printed.
int runProgram(const std::vector<std::string>& arguments, std::string* printed = nullptr) {
    int out[2];
    if (::pipe(out) != 0) return 1001;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        std::vector<char*> argv{const_cast<char*>(TEXTENGINE_JE)};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (printed) *printed = text;
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
}

struct SampleEngine : ::testing::Test {
    static void SetUpTestSuite() {
        const auto folder = dictionaryFolder(true);
        ASSERT_TRUE(folder);
        dictionary = new JapaneseDictionary(*folder);
        mecab = new QKMecabEngine(kDefaultMecabDictionary);
        lexicon = new JeLexicon(*systemDictionaryJE(true));
    }
    static void TearDownTestSuite() {
        delete dictionary;
        delete mecab;
        delete lexicon;
    }
    static JapaneseDictionary* dictionary;
    static QKMecabEngine* mecab;
    static JeLexicon* lexicon;
};
JapaneseDictionary* SampleEngine::dictionary = nullptr;
QKMecabEngine* SampleEngine::mecab = nullptr;
JeLexicon* SampleEngine::lexicon = nullptr;

}  // namespace

TEST(JeOptions, TakesTextengineLettersAndRefusesOthers) {
    std::string error;
    auto o = parseOptions({"-m", "-i", "/s.plist", "-s", "3", "-I", "TE", "-e", "/src.txt", "-r", "/r.plist", "-w",
                           "-d", "/ZP.plist", "-a", "-y"},
                          error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->medical);
    EXPECT_TRUE(o->lookup);
    EXPECT_TRUE(o->resultOnly);
    EXPECT_EQ(o->stylePlist, "/s.plist");
    EXPECT_EQ(o->style, 3);
    EXPECT_EQ(o->appletKey, "TE");
    EXPECT_EQ(o->source, "/src.txt");
    EXPECT_EQ(o->result, "/r.plist");
    o = parseOptions({"-E", "-頭"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->sourceText, "-頭");

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"-x"}, {"-m", "stray"}, {"-q", "1"}, {"-e"}, {"-r", "-m"}}) {
        error.clear();
        EXPECT_FALSE(parseOptions(bad, error)) << bad[0];
        EXPECT_EQ(error, "Parameter error");
    }
}

TEST(JeSentences, SplitAsTheTranslationClientDoesWithTheWhiteSpaceInFront) {
    struct Case {
        const char* text;
        std::vector<Sentence> sentences;
    } cases[] = {
        {"頭が痛い。足が痛い。", {{"", "頭が痛い。"}, {"", "足が痛い。"}}},
        // Line breaks do not split; white space at the start is the head.
        {"  薬を飲む\n\n医者", {{"  ", "薬を飲む\n\n医者"}}},
        {"痛い！）と言った。次", {{"", "痛い！）と言った。"}, {"", "次"}}},
        {"「痛い！」と言った。", {{"", "「痛い！"}, {"", "」と言った。"}}},
        {"本当？！　はい。 \n", {{"", "本当？"}, {"", "！"}, {"　", "はい。"}}},
        {"頭。\n\t足", {{"", "頭。"}, {"\n\t", "足"}}},
        {"頭。\t", {{"", "頭。"}}},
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

TEST_F(SampleEngine, RendersEachWordsPlaceAndAlternatives) {
    Translator engine(*dictionary, *mecab, nullptr, {}, lexicon);
    const Rendering r = engine.render("彼は医者を待った。");
    EXPECT_EQ(r.text, "He waited for a doctor.");
    // Each word once, where it stands in both (UTF-16 units); the particles, the article and the
    // end mark are the grammar's, no word's.
    struct Word {
        std::size_t sPtr, sLen, rPtr, rLen;
        int dID;
        const char* english;
    };
    const std::vector<Word> expected = {
        {0, 1, 0, 2, kSystemJEID, "He"},
        {5, 2, 3, 10, kSystemJEID, "waited for"},
        {2, 2, 16, 6, kSystemJEID, "doctor"},
    };
    ASSERT_EQ(r.words.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.words[i].sourceStart, expected[i].sPtr) << i;
        EXPECT_EQ(r.words[i].sourceLength, expected[i].sLen) << i;
        EXPECT_EQ(r.words[i].resultStart, expected[i].rPtr) << i;
        EXPECT_EQ(r.words[i].resultLength, expected[i].rLen) << i;
        EXPECT_EQ(r.words[i].dictionaryID, expected[i].dID) << i;
        ASSERT_FALSE(r.words[i].alternatives.empty()) << i;
        EXPECT_EQ(r.words[i].alternatives.front(), expected[i].english) << i;
    }
    // The other English of a word are its alternatives.
    const auto& doctor = r.words[2].alternatives;
    EXPECT_NE(std::find(doctor.begin(), doctor.end(), "physician"), doctor.end());

    const Rendering feet = engine.render("頭、足");
    EXPECT_EQ(feet.text, "head, foot");
    ASSERT_EQ(feet.words.size(), 2u);
    EXPECT_EQ(feet.words[1].alternatives.front(), "foot");
    EXPECT_NE(std::find(feet.words[1].alternatives.begin(), feet.words[1].alternatives.end(), "leg"),
              feet.words[1].alternatives.end());
    EXPECT_EQ(feet.words[1].resultStart, 6u);
    EXPECT_EQ(feet.words[1].sourceStart, 2u);
}

// The look-up of a Japanese word finds what the English-to-Japanese side has for it: the
// lexicon is built from the same dictionaries, read in reverse.
TEST_F(SampleEngine, LooksUpTheLexiconThenTheLibrary) {
    Translator engine(*dictionary, *mecab, nullptr, {}, lexicon);
    const auto contains = [](const std::vector<std::string>& v, const char* e) {
        return std::find(v.begin(), v.end(), e) != v.end();
    };
    const auto hypertension = engine.lookup("高血圧");
    ASSERT_FALSE(hypertension.empty());
    EXPECT_EQ(hypertension.front().first, kSystemJEID);
    EXPECT_TRUE(contains(hypertension.front().second, "hypertension"));
    EXPECT_TRUE(contains(hypertension.front().second, "high blood pressure"));
    // Both dictionaries, the lexicon first; an inflected word by its dictionary form.
    const auto head = engine.lookup(" 頭 ");
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[0].first, kSystemJEID);
    EXPECT_EQ(head[0].second.front(), "head");
    EXPECT_EQ(head[1], (std::pair<int, std::vector<std::string>>{kJapaneseSideID, {"head"}}));
    const auto went = engine.lookup("行った");
    ASSERT_FALSE(went.empty());
    EXPECT_TRUE(contains(went.front().second, "go"));
    EXPECT_TRUE(engine.lookup("ほげほげ").empty());
}

TEST(JeProgram, WritesTextengineResultPlistAndProgress) {
    const fs::path dir = scratch("program");
    const std::string source = sjis("頭が痛い。\n  足");
    writeFile(dir / "src.txt", source);
    std::string printed;
    ASSERT_EQ(runProgram({"-m", "-i", "/none.plist", "-s", "0", "-e", (dir / "src.txt").string(), "-r",
                          (dir / "r.plist").string()},
                         &printed),
              0);
    EXPECT_EQ(printed, "2\nC\nC\n1[" + source + "]\n2[]\n");
    const auto result = platform::readPlistFile(dir / "r.plist");
    const auto* sentences = result.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 2u);
    const platform::PlistValue& first = (*sentences)[0];
    EXPECT_EQ(first.stringAt("Rst"), "The head hurts.");
    EXPECT_EQ(first.stringAt("Src"), "頭が痛い。");
    EXPECT_EQ(first.stringAt("Hd"), "");
    EXPECT_EQ(first.booleanAt("Sts"), true);
    EXPECT_EQ(first.booleanAt("Jge"), true);
    const platform::PlistValue& head = first.arrayAt("PosInf")->front();
    EXPECT_EQ(head.integerAt("sLen"), 1);
    EXPECT_EQ(head.integerAt("rPtr"), 4);
    EXPECT_EQ(head.integerAt("rLen"), 4);
    EXPECT_EQ(head.integerAt("dID"), kSystemJEID);
    ASSERT_FALSE(head.arrayAt("AltInf")->empty());
    EXPECT_EQ(head.arrayAt("AltInf")->front().stringAt("Wd"), "head");
    EXPECT_EQ(head.arrayAt("AltInf")->front().integerAt("mID"), kSystemJEID);
    // A heading: no end mark, the words as the dictionary has them.
    EXPECT_EQ((*sentences)[1].stringAt("Rst"), "foot");
    EXPECT_EQ((*sentences)[1].stringAt("Hd"), "\n  ");
    EXPECT_EQ((*sentences)[1].stringAt("Src"), "足");

    // Result only: the translation alone per sentence.
    ASSERT_EQ(runProgram({"-m", "-y", "-E", sjis("医師に相談してください。"), "-r", (dir / "y.plist").string()}), 0);
    const auto confirmed = platform::readPlistFile(dir / "y.plist");
    ASSERT_EQ(confirmed.arrayAt("Sentence")->size(), 1u);
    EXPECT_EQ(confirmed.arrayAt("Sentence")->front(),
              platform::PlistValue(platform::PlistDict{{"Rst", "Please consult a doctor."}}));

    // Sentences run together in Japanese; in English a blank comes between them, in front of the
    // second one's English (its head stays the source's own).
    ASSERT_EQ(runProgram({"-m", "-E", sjis("頭が痛い。足が痛い。"), "-r", (dir / "two.plist").string()}), 0);
    const auto two = platform::readPlistFile(dir / "two.plist");
    ASSERT_EQ(two.arrayAt("Sentence")->size(), 2u);
    const platform::PlistValue& second = (*two.arrayAt("Sentence"))[1];
    EXPECT_EQ(second.stringAt("Hd"), "");
    EXPECT_EQ(second.stringAt("Rst"), " The foot hurts.");
    EXPECT_EQ(second.arrayAt("PosInf")->front().integerAt("rPtr"), 5);
}

TEST(JeProgram, LooksUpWithTheDictionarysNumberAndFile) {
    const fs::path dir = scratch("lookup");
    writeFile(dir / "q.txt", sjis("高血圧"));
    ASSERT_EQ(runProgram({"-m", "-I", "TE", "-e", (dir / "q.txt").string(), "-r", (dir / "s.plist").string(), "-w"}), 0);
    const auto search = platform::readPlistFile(dir / "s.plist");
    ASSERT_TRUE(search.arrayAt("Search"));
    // The lexicon's number, then its English: what the English-to-Japanese side gives 高血圧 for.
    const platform::PlistArray& found = *search.arrayAt("Search");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found.front(), platform::PlistValue(kSystemJEID));
    EXPECT_NE(std::find(found.begin(), found.end(), platform::PlistValue("hypertension")), found.end());
    // The lexicon is named by its place in the installation, the library as a built-in one: no
    // path of this machine.
    EXPECT_EQ(search.dictAt("DictInfoJE")->at("2").string(), "/Library/Application Support/Orvantide/Hesperon/Dictionaries/SystemJE.dic");
    EXPECT_EQ(search.dictAt("DictInfoJE")->at("1").string(), kJapaneseSideName);

    writeFile(dir / "foot.txt", sjis("足"));
    ASSERT_EQ(runProgram({"-m", "-e", (dir / "foot.txt").string(), "-r", (dir / "f.plist").string(), "-w"}), 0);
    const auto footResult = platform::readPlistFile(dir / "f.plist");
    const platform::PlistArray& foot = *footResult.arrayAt("Search");
    // Both dictionaries, each under its number.
    EXPECT_EQ(std::count(foot.begin(), foot.end(), platform::PlistValue(kSystemJEID)), 1);
    EXPECT_EQ(std::count(foot.begin(), foot.end(), platform::PlistValue(kJapaneseSideID)), 1);
    EXPECT_NE(std::find(foot.begin(), foot.end(), platform::PlistValue("leg")), foot.end());

    writeFile(dir / "none.txt", sjis("ほげほげ"));
    ASSERT_EQ(runProgram({"-m", "-e", (dir / "none.txt").string(), "-r", (dir / "n.plist").string(), "-w"}), 0);
    EXPECT_TRUE(platform::readPlistFile(dir / "n.plist").arrayAt("Search")->empty());
}

TEST(JeProgram, ExitsAsTextengineDoes) {
    const fs::path dir = scratch("exits");
    writeFile(dir / "src.txt", sjis("頭"));
    std::string printed;
    EXPECT_EQ(runProgram({"-x"}, &printed), kExitUsage);
    EXPECT_EQ(printed, "Parameter error\n");
    EXPECT_EQ(runProgram({"-m", "-e", (dir / "missing.txt").string(), "-r", (dir / "r.plist").string()}, &printed),
              kExitSourceFile);
    EXPECT_EQ(printed, "Source file error\n");
    EXPECT_FALSE(fs::exists(dir / "r.plist"));
    EXPECT_EQ(runProgram({"-m", "-e", (dir / "src.txt").string(), "-r", (dir / "no/such/folder/r.plist").string()}),
              kExitResultFile);
    // The general edition's dictionary list is taken.
    EXPECT_EQ(runProgram({"-d", (dir / "ZP.plist").string(), "-e", (dir / "src.txt").string(), "-r",
                          (dir / "g.plist").string()}),
              0);
    EXPECT_EQ(platform::readPlistFile(dir / "g.plist").arrayAt("Sentence")->front().stringAt("Rst"), "head");
}

namespace {

// Runs an HTML engine on a job of the given mode whose source is `source`; whether it ended
// well.
bool runHtmlEngine(const char* engine, const fs::path& dir, int mode, const fs::path& source, const fs::path& target,
                   const platform::PlistValue& extra = platform::PlistValue(platform::PlistDict{})) {
    platform::PlistValue parameters = extra;
    parameters["WTTranslationMode"] = mode;
    parameters["WTSourceFile"] = source.string();
    parameters["WTTargetFile"] = target.string();
    parameters["WTTranslationStylePath"] = "/Library/Application Support/Orvantide/Hesperon/HesperonPath";
    platform::writePlistFile(dir / "parameters.plist", parameters);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(engine, engine, (dir / "parameters.plist").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(JeProgram, ServesTheHtmlEnginesJapaneseToEnglishFeeds) {
    const fs::path dir = scratch("feed");
    platform::PlistValue item;
    item["rssTitle"] = "頭が痛い。";
    item["rssDescription"] = "足";
    platform::PlistValue site;
    site["rssItems"] = platform::PlistArray{item};
    platform::writePlistFile(dir / "site.plist", site);
    ASSERT_TRUE(runHtmlEngine(HTMLENGINE_JE, dir, 9, dir / "site.plist", dir / "translated.plist"));
    const auto translated = platform::readPlistFile(dir / "translated.plist");
    const platform::PlistValue& first = translated.arrayAt("rssItems")->front();
    EXPECT_EQ(first.stringAt("rssTransTitle"), "The head hurts.");
    // A word alone is no title: the style's title capitals leave it.
    EXPECT_EQ(first.stringAt("rssTransDescription"), "foot");
}

// The text panel starts the English-to-Japanese HTML engine for every text job; the job's mode
// says the direction.
TEST(JeProgram, ServesTheJapaneseTextJobsOfTheEnglishToJapaneseHtmlEngine) {
    const fs::path dir = scratch("text");
    const std::string englishToJapanese = (fs::path(HTMLENGINE_JE).parent_path() / "htmlengineEJ").string();
    writeFile(dir / "source.html", sjis("頭が痛い。"));
    platform::PlistValue resultOnly;
    resultOnly["WTVerticalTable"] = 2;
    for (int mode : {7, 5}) {
        ASSERT_TRUE(runHtmlEngine(englishToJapanese.c_str(), dir, mode, dir / "source.html", dir / "target.html", resultOnly));
        std::ifstream in(dir / "target.html", std::ios::binary);
        const std::string page = platform::macjapanese::toUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_NE(page.find("<p class=\"translation\">The head hurts.</p>"), std::string::npos) << mode << "\n" << page;
    }
}

TEST(JeStyle, KatakanaInHepburnRomaji) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"カテーテル", "kateeteru"}, {"ファイル", "fairu"},   {"シャント", "shanto"}, {"チェック", "chekku"},
        {"ティッシュ", "tisshu"},     {"キャップ", "kyappu"}, {"ジョイント", "jointo"}, {"マッチ", "matchi"},
        {"心臓", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& [katakana, romaji] : cases) EXPECT_EQ(katakanaToRomaji(katakana), romaji) << katakana;
}

TEST(JeStyle, ReadsTheChosenStylesUserDictionariesAndOptions) {
    const fs::path dir = scratch("style-read");
    platform::PlistValue plain(platform::PlistDict{});
    plain["ID"] = 0;
    plain["JE"]["UD"] = platform::PlistArray{platform::PlistValue("A.jud2")};
    platform::PlistValue polite(platform::PlistDict{});
    polite["ID"] = 4;
    polite["JE"]["UD"] = platform::PlistArray{platform::PlistValue("B.jud2"), platform::PlistValue("C.jud2")};
    polite["JE"]["KATA_ROMAN"] = "ON";
    polite["JE"]["ENGM_TITLE_CAP"] = "all";
    platform::PlistValue plist(platform::PlistDict{});
    plist["Style"] = platform::PlistArray{plain, polite};
    plist["Selection"]["ZM"] = 4;
    platform::writePlistFile(dir / "s.plist", plist);
    const std::string file = (dir / "s.plist").string();

    const auto byNumber = readStyle(file, 4, std::nullopt);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->userDictionaries, (std::vector<std::string>{"B.jud2", "C.jud2"}));
    EXPECT_TRUE(byNumber->options.katakanaAsRomaji);
    EXPECT_EQ(byNumber->options.titleCapitals, "all");
    const auto bySelection = readStyle(file, std::nullopt, "ZM");
    ASSERT_TRUE(bySelection);
    EXPECT_EQ(bySelection->userDictionaries, byNumber->userDictionaries);
    // A key "Selection" lacks, or a number no style has: the first style, with the defaults.
    const auto first = readStyle(file, std::nullopt, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->userDictionaries, std::vector<std::string>{"A.jud2"});
    EXPECT_FALSE(first->options.katakanaAsRomaji);
    EXPECT_EQ(first->options.titleCapitals, "head");
    EXPECT_EQ(readStyle(file, 9, std::nullopt)->userDictionaries, std::vector<std::string>{"A.jud2"});
    EXPECT_FALSE(readStyle((dir / "none.plist").string(), 0, std::nullopt));
}

// A user's entry in a dictionary of the style is used before the library, also for a compound
// MeCab would cut; the style's katakana and title options shape the rest.
TEST(JeStyle, TranslatesWithTheStylesUserDictionaryAndOptions) {
    const fs::path dir = scratch("style-run");
    const fs::path folder = dir / "home/Library/Application Support/Orvantide/Hesperon/UserDictionary";
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "Mine.jud2").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE JEuser (pos TEXT, src TEXT, trn TEXT);"
                           "INSERT INTO JEuser VALUES ('Noun', '心房細動', 'atrial fibrillation');"
                           "INSERT INTO JEuser VALUES ('Noun', '頭', 'cranium');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto writeStyle = [&](const char* kataRoman, const char* capitals) {
        platform::PlistValue style(platform::PlistDict{});
        style["ID"] = 0;
        style["JE"]["UD"] = platform::PlistArray{platform::PlistValue("Mine.jud2")};
        style["JE"]["KATA_ROMAN"] = kataRoman;
        style["JE"]["ENGM_TITLE_CAP"] = capitals;
        platform::PlistValue plist(platform::PlistDict{});
        plist["Style"] = platform::PlistArray{style};
        platform::writePlistFile(dir / "style.plist", plist);
    };
    const std::string home = (dir / "home").string();
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    const auto rendered = [&](const std::string& text) {
        writeFile(dir / "src.txt", sjis(text));
        EXPECT_EQ(runProgram({"-m", "-i", (dir / "style.plist").string(), "-s", "0", "-e", (dir / "src.txt").string(),
                              "-r", (dir / "r.plist").string()}),
                  0);
        const auto result = platform::readPlistFile(dir / "r.plist");
        return result.arrayAt("Sentence")->front().stringAt("Rst").value_or("");
    };

    writeStyle("OFF", "head");
    EXPECT_EQ(rendered("心房細動。"), "Atrial fibrillation.");
    EXPECT_EQ(rendered("頭が痛い。"), "The cranium hurts.");
    writeStyle("ON", "all");
    EXPECT_EQ(rendered("ゾルバニンと心房細動"), "Zorubanin And Atrial Fibrillation");
    writeStyle("OFF", "top");
    EXPECT_EQ(rendered("ゾルバニンと心房細動"), "ゾルバニン and atrial fibrillation");
    writeStyle("OFF", "head");
    EXPECT_EQ(rendered("心房細動の頭"), "Cranium of Atrial Fibrillation");
    ::setenv("HOME", savedHome.c_str(), 1);

    // The user's dictionary names the file it came from.
    const platform::PlistValue result = platform::readPlistFile(dir / "r.plist");
    const platform::PlistDict* info = result.dictAt("DictInfoJE");
    ASSERT_TRUE(info);
    // Named as the suite names the user's files, not by this machine's home.
    const std::string mine = info->at("10000").string();
    EXPECT_EQ(fs::path(mine).filename(), "Mine.jud2");
    EXPECT_EQ(mine.rfind("~/", 0), 0u) << mine;
}
