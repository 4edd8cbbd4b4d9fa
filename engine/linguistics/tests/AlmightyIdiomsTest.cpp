/*
 * Tests two things: the lists that give, for a punctuation mark, the idioms holding it and where,
 * and the rules by which two fine parts of speech match. The idiom tests fill an in-memory
 * dictionary before building the lookup from it, or hand texts straight to the compiler helper,
 * then compare pairs of text and position. The matching tests build two fine parts of speech from
 * category names and feature texts and check tabled outcomes.
 */
#include "engine/linguistics/AlmightyIdioms.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

namespace {

using Tag = AlmightyIdiomInterface_::AlmightyIdiomListTag;
using Positions = std::vector<std::pair<std::string, std::uint32_t>>;

Positions positions(const std::vector<AlmightyIdiomEntry>* list) {
    Positions found;
    for (const AlmightyIdiomEntry& entry : *list) found.emplace_back(entry.idiom, entry.position);
    return found;
}

// The idiom type goes on the second fine POS while the first stays as created, so an idiom is
// found here only if the search looks beyond an entry's first fine POS.
void addIdiom(const Dictionary_EX& dictionary, const std::string& text, IdiomType type = eIdiomAlmighty) {
    Entry_EX entry = dictionary.CreateNewEntry(text);
    entry.CreateNewFinePOS();
    entry.CreateNewFinePOS().SetIdiomType(type);
}

TEST(AlmightyIdioms, ListsTheInnerPunctuationOfEachIdiom) {
    Dictionary_EX_Temporary dictionary;
    addIdiom(dictionary, "e.g. that");
    addIdiom(dictionary, "etc.");
    addIdiom(dictionary, "rock 'n' roll");
    addIdiom(dictionary, "rock 'n' roll");  // the same text twice is listed once
    addIdiom(dictionary, "i.e.", eIdiomQuasiAlmighty);
    AlmightyIdiomInterface_Lookup idioms(dictionary);

    // Positions count from 0: in "e.g. that" the full stops stand at 1 and 3. The one ending
    // "etc." is its last character and so is not listed, and "i.e." is left out for its type,
    // although it has a stop at 1.
    EXPECT_EQ(positions(idioms.GetIdiomList(Tag::kFullStop)), (Positions{{"e.g. that", 1}, {"e.g. that", 3}}));
    EXPECT_EQ(positions(idioms.GetIdiomList(Tag::kApostrophe)), (Positions{{"rock 'n' roll", 5}, {"rock 'n' roll", 7}}));
    for (Tag tag : {Tag::kQuestionMark, Tag::kExclamationMark, Tag::kHyphen, Tag::kQuotationMark,
                    Tag::kRightParenthesis, Tag::kRightSquareBracket})
        EXPECT_TRUE(idioms.GetIdiomList(tag)->empty()) << tag;
}

TEST(AlmightyIdioms, CompileOrdersByIdiomThenPosition) {
    AlmightyIdiomInterfaceCompilerHelper::List lists[8];
    AlmightyIdiomInterfaceCompilerHelper::Compile({"U.S.A.", "a.m.", "A.M.", "a.m."}, lists);
    // Upper and lower case sort together, so "A.M." comes before "U.S.A." but after "a.m."; plain
    // byte order would put both capitalised texts first. The closing stops, at 3 and 5, drop out
    // and the repeated "a.m." counts once.
    EXPECT_EQ(positions(&lists[0]), (Positions{{"a.m.", 1}, {"A.M.", 1}, {"U.S.A.", 1}, {"U.S.A.", 3}}));
}

TEST(AlmightyIdioms, TheFirstCharacterOfATextSelectsTheList) {
    Dictionary_EX_Temporary dictionary;
    addIdiom(dictionary, "a-b");
    addIdiom(dictionary, "\"x\" y");
    AlmightyIdiomInterface_Lookup idioms(dictionary);
    const AlmightyIdiomInterface_& base = idioms;
    struct Case {
        const wchar_t* text;
        int tag;  // -1: no list
    } cases[] = {
        {L".", 0},      {L"\uFF0E", 0}, {L"?", 1},      {L"\uFF01", 2}, {L"-x", 3},     {L"\u2010", 3},
        {L"\u2015", 3}, {L"\u2022", 3}, {L"\u2023", 3}, {L"\u201D", 4}, {L"\u201C", 4}, {L"\u02BC", 5},
        {L"\uFF40", 5}, {L")", 6},      {L"\uFF3D", 7}, {L",", -1},     {L"a", -1},
    };
    for (const Case& c : cases) {
        const std::vector<AlmightyIdiomEntry>* list = base.GetIdiomList(c.text);
        if (c.tag < 0) {
            EXPECT_EQ(list, nullptr) << c.tag;
        } else {
            EXPECT_EQ(list, idioms.GetIdiomList(static_cast<Tag>(c.tag))) << static_cast<unsigned>(c.text[0]);
        }
    }
    // A mark at position 0 counts as inner; just the last character is excluded. The curly quote
    // finds the list of the straight one.
    EXPECT_EQ(positions(base.GetIdiomList(L"\u201D")), (Positions{{"\"x\" y", 0}, {"\"x\" y", 2}}));
    EXPECT_EQ(AlmightyIdiomInterface_::CharOf(Tag::kRightSquareBracket), ']');
    EXPECT_EQ(AlmightyIdiomInterface_::CharOf(static_cast<Tag>(8)), 0);
}

// Two fine POSes named by category, with the second feature-set text of each.
struct Pair {
    // Declared before the two fine POSes because members are initialised in declaration order and
    // both are made from this dictionary.
    Dictionary_EX_Temporary dictionary;
    FinePOS_EX first, second;
    Pair(const char* a, const char* b, const char* featuresA = "", const char* featuresB = "")
        : first(dictionary.CreateNewEntry("a").CreateNewFinePOS()), second(dictionary.CreateNewEntry("b").CreateNewFinePOS()) {
        Set(first, a, featuresA);
        Set(second, b, featuresB);
    }
    static void Set(const FinePOS_EX& finePOS, const char* name, const char* features) {
        finePOS.SetFinePOS(FindPOS_E_Source(name));
        FeatureSets_E_Source sets;
        sets.Set(1, features);
        finePOS.SetFeatureSets(sets);
    }
};

TEST(AlwaysUseCatMatch, TheFirstSelectsTheTestOnTheSecondsName) {
    struct Case {
        const char *first, *second;
        bool match;
    } cases[] = {
        {"N", "NP", true},     {"NP", "N", true},      {"N", "VP", false},   {"VI01", "VT01", true},
        {"ADJ", "ADJP", true}, {"ADV", "ADVP", true},  {"PP", "PP", true},   {"PP", "PREP", false},
        {"CONJ", "CONJ", true}, {"CONJ", "CONJas", false}, {"AUX", "AUX", false}, {"INTERJ", "INTERJ", false},
        {"AUX", "N", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AlwaysUseCatMatch(Pair(c.first, c.second).first, Pair(c.first, c.second).second), c.match)
        << c.first << " / " << c.second;

    Pair intermediate("N", "N");
    intermediate.second.SetFinePOS(static_cast<POS_E_Source>(kFirstIntermediateCategory));
    EXPECT_FALSE(AlwaysUseCatMatch(intermediate.first, intermediate.second));
}

TEST(AlwaysUseCatMatch, PrepositionsMustAgreeOnTheirType) {
    struct Case {
        const char *a, *b;
        int typeA;
        bool match;
    } cases[] = {
        {"xxx1", "xxx01", 1, false},  // types 1 and 2
        {"xxx1", "xxx11", 1, true},   // 1 and 3
        {"xxx01", "", 2, true},       // 2 and 0
        {"xxx10", "xxx1", 1, true},
        {"x", "xxx01", 0, true},
    };
    for (const Case& c : cases) {
        Pair pair("PREP", "PREP", c.a, c.b);
        // In these texts a 1 in the fourth place counts 1 and a 1 in the fifth counts 2, so
        // "xxx11" is 3. Types agree when they share one of these or when either is 0: 1 and 2
        // fail, 1 and 3 match.
        EXPECT_EQ(GetPrepositionType(pair.first), c.typeA) << c.a;
        EXPECT_EQ(PrepTypesMatch(pair.first, pair.second), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(AlwaysUseCatMatch(pair.first, pair.second), c.match) << c.a << " / " << c.b;
    }
}

}  // namespace
