/*
 * Tests the spelling rewrites that turn an English key into other forms worth looking up, and the
 * inflections built without a dictionary. Rewrite passes each result to an Output and asks an
 * optional callback for a core speed that limits how much it tries. GetRewrites and MakeVCSubst
 * are also tested directly, for stretched letters and for letter-class patterns. Rewrite keeps
 * some results in the shared sMemoizer, so the fixture empties it before each test, and the
 * dictlookdump trace shows whether a call worked or replayed.
 */
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/Morphology_EX.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

class Collect : public E_Source_Morphology_Rewriter::Output {
public:
    // Results are kept in order of arrival, so the comparisons below check the order too.
    void PerformOutputs(const char* rewritten) override { fRewrites.emplace_back(rewritten); }
    std::vector<std::string> fRewrites;
};

class Speed : public MaybeAnyLongerCallback {
public:
    explicit Speed(int speed) : fSpeed(speed) {}
    // Returning the same object keeps the speed constant however many results are found.
    MaybeAnyLongerCallback& FoundOne() override { return *this; }
    int GetCoreSpeed() const override { return fSpeed; }
    int fSpeed;
};

std::vector<std::string> rewrites(const char* key, MaybeAnyLongerCallback* callback = nullptr) {
    Collect out;
    E_Source_Morphology_Rewriter::Rewrite(key, out, callback);
    return out.fRewrites;
}

class Morphology : public ::testing::Test {
protected:
    // The memo outlives a single test; without this, an earlier test could turn a traced rewrite
    // into a silent replay.
    void SetUp() override { sMemoizer.Forget(); }
    // The stream is local to the test that set it, so the global pointer must not keep pointing at
    // it afterwards.
    void TearDown() override { dictlookdump = nullptr; }
};

using Strings = std::vector<std::string>;

TEST_F(Morphology, InflectedAndBritishFormsRewriteToTheirStems) {
    // A letter stretched to three or more is tried once and twice: "soooo" gives so and soo. Two
    // stretched runs combine, with the later one varying faster, so "Helllooo" gives four forms.
    // An empty list means that no rule applied.
    struct Case {
        const char* key;
        Strings expected;
    } cases[] = {
        {"colour", {"color"}},
        {"anaemia", {"anemia"}},
        {"organise", {"organize"}},
        {"organising", {"organizing"}},
        {"travelling", {"traveling"}},
        {"traveling", {"travelling"}},
        {"labelled", {"labeled"}},
        {"hippopotami", {"hippopotamuses"}},
        {"cacti", {}},
        {"catalogue", {"catalog"}},
        {"centre", {"center"}},
        {"theatres", {"theaters"}},
        {"chateaux", {"chateaus"}},
        {"fourth", {}},
        {"soooo", {"so", "soo"}},
        {"Helllooo", {"Helo", "Heloo", "Hello", "Helloo"}},
        {"hiiii", {}},
        {"HELLLO", {}},
        {"hel1llo", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rewrites(c.key), c.expected) << c.key;
}

TEST_F(Morphology, TheCoreSpeedLimitsTheWork) {
    // A higher number means less work: 80 suppresses even the single word, 50 allows it but not
    // the phrase, and 29 allows both. The exact limits between these values are not tested.
    Speed fast(80), medium(50), slow(29);
    EXPECT_TRUE(rewrites("colour", &fast).empty());
    EXPECT_EQ(rewrites("colour", &medium), Strings{"color"});
    EXPECT_TRUE(rewrites("in spite of colour", &medium).empty());
    EXPECT_EQ(rewrites("in spite of colour", &slow), Strings{"in spite of color"});
}

TEST_F(Morphology, AWordWithOneRewriteIsReplayedFromTheMemo) {
    std::ostringstream trace;
    dictlookdump = &trace;
    EXPECT_EQ(rewrites("colour"), Strings{"color"});
    EXPECT_EQ(trace.str(), "   Rewriting (word-internal) |colour| to |color|\n");
    // Emptying the trace is what makes the replay visible: the same result with nothing traced
    // must have come from the memo.
    trace.str("");
    EXPECT_EQ(rewrites("colour"), Strings{"color"});
    EXPECT_EQ(trace.str(), "");

    // Several rewrites are not kept, nor is a key of 25 bytes or more.
    rewrites("soooo");
    trace.str("");
    EXPECT_EQ(rewrites("soooo"), (Strings{"so", "soo"}));
    EXPECT_NE(trace.str(), "");
    const char* longKey = "thecolourofthesealongword";  // 25 bytes
    rewrites(longKey);
    trace.str("");
    EXPECT_EQ(rewrites(longKey), Strings{"thecolorofthesealongword"});
    EXPECT_NE(trace.str(), "");
}

TEST_F(Morphology, RepeatedLettersBeyondThirtyTwoRunsGiveNothing) {
    std::string many;
    for (int i = 0; i < 16; ++i) many += "ab";
    std::array<std::string, kMaxRepeatedLetterRewrites> out;
    // Starting from -1 shows that the 0 below was written by the call and not left over.
    int count = -1;
    GetRewrites(out, &count, (many + "ooo").c_str());
    EXPECT_EQ(count, 0);
    // The sixteen "ab" make 32 runs, and "ooo" adds a 33rd, which is too many. Cutting one pair
    // leaves 31 runs, and the stretched o gives its two variants again.
    GetRewrites(out, &count, (many.substr(2) + "ooo").c_str());
    EXPECT_EQ(count, 2);
    GetRewrites(out, &count, "Aaaa");
    EXPECT_EQ(count, 0);

    // Thirty-two doubled runs: the variant counts must not wrap round to a small number.
    std::string doubled;
    // The letters alternate, so these are 31 separate runs of two, and "ooo" is the 32nd. At two
    // choices per run that makes 2^32 variants, which is 0 in a 32-bit count.
    for (int i = 0; i < 31; ++i) doubled += i % 2 ? "bb" : "cc";
    GetRewrites(out, &count, (doubled + "ooo").c_str());
    EXPECT_EQ(count, 0);
}

TEST(MakeVCSubst, MatchesByLetterClassAndCapture) {
    // V and C in a pattern match a vowel or consonant and carry it into the replacement; minimum
    // counts the letters before the match. For "travelling", Vlling matches "elling" after the
    // four letters "trav", and V brings back the e, giving "traveling".
    struct Case {
        const char *word, *replacement, *pattern;
        unsigned minimum;
        const char* expected;  // null: no match
    } cases[] = {
        {"travelling", "Vling", "Vlling", 2, "traveling"},
        {"hippopotami", "Cuses", "Ci", 6, "hippopotamuses"},
        {"cacti", "Cuses", "Ci", 6, nullptr},          // stem of 3 below the minimum
        {"ai", "Cuses", "Ci", 0, nullptr},              // a vowel where a consonant stands
        {"TRAVELLING", "Vling", "Vlling", 2, "TRAVEling"},  // replacement letters stay as written
        {"xbobac", "Cab", "CoDaC", 0, nullptr},         // the second C must repeat the first
        {"xbobab", "WD", "CoDaC", 0, "xbo"},
        {"xboba", "WD", "DWDW", 0, "xbo"},              // D and W copy the word's letter at their offset
        {"boxes", "ces", "xes", 3, nullptr},
    };
    for (const Case& c : cases) {
        char out[91];
        bool matched = MakeVCSubst(out, sizeof out, c.word, c.replacement, c.pattern, c.minimum);
        EXPECT_EQ(matched, c.expected != nullptr) << c.word << " " << c.pattern;
        if (matched && c.expected) {
            EXPECT_STREQ(out, c.expected) << c.word;
        }
    }
    // "traveling" needs ten bytes with its terminator, so nine must give a refusal, not a
    // shortened word.
    char small[9];
    EXPECT_FALSE(MakeVCSubst(small, sizeof small, "travelling", "Vling", "Vlling", 2));
}

TEST(InflectionWithoutDictionary, SimpleEnglishEndings) {
    // The number selects the form: 7 is the ing form, 3 the plural, 5 and 8 the past, 6 the verb's
    // s form, 23 and 24 the comparative and superlative; 40 returns the word as it is. A y changes
    // after a consonant but not after a vowel, as in "cities" and "days". In "look up" the ing
    // goes on the first word and the plural s on the last.
    struct Case {
        const char* word;
        int pos;
        const char* expected;
    } cases[] = {
        {"make", 7, "making"},  {"see", 7, "seeing"}, {"go", 7, "going"},   {"box", 3, "boxes"},
        {"day", 3, "days"},     {"city", 3, "cities"}, {"wish", 6, "wishes"}, {"a", 3, "as"},
        {"hope", 5, "hoped"},   {"carry", 8, "carried"}, {"play", 5, "played"}, {"big", 23, "more big"},
        {"big", 24, "most big"}, {"cat  ", 3, "cats"}, {"cat", 40, "cat"},
        {"look up", 7, "looking up"}, {"look up", 3, "look ups"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateInflectionWithoutDictionary(c.word, static_cast<GrossPOS_E_Source>(c.pos)), c.expected)
            << c.word << " " << c.pos;
    EXPECT_EQ(CreateInflectionWithoutDictionary_LAST_WORD("try", static_cast<GrossPOS_E_Source>(5)), "tried");
}

}  // namespace
