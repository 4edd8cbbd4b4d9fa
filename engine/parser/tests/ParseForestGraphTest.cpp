// The parse-forest graph: built from the chart the parser wrote, scored by the experts, pruned
// in best-only mode, covered by phrases when no sentence is found, and released with the sentence.
#include "engine/parser/ChartParser.h"
#include "engine/parser/ChartToGraph.h"
#include "engine/parser/CommaPenaltyInfo.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/tests/ChartTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace {

struct Lexicon {
    Dictionary_EX_Temporary dictionary = makeDictionary(7);

    Lexicon() {
        word("the", "ART", "+M");
        word("a", "ART", "-S");
        for (const char* noun : {"nurse", "patient", "tablet", "man", "telescope", "doctor", "ward"}) word(noun, "N", "S3");
        word("tablets", "N", "P3");
        word("I", "PRN", "S1N");
        word("gives", "VT02", "R3S");
        word("saw", "VT01", "P0M");
        word("sees", "VT01", "R3S");
        word("see", "VT01", "R0P");
        word("with", "PREP", "");
        word("in", "PREP", "");
        word("and", "AND", "");
        word(".", "CRPERIOD", "");
        word(",", "CMA", "");
    }
    FinePOS_EX word(const std::string& headword, const char* category, const char* features) {
        return addFeaturedWord(dictionary, headword, category, features);
    }
};

Lexicon& lexicon() {
    static Lexicon l;
    return l;
}

// A sentence with its chart; savedParses above 1 selects full-forest mode.
std::unique_ptr<Sentence> chart(const std::string& text, std::uint16_t savedParses = 1, std::uint16_t speed = 10,
                                const Dictionary_EX& dictionary = lexicon().dictionary) {
    return chartOver(dictionary, text, speed, savedParses);
}

// Parses and builds the graph, keeping the chart entries for inspection.
void parseAndGraph(Sentence& sentence, ChartToGraph& builder) {
    sentence.ResetClock();
    PreloadCommaPenaltyInfo(&sentence);
    Parser(&sentence).Parse();
    ExpertContext experts(sentence);
    builder.MakeAllPGraph(&experts);
}

// Every node reachable from the roots, each once.
std::vector<const ALLP_TOP*> allNodes(const Sentence& sentence) {
    std::vector<const ALLP_TOP*> nodes;
    std::set<const ALLP_TOP*> seen;
    std::function<void(const ALLP_TOP*)> visit = [&](const ALLP_TOP* node) {
        if (!node || !seen.insert(node).second) return;
        nodes.push_back(node);
        for (const ALLP_SOURCE* s = node->firstSource; s; s = s->next) {
            visit(s->first);
            visit(s->second);
        }
    };
    for (const ALLP_TOP* root = sentence.fGraphRoots; root; root = root->next) visit(root);
    return nodes;
}

int sourceCount(const ALLP_TOP* node) {
    int count = 0;
    for (const ALLP_SOURCE* s = node->firstSource; s; s = s->next) ++count;
    return count;
}

std::string categoryName(const ALLP_TOP* node) {
    const char* name = POS_E_SourceName(node->view.category);
    return name ? name : std::to_string(node->view.category);
}

// The words under a node, as the sentence's word texts.
void collectWords(const Sentence& sentence, const ALLP_TOP* node, std::vector<std::string>* words) {
    const ALLP_SOURCE* s = node->firstSource;
    if (!s || (!s->first && !s->second)) {
        for (int w = node->view.spanLast - node->view.spanLength; w <= node->view.spanLast; ++w)
            words->push_back(sentence.fWords[static_cast<std::size_t>(w)].text);
        return;
    }
    if (s->first) collectWords(sentence, s->first, words);
    if (s->second) collectWords(sentence, s->second, words);
}

bool allWalkedEntriesReleased(const Sentence& sentence) {
    for (std::size_t c = 0; c < ChartCellCount(sentence.fNumWords); ++c)
        if (sentence.fChart[c].walkedEntries) return false;
    return true;
}

}  // namespace

TEST(ParseForestGraph, DitransitiveSentenceHasAnSRootWithTheBestParseFirst) {
    for (std::uint16_t saved : {1, 20}) {
        auto s = chart("The nurse gives the patient a tablet .", saved);
        EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed) << saved;
        ASSERT_NE(s->fGraphRoots, nullptr);
        EXPECT_EQ(categoryName(s->fGraphRoots), "S");
        EXPECT_EQ(s->fPartialGraph, 0);
        EXPECT_GE(s->fDerivations, 1.0f);
        // The root spans the sentence and its first tree reads the words in order.
        std::vector<std::string> words;
        collectWords(*s, s->fGraphRoots, &words);
        EXPECT_EQ(words, (std::vector<std::string>{"The", "nurse", "gives", "the", "patient", "a", "tablet", "."}));
        // In best-only mode every node keeps one alternative and the best root comes first.
        if (saved == 1) {
            for (const ALLP_TOP* node : allNodes(*s)) EXPECT_EQ(sourceCount(node), 1);
            for (const ALLP_TOP* root = s->fGraphRoots->next; root; root = root->next)
                EXPECT_LE(root->firstSource->score, s->fGraphRoots->firstSource->score);
        }
        // The chart entries are gone; the graph stands on its own.
        EXPECT_EQ(s->Cell(7, 7).count, 0);
    }
}

TEST(ParseForestGraph, AttachmentAmbiguityGivesTwoScoredReadings) {
    auto forest = chart("I saw the man with the telescope .", 20);
    EXPECT_EQ(Parser(forest.get()).CParse(), Parser::kParsed);
    EXPECT_GE(forest->fDerivations, 2.0f);
    // Some node holds both attachments as alternatives, each with its own score.
    const ALLP_TOP* ambiguous = nullptr;
    for (const ALLP_TOP* node : allNodes(*forest))
        if (sourceCount(node) >= 2) ambiguous = node;
    ASSERT_NE(ambiguous, nullptr);
    std::set<std::int32_t> serials;
    for (const ALLP_SOURCE* s = ambiguous->firstSource; s; s = s->next) {
        EXPECT_TRUE(std::isfinite(s->score));
        serials.insert(s->serial);
    }
    EXPECT_EQ(serials.size(), static_cast<std::size_t>(sourceCount(ambiguous)));

    // Best-only mode counts the same trees but keeps one alternative with a cumulative score.
    auto best = chart("I saw the man with the telescope .", 1);
    EXPECT_EQ(Parser(best.get()).CParse(), Parser::kParsed);
    EXPECT_EQ(best->fDerivations, forest->fDerivations);
    for (const ALLP_TOP* node : allNodes(*best)) EXPECT_EQ(sourceCount(node), 1);
}

TEST(ParseForestGraph, UncoveredSentenceBecomesAPartialGraph) {
    auto s = chart("nurse the the sees tablet .", 20);
    ChartToGraph builder(*s);
    parseAndGraph(*s, builder);
    EXPECT_EQ(s->fPartialGraph, 1);
    ASSERT_NE(s->fGraphRoots, nullptr);
    EXPECT_EQ(s->fGraphRoots->next, nullptr);
    EXPECT_EQ(categoryName(s->fGraphRoots), "GLOMTOP");
    // The pieces cover the sentence; the period stands alone.
    std::uint16_t covered = 0;
    for (std::uint16_t piece : builder.Pieces()) covered = static_cast<std::uint16_t>(covered + piece);
    EXPECT_EQ(covered, s->fNumWords);
    ASSERT_GE(builder.Pieces().size(), 2u);
    EXPECT_EQ(builder.Pieces().back(), 1);
    // Every word is under exactly one piece, in order.
    std::vector<std::string> words;
    collectWords(*s, s->fGraphRoots, &words);
    EXPECT_EQ(words, (std::vector<std::string>{"nurse", "the", "the", "sees", "tablet", "."}));
    for (const ALLP_TOP* node : allNodes(*s))
        if (categoryName(node) == "GLOM" || categoryName(node) == "RAWWORDS") {
            for (const ALLP_SOURCE* source = node->firstSource; source; source = source->next)
                EXPECT_EQ(source->rule, kPartialGraphLinkRule);
        }

    // Through CParse the same sentence reports a partial result.
    auto again = chart("nurse the the sees tablet .", 20);
    EXPECT_EQ(Parser(again.get()).CParse(), Parser::kPartialParse);
    // Without the partial graph there is no parse at all.
    auto off = chart("nurse the the sees tablet .", 20);
    off->fMakePartialGraph = 0;
    EXPECT_EQ(Parser(off.get()).CParse(), Parser::kNoParse);
    EXPECT_EQ(off->fGraphRoots, nullptr);
}

TEST(ParseForestGraph, PartitionCosts) {
    // A one-word sentence is one piece; a word nothing knows is kept as raw words.
    auto one = chart("nurse");
    ChartToGraph builder(*one);
    parseAndGraph(*one, builder);
    EXPECT_EQ(builder.Pieces(), std::vector<std::uint16_t>{1});
    EXPECT_EQ(categoryName(one->fGraphRoots), "GLOMTOP");
    ASSERT_NE(one->fGraphRoots->firstSource->first, nullptr);
    EXPECT_EQ(categoryName(one->fGraphRoots->firstSource->first), "GLOM");

    auto raw = chart("zzqx");
    raw->fChart[0].ZapEntries();
    ChartToGraph rawBuilder(*raw);
    parseAndGraph(*raw, rawBuilder);
    ASSERT_NE(raw->fGraphRoots, nullptr);
    EXPECT_EQ(categoryName(raw->fGraphRoots->firstSource->first), "RAWWORDS");
    EXPECT_TRUE(raw->fGraphRoots->firstSource->first->view.flags & kViewRawWords);

    // A cell without entries costs 20 a word, one with a real category 10, an "S" 1.
    auto s = chart("with with . nurse sees the tablet .");
    Parser(s.get()).Parse();
    ChartToGraph costs(*s);
    EXPECT_EQ(costs.ComputeBestPartition(3, 8), 1);
    EXPECT_EQ(s->Cell(4, 7).partitionLength, 5);
    EXPECT_EQ(costs.ComputeBestPartition(0, 1), 10);  // a preposition
    EXPECT_EQ(costs.ComputeBestPartition(0, 2), 30);  // two prepositions, no phrase over them
    EXPECT_EQ(s->Cell(1, 1).partitionLength, 1);
}

TEST(ParseForestGraph, CParseResultCodes) {
    // Quick translation: dictionary entries only, always a partial result.
    auto quick = std::make_unique<Sentence>();
    quick->SetPreparsedWords(makeWords("The nurse sees the tablet ."), {}, {}, 1);
    CBeforeParse(quick.get(), nullptr, nullptr, false, lexicon().dictionary);
    EXPECT_EQ(Parser(quick.get()).CParse(), Parser::kPartialParse);
    EXPECT_TRUE(quick->fParseFlags & Sentence::kQuickTranslationDone);
    ASSERT_NE(quick->fGraphRoots, nullptr);
    for (const ALLP_TOP* node : allNodes(*quick)) {
        if (node->view.flags & kViewDictionary) {
            EXPECT_EQ(node->view.spanLength, 0);
        }
    }

    // An empty sentence has no root.
    auto empty = chart("");
    EXPECT_EQ(Parser(empty.get()).CParse(), Parser::kNoParse);
}

TEST(ParseForestGraph, TimeLimitIsHonoured) {
    std::string text = "The nurse sees the patient";
    while (makeWords(text).size() < 149) text += " with the tablet";
    text += " .";
    auto late = chart(text, 1, 100);
    late->ResetClock();
    // CParse restarts the clock; a limit already used up is simulated by a view budget of one.
    const std::int32_t cutoff = glGraphNodeCutoff;
    glGraphNodeCutoff = 1;
    EXPECT_THROW(Parser(late.get()).CParse(), HitLimitException);
    glGraphNodeCutoff = cutoff;

    // The graph asks the clock every 10,000 views: with the limit used up after parsing, the
    // walk stops.
    auto aged = chart(text, 20, 100);
    aged->ResetClock();
    PreloadCommaPenaltyInfo(aged.get());
    Parser(aged.get()).Parse();
    aged->fClockStart -= static_cast<std::clock_t>(Sentence::TimeLimitSeconds(100) * CLOCKS_PER_SEC);
    ExpertContext experts(*aged);
    EXPECT_THROW(ChartToGraph(*aged).MakeAllPGraph(&experts), HitLimitException);
    // What was made before stays with the sentence and goes with it.
    FreeDynamicAllowQuickT(aged.get());
    EXPECT_TRUE(aged->fSourceBlocks.empty());

    // At the fastest level a 150-word sentence finishes, or stops with HitLimitException.
    for (std::uint16_t saved : {1, 20}) {
        auto s = chart(text, saved, 100);
        try {
            int result = Parser(s.get()).CParse();
            EXPECT_TRUE(result == Parser::kParsed || result == Parser::kPartialParse) << result;
        } catch (const HitLimitException&) {
        }
    }
}

TEST(ParseForestGraph, ReleasingTheGraph) {
    auto s = chart("I saw the man with the telescope .", 20);
    Parser(s.get()).CParse();
    ASSERT_NE(s->fGraphRoots, nullptr);
    EXPECT_FALSE(s->fSourceBlocks.empty());
    EXPECT_FALSE(allWalkedEntriesReleased(*s));
    FreeDynamicAllowQuickT(s.get());
    EXPECT_EQ(s->fGraphRoots, nullptr);
    EXPECT_TRUE(s->fSourceBlocks.empty());
    EXPECT_TRUE(allWalkedEntriesReleased(*s));
    EXPECT_EQ(s->fDerivations, 0.0f);
    // Releasing twice is harmless, and the sentence can take new words.
    FreeDynamicAllowQuickT(s.get());
    loadWords(*s, makeWords("The nurse sees the tablet ."));
    CBeforeParse(s.get(), nullptr, nullptr, false, lexicon().dictionary);
    EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed);
}

TEST(ParseForestGraph, EqualViewsShareOneNode) {
    auto s = chart("I saw the man with the telescope in the ward .", 20);
    ChartToGraph builder(*s);
    parseAndGraph(*s, builder);
    // Each walked entry's nodes have pairwise different views, and no node is reached twice
    // through the lists of one cell.
    for (std::size_t j = 0; j < s->fNumWords; ++j)
        for (std::size_t i = 0; i <= j; ++i)
            for (auto* w = static_cast<const WalkedEntry*>(s->Cell(i, j).walkedEntries); w; w = w->next)
                for (const ALLP_TOP* a = w->nodes; a; a = a->next) {
                    EXPECT_EQ(a->view.spanLength, i);
                    EXPECT_EQ(a->view.spanLast, j);
                    if (w->position == kGlomPosition) continue;
                    EXPECT_EQ(a->view.category, s->Cell(i, j).entries[w->position].category);
                }
    // Full-forest derivations multiply out: the root counts the trees the chart holds.
    EXPECT_GE(s->fDerivations, 5.0f);
}

TEST(ParseForestGraph, HashOfAView) {
    EXPERT_VIEW view;
    view.pendingLength = 1;
    view.flags = 2;
    view.carriedWeight = 0.5f;
    view.wordCount = 3;
    view.semantics.slots[1].atoms[0] = 10;
    std::strcpy(view.semantics.slots[1].words[0], "ab");
    // (3 + 4) + 2.5 -> 9, + 21, + 10 x 1, + 'a' x 2, + 'b' x 3
    EXPECT_EQ(ChartToGraph::EVHashFunc(&view), 9u + 21 + 10 + 97 * 2 + 98 * 3);
    // A second word is hashed only after a first one; the multiplier runs 1 to 9 and back.
    std::strcpy(view.semantics.slots[1].words[0], "");
    std::strcpy(view.semantics.slots[1].words[1], "zz");
    EXPECT_EQ(ChartToGraph::EVHashFunc(&view), 9u + 21 + 10);
    EXPERT_VIEW many;
    for (int k = 0; k < 10; ++k) many.semantics.slots[0].atoms[k] = 1;
    EXPECT_EQ(ChartToGraph::EVHashFunc(&many), 1u + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 1);
    many.wordCount = 255;
    many.semantics.slots[0].atoms[0] = 60000;
    EXPECT_EQ(ChartToGraph::EVHashFunc(&many), (7u * 255 + 60000 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 1) % 4001);
}

TEST(ParseForestGraph, PruningMarginShrinksWithTheSpan) {
    auto s = chart("The nurse sees the tablet .");
    s->semanticPruneScoreDiff = 10;
    ChartToGraph builder(*s);
    ALLP_SOURCE sources[2];
    sources[0].score = 4;
    sources[1].score = 7;
    ALLP_TOP a, b;
    a.firstSource = &sources[0];
    b.firstSource = &sources[1];
    a.next = &b;
    ALLP_TOP* list = &a;
    EXPECT_FLOAT_EQ(builder.cutoffScore(&list, 5), -1e30f);  // the whole sentence
    EXPECT_FLOAT_EQ(builder.cutoffScore(&list, 4), 7 - std::sqrt(2.0f) * 2);
    EXPECT_FLOAT_EQ(builder.cutoffScore(&list, 0), 7 - std::sqrt(6.0f) * 2);
    auto longer = chart("The nurse sees the tablet with the tablet with the tablet with the tablet with the tablet with "
                        "the tablet with the tablet with the tablet .");
    longer->semanticPruneScoreDiff = 10;
    ASSERT_GT(longer->fNumWords, 25);
    EXPECT_FLOAT_EQ(ChartToGraph(*longer).cutoffScore(&list, 0), -3);  // 25 words and more outside: the plain margin
}

TEST(ParseForestGraph, BestOnlyPruningKeepsTheRootsAndTheirTrees) {
    const char* text = "I saw the man with the telescope in the ward .";
    auto pruned = chart(text, 1);
    pruned->semanticPruneScoreDiff = 0.01f;
    EXPECT_EQ(Parser(pruned.get()).CParse(), Parser::kParsed);
    auto full = chart(text, 1);
    EXPECT_EQ(Parser(full.get()).CParse(), Parser::kParsed);
    EXPECT_LE(allNodes(*pruned).size(), allNodes(*full).size());
    // What survives still reads the whole sentence.
    std::vector<std::string> words;
    collectWords(*pruned, pruned->fGraphRoots, &words);
    EXPECT_EQ(words.size(), pruned->fNumWords);
}

TEST(ParseForestGraph, CommaBeforeAConjunctionIsPenalised) {
    auto findListView = [](const Sentence& s, std::uint16_t L, std::uint16_t e) -> const ALLP_TOP* {
        for (const ALLP_TOP* node : allNodes(s))
            if (categoryName(node) == "NP_CommaList" && node->view.spanLength == L && node->view.spanLast == e) return node;
        return nullptr;
    };
    // "the nurse , the patient" followed by "and": the list carries the penalty.
    auto s = chart("the nurse , the patient and the doctor see the tablet .", 20);
    EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed);
    const ALLP_TOP* list = findListView(*s, 4, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->view.flags & kViewCommaPenalty);
    // Followed by a comma it does not.
    auto t = chart("the nurse , the patient , and the doctor see the tablet .", 20);
    EXPECT_EQ(Parser(t.get()).CParse(), Parser::kParsed);
    const ALLP_TOP* closed = findListView(*t, 4, 4);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->view.flags & kViewCommaPenalty);
}

TEST(ParseForestGraph, DispreferredAndDisabledParaphrases) {
    Dictionary_EX_Temporary dictionary = makeDictionary(8);
    auto lex = [&](const std::string& headword, const char* category, const char* features) {
        return addFeaturedWord(dictionary, headword, category, features);
    };
    lex("the", "ART", "+M");
    lex("sees", "VT01", "R3S");
    lex(".", "CRPERIOD", "");
    lex("tablet", "N", "S3");
    // "nurse" has three readings: an idiom reading that needs the word "ward", and two plain ones.
    FinePOS_EX nurse = lex("nurse", "N", "S3");
    Paraphrase_EX idiom = *nurse.GetParaphraseIterator();
    Dict_Semantics_E_Source semantics;
    semantics.slots[0].flags = SemanticSlot::kSelRes;
    std::strcpy(semantics.slots[0].words[0], "!ward");
    idiom.SetSemantics(semantics);
    Paraphrase_EX human = nurse.CreateNewParaphrase();
    human.SetCookedTranslation("human");
    human.SetTheyTransType(eTheyHuman);
    Paraphrase_EX thing = nurse.CreateNewParaphrase();
    thing.SetCookedTranslation("thing");
    thing.SetTheyTransType(eTheyNonHuman);

    // The nodes the walk made over the word "nurse", reachable or not.
    auto nodesOfNurse = [](const Sentence& s, bool dictionary) {
        std::vector<const ALLP_TOP*> views;
        for (auto* w = static_cast<const WalkedEntry*>(s.Cell(0, 1).walkedEntries); w; w = w->next)
            for (const ALLP_TOP* node = w->nodes; node; node = node->next)
                if (static_cast<bool>(node->view.flags & kViewDictionary) == dictionary) views.push_back(node);
        return views;
    };
    auto nurseViews = [&](const Sentence& s) { return nodesOfNurse(s, true); };
    // "doctor" has only an idiom reading.
    FinePOS_EX doctor = lex("doctor", "N", "S3");
    (*doctor.GetParaphraseIterator()).SetSemantics(semantics);
    {
        // The idiom misses its word, so it is dispreferred; it comes after the plain readings
        // and is dropped.
        EXPECT_TRUE(ChartToGraph::BangIdiomMissingFromSentence(Sentence(), idiom));
        auto s = chart("the nurse sees the tablet .", 20, 10, dictionary);
        EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed);
        std::set<std::string> readings;
        for (const ALLP_TOP* v : nurseViews(*s)) {
            readings.insert(v->view.paraphrase->paraphrase.GetCookedTranslation());
            EXPECT_FALSE(v->view.flags & kViewDispreferred);
        }
        EXPECT_EQ(readings, (std::set<std::string>{"human", "thing"}));
    }
    {
        // A word with nothing but the idiom still gets its one, dispreferred, view, and every
        // parent over it carries the mark.
        auto s = chart("the doctor sees the tablet .", 20, 10, dictionary);
        EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed);
        auto views = nurseViews(*s);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_TRUE(views[0]->view.flags & kViewDispreferred);
        for (const ALLP_TOP* node : nodesOfNurse(*s, false)) EXPECT_TRUE(node->view.flags & kViewDispreferred);
        EXPECT_TRUE(s->fGraphRoots->view.flags & kViewDispreferred);
    }
    {
        // Every reading disabled by learning: the second pass readmits those the they-option allows.
        auto s = chart("the nurse sees the tablet .", 20, 10, dictionary);
        auto* learning = Dictionary_EX(dictionary).GetDictionaryLearningInterface(true);
        ASSERT_NE(learning, nullptr);
        for (const Paraphrase_EX& p : {idiom, human, thing}) learning->SetLearningValue(nurse, p, -1);
        s->fTheyTrans.SetCPVAL_THEY_TRANS(42);
        EXPECT_EQ(Parser(s.get()).CParse(), Parser::kParsed);
        std::set<std::string> readmitted;
        for (const ALLP_TOP* v : nurseViews(*s)) readmitted.insert(v->view.paraphrase->paraphrase.GetCookedTranslation());
        EXPECT_EQ(readmitted, (std::set<std::string>{"x", "human"}));
        for (const Paraphrase_EX& p : {idiom, human, thing}) learning->ClearLearningValue(nurse, p);
    }
    {
        // With the word present the idiom is an ordinary reading.
        FinePOS_EX ward = lex("ward", "N", "S3");
        Dict_Semantics_E_Source noun;
        noun.slots[0].flags = SemanticSlot::kNounLike;
        (*ward.GetParaphraseIterator()).SetSemantics(noun);
        auto with = chart("the nurse sees the ward .", 20, 10, dictionary);
        EXPECT_FALSE(ChartToGraph::BangIdiomMissingFromSentence(*with, idiom));
    }
}
