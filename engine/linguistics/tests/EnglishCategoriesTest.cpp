/*
 * Pins the tables and comparison rules on which English dictionary lookup and the grammar rest:
 * the numbering of source POS names, their mapping to EPOSN numbers and gross classes, the
 * category lists, and the order and matching of keys. Table tests check fixed codes and counts, so
 * a regenerated table that shifts the numbering fails here. Comparison tests check exact return
 * values, and one of them holds two forms of the same comparison against each other over many
 * pairs of words.
 */
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Code 0 is what the search returns for an unknown name. The check does not stop the test, so a
// misspelled name is reported here and the caller goes on with 0.
POS_E_Source pos(const char* name) {
    POS_E_Source code = FindPOS_E_Source(name);
    EXPECT_NE(code, 0) << name;
    return code;
}

// Lets the tests name the row they expect instead of its number. Returns 0 when no row has the
// name.
EPOSN eposnOfName(const char* name) {
    for (const auto& row : fEPOSMap)
        if (std::strcmp(row.name, name) == 0) return row.number;
    return 0;
}

}  // namespace

TEST(SourcePOS, NameTableHasTheFixedCodesAndTheGrammarsNumbering) {
    EXPECT_EQ(gSourcePOSDatabase.count, 4078);
    // The array has one entry more than the count, a null that ends it.
    EXPECT_EQ(kE_Source_POSNames[4078], nullptr);
    const std::pair<const char*, int> fixed[] = {
        {"<<BAD>>", 0}, {"ADJ", 3},   {"N", 22},           {"NP", 26},          {"PP", 30},           {"S", 42},
        {"VP", 52},     {"N1", 57},   {"VAR1", 58},        {"PRD", 913},        {"DASH", 937},        {"CRPERIOD", 939},
        {"QMARK", 942}, {"N2", 955},  {"NP_CommaList", 1454}, {"COLON", 1559},  {"SEMICOLON", 2022}, {"ETC", 2189},
        {"EXMRK", 2196}, {"N2_CommaList", 3363}, {"N1_CommaList", 4077},
    };
    for (auto [name, code] : fixed) EXPECT_EQ(FindPOS_E_Source(name), code) << name;
    // The families of the grammar's further categories, as the grammar build counts them.
    int derived = 0, markers = 0, words = 0, at = 0, transitive = 0, intransitive = 0, adjective = 0;
    // The second character is read only if the first is a digit, so a name that ends right after
    // its prefix is not read past its NUL. The casts are needed because isdigit is undefined for
    // negative char values.
    auto twoDigits = [](const char* s) { return std::isdigit(static_cast<unsigned char>(s[0])) && std::isdigit(static_cast<unsigned char>(s[1])); };
    // The families cannot overlap, since their prefixes exclude one another; a name outside them
    // is counted nowhere.
    for (int c = 58; c < 4078; ++c) {
        const char* name = kE_Source_POSNames[c];
        derived += std::strncmp(name, "K-", 2) == 0;
        markers += name[0] == '5';
        words += name[0] == 'Z';
        at += name[0] == '@';
        transitive += std::strncmp(name, "VT", 2) == 0 && twoDigits(name + 2);
        intransitive += std::strncmp(name, "VI", 2) == 0 && twoDigits(name + 2);
        adjective += std::strncmp(name, "ADJ", 3) == 0 && twoDigits(name + 3);
    }
    EXPECT_EQ(derived, 1761);
    EXPECT_EQ(markers, 353);
    EXPECT_EQ(words, 53);
    EXPECT_EQ(at, 7);
    EXPECT_EQ(transitive, 113);
    EXPECT_EQ(intransitive, 43);
    EXPECT_EQ(adjective, 27);
}

// The generated hash slots answer every name of the three name tables as a search from code 0
// does (a repeated name its first code), and 0 for a name not there.
TEST(NameIndex, AnswersAsTheTablesOwnSearch) {
    // The three finders return different types, so each is wrapped in a lambda that converts its
    // code to unsigned and can be held as a plain function pointer.
    const struct {
        const NameTable& table;
        unsigned (*find)(const char*);
    } tables[] = {
        {gSourcePOSDatabase, [](const char* n) { return unsigned(FindPOS_E_Source(n)); }},
        {gSemanticAtomDatabase_E_Source, [](const char* n) { return unsigned(FindSemanticAtom(n)); }},
        {gTargetPOSDatabase, [](const char* n) { return unsigned(FindPOS_J_Target(n)); }},
    };
    for (const auto& t : tables) {
        for (int code = 0; code < t.table.count; ++code) {
            const char* name = t.table.names[code];
            ASSERT_EQ(t.find(name), unsigned(t.table.Find(name))) << name;
        }
        // Near misses matter most here: a trailing space or a lower-case letter must not be taken
        // for "N".
        for (const char* absent : {"", "no such name", "N ", "n"}) EXPECT_EQ(t.find(absent), unsigned(t.table.Find(absent))) << absent;
    }
    EXPECT_EQ(FindPOS_E_Source("no such name"), 0);
}

TEST(SourcePOS, PrintsItsNameAndFailsTheStreamBeyondTheTable) {
    std::ostringstream out;
    out << POS_E_Source(22) << ' ' << POS_E_Source(4077);
    EXPECT_EQ(out.str(), "N N1_CommaList");
    EXPECT_TRUE(out.good());
    // 4078 is one past the last code. The stream goes bad and nothing is appended, so the text
    // before it stays as it was.
    out << POS_E_Source(4078);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(out.str(), "N N1_CommaList");
}

TEST(EPOSN, NumbersFollowTheNameOrderWithTwoLateComers) {
    int withoutFinePOS = 0;
    for (int i = 0; i < kNumEPOSNRows; ++i) {
        if (i > 0) {
            // Strictly increasing, so the rows are sorted by name and no name occurs twice.
            EXPECT_LT(std::strcmp(fEPOSMap[i - 1].name, fEPOSMap[i].name), 0);
        }
        withoutFinePOS += FindPOS_E_Source(fEPOSMap[i].name) == 0;
    }
    // These rows have a name that is no source POS, so they cannot be mapped back to one.
    EXPECT_EQ(withoutFinePOS, 76);

    EXPECT_EQ(POS_E_SourceToEPOSN(pos("ABOUT")), 2);
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("ADJ")), 3);
    // The two late comers: their numbers, 610 and 611, do not follow from their place in the
    // alphabet.
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("VT01e")), 610);
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("CONJas")), 611);
    // Several POS may share one number: an adjunct counts as an adverb, and variants such as
    // CONJafter fall under their plain class. VAR1 and code 0 belong to no row.
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("ADJUNCT")), eposnOfName("ADV"));
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("TITLEHuman")), eposnOfName("N"));
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("CONJafter")), eposnOfName("CONJ"));
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("SIZEpl")), eposnOfName("N"));
    EXPECT_EQ(POS_E_SourceToEPOSN(pos("VAR1")), kNoEPOSN);
    EXPECT_EQ(POS_E_SourceToEPOSN(POS_E_Source(0)), kNoEPOSN);
}

TEST(EPOSN, BackToTheFinePOS) {
    EXPECT_EQ(EPOSNToPOS_E_Source(2), pos("ABOUT"));
    EXPECT_EQ(EPOSNToPOS_E_Source(610), pos("VT01e"));
    // "years" has a row but no fine POS, and 5000 is beyond the rows; both give 0 instead of
    // failing.
    EXPECT_EQ(EPOSNToPOS_E_Source(eposnOfName("years")), 0);
    EXPECT_EQ(EPOSNToPOS_E_Source(5000), 0);
}

TEST(CatMatch, ListsAndNamePatterns) {
    POS_E_Source adj07x = pos("ADJ07");
    EXPECT_TRUE(CatMatch(15, adj07x, false, false));  // listed by name only: ADJ + two digits
    // The same POS under another category shows that the match comes from category 15 and not from
    // the name alone.
    EXPECT_FALSE(CatMatch(20, adj07x, false, false));
    EXPECT_TRUE(CatMatch(12, pos("N"), false, false));  // listed twice
    EXPECT_TRUE(CatMatch(14, pos("VT16b"), false, false));
    EXPECT_TRUE(CatMatch(37, pos("AUXCAN"), false, false));
    EXPECT_TRUE(CatMatch(38, pos("CONJthat"), false, false));
    EXPECT_FALSE(CatMatch(38, pos("ADJ"), false, false));
    EXPECT_TRUE(CatMatch(15, pos("K-ADJ"), false, false));
    // 15000 lies far beyond the 4078 source codes, so no category, by list or by pattern, may
    // accept it.
    for (int category = 0; category < 42; ++category) EXPECT_FALSE(CatMatch(category, 15000, false, false));
    // The shipped lists carry no flags: asking for flagged entries finds none.
    EXPECT_TRUE(CatMatch(22, pos("N2"), true, false));
    EXPECT_FALSE(CatMatch(22, pos("N2"), true, true));
}

TEST(CatMatch, ListsAreSortedAndCounted) {
    for (int category = 0; category < 42; ++category) {
        // The low 16 bits hold the length of the list. Equal neighbours are allowed below because
        // a code may be listed twice, as N is in category 12. Lists of length 0 or 1 need no
        // comparison.
        unsigned n = kNumCats[category] & 0xFFFF;
        for (unsigned i = 1; i < n; ++i) EXPECT_LE(kCatLists[category][i - 1].code, kCatLists[category][i].code);
    }
    EXPECT_EQ(kNumCats[12], 142u);
    EXPECT_EQ(kNumCats[4], 44u);
    EXPECT_EQ(kNumCats[11], 0u);
}

// A result of -1 means no gross class. ADJUNCT shows that beginning with ADJ is not enough to be
// an adjective, HOW2ADJ that an adjective need not begin with it.
TEST(FindGrossEPOS, ClassesByListAndPrefix) {
    const std::pair<const char*, int> cases[] = {
        {"ADJUNCT", -1}, {"ADVP", 32}, {"VT16b", 28}, {"HOW2ADJ", 29}, {"N", 27},  {"VP", 28},    {"AUX", 30},
        {"PP", 31},      {"PREP", 33}, {"CONJthat", 34}, {"INTERJ", 35}, {"ADJ07", 29}, {"VAR1", -1},
    };
    for (auto [name, gross] : cases) EXPECT_EQ(FindGrossEPOS(pos(name)), gross) << name;
}

TEST(KeyOrder, LettersWithoutCaseDoubleBytesExactly) {
    auto cmp = [](const std::string& a, const std::string& b) {
        return StringCompare_E_Source(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    };
    EXPECT_EQ(cmp("Apple", "apple"), 0);
    EXPECT_LT(cmp("apple", "applet"), 0);
    // When one text is the beginning of the other, the longer one sorts after it and the result is
    // 1, not a difference of characters.
    EXPECT_EQ(cmp("applet", "apple"), 1);
    EXPECT_LT(cmp("apple", "banana"), 0);
    // Same lead byte, second bytes 'A' and 'a': raw difference, no folding.
    EXPECT_EQ(cmp("\x83" "A", "\x83" "a"), 'A' - 'a');
    // The literals are split after \x83 because a hexadecimal escape takes in every hex digit that
    // follows, and both 'a' and 'A' are hex digits.
    EXPECT_EQ(cmp("\x83" "a", "\x83" "A"), 'a' - 'A');

    EXPECT_EQ(StringCompare_E_Source("Apple", "apple", 5), 0);
    EXPECT_EQ(StringCompare_E_Source("apple", "applesauce", 5), 0);
    // With a length limit the comparison runs into the NUL of "app" while the other text has 'l',
    // hence 0 - 'l'. In the line before, the limit of 5 ends the comparison before "sauce" can
    // count.
    EXPECT_EQ(StringCompare_E_Source("app", "apple", 6), -'l');
    EXPECT_LT(StringCompare_E_Source("abc", "abd", 3), 0);
}

// The stored-text form skips runs of equal plain bytes several at a time: it must answer what
// the begin-end form answers for the text as far as its NUL or its limit, the difference
// included, wherever the first case difference, double-byte character or end falls.
TEST(KeyOrder, StoredTextAnswersAsTheBeginEndForm) {
    // The words put the first difference in the first, a middle and the last position, and place
    // double-byte characters and ends before, on and after the eighth byte.
    const std::string words[] = {"", "a", "hyperten", "hypertension", "Hypertension", "hypertensioN", "HYPERTENSION",
                                 "hypertension crisis", "hypertensive", "hypertens\x83" "A", "hypertens\x83" "a",
                                 "hyperte\x83" "Ax", "hyperte\x83" "ax", "\x82\x60\x82\x61\x82\x62\x82\x63z",
                                 "\x82\x60\x82\x61\x82\x62\x82\x63Z", "abcdefgh\x7f", "abcdefgh~", "abcdefghabcdefgh",
                                 "abcdefghabcdefgH"};
    for (const std::string& stored : words) {
        // Some limits cut a word inside a double-byte character: with 8, "hyperte" followed by
        // \x83 ends on the lone lead byte, and both forms must still agree.
        for (std::size_t textMax : {std::size_t(0), std::size_t(5), std::size_t(8), std::size_t(12), std::size_t(64)}) {
            // The file's bytes go on after the text: a NUL, then anything.
            std::string bytes = stored + std::string(1, '\0') + "trailing bytes that are never part of the text";
            // Lengthened where needed so that the buffer holds at least textMax bytes and reading
            // up to the limit stays inside it.
            bytes.resize(std::max<std::size_t>(bytes.size(), textMax), 'q');
            // The part that counts ends at the NUL or at the limit, whichever comes first:
            // "hypertension" within 8 is "hyperten".
            const std::string text = stored.substr(0, std::min(stored.size(), textMax));
            for (const std::string& key : words) {
                EXPECT_EQ(StringCompareText_E_Source(bytes.data(), textMax, key),
                          StringCompare_E_Source(text.data(), text.data() + text.size(), key.data(), key.data() + key.size()))
                    << stored << " / " << key << " within " << textMax;
            }
        }
    }
}

// The match works in one direction: capitals in the text may meet small letters in the key, but
// not the reverse. Capitals followed by a small s are read as the plural of an acronym and
// refused, as with "CDs" and "NASAs"; the six capitals of "ABCDEFs" are too many for that rule.
// Double-byte characters must be equal byte for byte.
TEST(LookupMatcher, UpperCaseTextMayMeetLowerCaseKey) {
    struct Case {
        const char* text;
        const char* key;
        bool match;
    } cases[] = {
        {"Paris", "paris", true}, {"paris", "Paris", false}, {"CDs", "cds", false}, {"NASAs", "nasas", false},
        {"CDS", "cds", true},     {"cd", "cds", false},      {"paris", "paris", true}, {"ABCDEFs", "abcdefs", true},
        {"\x83" "A", "\x83" "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Linguistics_E_Source_LookupStringMatcher(c.text, c.key), c.match) << c.text;
    EXPECT_TRUE(Linguistics_E_Source_LookupStringMatcher(std::string("Paris"), std::string("paris")));
}

TEST(LookupMatcher, TracesOnlyWhenAsked) {
    std::ostringstream trace;
    dictlookdump = &trace;
    Linguistics_E_Source_LookupStringMatcher("Paris", "paris");
    Linguistics_E_Source_LookupStringMatcher("CDs", "cds");
    // The global must be cleared before the local stream goes away, or later lookups would write
    // through a dangling pointer.
    dictlookdump = nullptr;
    EXPECT_EQ(trace.str(), "      Accepting cap mismatch from |Paris| to dictionary |paris|\n"
                           "REJECTING lookup due to XXXXs acronym parse\n");
}

// Both sides are cut at their first word, then compared whole and with case, so neither "the" nor
// "thee" passes as the beginning of the other.
TEST(WordMatch, FirstWordAgainstKey) {
    EXPECT_TRUE(WordMatch("The cat", "the"));
    EXPECT_TRUE(WordMatch("the", "the cat"));
    EXPECT_FALSE(WordMatch("the", "thee"));
    EXPECT_FALSE(WordMatch("thee", "the"));
    EXPECT_FALSE(WordMatch("the", "The"));
}

// "thee" and "th" show that neither a longer nor a shorter word is taken for "the". The
// wide-character form must also answer no for a character outside the Latin letters.
TEST(CommonGrammaticalWord, WholeWordsAnyCase) {
    EXPECT_TRUE(CommonGrammaticalWord("The"));
    EXPECT_TRUE(CommonGrammaticalWord("oughtn"));
    EXPECT_FALSE(CommonGrammaticalWord("thee"));
    EXPECT_FALSE(CommonGrammaticalWord("th"));
    EXPECT_TRUE(CommonGrammaticalWord(std::wstring(L"WHETHER")));
    EXPECT_FALSE(CommonGrammaticalWord(std::wstring(L"\u65e5")));
}
