// A user's own words win over the system and technical dictionaries, whatever those mark: a
// user dictionary made as the dictionary editor makes it, listed in the sample style, through
// textengine.
#include "TextEngineRun.h"

#include "engine/lookup/VadoreDictIF.h"
#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::PlistValue;

namespace {

// Dictionary entries are set in Shift-JIS, while this source is UTF-8, so Japanese literals go
// through this before they reach the facade.
std::string Sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// Backs the interface's char pointers with its own strings, so a pointer from a getter holds until
// that string is next set or the object goes. The plural stays empty here.
struct Noun : VadoreUserNoun {
    Noun(std::string e, const char* j) : english(std::move(e)), japanese(Sjis(j)) {}
    std::string english, plural, japanese;
    const char* GetEnglish() override { return english.c_str(); }
    const char* GetPlural() override { return plural.c_str(); }
    const char* GetJapanese() override { return japanese.c_str(); }
    void SetEnglish(const char* t) override { english = t; }
    void SetPlural(const char* t) override { plural = t; }
    void SetJapanese(const char* t) override { japanese = t; }
};

TEST(UserDictionaryPriority, TheUsersWordsWinOverEverySystemAndTechnicalEntry) {
    ScratchDir home;
    const std::filesystem::path folder = home.path() / "Library/Application Support/Orvantide/Hesperon/UserDictionary";
    std::filesystem::create_directories(folder);
    {
        // The inner block ends before textengine is run, so the facade has dropped its
        // dictionaries and is gone when the other program opens the same file.
        VadoreDictIF facade;
        ASSERT_EQ(facade.AddUserDict((folder / "Mine.udic").string(), false), 0);
        // The general vocabulary marks かっ血 and 血尿症 medical; the clinical dictionary has 喀血, 血尿,
        // 病変 and the unit 腹痛; the sample medical dictionary has 熱.
        for (auto [english, japanese] : {std::pair{"hemoptysis", "気道出血"}, {"hematuria", "尿中血液"}, {"lesion", "病巣"},
                                         {"abdominal pain", "おなかの痛み"}, {"fever", "高体温"}}) {
            Noun noun(english, japanese);
            // Index 0 is the one user dictionary added above; an added noun is reported as 1.
            ASSERT_EQ(facade.AddUserNoun(0, &noun, true), 1) << english;
        }
        facade.RemoveAllDict();
    }
    PlistValue styles = platform::readPlistFile(sampleStylePlist());
    // The style gives the bare file name. The folder is found through HOME, which the run below
    // points at the scratch directory.
    styles["Style"].array()[0]["EJ"]["UD"] = PlistValue(platform::PlistArray{PlistValue("Mine.udic")});
    const std::string style = home.file("style.plist", platform::toXmlPlist(styles));
    const char* sentences[][2] = {
        {"The patient had hemoptysis.", "気道出血"}, {"Hematuria was found.", "尿中血液"},
        {"A lesion was seen on the scan.", "病巣"}, {"The patient has abdominal pain.", "おなかの痛み"},
        {"The child has a fever.", "高体温"}};
    std::string text;
    // A blank line after each sentence keeps them apart, as the check below expects one printed
    // line per sentence.
    for (const auto& s : sentences) text += std::string(s[0]) + "\n\n";
    const std::string source = home.file("source.txt", platform::macjapanese::fromUtf8(text).bytes);
    EngineRun run = runTextEngine({"-m", "-i", style, "-s", "0", "-e", source, "-y"}, {{"HOME", home.path().string()}});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const std::vector<std::string> printed = run.lines();
    ASSERT_GE(printed.size(), std::size(sentences) + 1) << run.output;
    for (std::size_t i = 0; i < std::size(sentences); ++i) {
        const std::string japanese = platform::macjapanese::toUtf8(printed[i + 1]);
        // Looks for the user's word anywhere in the line, so the wording around it may change
        // without failing the test.
        EXPECT_NE(japanese.find(sentences[i][1]), std::string::npos) << sentences[i][0] << " -> " << japanese;
    }
}

}  // namespace
