// Answers for the texts of chart spans kept from sentence to sentence: a chart built from kept
// answers is the chart a fresh search builds, and only answers that the dictionaries gave whole
// are kept.
#include "engine/parser/SpanLookupCache.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/linguistics/RewritingDictionary_EX.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything chart building put into the sentence from its look-ups: per cell, each entry's
// category, dictionary, headword and p-value; per word, its flags.
std::string chartOf(const char* text, const std::vector<Dictionary_EX>& dictionaries, const SentenceUserOptions& options,
                    SpanLookupCache* cache) {
    Sentence sentence(options);
    if (cache) {
        cache->Prepare(dictionaries);
        sentence.fSpanLookups = cache;
    }
    loadWords(sentence, makeWords(text));
    // Each sentence over a composite of its own, as the translator makes it; its rewritten
    // entries live as long as it does.
    const Dictionary_EX composite = mkRewritingCompositeDictionary(dictionaries);
    CBeforeParse(&sentence, nullptr, nullptr, false, composite);
    std::ostringstream out;
    const std::size_t n = sentence.fNumWords;
    for (std::size_t row = 0; row < n; ++row)
        for (std::size_t last = row; last < n; ++last) {
            const PCHART_CELL& cell = sentence.Cell(row, last);
            if (!cell.HasEntries()) continue;
            out << row << ',' << last << ':';
            for (std::uint16_t k = 0; k < cell.count; ++k) {
                const FinePOS_EX& finePOS = sentence.fFinePOSTable.at(cell.entries[k].finePOSIndex);
                out << ' ' << POS_E_SourceName(finePOS.GetFinePOS()) << '/'
                    << finePOS.GetOwningEntry().GetDictionary().GetID() << '/' << finePOS.GetOwningEntry().GetSrcText()
                    << '/' << finePOS.GetPValue();
            }
            out << " flags " << cell.flags << '\n';
        }
    for (std::size_t w = 0; w < n; ++w) out << "word " << w << ' ' << sentence.fWords[w].flags << '\n';
    return out.str();
}

const char* const kSentences[] = {
    "The patient took an aspirin tablet .",
    "The nurse has to check the dose per kilogram of body weight .",
    "Patients took two tablets , and the nurses checked the doses .",
    "As soon as the nurse came , she had to go .",
    "The patient took an aspirin tablet .",
    "Nurses check doses .",
    "The nurse rechecked the aspirins and will re-check the aspirins .",
    "Nurses re-check aspirins .",
};

}  // namespace

// Sentences charted one after another over one cache, twice over, give the charts of fresh
// searches: words, phrases, inflected and capitalized forms, comma spans alike.
TEST(SpanLookupCache, ChartsFromKeptAnswersAreThoseOfFreshSearches) {
    SampleDictionaries samples;
    SpanLookupCache cache;
    for (int round = 0; round < 2; ++round)
        for (const char* text : kSentences)
            EXPECT_EQ(chartOf(text, samples.dictionaries(), samples.options, &cache),
                      chartOf(text, samples.dictionaries(), samples.options, nullptr))
                << text << " (round " << round << ")";
    ASSERT_TRUE(cache.Active());
    const int speed = Sentence(samples.options).fSpeedLevel;
    // Words found as written or by their case are kept; forms whose entries a rewriting level
    // made are not: those entries belong to their sentence's view.
    EXPECT_NE(cache.Find("patient", speed), nullptr);
    EXPECT_NE(cache.Find("per kilogram of body weight", speed), nullptr);
    EXPECT_NE(cache.Find("tablets", speed), nullptr);
    EXPECT_NE(cache.Find("Patients", speed), nullptr);
    EXPECT_EQ(cache.Find("rechecked", speed), nullptr);
    EXPECT_EQ(cache.Find("re-check", speed), nullptr);
    // Nor is an answer whose search wrote into the view on the way, though it gave only the
    // dictionary's own entry: the next search of the sentence may find what it wrote.
    EXPECT_EQ(cache.Find("aspirins", speed), nullptr);
    // Another speed level is another key: the levels search less at high ones.
    EXPECT_EQ(cache.Find("patient", speed + 1), nullptr);
}

// The cache answers only over compiled dictionaries, and forgets what it kept over others.
TEST(SpanLookupCache, KeepsAnswersOnlyOverTheSameCompiledDictionaries) {
    SampleDictionaries samples;
    SpanLookupCache cache;
    EXPECT_FALSE(cache.Active());
    cache.Prepare(samples.dictionaries());
    ASSERT_TRUE(cache.Active());
    cache.Keep("nurse", 10, {});
    EXPECT_NE(cache.Find("nurse", 10), nullptr);

    // A dictionary that can change under the cache turns it off.
    Dictionary_EX_Temporary changing = makeDictionary(10000);
    cache.Prepare({samples.system, samples.medical, changing});
    EXPECT_FALSE(cache.Active());
    EXPECT_EQ(cache.Find("nurse", 10), nullptr);
    cache.Keep("nurse", 10, {});
    EXPECT_EQ(cache.Find("nurse", 10), nullptr);

    // Back over the compiled ones: nothing kept from before.
    cache.Prepare(samples.dictionaries());
    EXPECT_TRUE(cache.Active());
    EXPECT_EQ(cache.Find("nurse", 10), nullptr);
    cache.Keep("nurse", 10, {});
    cache.Prepare({samples.medical});
    cache.Prepare(samples.dictionaries());
    EXPECT_EQ(cache.Find("nurse", 10), nullptr);

    cache.Keep("nurse", 10, {});
    cache.Clear();
    EXPECT_FALSE(cache.Active());
    cache.Prepare(samples.dictionaries());
    EXPECT_EQ(cache.Find("nurse", 10), nullptr);
}

// Memory stays bounded: a full generation becomes the older one; answers asked for move up
// with it, the others go at the next turn.
TEST(SpanLookupCache, KeepsTwoGenerationsOfAnswers) {
    SampleDictionaries samples;
    SpanLookupCache cache;
    cache.Prepare(samples.dictionaries());
    const std::size_t n = SpanLookupCache::kKeysPerGeneration;
    SpanLookupCache::Answer found;
    found.foundLonger = true;
    cache.Keep("asked", 10, found);
    cache.Keep("unasked", 10, {});
    for (std::size_t k = 2; k < n; ++k) cache.Keep("w" + std::to_string(k), 10, {});
    // The generation is full: the next key turns it.
    cache.Keep("turn one", 10, {});
    const SpanLookupCache::Answer* asked = cache.Find("asked", 10);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->foundLonger);
    for (std::size_t k = 0; k < n; ++k) cache.Keep("v" + std::to_string(k), 10, {});
    EXPECT_NE(cache.Find("asked", 10), nullptr);
    EXPECT_EQ(cache.Find("unasked", 10), nullptr);
}
