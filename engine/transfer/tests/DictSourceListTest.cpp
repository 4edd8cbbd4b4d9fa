/*
 * Checks that CreateDictSourceList gives one record for each Japanese word that can be traced,
 * tying its place in the output to its place in the English and to a dictionary. Each test builds
 * a small tree from TestLexicon words, where the number given to the lexicon is the dictionary id.
 * ExtractTranslation has to run on the tree first, because it writes the target extents that the
 * list is made from. The sentence passed to the list must hold the same words the nodes' source
 * spans were taken from.
 */
#include "engine/parser/DictType.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

using namespace synthesis_test;
using namespace test_trees;

namespace {

// The Japanese-only option keeps English out of the text, and article option 0 drops "sono", so
// record offsets can be compared with plain Japanese.
std::string extract(PARSED_NODE* root, const std::vector<PreparsedWord>& words) {
    return ExtractTranslation(root, CapSequenceUserOption(CapSequenceUserOption::kJapaneseOnly), words,
                              ShowArticlesUserOption(0), AuxiliaryVerbsUserOption_J());
}

}  // namespace

// The verb is English word 2 but stands last in the tree, so its record comes last: records follow
// tree order, not English order.
TEST(CreateDictSourceList, TiesEachJapaneseWordToItsSourceSpanAndDictionary) {
    Sentence sentence;
    sentence.fWords = wordsOf({"The", "nurse", "gave", "the", "patient", "a", "tablet", "."});
    const auto& words = sentence.fWords;
    TestLexicon system(1);
    TestLexicon medical(4);
    PARSED_NODE* the1 = system.Word("the", "ART", "sono", "N", 0, spanOf(words, 0, 0));
    PARSED_NODE* nurse = medical.Word("nurse", "N", "{看護師}", "N", 1, spanOf(words, 1, 1));
    PARSED_NODE* patient = medical.Word("patient", "N", "{患者}", "N", 4, spanOf(words, 4, 4));
    PARSED_NODE* tablet = medical.Word("tablet", "N", "{錠剤}", "N", 6, spanOf(words, 6, 6));
    // The headword is "give" but the span covers "gave"; the record must lead to the word as
    // written in the sentence.
    PARSED_NODE* gave = system.Word("give", "VT02", "{与}e-", "VV", 2, spanOf(words, 2, 2));
    Tree tree(under(node("S"), {under(node("NP"), {the1, nurse, node("Nom", "ha")}),
                                     under(node("NP"), {patient, node("", "ni")}),
                                     under(node("NP"), {tablet, node("Acc", "wo")}), gave,
                                     under(node("Tns"), {node("Past", "-masita")})}));
    std::string text = extract(tree.root, words);
    EXPECT_EQ(Utf8(text), "看護師は患者に錠剤を与えました");

    std::vector<DICT_SOURCE> list = CreateDictSourceList(tree.root, &sentence);
    // "the" came out as nothing and has no record; the rest in tree order.
    ASSERT_EQ(list.size(), 4u);
    // dictLength counts the bytes of the dictionary form without braces and hyphen, not those of
    // the output. For 看護師 that is three characters of two bytes, 6; for "{与}e-" it is 2 for the
    // kanji and 1 for the letter, 3, though 与え takes 4 bytes in the text.
    struct Expected {
        PARSED_NODE* node;
        const char* japanese;
        const char* english;
        std::uint16_t dictionary;
        const char* jposName;
        std::uint16_t dictLength;
    } expected[] = {
        {nurse, "看護師", "nurse", 4, "N", 6},
        {patient, "患者", "patient", 4, "N", 4},
        {tablet, "錠剤", "tablet", 4, "N", 4},
        {gave, "与え", "gave", 1, "VV", 3},
    };
    // The words joined by single blanks, as the source offsets count them: "gave" starts at 10
    // with length 4.
    std::string source = "The nurse gave the patient a tablet .";
    for (std::size_t k = 0; k < list.size(); ++k) {
        const DICT_SOURCE& r = list[k];
        const Expected& e = expected[k];
        EXPECT_EQ(Utf8(text.substr(r.targetStart, r.targetLength)), e.japanese) << k;
        EXPECT_EQ(source.substr(r.sourceStart, r.sourceLength), e.english) << k;
        EXPECT_EQ(r.dictionaryId, e.dictionary) << k;
        EXPECT_EQ(r.jposAndMarks, JPOSStrToN(static_cast<POS_J_Target>(JPos(e.jposName)))) << k;
        EXPECT_EQ(r.japaneseDictLength, e.dictLength) << k;
        EXPECT_EQ(r.englishPos, static_cast<std::uint32_t>(POS_E_SourceToEPOSN(
                                    static_cast<POS_E_Source>(e.node->category)))) << k;
        // Kind 0 belongs to words with neither always-use flag; the last test covers the others.
        EXPECT_EQ(r.sourceKind, 0) << k;
    }
}

TEST(CreateDictSourceList, MissingWordAndSpecialDictionariesGetTheirListIds) {
    Sentence sentence;
    sentence.fWords = wordsOf({"florbs", "1998"});
    TestLexicon missing(kMissingWordDictionaryID);
    TestLexicon special(kSpecialDictionaryID);
    PARSED_NODE* florbs = missing.Word("florbs", "N", "{ florbs }", "N", 0, spanOf(sentence.fWords, 0, 0));
    PARSED_NODE* year = special.Word("1998", "N", "{１９９８}", "N", 1, spanOf(sentence.fWords, 1, 1));
    Tree tree(under(node("NP"), {florbs, year}));
    // Run only for the target extents it leaves in the nodes; the text itself is not needed.
    extract(tree.root, sentence.fWords);
    std::vector<DICT_SOURCE> list = CreateDictSourceList(tree.root, &sentence);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dictionaryId, 30002);
    EXPECT_EQ(list[1].dictionaryId, 30001);
}

// Each node lacks one thing a record needs: the first has no Japanese, the second an empty source
// span, the third a dictionary sense.
TEST(CreateDictSourceList, WordsWithoutJapaneseOrSourceSpanAndPhraseNodesYieldNothing) {
    Sentence sentence;
    sentence.fWords = wordsOf({"a", "book"});
    TestLexicon system(1);
    PARSED_NODE* empty = system.Word("a", "ART", "", "N", 0, spanOf(sentence.fWords, 0, 0));
    PARSED_NODE* unplaced = system.Word("book", "N", "{本}", "N", 1, EXTENT{});
    PARSED_NODE* phrase = node("N", "{本}");  // no word flag, no sense
    Tree tree(under(node("NP"), {empty, unplaced, phrase}));
    extract(tree.root, sentence.fWords);
    EXPECT_TRUE(CreateDictSourceList(tree.root, &sentence).empty());
    // Extents never set at all: nothing either.
    Tree fresh(system.Word("book", "N", "{本}", "N", 1, spanOf(sentence.fWords, 1, 1)));
    // This word has Japanese, a sense and a source span, yet gives no record, because extract was
    // not run on its tree.
    EXPECT_TRUE(CreateDictSourceList(fresh.root, &sentence).empty());
}

// Marks 0x8000 and 0x0400 are or-ed into the part of speech number as 0x8400. In the second word
// the low bit 0x0001 keeps all the marks out, 0x8000 included, so the bare number remains.
TEST(CreateDictSourceList, AnalysisMarksJoinThePartOfSpeechOnlyOutsideTheLowBits) {
    Sentence sentence;
    sentence.fWords = wordsOf({"book", "book"});
    TestLexicon system(1);
    PARSED_NODE* high = system.Word("book", "N", "{本}", "N", 0, spanOf(sentence.fWords, 0, 0));
    PARSED_NODE* low = system.Word("book", "N", "{本}", "N", 1, spanOf(sentence.fWords, 1, 1));
    high->analysisMarks = 0x8000 | 0x0400;
    low->analysisMarks = 0x8000 | 0x0001;
    Tree tree(under(node("NP"), {high, low}));
    extract(tree.root, sentence.fWords);
    std::vector<DICT_SOURCE> list = CreateDictSourceList(tree.root, &sentence);
    ASSERT_EQ(list.size(), 2u);
    std::uint16_t n = static_cast<std::uint16_t>(JPOSStrToN(static_cast<POS_J_Target>(JPos("N"))));
    EXPECT_EQ(list[0].jposAndMarks, n | 0x8400);
    EXPECT_EQ(list[1].jposAndMarks, n);
}

TEST(CreateDictSourceList, AlwaysUseWordsNameTheDictionaryOfTheCellsEntryAndTheirKind) {
    Sentence sentence;
    sentence.fWords = wordsOf({"take", "care"});
    sentence.fNumWords = 2;
    sentence.AllocateChart();
    TestLexicon system(1);
    TestLexicon user(10001);
    POSAndParaphrase idiom = user.Sense("take care", "VI01", "{気}wo-{付}k-", "VCk");
    // The user dictionary's sense goes into the cell for the two-word span ending at word 1, which
    // is where both nodes below point with last word 1 and spanMinusOne 1.
    sentence.Cell(1, 1).alwaysUseFinePOS.Set(idiom.finePOS);

    // The node's own sense comes from dictionary 1, so an answer of 10001 can only have come from
    // the cell.
    PARSED_NODE* viaIdiom = system.Word("take", "VT01", "{取}r-", "VCr", 1, spanOf(sentence.fWords, 0, 1));
    viaIdiom->spanMinusOne = 1;
    viaIdiom->flags |= kNodeAlwaysUseIdiom;
    // The node keeps a pointer to this local, so it has to live until the list is made.
    ALLP_TOP learned;
    learned.view.flags = kViewLearned;
    viaIdiom->top = &learned;
    PARSED_NODE* viaSense = system.Word("take", "VT01", "{取}r-", "VCr", 1, spanOf(sentence.fWords, 0, 1));
    viaSense->spanMinusOne = 1;
    viaSense->flags |= kNodeAlwaysUseSense;
    Tree tree(under(node("VP"), {viaIdiom, viaSense}));
    extract(tree.root, sentence.fWords);
    std::vector<DICT_SOURCE> list = CreateDictSourceList(tree.root, &sentence);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dictionaryId, 10001);
    // 1 stands for the always-use idiom and 4 is added for the learned view; the second word has
    // the sense flag and no learned view, which gives 2.
    EXPECT_EQ(list[0].sourceKind, 1 + 4);
    EXPECT_EQ(list[1].dictionaryId, 10001);
    EXPECT_EQ(list[1].sourceKind, 2);
}
