// A chart over the installed sample dictionaries, looked up together through a composite
// dictionary as the translator does.
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/linguistics/RewritingDictionary_EX.h"

#include <algorithm>
#include <cstring>

namespace {

DomainID domainNamed(const char* name) {
    for (DomainID d = 0; d < kNumDomainNames; ++d)
        if (std::strcmp(kDomainNames[d], name) == 0) return d;
    return -1;
}

}  // namespace

TEST(SampleDictionaryChart, ThePatientTookAnAspirinTablet) {
    SampleDictionaries samples;
    Sentence sentence(samples.options);
    auto words = makeWords("The patient took an aspirin tablet .");
    loadWords(sentence, words);
    std::vector<std::string> missing;
    EXPECT_EQ(CBeforeParse(
                  &sentence,
                  [](const char* word, std::uint16_t, int* list) {
                      reinterpret_cast<std::vector<std::string>*>(list)->push_back(word);
                  },
                  reinterpret_cast<int*>(&missing), false, samples.lookup),
              0);
    // Every word, the period too, is in one of the dictionaries.
    EXPECT_TRUE(missing.empty());

    auto categories = [&](std::size_t row, std::size_t last) {
        std::vector<std::string> names;
        const PCHART_CELL& cell = sentence.Cell(row, last);
        for (std::uint16_t k = 0; k < cell.count; ++k)
            names.push_back(POS_E_SourceName(sentence.fFinePOSTable.at(cell.entries[k].finePOSIndex).GetFinePOS()));
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(categories(0, 0), std::vector<std::string>{"ART"});
    EXPECT_EQ(categories(0, 1), std::vector<std::string>{"N"});
    // "took" of the system dictionary (取る) and of the medical one (服用する).
    EXPECT_EQ(categories(0, 2), (std::vector<std::string>{"VT01", "VT01"}));
    EXPECT_EQ(categories(0, 3), std::vector<std::string>{"ART"});
    EXPECT_EQ(categories(0, 4), std::vector<std::string>{"N"});
    // "tablet" of the system dictionary (タブレット) and of the medical one (錠剤).
    EXPECT_EQ(categories(0, 5), (std::vector<std::string>{"N", "N"}));
    EXPECT_EQ(categories(1, 5), std::vector<std::string>{"N"});
    EXPECT_EQ(cellTranslations(sentence, 1, 5).size(), 1u);
    EXPECT_EQ(sentence.fFinePOSTable.at(sentence.Cell(1, 5).entries[0].finePOSIndex).GetOwningEntry().GetDictionary().GetID(),
              samples.medical.GetID());

    EXPECT_TRUE(sentence.Cell(0, 0).flags & kCellUpperInitial);
    EXPECT_TRUE(sentence.Cell(0, 0).flags & kCellLowerCaseMatch);
    EXPECT_TRUE(sentence.Cell(0, 4).flags & kCellDominated);
    EXPECT_TRUE(sentence.Cell(0, 5).flags & kCellDominated);
    EXPECT_FALSE(sentence.Cell(0, 2).flags & kCellDominated);

    // patient 2 + aspirin tablet 3 + aspirin 1: the medical domain is active.
    const DomainID medicalDomain = domainNamed("medical");
    ASSERT_GT(medicalDomain, 0);
    EXPECT_EQ(sentence.fActiveDomains.GetCount(medicalDomain), 6);
    EXPECT_TRUE(sentence.fActiveDomains.GetActiveDomains().Test(medicalDomain));
    EXPECT_EQ(sentence.pruneLength, 18);
}

// Spans with more blanks than any headword of the composite's members are not looked up: the
// composite knows its members' longest headword, or that a member cannot say; the longest phrases
// are still found, and a span just longer finds nothing.
TEST(SampleDictionaryChart, SpansReachTheLongestHeadword) {
    SampleDictionaries samples;
    const int system = samples.system.GetRep()->LongestKeyBlanks();
    const int medical = samples.medical.GetRep()->LongestKeyBlanks();
    ASSERT_GE(medical, 4);  // "per kilogram of body weight"
    EXPECT_EQ(samples.lookup.GetRep()->LongestFindingKeyBlanks(), std::max(system, medical));
    const Dictionary_EX rewriting = mkRewritingCompositeDictionary(samples.dictionaries());
    EXPECT_EQ(rewriting.GetRep()->LongestFindingKeyBlanks(), std::max(system, medical));
    Dictionary_EX_Temporary temporary;
    const Dictionary_EX withTemporary{new CompositeDictionaryRep_EX({samples.system, temporary})};
    EXPECT_EQ(withTemporary.GetRep()->LongestFindingKeyBlanks(), -1);

    for (const Dictionary_EX* lookup : std::vector<const Dictionary_EX*>{&samples.lookup, &rewriting}) {
        Sentence sentence(samples.options);
        auto words = makeWords("Give 5 mg per kilogram of body weight per kilogram of body weight .");
        loadWords(sentence, words);
        CBeforeParse(&sentence, nullptr, nullptr, false, *lookup);
        EXPECT_TRUE(sentence.Cell(4, 7).HasEntries()) << "per kilogram of body weight";
        EXPECT_TRUE(sentence.Cell(4, 12).HasEntries()) << "the second one";
        EXPECT_FALSE(sentence.Cell(5, 8).HasEntries());
    }
}

// A start's spans end once no headword begins with the last one looked up, in any form the
// rewrites give it: phrases whose first word is capitalized or inflected are still found.
TEST(SampleDictionaryChart, SpansGoOnWhileAHeadwordMayBeginWithThem) {
    SampleDictionaries samples;
    const Dictionary_EX rewriting = mkRewritingCompositeDictionary(samples.dictionaries());
    struct Case {
        const char* text;
        std::size_t row, last;  // the cell of the phrase: its words less one, and its last word
    };
    const Case cases[] = {
        {"As soon as the nurse came , she had to go .", 2, 2},
        {"As soon as the nurse came , she had to go .", 1, 9},
        {"The nurse has to check the dose per kilogram of body weight .", 1, 3},
        {"The nurse has to check the dose per kilogram of body weight .", 4, 11},
    };
    for (const Case& c : cases) {
        Sentence sentence(samples.options);
        auto words = makeWords(c.text);
        loadWords(sentence, words);
        CBeforeParse(&sentence, nullptr, nullptr, false, rewriting);
        EXPECT_TRUE(sentence.Cell(c.row, c.last).HasEntries()) << c.text << " " << c.row << "," << c.last;
    }
}

// Parsing over the sample grammar and the installed sample dictionaries, as the translator does.
TEST(SampleDictionaryChart, SentencesParseIntoGraphs) {
    SampleDictionaries samples;
    auto parse = [&](const char* text, std::uint16_t savedParses, Sentence* sentence) {
        sentence->SetMaxSavedParses(savedParses);
        return parseWords(*sentence, makeWords(text), samples.lookup);
    };
    {
        Sentence sentence;
        EXPECT_EQ(parse("The nurse gives the patient a tablet .", 1, &sentence), Parser::kParsed);
        ASSERT_NE(sentence.fGraphRoots, nullptr);
        EXPECT_STREQ(POS_E_SourceName(sentence.fGraphRoots->view.category), "S");
        for (const ALLP_TOP* root = sentence.fGraphRoots->next; root; root = root->next)
            EXPECT_LE(root->firstSource->score, sentence.fGraphRoots->firstSource->score);
    }
    {
        Sentence sentence;
        EXPECT_EQ(parse("I saw the man with the telescope .", 20, &sentence), Parser::kParsed);
        EXPECT_GE(sentence.fDerivations, 2.0f);
    }
    {
        Sentence sentence;
        EXPECT_EQ(parse("nurse the the gives .", 1, &sentence), Parser::kPartialParse);
        EXPECT_EQ(sentence.fPartialGraph, 1);
        ASSERT_NE(sentence.fGraphRoots, nullptr);
        EXPECT_STREQ(POS_E_SourceName(sentence.fGraphRoots->view.category), "GLOMTOP");
    }
}
