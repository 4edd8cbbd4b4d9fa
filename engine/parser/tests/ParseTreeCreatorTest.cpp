// Extracting parse trees from hand-built graphs: the chosen parse, word nodes with their
// dictionary Japanese, always-use senses and forced part-of-speech spans.
#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/SetPOS.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/ExtractedTrees.h"
#include "engine/parser/tests/HandGraph.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/tokens/dbcsval.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A new creator is built for each call and reads the sentence as it stands then, so a test can
// change fCurrentChoice, the options or a chart cell between two calls and compare the trees.
Tree extract(Sentence& sentence) { return Tree(ParseTreeCreator(&sentence).ExtractForTrans()); }

// Node text is held as Shift-JIS bytes, so wide literals have to be converted before they are
// searched for in it or compared with it.
std::string sjis(const std::wstring& text) { return WideToSJIS(text); }

// The iterator is dereferenced without a check for the end, so the sense must have at least one
// paraphrase. The result acts as a handle: setters called on the returned temporary change the
// stored paraphrase, which the helpers below rely on.
Paraphrase_EX firstParaphrase(const FinePOS_EX& finePOS) { return *finePOS.GetParaphraseIterator(); }

// A sentence over the words with an empty chart, and an in-memory dictionary for its senses.
struct Fixture {
    // The words must be loaded before the chart is allocated. With one kept parse the sentence is
    // marked best-only and extraction needs no choice platform; with more, the test has to call
    // CMakeChoicePlatform itself, after the graph has its heads.
    explicit Fixture(const std::string& text, std::uint16_t keptParses = 1) {
        loadWords(sentence, makeWords(text));
        sentence.AllocateChart();
        sentence.SetMaxSavedParses(keptParses);
        if (keptParses == 1) sentence.fParseFlags |= Sentence::kBestOnly;
    }
    // The translation is given the target category N whatever source category is asked for. Tests
    // that expect a jpos of N, even for an adverb, get it from here.
    FinePOS_EX sense(const std::string& headword, const char* category, const std::string& japanese) {
        FinePOS_EX finePOS = addFinePOS(dictionary, headword, category, japanese);
        firstParaphrase(finePOS).SetTransPOS(FindPOS_J_Target("N"));
        return finePOS;
    }
    // The leaf gets the first paraphrase of the sense, so a sense without one cannot go through
    // this helper; the base-form case further down calls graph.Word directly for that reason.
    ALLP_TOP* word(std::uint16_t position, const FinePOS_EX& finePOS, float score = 0) {
        return graph.Word(position, finePOS, firstParaphrase(finePOS), score);
    }

    // The sentence is declared before the graph because the graph is constructed from it, and
    // members are built in the order of declaration.
    Sentence sentence;
    Dictionary_EX_Temporary dictionary = makeDictionary(3);
    HandGraph graph{sentence};
};

}  // namespace

// Chart building finds the senses here, but the tree above the words is put together by hand. This
// checks the Japanese on the word nodes without depending on the grammar or on scoring.
TEST(ParseTreeExtraction, WordNodesCarryTheSampleDictionaryJapanese) {
    SampleDictionaries samples;
    Sentence sentence(samples.options);
    loadWords(sentence, makeWords("The nurse examined the child ."));
    CBeforeParse(&sentence, nullptr, nullptr, false, samples.lookup);

    // The senses chart building found, one per word, as the graph builder would take them.
    HandGraph g(sentence);
    // Looks through the one-word cell of word w and makes a leaf from the first sense with the
    // wanted source category. A missing sense throws with the category and the word number, so a
    // change in the sample dictionaries shows up as a clear failure and not as a null top in the
    // graph.
    auto word = [&](std::uint16_t w, const char* category) {
        const PCHART_CELL& cell = sentence.Cell(0, w);
        for (std::uint16_t k = 0; k < cell.count; ++k) {
            const FinePOS_EX& finePOS = sentence.fFinePOSTable.at(cell.entries[k].finePOSIndex);
            if (std::string(POS_E_SourceName(finePOS.GetFinePOS())) == category)
                return g.Word(w, finePOS, firstParaphrase(finePOS), 0);
        }
        throw std::runtime_error(std::string("no ") + category + " for word " + std::to_string(w));
    };
    ALLP_TOP* the1 = word(0, "ART");
    ALLP_TOP* nurse = word(1, "N");
    ALLP_TOP* examined = word(2, "VT01");
    ALLP_TOP* the2 = word(3, "ART");
    ALLP_TOP* child = word(4, "N");
    // The period's category is not assumed: the cell's first sense is taken as it is, and the
    // expected shape below reads the category back from the top.
    const FinePOS_EX& periodSense = sentence.fFinePOSTable.at(sentence.Cell(0, 5).entries[0].finePOSIndex);
    ALLP_TOP* period = g.Word(5, periodSense, firstParaphrase(periodSense), 0);
    ALLP_TOP* subject = g.Top("NP", 0, 1);
    g.Binary(subject, the1, nurse, 0);
    ALLP_TOP* object = g.Top("NP", 3, 4);
    g.Binary(object, the2, child, 0);
    ALLP_TOP* vp = g.Top("VP", 2, 4);
    g.Binary(vp, examined, object, 0);
    ALLP_TOP* clause = g.Top("S", 0, 4);
    g.Binary(clause, subject, vp, 0);
    // The outer S adds the period: the clause covers words 0 to 4 and this top covers 0 to 5.
    ALLP_TOP* s = g.Top("S", 0, 5);
    g.Binary(s, clause, period, 0);
    g.Heads({s});
    // The choice platform is never made in this test, so extraction has to run in best-only mode,
    // following the first head.
    sentence.fParseFlags |= Sentence::kBestOnly;

    Tree root = extract(sentence);
    ASSERT_TRUE(root);
    EXPECT_EQ(shape(root.get()),
              std::string("S(S(NP(ART N) VP(VT01 NP(ART N))) ") + POS_E_SourceName(period->view.category) + ")");
    std::vector<PARSED_NODE*> words;
    wordNodes(root.get(), words);
    ASSERT_EQ(words.size(), 6u);
    for (std::uint16_t w = 0; w < 6; ++w) {
        PARSED_NODE* node = words[w];
        SCOPED_TRACE(sentence.fWords[w].text);
        EXPECT_EQ(node->lastWord, w);
        EXPECT_EQ(node->spanMinusOne, 0);
        // A word node's extent is that of its own word, taken over from the start and end kept in
        // the sentence.
        EXPECT_EQ(node->sourceExtent, (EXTENT{sentence.fWords[w].start, sentence.fWords[w].end}));
        ASSERT_FALSE(node->entry.IsNull());
        ASSERT_NE(node->japanese, nullptr);
        // The expected text is worked out from the entry the node itself points to, so the check
        // holds for whichever sense was found. A translation that begins with the surface-form
        // marker becomes the source word in braces; any other is used unchanged.
        const std::string cooked = node->entry->paraphrase.GetCookedTranslation();
        if (cooked.rfind("zxqUSE_SURFACE_FORM", 0) == 0)
            EXPECT_EQ(node->japanese, "{" + sentence.fWords[w].text + "}");
        else
            EXPECT_EQ(node->japanese, cooked);
        EXPECT_EQ(node->jpos, node->entry->paraphrase.GetTransPOS());
    }
    EXPECT_NE(std::string(words[1]->japanese).find(sjis(L"看護師")), std::string::npos);
    EXPECT_NE(std::string(words[2]->japanese).find(sjis(L"診察")), std::string::npos);
    EXPECT_NE(std::string(words[4]->japanese).find(sjis(L"子供")), std::string::npos);
    // The node keeps a pointer to the graph top it was made from, so the tree must not be used
    // after the graph is gone.
    EXPECT_EQ(words[1]->top, nurse);
}

namespace {

// "I saw the man with the telescope ." with the two attachments of the prepositional phrase
// packed under one verb phrase, as the graph builder packs them.
struct Telescope : Fixture {
    // Two kept parses leave best-only mode off, so the choice platform can rank the two
    // alternatives of the verb phrase.
    Telescope() : Fixture("I saw the man with the telescope .", 2) {
        ALLP_TOP* i = word(0, sense("I", "PRN", "watashi"));
        ALLP_TOP* saw = word(1, sense("saw", "VT01", "mi-"));
        ALLP_TOP* the1 = word(2, sense("the", "ART", "xxNOTRANS"));
        ALLP_TOP* man = word(3, sense("man", "N", "dansei"));
        ALLP_TOP* with = word(4, sense("with", "PREP", "-de"));
        ALLP_TOP* the2 = word(5, sense("the", "ART", "xxNOTRANS"));
        ALLP_TOP* telescope = word(6, sense("telescope", "N", "bouenkyou"));
        ALLP_TOP* period = word(7, sense(".", "CRPERIOD", "."));
        // This noun phrase is used twice, under manWith and under sawMan, and the prepositional
        // phrase below is shared in the same way. The graph shares such tops between parses, while
        // each extracted tree has its own nodes.
        ALLP_TOP* theMan = graph.Top("NP", 2, 3);
        graph.Binary(theMan, the1, man, 0);
        ALLP_TOP* theTelescope = graph.Top("NP", 5, 6);
        graph.Binary(theTelescope, the2, telescope, 0);
        ALLP_TOP* pp = graph.Top("PP", 4, 6);
        graph.Binary(pp, with, theTelescope, 0);
        ALLP_TOP* manWith = graph.Top("NP", 2, 6);
        graph.Binary(manWith, theMan, pp, -1);
        ALLP_TOP* sawMan = graph.Top("VP", 1, 3);
        graph.Binary(sawMan, saw, theMan, 0);
        // Both alternatives cover words 1 to 6. The nonzero scores in the graph are the -1 inside
        // manWith and the 0.5 on the second alternative, so the second one wins although it is
        // added last. Were the order to decide, the test below would get the two trees the other
        // way round.
        ALLP_TOP* vp = graph.Top("VP", 1, 6);
        graph.Binary(vp, saw, manWith, 0);        // the man has the telescope
        graph.Binary(vp, sawMan, pp, 0.5f);       // seeing with the telescope: better
        ALLP_TOP* clause = graph.Top("S", 0, 6);
        graph.Binary(clause, i, vp, 0);
        ALLP_TOP* s = graph.Top("S", 0, 7);
        graph.Binary(s, clause, period, 0);
        graph.Heads({s});
    }
};

}  // namespace

TEST(ParseTreeExtraction, ChoicesZeroAndOneAreTheTwoAttachments) {
    Telescope t;
    t.sentence.fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = t.sentence.fChoicePlatform;
    // A score above kNoAnalysisAbove marks a place in the list with no parse. The second place
    // must be known to be filled before the two scores can be compared.
    ASSERT_LE(p.fBestScore[1], kNoAnalysisAbove);
    EXPECT_GT(p.fBestScore[0], p.fBestScore[1]);

    Tree best = extract(t.sentence);
    // Changing the current choice is enough to get the other parse; the platform is not made
    // again.
    t.sentence.fChoicePlatform.fCurrentChoice = 1;
    Tree second = extract(t.sentence);
    ASSERT_TRUE(best && second);
    // In the best tree the PP is a sister of the inner VP, so the seeing is done with the
    // telescope. In the second it sits inside the object NP, so the man has it.
    EXPECT_EQ(shape(best.get()), "S(S(PRN VP(VP(VT01 NP(ART N)) PP(PREP NP(ART N)))) CRPERIOD)");
    EXPECT_EQ(shape(second.get()), "S(S(PRN VP(VT01 NP(NP(ART N) PP(PREP NP(ART N))))) CRPERIOD)");

    // Both carry every word with its Japanese.
    for (PARSED_NODE* root : {best.get(), second.get()}) {
        std::vector<PARSED_NODE*> words;
        wordNodes(root, words);
        ASSERT_EQ(words.size(), 8u);
        EXPECT_STREQ(words[6]->japanese, "bouenkyou");
        EXPECT_EQ(words[6]->jpos, FindPOS_J_Target("N"));
    }
    // A choice the sentence does not have gives no tree.
    t.sentence.fChoicePlatform.fCurrentChoice = 2;
    // The sentence has two parses, choices 0 and 1, so choice 2 gives an empty Tree and not the
    // last parse again.
    EXPECT_FALSE(extract(t.sentence));
}

// In best-only mode the order in the graph decides and scores are not compared. The verb
// alternative has 9 against 0 for the noun and is still passed over because it comes second, so
// whoever builds a best-only graph must put the best head and alternative first.
TEST(ParseTreeExtraction, OneKeptParseTakesTheFirstHeadAndAlternativeEverywhere) {
    Fixture f("nurse");
    FinePOS_EX first = f.sense("nurse", "N", "kangoshi");
    FinePOS_EX second = f.sense("nurse", "VT01", "kango");
    ALLP_TOP* noun = f.word(0, first);
    ALLP_TOP* verb = f.word(0, second);
    ALLP_TOP* head = f.graph.Top("S", 0, 0);
    f.graph.Unary(head, noun, 0);
    f.graph.Unary(head, verb, 9);
    ALLP_TOP* other = f.graph.Top("S", 0, 0);
    f.graph.Unary(other, verb, 0);
    f.graph.Heads({head, other});
    // No records are read: the platform was never made.
    Tree root = extract(f.sentence);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->top, head);
    EXPECT_EQ(root->child->top, noun);
    EXPECT_STREQ(root->child->japanese, "kangoshi");
}

TEST(ParseTreeExtraction, HeadsWithoutAnalysisAreNotCountedForTheChoice) {
    Fixture f("nurse", 2);
    ALLP_TOP* noun = f.word(0, f.sense("nurse", "N", "kangoshi"), 1);
    // This top gets neither a leaf nor an alternative, so nothing can be derived from it, and the
    // head built on it has no analysis either.
    ALLP_TOP* nothing = f.graph.Top("N", 0, 0);
    ALLP_TOP* dead = f.graph.Top("S", 0, 0);
    f.graph.Unary(dead, nothing, 0);
    ALLP_TOP* better = f.graph.Top("S", 0, 0);
    f.graph.Unary(better, noun, 2);
    ALLP_TOP* worse = f.graph.Top("NP", 0, 0);
    f.graph.Unary(worse, noun, 1);
    // The dead head is put first on purpose. Choices number the heads that have an analysis, so
    // choice 0 is better, at place 1 of the list, and choice 1 is worse, at place 2. Using the
    // choice as an index into the heads would give better for choice 1.
    f.graph.Heads({dead, better, worse});
    f.sentence.fChoicePlatform.CMakeChoicePlatform();
    f.sentence.fChoicePlatform.fCurrentChoice = 1;
    Tree root = extract(f.sentence);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->top, worse);
    f.sentence.fChoicePlatform.fCurrentChoice = 0;
    EXPECT_EQ(extract(f.sentence)->top, better);
}

TEST(ParseTreeExtraction, NodesCopyTheirTop) {
    Fixture f("nurse");
    ALLP_TOP* noun = f.word(0, f.sense("nurse", "N", "kangoshi"));
    // The two view flags must reappear on the node as kNodeTopMarked and kNodeTopFlag20, next to
    // kNodeWord. The check below compares the whole flag word, so a stray extra flag fails it too.
    noun->view.flags |= kViewPrimed | kViewCapitalSequence;
    noun->view.semantics = Semantics_E_Source("N human");
    ALLP_TOP* head = f.graph.Top("S", 0, 0);
    // The 5 is an index into kRuleList. The node stores the pureRule found there, not the index,
    // while a word node has no rule and stores 0.
    f.graph.Unary(head, noun, 0, 5);
    f.graph.Heads({head});
    Tree root = extract(f.sentence);
    EXPECT_EQ(root->pureRule, kRuleList[5].pureRule);
    EXPECT_EQ(root->child->back, root.get());
    const PARSED_NODE* word = root->child;
    EXPECT_EQ(word->flags, kNodeTopMarked | kNodeTopFlag20 | kNodeWord);
    EXPECT_EQ(word->pureRule, 0);
    EXPECT_EQ(word->semantics.slots[0].atoms[0], noun->view.semantics.slots[0].atoms[0]);
    // Guards the comparison above: if the semantics had parsed to nothing, both sides would be
    // zero and the copy would seem to work.
    EXPECT_NE(word->semantics.slots[0].atoms[0], 0);
    EXPECT_EQ(word->dictJpos, FindPOS_J_Target("N"));
}

TEST(ParseTreeExtraction, RawWordsBecomeLiteralNodes) {
    Fixture f("zorp blick");
    // One top covers both words, so they come out as a single node with the text "{zorp blick}"
    // and one extent from 0 to 3, not as two word nodes.
    ALLP_TOP* raw = f.graph.Top(kCatRAWWORDS, 0, 1);
    raw->view.flags |= kViewRawWords;
    f.graph.Leaf(raw, 0);
    ALLP_TOP* glom = f.graph.Top(kCatGLOMTOP, 0, 1);
    // The link has a left part and no right part. Its rule number reaches the node as it stands,
    // unlike an ordinary rule, which is looked up in kRuleList.
    f.graph.Source(glom, raw, nullptr, kPartialGraphLinkRule, 0);
    f.graph.Heads({glom});
    Tree root = extract(f.sentence);
    EXPECT_EQ(root->pureRule, kPartialGraphLinkRule);
    EXPECT_STREQ(root->child->japanese, "{zorp blick}");
    EXPECT_EQ(root->child->jpos, 134);
    EXPECT_EQ(root->child->sourceExtent, (EXTENT{0, 3}));
}

TEST(ParseTreeExtraction, EmptyTranslationsGiveTheEnglishWordInBraces) {
    struct Case {
        const char* word;
        const char* category;
        const char* japanese;
        std::int32_t jpos;
    };
    // With no Japanese to use, the ending and the jpos follow from the source category: a noun or
    // adjective gets the bare braces, an adverb "-ni" and a verb "su-". The N that sense() put on
    // the empty translation is dropped, which is why dictJpos is expected to be 0.
    for (const Case& c : {Case{"patient", "N", "{ patient }", 134}, Case{"quickly", "ADV", "{ quickly }-ni", 49},
                          Case{"red", "ADJ", "{ red }", 136}, Case{"examined", "VT01", "{ examine }su-", 194}}) {
        Fixture f(c.word);
        FinePOS_EX finePOS = f.sense(c.word, c.category, "");
        if (std::string(c.word) == "examined") {
            // The inflected sense has no paraphrase of its own and points to its base form, whose
            // paraphrase the leaf is given. The text in braces is then the base form's headword,
            // so "examined" gives "{ examine }su-".
            FinePOS_EX base = f.sense("examine", "VT01", "");
            Entry_EX inflected = MakeOrCreateEntry(f.dictionary, "examined");
            finePOS = inflected.CreateNewFinePOS();
            finePOS.SetFinePOS(FindPOS_E_Source("VT01"));
            finePOS.SetBaseForm(base);
            f.graph.Heads({f.graph.Word(0, finePOS, firstParaphrase(base), 0)});
        } else {
            f.graph.Heads({f.word(0, finePOS)});
        }
        Tree root = extract(f.sentence);
        EXPECT_STREQ(root->japanese, c.japanese) << c.word;
        EXPECT_EQ(root->jpos, c.jpos) << c.word;
        EXPECT_EQ(root->dictJpos, 0) << c.word;
        EXPECT_EQ(root->transplant, nullptr) << c.word;
    }
}

TEST(ParseTreeExtraction, SurfaceFormTranslationsKeepTheWord) {
    struct Case {
        std::string word, translation, japanese;
    };
    const std::string kanji = sjis(L"日本");
    // The marker is replaced by the word in braces and whatever follows it is kept. An English
    // word gets a space before the closing brace when there is such a tail, as in "{florbs }-wo",
    // but none when the marker stands alone. The Japanese word gets no space even with a tail.
    for (const Case& c : {Case{"florbs", "zxqUSE_SURFACE_FORM-wo", "{florbs }-wo"},
                          Case{"florbs", "zxqUSE_SURFACE_FORM", "{florbs}"},
                          Case{kanji, "zxqUSE_SURFACE_FORM-wo", "{" + kanji + "}-wo"}}) {
        Fixture f(c.word);
        f.graph.Heads({f.word(0, f.sense(c.word, "N", c.translation))});
        Tree root = extract(f.sentence);
        EXPECT_EQ(root->japanese, c.japanese) << c.translation;
    }
}

TEST(ParseTreeExtraction, WordsWithRewritesAreMarked) {
    // The mark "@$@$" goes in front of the translation of "soooo", but a translation that already
    // starts with a brace is left unmarked. The plain word "nurse" below shows that ordinary words
    // do not get it.
    for (const char* translation : {"totemo", "{so}"}) {
        Fixture f("soooo");
        f.graph.Heads({f.word(0, f.sense("soooo", "ADV", translation))});
        Tree root = extract(f.sentence);
        EXPECT_EQ(root->japanese, std::string(translation[0] == '{' ? "" : "@$@$") + translation);
    }
    Fixture plain("nurse");
    plain.graph.Heads({plain.word(0, plain.sense("nurse", "N", "kangoshi"))});
    EXPECT_STREQ(extract(plain.sentence)->japanese, "kangoshi");
}

TEST(ParseTreeExtraction, AlwaysUseSenseOfTheCell) {
    struct Case {
        const char* name;
        const char* auCategory;
        IdiomType auType;
        std::uint8_t preferredAlways;
        const char* japanese;
        const char* transplant;
        std::uint16_t flags;
    };
    // The leaf is built on "own" and the cell offers "au". An always-use idiom wins whatever its
    // category while the switch is on. Failing that, the cell's sense is taken if its category
    // matches the leaf's, with the other flag set. If neither holds, as in the last row, the node
    // keeps its own Japanese. The transplant stays the leaf's "tF" except for the preposition,
    // which brings its "tAU" along.
    const Case cases[] = {
        {"idiom type 5 honoured", "N", eIdiomPreferredAlways, 1, "au", "tF", kNodeAlwaysUseIdiom},
        {"a preposition's transplant too", "PREP", eIdiomPreferredAlways, 1, "au", "tAU", kNodeAlwaysUseIdiom},
        {"same gross category", "N", eIdiomPreferredPOS, 0, "au", "tF", kNodeAlwaysUseSense},
        {"type 5 switched off, same category", "N", eIdiomPreferredAlways, 0, "au", "tF", kNodeAlwaysUseSense},
        {"other category", "VT01", eIdiomPreferredPOS, 1, "own", "tF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f("nurse");
        f.sentence.fPreferredAlwaysSwitch = c.preferredAlways;
        FinePOS_EX own = f.sense("nurse", "N", "own");
        firstParaphrase(own).SetTransplant("tF");
        FinePOS_EX alwaysUse = f.sense("nurse", c.auCategory, "au");
        alwaysUse.SetIdiomType(c.auType);
        firstParaphrase(alwaysUse).SetTransplant("tAU");
        // The always-use sense is read from the chart cell of the word's span, not from the graph,
        // so it has to be placed there before extraction.
        f.sentence.Cell(0, 0).alwaysUseFinePOS = CanBeNull<FinePOS_EX>(alwaysUse);
        f.graph.Heads({f.word(0, own)});
        Tree root = extract(f.sentence);
        EXPECT_STREQ(root->japanese, c.japanese);
        EXPECT_STREQ(root->transplant, c.transplant);
        // The mask leaves out the node's other flags, such as kNodeWord, so that 0 can mean that
        // neither kind of always-use sense was applied.
        EXPECT_EQ(root->flags & (kNodeAlwaysUseIdiom | kNodeAlwaysUseSense), c.flags);
        // An ordinary sense never takes the cell's always-use place.
        EXPECT_TRUE(*f.sentence.Cell(0, 0).alwaysUseFinePOS == alwaysUse);
    }
}

// Extraction can change the sentence. The leaf's sense has the same idiom type as the one in the
// cell and replaces it there, but after the node has been filled, so the first tree says "au" and
// the second "own". Repeated extractions from one sentence are therefore not always alike.
TEST(ParseTreeExtraction, EquallyStrongSenseTakesTheAlwaysUsePlace) {
    Fixture f("nurse");
    FinePOS_EX own = f.sense("nurse", "N", "own");
    own.SetIdiomType(eIdiomPreferredAlways);
    FinePOS_EX alwaysUse = f.sense("nurse", "N", "au");
    alwaysUse.SetIdiomType(eIdiomPreferredAlways);
    f.sentence.Cell(0, 0).alwaysUseFinePOS = CanBeNull<FinePOS_EX>(alwaysUse);
    f.graph.Heads({f.word(0, own)});
    Tree root = extract(f.sentence);
    // The node still reads the sense that was in the cell.
    EXPECT_STREQ(root->japanese, "au");
    EXPECT_TRUE(*f.sentence.Cell(0, 0).alwaysUseFinePOS == own);
    // The same sense as the cell's is no change.
    Tree again = extract(f.sentence);
    EXPECT_STREQ(again->japanese, "own");
    EXPECT_EQ(again->flags & (kNodeAlwaysUseIdiom | kNodeAlwaysUseSense), kNodeAlwaysUseIdiom);
}

namespace {

// "the patient sleeps": a forced noun phrase over "the patient" whose node sits on another
// noun phrase of the same span.
struct ForcedSpan : Fixture {
    ForcedSpan() : Fixture("the patient sleeps") {
        // A cell is addressed by its span minus one and its last word, so Cell(1, 1) covers words
        // 0 and 1, "the patient". The forced kind is set on the cell, and both noun phrases over
        // that span fall under it.
        sentence.Cell(1, 1).setPOS = static_cast<std::int16_t>(kSetPOSNounPhrase);
        ALLP_TOP* the = word(0, sense("the", "ART", "xxNOTRANS"));
        ALLP_TOP* patient = word(1, sense("patient", "N", "kanja"));
        ALLP_TOP* sleeps = word(2, sense("sleeps", "VI01", "nemur-"));
        ALLP_TOP* inner = graph.Top("NP", 0, 1);
        // Rules 7 and 9 differ so that the test can tell which of the two nodes has kept its rule
        // and which has become a literal.
        graph.Binary(inner, the, patient, 0, 7);
        ALLP_TOP* outer = graph.Top("NP", 0, 1);
        graph.Unary(outer, inner, 0, 9);
        ALLP_TOP* s = graph.Top("S", 0, 2);
        graph.Binary(s, outer, sleeps, 0);
        graph.Heads({s});
    }
};

}  // namespace

TEST(ParseTreeExtraction, ForcedSpansBecomeLiteralNodes) {
    ForcedSpan f;
    Tree root = extract(f.sentence);
    PARSED_NODE* outer = root->child;
    EXPECT_TRUE(outer->flags & kNodeForcedPOS);
    // Articles hidden: the deepest node of the span keeps the text and loses its words.
    PARSED_NODE* inner = outer->child;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->child, nullptr);
    EXPECT_STREQ(inner->japanese, "{the patient}");
    // 0xFFFF stands in place of a rule number on a node that has been turned into literal text.
    // The outer node, which still has its child, keeps the pureRule of rule 9.
    EXPECT_EQ(inner->pureRule, 0xFFFF);
    EXPECT_EQ(inner->jpos, 134);
    EXPECT_EQ(outer->pureRule, kRuleList[9].pureRule);
    EXPECT_EQ(shape(root.get()), "S(NP(NP) VI01)");

    ForcedSpan shown;
    // With this option set, the topmost node of the span becomes the literal itself and nothing is
    // built below it, so the inner NP disappears from the shape.
    shown.sentence.fTheOption = 1;
    // Assigning to root drops the first tree, which leaves the old outer and inner pointers
    // dangling. That is why outer is fetched again before it is used.
    root = extract(shown.sentence);
    outer = root->child;
    EXPECT_EQ(outer->child, nullptr);
    EXPECT_STREQ(outer->japanese, "{the patient}");
    EXPECT_EQ(outer->pureRule, 0xFFFF);
    EXPECT_EQ(shape(root.get()), "S(NP VI01)");
}

TEST(ParseTreeExtraction, ForcedVerbsAndAdverbsGetTheirEndings) {
    struct Case {
        const char* word;
        const char* category;
        std::uint16_t kind;
        const char* japanese;
        std::int32_t jpos;
    };
    // The dictionary's "x" must not appear: a forced word is put in braces and given its ending
    // directly. The forms differ from those for empty translations, "{quickly}ni" here against "{
    // quickly }-ni" there. A jpos of 0 in the table means that the N set by sense() is expected.
    for (const Case& c : {Case{"sleeps", "VI01", kSetPOSVerb, "{sleeps}su-", 194},
                          Case{"quickly", "ADV", kSetPOSAdverb, "{quickly}ni", 0}}) {
        Fixture f(c.word);
        f.sentence.Cell(0, 0).setPOS = static_cast<std::int16_t>(c.kind);
        ALLP_TOP* top = f.word(0, f.sense(c.word, c.category, "x"));
        f.graph.Heads({top});
        Tree root = extract(f.sentence);
        EXPECT_TRUE(root->flags & kNodeForcedPOS);
        EXPECT_STREQ(root->japanese, c.japanese);
        // A word node keeps the part of speech of its translation unless it is a verb.
        EXPECT_EQ(root->jpos, c.jpos ? c.jpos : static_cast<std::int32_t>(FindPOS_J_Target("N")));
    }
}
