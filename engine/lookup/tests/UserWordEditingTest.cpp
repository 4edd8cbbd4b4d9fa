/*
 * Tests editing of user dictionaries through the facade: creating files, adding, reading, changing
 * and deleting words, browsing by initial, locking and verb kinds. Small structs implement the
 * facade's word interfaces over plain strings, so one object can supply a word or receive one that
 * is read back. The fixture gives each test a scratch directory and closes all dictionaries before
 * and after it. Dictionaries are addressed by the order in which they were added, and words by
 * their position in the sorted list, both counted from 0.
 */
#include "engine/lookup/VadoreDictIF.h"

#include "LookupFixture.h"

#include "engine/lookup/EJUserDict.h"
#include "engine/linguistics/JapaneseCooking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace lookuptest;

namespace {

// Source literals are UTF-8 while the dictionary works in Shift-JIS, so Japanese text passes
// through here on the way in and through Utf8 on the way out.
std::string Sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// The getters hand out pointers into the strings, which stay valid only until the matching setter
// runs or the object goes away.
struct Noun : VadoreUserNoun {
    Noun(std::string e, std::string p, const char* j) : english(std::move(e)), plural(std::move(p)), japanese(Sjis(j)) {}
    std::string english, plural, japanese;
    const char* GetEnglish() override { return english.c_str(); }
    const char* GetPlural() override { return plural.c_str(); }
    const char* GetJapanese() override { return japanese.c_str(); }
    void SetEnglish(const char* t) override { english = t; }
    void SetPlural(const char* t) override { plural = t; }
    void SetJapanese(const char* t) override { japanese = t; }
};

struct Adverb : VadoreUserAdv {
    Adverb(std::string e, const char* j) : english(std::move(e)), japanese(Sjis(j)) {}
    std::string english, japanese;
    const char* GetEnglish() override { return english.c_str(); }
    const char* GetJapanese() override { return japanese.c_str(); }
    void SetEnglish(const char* t) override { english = t; }
    void SetJapanese(const char* t) override { japanese = t; }
};

// The usage text is taken as it stands, without conversion, unlike the Japanese.
struct Preposition : VadoreUserPrepos {
    Preposition(std::string e, const char* j, const char* u) : english(std::move(e)), japanese(Sjis(j)), usage(u) {}
    std::string english, japanese, usage;
    const char* GetEnglish() override { return english.c_str(); }
    const char* GetJapanese() override { return japanese.c_str(); }
    const char* GetUsage() override { return usage.c_str(); }
    void SetEnglish(const char* t) override { english = t; }
    void SetJapanese(const char* t) override { japanese = t; }
    void SetUsage(const char* t) override { usage = t; }
};

// The forms are, by index: 0 English, 1 past, 2 past participle, 3 third person, 4 gerund. Tests
// fill the fields directly, so the order matters.
struct Verb : VadoreUserVerb {
    std::string forms[5], postposition, japanese, answer;
    std::int32_t kind = 0;
    const char* GetEnglish() override { return forms[0].c_str(); }
    const char* GetPast() override { return forms[1].c_str(); }
    const char* GetPastParticiple() override { return forms[2].c_str(); }
    const char* GetThirdPerson() override { return forms[3].c_str(); }
    const char* GetGerund() override { return forms[4].c_str(); }
    const char* GetPostposition() override { return postposition.c_str(); }
    const char* GetJapanese() override { return japanese.c_str(); }
    const char* GetJPOSAnswer() override { return answer.c_str(); }
    std::int32_t GetVerbKind() override { return kind; }
    void SetEnglish(const char* t) override { forms[0] = t; }
    void SetPast(const char* t) override { forms[1] = t; }
    void SetPastParticiple(const char* t) override { forms[2] = t; }
    void SetThirdPerson(const char* t) override { forms[3] = t; }
    void SetGerund(const char* t) override { forms[4] = t; }
    void SetPostposition(const char* t) override { postposition = t; }
    void SetJapanese(const char* t) override { japanese = t; }
    void SetJPOSAnswer(const char* t) override { answer = t; }
    void SetVerbKind(std::int32_t k) override { kind = k; }
};

// The first answer the translation's menu offers for a verb.
std::string VerbAnswer(const std::string& translation) {
    JPOSMenuQueryType type = 0;
    JPOSMenu menu;
    // Needs both a zero result and a non-zero type before the menu's first line is used; otherwise
    // the answer is empty.
    if (GetJPOSMenu(&type, &menu, 3, translation) == 0 && type != 0) return menu.lines[0];
    return {};
}

// Each test starts and ends with no dictionary open: the state is the module's.
class UserWordEditing : public ::testing::Test {
protected:
    void SetUp() override {
        facade.RemoveAllDict();
        dir = platform::makeTempFile("userwords", "").path;
        // The helper makes a file, so it is removed to let a directory take over its unique name.
        std::filesystem::remove(dir);
        std::filesystem::create_directory(dir);
    }
    void TearDown() override {
        // Closes the dictionaries before their files are deleted.
        facade.RemoveAllDict();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // Word, kind and translation (as UTF-8) at a position.
    std::string At(std::int16_t number, std::uint32_t position) {
        // Gives for example "ward 1 病棟", where 1 is the noun kind, or "-" when the facade finds no
        // word at the position.
        char word[256] = {}, translation[1024] = {};
        std::int16_t kind = 0;
        if (!facade.GetSimpleUserWord(number, position, word, sizeof word, &kind, translation, sizeof translation))
            return "-";
        return std::string(word) + " " + std::to_string(kind) + " " + Utf8(translation);
    }
    std::vector<std::string> Initial(std::int16_t number, char initial) {
        std::vector<std::string> words;
        char word[256], translation[1024];
        std::int16_t kind;
        // Only the first call passes start as true and places the cursor; the later ones move on
        // from it until the facade reports no more words.
        for (bool start = true; facade.GetInitialUserWord(number, start, initial, word, sizeof word, &kind, translation,
                                                          sizeof translation);
             start = false)
            words.push_back(word);
        return words;
    }

    VadoreDictIF facade;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(UserWordEditing, AMissingDictionaryIsCreatedEmptyAndWordsAreAddedOnce) {
    // A missing file opened read-only gives -1 and is not created; opened writable it is created
    // and gives 0.
    EXPECT_EQ(facade.AddUserDict(Path("missing-ro.dic"), true), -1);
    EXPECT_FALSE(std::filesystem::exists(Path("missing-ro.dic")));

    ASSERT_EQ(facade.AddUserDict(Path("user.dic"), false), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("user.dic")));
    EXPECT_EQ(facade.CountUserDictEntry(0), 0u);

    Noun ward("ward", "wards", "病棟");
    EXPECT_EQ(facade.AddUserNoun(0, &ward, true), EJUserDict::kCreated);
    // With true as the last argument, a second identical noun is refused as a duplicate and does
    // not replace the first.
    EXPECT_EQ(facade.AddUserNoun(0, &ward, true), EJUserDict::kDuplicateGroup);
    Noun kanji(Sjis("病棟"), "", "病棟");
    EXPECT_EQ(facade.AddUserNoun(0, &kanji, true), EJUserDict::kNonASCIIEnglish);
    Noun untranslated("ward", "", "");
    EXPECT_EQ(facade.AddUserNoun(0, &untranslated, true), EJUserDict::kTranslationTooLong);
    Noun badShiftJIS("ward", "", "");
    // A lone lead byte of a two-byte Shift-JIS character. It is set directly because the
    // constructor converts from valid UTF-8 and could not produce it.
    badShiftJIS.japanese = "\x82";
    EXPECT_EQ(facade.AddUserNoun(0, &badShiftJIS, true), EJUserDict::kInvalidCharacter);
    // None of the four refused additions left anything behind.
    EXPECT_EQ(facade.CountUserDictEntry(0), 1u);
    EXPECT_EQ(At(0, 0), "ward 1 病棟");

    // The words are there for look-up too, and survive a reopening.
    std::string out;
    // Look-up sees the new word while the dictionary is still open for editing.
    EXPECT_TRUE(facade.SearchMatch("ward", &out));
    EXPECT_NE(Utf8(out).find("病棟"), std::string::npos) << Utf8(out);
    facade.RemoveAllDict();
    ASSERT_EQ(facade.AddUserDict(Path("user.dic"), true), 1);
    EXPECT_EQ(At(0, 0), "ward 1 病棟");
    EXPECT_NE(facade.AddUserNoun(0, &ward, true), EJUserDict::kCreated);  // read-only
}

TEST_F(UserWordEditing, ReadModifyAndDeleteByPosition) {
    ASSERT_EQ(facade.AddUserDict(Path("user.dic"), false), 0);
    Noun ward("ward", "wards", "病棟");
    Adverb daily("daily", "毎日");
    Preposition per("per", "ごとに", YouhouFukushi);
    ASSERT_EQ(facade.AddUserNoun(0, &ward, true), 1);
    ASSERT_EQ(facade.AddUserAdv(0, &daily, true), 1);
    ASSERT_EQ(facade.AddUserPrepos(0, &per, true), 1);
    // The words were added as ward, daily, per but are listed by headword, so the later positions
    // in this test follow the alphabet and not the order of adding.
    EXPECT_EQ(At(0, 0), "daily 4 毎日");
    EXPECT_EQ(At(0, 1), "per 5 ごとに");
    EXPECT_EQ(At(0, 2), "ward 1 病棟");
    EXPECT_EQ(At(0, 3), "-");  // past the count

    // Starts with empty fields, so the values checked below can only come from the read.
    Noun read("", "", "");
    EXPECT_EQ(facade.ReadUserNoun(0, 2, &read), 1);
    EXPECT_EQ(read.english, "ward");
    EXPECT_EQ(read.plural, "wards");
    Preposition usage("", "", "");
    facade.ReadUserPrepos(0, 1, &usage);
    EXPECT_EQ(usage.usage, YouhouFukushi);
    // Three words occupy positions 0 to 2, so 3 is the first bad one. A dictionary number that is
    // not open, or is negative, throws the same exception.
    EXPECT_THROW(facade.ReadUserNoun(0, 3, &read), std::out_of_range);
    EXPECT_THROW(facade.ReadUserNoun(1, 0, &read), std::out_of_range);
    EXPECT_THROW(facade.CountUserDictEntry(-1), std::out_of_range);

    // Changing a word, then the group the cursor stands on again.
    Noun wards("ward", "wards", "病室");
    EXPECT_EQ(facade.ModUserNoun(0, 2, &wards), 1);
    EXPECT_EQ(At(0, 2), "ward 1 病室");
    Noun again("ward", "wards", "病棟");
    // With false, the same headword is accepted where true would report a duplicate: the
    // translation at position 2 is replaced and no word is added.
    EXPECT_EQ(facade.AddUserNoun(0, &again, false), 1);
    EXPECT_EQ(At(0, 2), "ward 1 病棟");
    // Changing a position past the end returns 0, whereas reading one throws.
    EXPECT_EQ(facade.ModUserNoun(0, 7, &again), 0);

    // Adjectival use for any usage text other than the adverbial one.
    Preposition adjectival("per", "ごとの", "anything");
    EXPECT_EQ(facade.ModUserPrepos(0, 1, &adjectival), 1);
    // The text "anything" is not kept; what comes back is the fixed adjectival text.
    facade.ReadUserPrepos(0, 1, &usage);
    EXPECT_EQ(usage.usage, YouhouKeiyoushi);

    // Deleting "daily" at position 0 moves "per" from 1 to 0, so positions noted before a deletion
    // are stale afterwards.
    EXPECT_TRUE(facade.DelUserItem(0, 0));
    EXPECT_FALSE(facade.DelUserItem(0, 5));
    EXPECT_EQ(facade.CountUserDictEntry(0), 2u);
    EXPECT_EQ(At(0, 0), "per 5 ごとの");
}

TEST_F(UserWordEditing, BrowsingByInitialAndFindingATranslation) {
    ASSERT_EQ(facade.AddUserDict(Path("user.dic"), false), 0);
    for (auto [english, japanese] : std::vector<std::pair<const char*, const char*>>{
             {"3D", "立体"}, {"747", "ジャンボ機"}, {"apple", "林檎"}, {"bank", "銀行"}, {"Boston", "ボストン"},
             {"cell", "細胞"}, {"clinic", "診療所"}}) {
        Noun noun(english, "", japanese);
        ASSERT_EQ(facade.AddUserNoun(0, &noun, true), 1) << english;
    }
    // The initial '*' collects the headwords that begin with a digit.
    EXPECT_EQ(Initial(0, '*'), (std::vector<std::string>{"3D", "747"}));
    EXPECT_EQ(Initial(0, 'B'), (std::vector<std::string>{"bank", "Boston"}));
    // The initial must be given as a capital: 'B' finds both "bank" and "Boston", while 'b' finds
    // nothing.
    EXPECT_EQ(Initial(0, 'b'), std::vector<std::string>{});
    EXPECT_EQ(facade.CountInitialUserWord(0, 'C'), 2);
    EXPECT_EQ(facade.CountInitialUserWord(0, '*'), 2);
    // Counting in a dictionary that is not open gives 0 and does not throw, unlike
    // CountUserDictEntry.
    EXPECT_EQ(facade.CountInitialUserWord(3, 'C'), 0);

    // The word only says where the search starts.
    EXPECT_EQ(facade.GetLocationWithData(0, "b", 1, Sjis("診療所").c_str()), 6);
    // "bank" at position 3 lies before the words with "c", so the search never reaches it. The
    // result 0 stands for not found here.
    EXPECT_EQ(facade.GetLocationWithData(0, "c", 1, Sjis("銀行").c_str()), 0);
    EXPECT_EQ(facade.GetLocationWithData(0, "a", 4, Sjis("林檎").c_str()), 0);  // not an adverb

    // Continuing needs a cursor placed on the same dictionary, and none survives closing.
    ASSERT_EQ(facade.AddUserDict(Path("second.dic"), false), 0);
    char word[256], translation[1024];
    std::int16_t kind;
    EXPECT_TRUE(facade.GetInitialUserWord(0, true, 'A', word, sizeof word, &kind, translation, sizeof translation));
    // The cursor was placed on dictionary 0, so continuing on dictionary 1 fails even though that
    // one is open.
    EXPECT_FALSE(facade.GetInitialUserWord(1, false, 'A', word, sizeof word, &kind, translation, sizeof translation));
    facade.RemoveAllDict();
    EXPECT_FALSE(facade.GetInitialUserWord(0, false, 'A', word, sizeof word, &kind, translation, sizeof translation));
}

TEST_F(UserWordEditing, OneDictionaryIsWriteLockedAtATime) {
    ASSERT_EQ(facade.AddUserDict(Path("first.dic"), false), 0);
    ASSERT_EQ(facade.AddUserDict(Path("second.dic"), false), 0);
    facade.UnlockUserDict();  // nothing held: nothing happens
    facade.LockUserDict(0);
    Noun ward("ward", "wards", "病棟");
    EXPECT_EQ(facade.AddUserNoun(0, &ward, true), 1);
    // Takes the second lock without releasing the first by hand; the additions to both
    // dictionaries succeed.
    facade.LockUserDict(1);
    EXPECT_EQ(facade.AddUserNoun(1, &ward, true), 1);
    // Only numbers 0 and 1 are open, so 2 is out of range.
    EXPECT_THROW(facade.LockUserDict(2), std::out_of_range);
    facade.UnlockUserDict();
    // Closing and reopening makes the counts below come from the files and not from memory.
    facade.RemoveAllDict();
    // What was written under the locks is in the files.
    ASSERT_EQ(facade.AddUserDict(Path("first.dic"), true), 1);
    ASSERT_EQ(facade.AddUserDict(Path("second.dic"), true), 1);
    EXPECT_EQ(facade.CountUserDictEntry(0), 1u);
    EXPECT_EQ(facade.CountUserDictEntry(1), 1u);
}

TEST_F(UserWordEditing, VerbKindsAndTheirTransitivity) {
    ASSERT_EQ(facade.AddUserDict(Path("user.dic"), false), 0);
    Verb treat;
    treat.forms[0] = "treat";
    treat.forms[1] = treat.forms[2] = "treated";
    treat.forms[3] = "treats";
    treat.forms[4] = "treating";
    treat.japanese = Sjis("治療する");
    // A verb carries the chosen menu answer along with its translation, so the answer is fetched
    // from the menu for the same Japanese text.
    treat.answer = VerbAnswer(treat.japanese);
    treat.postposition = Sjis("を");
    // Kind 1 comes first because that round adds the verb; kinds 2 and 0 then modify the same
    // entry at position 0.
    for (std::int32_t kind : {1, 2, 0}) {
        treat.kind = kind;
        // Intransitive verbs take no postposition.
        treat.postposition = kind == 2 ? "" : Sjis("を");
        ASSERT_EQ(kind == 1 ? facade.AddUserVerb(0, &treat, true) : facade.ModUserVerb(0, 0, &treat), 1) << kind;
        Verb read;
        // A value no round uses. With the default of 0, the last round would pass even if the read
        // never set the kind.
        read.kind = -1;
        EXPECT_EQ(facade.ReadUserVerb(0, 0, &read), 1);
        EXPECT_EQ(read.kind, kind);
        EXPECT_EQ(read.forms[3], "treats");
        EXPECT_EQ(read.japanese, treat.japanese);
    }
    // A postposition the dictionary does not know has a code of its own.
    Verb wrong = treat;
    wrong.forms[0] = "heal";
    wrong.kind = 1;
    wrong.postposition = Sjis("は");
    EXPECT_EQ(facade.AddUserVerb(0, &wrong, true), EJUserDict::kBadPostposition);
}
