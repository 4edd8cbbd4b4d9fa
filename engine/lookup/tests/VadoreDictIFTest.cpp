/*
 * Tests the look-up side of the dictionary facade: exact search, lists of headwords by prefix,
 * file names and refusal of bad files. Two small dictionaries are compiled from the text sources
 * below and opened as a system and a technical one. Their shared headword "apple" shows which is
 * asked first, and their overlapping prefixes show how lists are merged and cut off.
 */
#include "engine/lookup/VadoreDictIF.h"

#include "LookupFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace lookuptest;

namespace {

// The noun sense of "apples" refers to "apple#1", which is why the result for apple shows
// [=apples]. Expected texts and counts in the tests depend on these entries.
const char* const kSystem = R"(dictionary id=1
@ apple
pos N
tr {林檎} jpos=N
@ APPLE
pos N
tr {アップル} jpos=N
@ apples
pos N base="apple#1"
@ apple pie
pos N
tr {アップルパイ} jpos=N
@ secret
pos N hidden
tr {秘密} jpos=N
@ chart
pos 5SKIP
tr {図} jpos=N
pos N
tr {図表} jpos=N
)";

const char* const kTechnical = R"(dictionary id=100
@ apple
pos N
tr {リンゴ属} jpos=N
@ applet
pos N
tr {アプレット} jpos=N
@ apply
pos N
tr {適用} jpos=N
@ apron
pos N
tr {前掛け} jpos=N
)";

// Each test starts and ends with no dictionary open: the state is the module's.
class LookupFacade : public ::testing::Test {
protected:
    void SetUp() override { facade.RemoveAllDict(); }
    void TearDown() override {
        facade.RemoveAllDict();
        for (const std::string& file : files) std::filesystem::remove(file);
    }
    // Compiles the source and records the path so that TearDown can delete it once the
    // dictionaries are closed.
    std::string File(const char* source) { return files.emplace_back(CompiledFile(source)); }

    VadoreDictIF facade;
    std::vector<std::string> files;
};

std::string Search(VadoreDictIF& facade, const char* word) {
    std::string out;
    EXPECT_TRUE(facade.SearchMatch(word, &out)) << word;
    return Utf8(out);
}

}  // namespace

TEST_F(LookupFacade, TheLastAddedDictionaryAnswersFirst) {
    ASSERT_TRUE(facade.AddTechDict(File(kTechnical)));
    ASSERT_TRUE(facade.AddSysDict(File(kSystem)));
    // Both spellings of the word, in either case; not the longer headwords.
    EXPECT_EQ(Search(facade, "Apple"),
              "★\rapple\rapple (n) [=apples]\n    林檎\r\r"
              "★\rAPPLE\rAPPLE (n)\n    アップル\r\r"
              "★\rapple\rapple (n)\n    リンゴ属\r\r");
    std::string name = "unchanged";
    // A dictionary number that is open gives true even when the name is empty.
    EXPECT_TRUE(facade.GetDictFileName(0, &name));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(facade.GetDictFileName(1, &name));
    EXPECT_FALSE(facade.GetDictFileName(2, &name));
    EXPECT_FALSE(facade.GetDictFileName(-1, &name));
    EXPECT_EQ(facade.GetDetail(0, &name), -1);

    // Hidden senses print nothing; a trimmed entry prints what is left.
    EXPECT_EQ(Search(facade, "secret"), "");
    EXPECT_EQ(Search(facade, "chart"), "★\rchart\rchart (n)\n    図表\r\r");
    // A word of 256 letters is accepted and simply finds nothing.
    EXPECT_EQ(Search(facade, std::string(256, 'a').c_str()), "");

    EXPECT_TRUE(facade.RemoveAllTechDict());
    EXPECT_FALSE(facade.GetDictFileName(1, &name));
    EXPECT_EQ(Search(facade, "apple").find("リンゴ属"), std::string::npos);
}

TEST_F(LookupFacade, EmptyWordsAndNoDictionaries) {
    std::string out = "kept";
    // With no dictionary open the search still succeeds and leaves the output untouched; an empty
    // word fails, also without touching it.
    EXPECT_TRUE(facade.SearchMatch("apple", &out));
    EXPECT_EQ(out, "kept");
    ASSERT_TRUE(facade.AddSysDict(File(kSystem)));
    EXPECT_FALSE(facade.SearchMatch("", &out));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(facade.SearchEntryListSet("", 10), 0);

    EXPECT_FALSE(facade.AddSysDict("/nonexistent/System.dic"));
    std::string notADictionary = File(kSystem);
    // Cut to 10 bytes, the file is refused and takes no number, so only dictionary 0 remains.
    std::filesystem::resize_file(notADictionary, 10);
    EXPECT_FALSE(facade.AddTechDict(notADictionary));
    EXPECT_TRUE(facade.GetDictFileName(0, &out));
    EXPECT_FALSE(facade.GetDictFileName(1, &out));
}

TEST_F(LookupFacade, EntryListsStopAtTheirMaximumAndHandHeadwordsOut) {
    ASSERT_TRUE(facade.AddTechDict(File(kTechnical)));  // 3 headwords begin with "app"
    ASSERT_TRUE(facade.AddSysDict(File(kSystem)));      // 4 do
    EXPECT_EQ(facade.SearchEntryListSet("ap", 5), 5);
    std::vector<std::string> words;
    char buffer[256];
    while (facade.GetDictEntry(buffer, sizeof buffer)) words.push_back(buffer);
    // The system dictionary supplies its four headwords first, which leaves room for one of the
    // technical ones.
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "APPLE", "apple pie", "apples", "apple"}));

    // Four from the system dictionary plus apple, applet and apply; "apron" does not match.
    EXPECT_EQ(facade.SearchEntryListSet("appl", 100), 7);
    // A short buffer gets what fits and its terminating zero, never more.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    char guard = 'g';
    ASSERT_TRUE(facade.GetDictEntry(small, sizeof small));
    EXPECT_STREQ(small, "appl");
    EXPECT_EQ(guard, 'g');
    EXPECT_FALSE(facade.GetDictEntry(small, 0));

    facade.RemoveAllDict();
    // Headwords were still waiting in the list, so the false shows that closing the dictionaries
    // drops it.
    EXPECT_FALSE(facade.GetDictEntry(buffer, sizeof buffer));
}
