/*
 * Tries the synthesis step on trees built by hand, with no parser involved. The small tests read a
 * bracketed tree, run one function and compare the printed tree or a yes-or-no answer. The
 * sentence tests build a tree whose word leaves carry their English position and span, let
 * PerformJSynthesis change it in place, and then read the text out with ExtractTranslation. The
 * last test also takes the dictionary sources from the same tree, after synthesis, because their
 * target offsets point into the finished text.
 */
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

using namespace test_trees;

// With false the tree prints just as it was read. With true both GLOM nodes get the mark, while
// GLOMTOP above them stays bare.
TEST(QuickSynthesis, GlomNodesGetTheBarMarkOnlyWhenItIsWanted) {
    const char* text = "(GLOMTOP (GLOM (NP (N:{子供}#N))) (GLOM (VP (VT01:{読}m-#VCm))))";
    Tree off(text);
    QuickSynthesis(off.root, false);
    EXPECT_EQ(Show(off.root), "(GLOMTOP (GLOM (NP (N:{子供}#N))) (GLOM (VP (VT01:{読}m-#VCm))))");

    Tree on(text);
    QuickSynthesis(on.root, true);
    EXPECT_EQ(Show(on.root), "(GLOMTOP (GLOM:∥ (NP (N:{子供}#N))) (GLOM:∥ (VP (VT01:{読}m-#VCm))))");
}

TEST(DominatesARealLeafNode, GoneLeavesDoNotCount) {
    // NP holds nothing but a GONE leaf, while VP has a VT01 beside its GONE leaf, and that one
    // leaf is enough for VP and for the root. A GONE leaf asked about directly gives false, as
    // does a null node.
    Tree tree("(S0 (NP (GONE)) (VP (GONE) (VT01)) (GONE))");
    EXPECT_FALSE(DominatesARealLeafNode(tree.Find("NP")));
    EXPECT_TRUE(DominatesARealLeafNode(tree.Find("VP")));
    EXPECT_FALSE(DominatesARealLeafNode(tree.Find("GONE", 2)));
    EXPECT_TRUE(DominatesARealLeafNode(tree.root));
    EXPECT_FALSE(DominatesARealLeafNode(nullptr));
}

// Full synthesis on trees as the conversion codes leave them: subject, its particle node,
// objects, the verb last, auxiliaries and NEG after the verb phrase they govern.
namespace {

using namespace synthesis_test;

// The trailing underscore is needed because register is a reserved word in C++.
PolitenessLevelUserOption register_(PolitenessLevelUserOption::CPVAL_POLITE level) {
    PolitenessLevelUserOption politeness;
    politeness.SetPolitenessLevel(level);
    return politeness;
}

std::string synthesise(PARSED_NODE* root, const std::vector<PreparsedWord>& words,
                       PolitenessLevelUserOption::CPVAL_POLITE level = PolitenessLevelUserOption::kPolite) {
    // Synthesis has to come before the read-out, which collects what it left in the tree. A false
    // result is recorded as a failure but does not stop the function, so the caller still compares
    // the text.
    EXPECT_TRUE(PerformJSynthesis(root, register_(level), TranslationOfYouUserOption(), AuxiliaryVerbsUserOption_J(),
                                  true));
    return Utf8(ExtractTranslation(root, CapSequenceUserOption(), words, ShowArticlesUserOption(0),
                                   AuxiliaryVerbsUserOption_J()));
}

PARSED_NODE* article(TestLexicon& lexicon, const char* word, const char* letters, std::uint16_t at,
                     const std::vector<PreparsedWord>& words) {
    PARSED_NODE* art = lexicon.Word(word, "ART", "xxNOTRANS", "N", at, spanOf(words, at, at));
    // The letters go into the first feature slot by plain strcpy, so they must fit there with
    // their terminator.
    std::strcpy(art->featureLetters[0], letters);
    return art;
}

// "The child reads a book ." with the verb's form letter (R present, P past, B base under an
// auxiliary) and, for the negated sentence, "does not".
PARSED_NODE* childReadsABook(TestLexicon& lexicon, const std::vector<PreparsedWord>& words, const char* form,
                             bool negated) {
    // Positions index the word list the caller passes, so that list must match the negated flag.
    // "The child reads a book ." has the verb at 2 and the book at 4; "does not" at 2 and 3 moves
    // them to 4 and 6. The article is always one before the book.
    std::uint16_t book = negated ? 6 : 4, verb = negated ? 4 : 2;
    PARSED_NODE* subject = under(node("NP"), {under(node("N2"), {article(lexicon, "the", "+S", 0, words),
                                                                 under(node("N1"), {lexicon.Word("child", "N", "{子供}", "N", 1, spanOf(words, 1, 1))})})});
    PARSED_NODE* object = under(node("NP"), {under(node("N2"), {article(lexicon, "a", "-S", book - 1, words),
                                                                under(node("N1"), {lexicon.Word("book", "N", "{本}", "N", book, spanOf(words, book, book))})})});
    PARSED_NODE* read = lexicon.Word("read", "VT01", "{読}m-", "VCm", verb, spanOf(words, verb, verb));
    std::strcpy(read->featureLetters[0], form);
    PARSED_NODE* vp = under(node("VP"), {object, read});
    if (negated) {
        PARSED_NODE* does = lexicon.Word("do", "AUX", "", "VV", 2, spanOf(words, 2, 2));
        std::strcpy(does->featureLetters[0], "R3S");
        PARSED_NODE* notWord = lexicon.Word("not", "NEG", "", "ADV", 3, spanOf(words, 3, 3));
        // The negation wraps the finished verb phrase twice: first with "not" after it, then with
        // "does" after that. The tense letters sit on "does", so the main verb is passed the form
        // B.
        vp = under(node("VP"), {under(node("VP"), {vp, notWord}), does});
    }
    return under(node("S"), {under(node("S0"), {subject, node("Nom"), vp}),
                             node("CRPERIOD", "。")});
}

}  // namespace

TEST(PerformJSynthesis, TheChildReadsABookPresentPastAndNegated) {
    auto words = wordsOf({"The", "child", "reads", "a", "book", "."});
    auto negatedWords = wordsOf({"The", "child", "does", "not", "read", "a", "book", "."});
    struct Case {
        const char* form;
        bool negated;
        PolitenessLevelUserOption::CPVAL_POLITE level;
        const char* japanese;
    } cases[] = {
        {"R3S", false, PolitenessLevelUserOption::kPolite, "子供は本を読みます。"},
        {"P3S", false, PolitenessLevelUserOption::kPolite, "子供は本を読みました。"},
        {"B", true, PolitenessLevelUserOption::kPolite, "子供は本を読みません。"},
        {"R3S", false, PolitenessLevelUserOption::kFormal, "子供は本を読む。"},
        {"P3S", false, PolitenessLevelUserOption::kInformal, "子供は本を読んだ。"},
    };
    for (const Case& c : cases) {
        // Synthesis writes into the tree, so each case builds its own. The lexicon is declared
        // first and is therefore destroyed after the tree made from its words.
        TestLexicon lexicon;
        const auto& w = c.negated ? negatedWords : words;
        Tree tree(childReadsABook(lexicon, w, c.form, c.negated));
        EXPECT_EQ(synthesise(tree.root, w, c.level), c.japanese) << c.form << " " << c.level;
    }
}

TEST(PerformJSynthesis, TransplantsTreeRulesAndNumberUnitsTogether) {
    auto words = wordsOf({"The", "child", "entered", "15", "thousand", "houses", "."});
    TestLexicon lexicon;
    PARSED_NODE* fifteen = lexicon.Word("15", "N", "", "N", 3, spanOf(words, 3, 3));
    // The numeral starts as an ordinary noun with no Japanese; its category and full-width digits
    // are then set by hand, so that it stands as a number beside the scale word.
    fifteen->category = Cat("DECINUMBER");
    FillOutString(&fifteen->japanese, Sjis("１５").c_str());
    PARSED_NODE* thousand = lexicon.Word("thousand", "NUMBER1000", "{千}", "N", 4, spanOf(words, 4, 4));
    // The rule in the last argument asks for the particle "ni" with the noun phrase, which is why
    // the expected text has に where 本を読みます has を.
    PARSED_NODE* entered = lexicon.Word("enter", "VT01", "{入}r-", "VCr", 2, spanOf(words, 2, 2),
                                        "(NP* : +ni:PostP)");
    std::strcpy(entered->featureLetters[0], "P3S");
    PARSED_NODE* subject = under(node("NP"), {under(node("N2"), {article(lexicon, "the", "+S", 0, words),
                                                                 under(node("N1"), {lexicon.Word("child", "N", "{子供}", "N", 1, spanOf(words, 1, 1))})})});
    PARSED_NODE* houses = under(node("NP"), {under(node("N1"), {under(node("NUMBER"), {fifteen, thousand}),
                                                                lexicon.Word("house", "N", "{家}", "N", 5, spanOf(words, 5, 5))})});
    Tree tree(under(node("S"), {under(node("S0"), {subject, node("Nom"), under(node("VP"), {houses, entered})}),
                                     node("CRPERIOD", "。")}));
    // The transplant's particle and not the object particle follows the noun phrase; the number
    // has its units and the scale word says nothing.
    std::string text = synthesise(tree.root, words);
    // 15 times 1000 is 15000, written as 1万 and 5千. The digits are regrouped and not just followed
    // by 千, so the scale word's own text must be emptied or 千 would appear twice.
    EXPECT_EQ(text, "子供は１万５千家に入りました。");
    EXPECT_STREQ(thousand->japanese, "");

    Sentence sentence;
    sentence.fWords = words;
    std::vector<DICT_SOURCE> sources = CreateDictSourceList(tree.root, &sentence);
    // Target offsets count Shift-JIS bytes, so pieces are cut from the Shift-JIS text and only
    // then turned into UTF-8. 子供 fills bytes 0 to 3 and は bytes 4 and 5, so the number starts at
    // 6.
    std::string sjisText = Sjis(text.c_str());
    // Source offsets count characters of the words joined by single spaces, the period included:
    // "child" starts at 4 and "entered" at 10.
    std::string english = "The child entered 15 thousand houses .";
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const DICT_SOURCE& r : sources)
        pairs.emplace_back(english.substr(r.sourceStart, r.sourceLength),
                           Utf8(sjisText.substr(r.targetStart, r.targetLength)));
    // The analysis codes put the inflected ending on the verb itself, so its span is the whole
    // word.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                         {"child", "子供"}, {"15", "１万５千"}, {"houses", "家"}, {"entered", "入りました"}}));
}
