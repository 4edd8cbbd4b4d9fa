// textengine's jobs as the translator side shapes them: per-word positions of a translation,
// the alternate job's count and the learning job's clearing, on the sample installation.
#include "TextEngineRun.h"

#include "engine/driver/DriverState.h"
#include "engine/driver/TextEJTranslationHelper.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/tokens/dbcsval.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// UTF-16 units of a UTF-8 text (the sample texts stay in the basic plane).
std::int64_t Utf16Length(const std::string& utf8) {
    // Counts the bytes that start a character and skips continuation bytes, whose top bits are 10.
    // お is E3 81 8A in UTF-8 and counts once. A character outside the basic plane would also count
    // once, though it takes two UTF-16 units.
    std::int64_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The sample style with its first style's EJ options changed.
std::string StyleWith(const ScratchDir& dir, const std::function<void(PlistValue&)>& change) {
    PlistValue styles = platform::readPlistFile(sampleStylePlist());
    // A reference into the tree, so what the callback changes is part of the styles written out
    // below. The file name is fixed, so a second call with the same directory replaces the first
    // style.
    PlistValue& ej = styles["Style"].array()[0]["EJ"];
    change(ej);
    return dir.file("style.plist", platform::toXmlPlist(styles));
}

std::string ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A sentence the sample translation memory holds, with a Japanese word inside the English:
// its one word record spans the sentence in UTF-16 units of the result.
TEST(TranslatorJobs, WordPositionsOfMixedTextAreUtf16UnitsOfTheResult) {
    ScratchDir dir;
    std::string style = StyleWith(dir, [](PlistValue& ej) { ej["UserTMA"] = PlistValue(PlistArray{PlistValue("Sample.tma")}); });
    // The command line input carries the Japanese word in Shift-JIS, while the result file is
    // compared as UTF-8 below.
    const std::string sentence = "Please bring your " + WideToSJIS(L"\u304A\u85AC\u624B\u5E33") + " to every visit.";
    std::string source = dir.file("s.txt", "Rest now.  " + sentence);
    EngineRun run = runTextEngine({"-m", "-i", style, "-e", source, "-r", dir / "out.plist"});
    // Stops the test here if the run failed, since the result file is read next.
    ASSERT_EQ(run.status, 0) << run.output;
    PlistValue result = platform::readPlistFile(dir / "out.plist");
    const PlistArray* sentences = result.arrayAt("Sentence");
    ASSERT_TRUE(sentences);
    ASSERT_EQ(sentences->size(), 2u);
    const PlistValue& hit = (*sentences)[1];
    const std::string src = *hit.stringAt("Src"), rst = *hit.stringAt("Rst");
    EXPECT_EQ(src, "Please bring your \u304A\u85AC\u624B\u5E33 to every visit.");
    EXPECT_EQ(rst, "\u53D7\u8A3A\u306E\u969B\u306F\u6BCE\u56DE\u304A\u85AC\u624B\u5E33\u3092\u304A\u6301\u3061\u304F\u3060\u3055\u3044\u3002");
    // The two blanks between the sentences are reported apart from Src, as the head of the second
    // one.
    EXPECT_EQ(hit.stringAt("Hd"), "  ");
    EXPECT_EQ(hit.booleanAt("Sts"), true);
    const PlistArray* words = hit.arrayAt("PosInf");
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1u);
    const PlistValue& word = (*words)[0];
    EXPECT_EQ(word.integerAt("sPtr"), 0);
    // 18 characters before the Japanese word, 4 in it and 16 after it make 38 units. The same text
    // is 42 bytes in Shift-JIS and 46 in UTF-8, so a length left in bytes would fail. The
    // translation has 20 units against 60 UTF-8 bytes.
    EXPECT_EQ(word.integerAt("sLen"), Utf16Length(src));
    EXPECT_EQ(word.integerAt("rPtr"), 0);
    EXPECT_EQ(word.integerAt("rLen"), Utf16Length(rst));
    EXPECT_EQ(word.integerAt("dID"), 1000);
    // The sentence before it is in no memory: the analysis translates it word by word.
    EXPECT_EQ((*sentences)[0].booleanAt("Sts"), true);
    EXPECT_FALSE((*sentences)[0].arrayAt("PosInf")->empty());
}

TEST(TranslatorJobs, TheAlternateJobKeepsAtMostTheNumberAsked) {
    ScratchDir dir;
    auto alternates = [&](int number) {
        PlistValue request(PlistDict{});
        request["Source"] = PlistValue("I saw the man with the telescope. Drink water.");
        request["Start"] = PlistValue(-3);
        request["End"] = PlistValue(0);
        request["Number"] = PlistValue(number);
        // One result file for each number, so no run can be read as the outcome of another.
        std::string out = dir / ("alt-" + std::to_string(number) + ".plist");
        EngineRun run =
            runTextEngine({"-m", "-E", "x", "-t", dir.file("alt.plist", platform::toXmlPlist(request)), "-r", out});
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // lambda returns one.
        EXPECT_EQ(run.status, 0) << run.output;
        return platform::readPlistFile(out);
    };
    // The run with 20 is the yardstick: the smaller runs must give its first entries in the same
    // order.
    const PlistValue all = alternates(20);
    ASSERT_TRUE(all.arrayAt("Alternate"));
    const std::size_t total = all.arrayAt("Alternate")->size();
    ASSERT_GE(total, 2u);  // the two attachments of "with the telescope"
    for (int number : {0, 1, 3}) {
        const PlistValue result = alternates(number);
        const PlistArray* alternatives = result.arrayAt("Alternate");
        ASSERT_TRUE(alternatives);
        // Asking for more than there are is no error: with a total of 2, asking for 3 gives 2.
        // Asking for 0 gives an empty array, which must still be present.
        EXPECT_EQ(alternatives->size(), std::min<std::size_t>(number, total)) << number;
        for (std::size_t k = 0; k < alternatives->size(); ++k) {
            // Only the first sentence has alternatives, each its own translation.
            EXPECT_EQ((*alternatives)[k].stringAt("Rst"), (*all.arrayAt("Alternate"))[k].stringAt("Rst")) << k;
            // Src is the whole request text, second sentence included, although the alternatives
            // differ only in the first.
            EXPECT_EQ((*alternatives)[k].stringAt("Src"), "I saw the man with the telescope. Drink water.");
        }
    }
}

// A value learned for "aspirin" in the medical dictionary's learning file, then cleared by a
// learning request with "AltClear".
TEST(TranslatorJobs, ALearningRequestClearsWhatWasLearnedForTheWord) {
    ScratchDir dir;
    // A home inside the scratch directory, handed to the runs below as HOME, so they work on this
    // learning file and not on that of the user running the test.
    const std::string home = dir / "home";
    const std::string learningFolder = home + "/Library/Application Support/Orvantide/Hesperon/Learning";
    std::filesystem::create_directories(learningFolder);
    const std::string learningFile = learningFolder + "/MedicalEJ.dic";
    const std::string dictionary =
        std::string(std::getenv("ORVANTIDE_ROOT")) + "/Library/Application Support/Orvantide/Hesperon/Dictionaries/MedicalEJ.dic";
    {
        // Learns in this process, within a block of its own, so the engine has let go of the file
        // before the child processes use it.
        VadoreIF engine;
        ASSERT_GT(engine.AddSysDict(dictionary, learningFile), 0);
        auto* learning = dictsVector[0].GetDictionaryLearningInterface(false);
        ASSERT_TRUE(learning);
        auto entries = dictsVector[0].Lookup("aspirin");
        ASSERT_FALSE(entries.IsAtEnd());
        auto finePOSes = (*entries).GetFinePOSIterator();
        auto paraphrases = (*finePOSes).GetParaphraseIterator();
        // Raises the first paraphrase of the first part of speech found for the word.
        NewDictLearningInterfaceHelper::BumpUpLearning(*learning, *finePOSes, *paraphrases);
        // Flush while the dictionary is still open: the learning interface comes from it, and the
        // check after the block reads the file from disk.
        learning->FlushAllStats();
        engine.RemoveAllDict();
    }
    ASSERT_NE(ReadFileBytes(learningFile).find("aspirin"), std::string::npos) << ReadFileBytes(learningFile);

    // Learning is on for styles whose "Opt3" is 0 or 1.
    std::string style = StyleWith(dir, [](PlistValue& ej) { ej["Opt3"] = PlistValue(0); });
    PlistValue request(PlistDict{});
    request["Src"] = PlistValue("Take aspirin daily.");
    request["Rst"] = PlistValue("\u30A2\u30B9\u30D4\u30EA\u30F3");
    request["AltIdx"] = PlistValue(0);
    PlistValue word(PlistDict{});
    for (const char* key : {"rPtr", "rLen", "sPOS", "sGPOS", "rPOS", "dID", "bLen"}) word[key] = PlistValue(0);
    // "Take " is 5 characters and "aspirin" is 7, so this span picks out the word learned above.
    // The other fields are present but zero.
    word["sPtr"] = PlistValue(5);
    word["sLen"] = PlistValue(7);
    // A single dictionary here, whereas a translation result holds an array of them.
    request["PosInf"] = word;

    // Choosing an alternative the search does not offer learns nothing and harms nothing.
    request["AltIdx"] = PlistValue(40);
    EngineRun choose = runTextEngine({"-m", "-i", style, "-p", dir.file("learn.plist", platform::toXmlPlist(request))},
                                     {{"HOME", home}});
    EXPECT_EQ(choose.status, 0) << choose.output;
    EXPECT_NE(ReadFileBytes(learningFile).find("aspirin"), std::string::npos);

    // AltIdx is still 40, so clearing must work from the word alone, without an alternative that
    // the search offers.
    request["AltClear"] = PlistValue(true);
    EngineRun clear = runTextEngine({"-m", "-i", style, "-p", dir.file("clear.plist", platform::toXmlPlist(request))},
                                    {{"HOME", home}});
    EXPECT_EQ(clear.status, 0) << clear.output;
    EXPECT_EQ(ReadFileBytes(learningFile).find("aspirin"), std::string::npos) << ReadFileBytes(learningFile);
}

}  // namespace

namespace {

// An engine whose sentence scan stops part way, keeping the one span it found.
class ScanStopsPartWay : public VadoreIF {
public:
    using VadoreIF::JudgeTranslate;
    int JudgeTranslate(const SourceText& text, SentenceSpans* spans) override {
        // The first five bytes of the test text are "Rest.", a span that looks complete. The
        // minimum keeps it inside a shorter text.
        spans->push_back({0, static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 5))});
        // Zero reports the failure even though a span was added, so the caller must go by the
        // return value and not by whether spans is empty.
        return 0;
    }
    int TranslateScannedSentence(const std::string*) override {
        ++translated;
        return 1;
    }
    int translated = 0;
};

}  // namespace

TEST(TextEngineJobs, AFailedSentenceScanTranslatesNothingAndSaysSo) {
    for (bool judgeOnly : {false, true}) {
        // gDriver is global, so each pass starts from a fresh state and leaves one behind for
        // later tests.
        gDriver = DriverState{};
        gDriver.judgeOnly = judgeOnly;
        gDriver.sourceBuffer = "Rest. Now drink water.";
        auto engine = std::make_unique<ScanStopsPartWay>();
        // Ownership moves to gDriver below. This pointer stays good only until gDriver is reset at
        // the end of the pass, so the count is read before that.
        ScanStopsPartWay* seen = engine.get();
        gDriver.gEJEngine = std::move(engine);
        ::testing::internal::CaptureStdout();
        bool ok = doTranslation();
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok);
        EXPECT_EQ(printed, "Sentence scan error\n");
        EXPECT_EQ(seen->translated, 0);
        // The span found before the failure must not stay behind for a later step to translate.
        EXPECT_TRUE(gDriver.scanIF.empty());
        gDriver = DriverState{};
    }
}

TEST(TranslatorJobs, AStyleNamingSeveralTranslationMemoriesIsToldOnlyTheLastIsUsed) {
    ScratchDir dir;
    for (bool two : {false, true}) {
        std::string style = StyleWith(dir, [two](PlistValue& ej) {
            PlistArray names{PlistValue("Sample.tma")};
            // The same file named twice still counts as two: the notice goes by the number of
            // names, not by distinct files.
            if (two) names.push_back(PlistValue("Sample.tma"));
            ej["UserTMA"] = PlistValue(names);
        });
        EngineRun run = runTextEngine({"-m", "-i", style, "-E", "Rest now."});
        ASSERT_EQ(run.status, 0) << run.output;
        // The notice goes to the error output and leaves the status at 0. The comparison is exact,
        // so a single name must print nothing there at all.
        EXPECT_EQ(run.errors, two ? "2 translation memories named, only the last is used: Sample.tma\n" : "");
    }
}
