// Alternative words and alternate translations as textengine's callers see them, on the sample
// installation: the per-word "AltInf" lists of a translation, a learning request that picks one
// of them, and the alternate job over a selection.
#include "TextEngineRun.h"

#include "engine/driver/EtoJAltTranslator.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// The sample style with learning on: "Opt3" 0 (two learning steps per pick).
std::string LearningStyle(const ScratchDir& dir) {
    PlistValue styles = platform::readPlistFile(sampleStylePlist());
    styles["Style"].array()[0]["EJ"]["Opt3"] = PlistValue(0);
    return dir.file("style.plist", platform::toXmlPlist(styles));
}

struct Translated {
    std::string rst;
    PlistValue word;  // the post-edit record of the word asked for
};

// Translates the text and returns the record of the word that starts at sPtr.
Translated Translate(const ScratchDir& dir, const std::string& style, const std::string& home, const std::string& text,
                     std::int64_t sPtr) {
    const std::string out = dir / "out.plist";
    EngineRun run = runTextEngine({"-m", "-i", style, "-e", dir.file("src.txt", text), "-r", out}, {{"HOME", home}});
    EXPECT_EQ(run.status, 0) << run.output;
    const PlistValue result = platform::readPlistFile(out);
    const PlistValue& sentence = (*result.arrayAt("Sentence"))[0];
    Translated t{*sentence.stringAt("Rst"), PlistValue(PlistDict{})};
    for (const PlistValue& word : *sentence.arrayAt("PosInf"))
        if (word.integerAt("sPtr") == sPtr) t.word = word;
    return t;
}

std::vector<std::string> Alternatives(const PlistValue& word) {
    std::vector<std::string> texts;
    if (const PlistArray* list = word.arrayAt("AltInf"))
        for (const PlistValue& a : *list) texts.push_back(*a.stringAt("Wd"));
    return texts;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(AlternativesJobs, ALearnedPickComesBackInflectedInTheNextTranslation) {
    ScratchDir dir;
    const std::string home = dir / "home";
    const std::string learning = home + "/Library/Application Support/Orvantide/Hesperon/Learning";
    std::filesystem::create_directories(learning);
    const std::string style = LearningStyle(dir);
    const std::string text = "The doctor ran the company.";

    // "ran" (at 11) in the past polite form; its alternatives in that form, the current one first.
    Translated before = Translate(dir, style, home, text, 11);
    EXPECT_EQ(before.rst, "医者は会社を走りました。");
    const std::vector<std::string> offered = Alternatives(before.word);
    ASSERT_EQ(offered, (std::vector<std::string>{"走りました", "運営しました", "経営しました"}));

    // The learning request picks alternative 1.
    PlistValue request(PlistDict{});
    request["Src"] = PlistValue(text);
    request["Rst"] = PlistValue(before.rst);
    request["PosInf"] = before.word;
    request["AltIdx"] = PlistValue(1);
    EngineRun pick = runTextEngine({"-m", "-i", style, "-p", dir.file("learn.plist", platform::toXmlPlist(request))},
                                   {{"HOME", home}});
    ASSERT_EQ(pick.status, 0) << pick.output;
    // Two learning steps from nothing: 0.0025, then 0.0025 + 0.9975 x 0.0025.
    const float twice = BumpedLearningValue(BumpedLearningValue(0));
    char expected[64];
    std::snprintf(expected, sizeof expected, "ran\tVT01/P0M\t3\t%f", twice);
    EXPECT_NE(ReadFile(learning + "/SystemEJ.dic").find(expected), std::string::npos)
        << ReadFile(learning + "/SystemEJ.dic");

    Translated after = Translate(dir, style, home, text, 11);
    EXPECT_EQ(after.rst, "医者は会社を" + offered[1] + "。");
    EXPECT_EQ(Alternatives(after.word).front(), offered[1]);

    // A pick the search does not offer learns nothing more.
    request["AltIdx"] = PlistValue(7);
    const std::string learned = ReadFile(learning + "/SystemEJ.dic");
    EngineRun none = runTextEngine({"-m", "-i", style, "-p", dir.file("learn2.plist", platform::toXmlPlist(request))},
                                   {{"HOME", home}});
    EXPECT_EQ(none.status, 0) << none.output;
    EXPECT_EQ(ReadFile(learning + "/SystemEJ.dic"), learned);
}

TEST(AlternativesJobs, TheAlternateJobGivesOneTranslationPerReadingOfTheSelection) {
    ScratchDir dir;
    auto alternates = [&](const std::string& source, int start, int end) {
        PlistValue request(PlistDict{});
        request["Source"] = PlistValue(source);
        request["Start"] = PlistValue(start);
        request["End"] = PlistValue(end);
        request["Number"] = PlistValue(5);
        const std::string out = dir / "alt-out.plist";
        EngineRun run = runTextEngine({"-m", "-t", dir.file("alt.plist", platform::toXmlPlist(request)), "-r", out});
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> texts;
        const PlistValue result = platform::readPlistFile(out);
        if (const PlistArray* list = result.arrayAt("Alternate"))
            for (const PlistValue& a : *list) texts.push_back(*a.stringAt("Rst"));
        return texts;
    };
    // "with the telescope": with the man, or with the seeing.
    const std::vector<std::string> telescope = alternates("I saw the man with the telescope.", 14, 32);
    ASSERT_GE(telescope.size(), 2u);
    EXPECT_EQ(std::set<std::string>(telescope.begin(), telescope.end()).size(), telescope.size());
    // The readings of "ran", best first.
    EXPECT_EQ(alternates("The doctor ran the company.", 11, 14),
              (std::vector<std::string>{"医者は会社を走りました。", "医者は会社を経営しました。", "医者は会社を運営しました。"}));
    // Nothing ambiguous around "child": the one translation.
    EXPECT_EQ(alternates("The nurse washed the child.", 21, 26),
              (std::vector<std::string>{"看護師は子供を洗いました。"}));
}

TEST(AlternativesJobs, SelectionMarkersMakeRegionsAndAStrayEndIsIgnored) {
    EtoJAltTranslator translator;
    auto marker = [](TokenTypeID type) { return MakeToken(1, type); };
    EXPECT_TRUE(translator.HandleSpecialToken(marker(kEndSelectionRegion), 3));  // no start: dropped
    EXPECT_TRUE(translator.GetRegions().empty());
    EXPECT_TRUE(translator.HandleSpecialToken(marker(kStartSelectionRegion), 0));
    EXPECT_TRUE(translator.HandleSpecialToken(marker(kStartSelectionRegion), 2));
    EXPECT_TRUE(translator.HandleSpecialToken(marker(kEndSelectionRegion), 5));
    EXPECT_TRUE(translator.HandleSpecialToken(marker(kEndSelectionRegion), 10));
    EXPECT_FALSE(translator.HandleSpecialToken(marker(kWord), 10));
    // The inner region closes first and is the one used.
    ASSERT_EQ(translator.GetRegions().size(), 2u);
    EXPECT_EQ(translator.GetRegions()[0].start, 2u);
    EXPECT_EQ(translator.GetRegions()[0].end, 5u);
    EXPECT_EQ(translator.GetRegions()[1].start, 0u);
    EXPECT_EQ(translator.GetRegions()[1].end, 10u);
}
