/*
 * Checks how ExtractTranslation reads a finished tree out as Japanese text, and what it writes
 * back into the tree on the way. The tests build trees by hand, run them through the Extraction
 * helper with chosen options, and compare the text as UTF-8. Extraction changes the tree: it sets
 * each node's target extent and may hang an English child under a capitalised name, so each run
 * gets a newly built tree. Extents count bytes of the Shift-JIS text, which is why the expected
 * text is converted back before a span is cut from it.
 */
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

using namespace synthesis_test;
using namespace test_trees;

namespace {

// Bundles the options of one read-out so that a test changes only the one it is about. By default
// a capitalised name is followed by its English, articles are hidden and the auxiliary options are
// as constructed.
struct Extraction {
    CapSequenceUserOption capSequence{CapSequenceUserOption::kJapaneseThenEnglish};
    ShowArticlesUserOption showArticles{0};
    AuxiliaryVerbsUserOption_J auxiliary;

    std::string operator()(PARSED_NODE* root, const std::vector<PreparsedWord>& words) const {
        return Utf8(ExtractTranslation(root, capSequence, words, showArticles, auxiliary));
    }
};

// Cuts by extent before converting, since the offsets fit only the Shift-JIS bytes; in UTF-8 the
// same kana and kanji have other lengths. The end is exclusive.
std::string spanText(const std::string& sjisText, const EXTENT& e) {
    return Utf8(sjisText.substr(e.start, e.end - e.start));
}

// "The child reads a book ." after synthesis: subject with は, object with を, the verb stem
// and its polite present ending.
struct ChildReadsABook {
    // Members are initialised in the order declared, and the spans below are computed from words,
    // so words and lexicon must stay first and tree last. "The" and "a" have no nodes here.
    std::vector<PreparsedWord> words = wordsOf({"The", "child", "reads", "a", "book", "."});
    TestLexicon lexicon;
    PARSED_NODE* child = lexicon.Word("child", "N", "{子供}", "N", 1, spanOf(words, 1, 1));
    PARSED_NODE* book = lexicon.Word("book", "N", "{本}", "N", 4, spanOf(words, 4, 4));
    // The stem ends in the consonant m, which is written only together with the ending: m and
    // "-imasu" give みます.
    PARSED_NODE* reads = lexicon.Word("read", "VT01", "{読}m-", "VCm", 2, spanOf(words, 2, 2));
    PARSED_NODE* topic = node("Nom", "ha");
    PARSED_NODE* object = node("Acc", "-wo");
    PARSED_NODE* tense = node("Tns");
    PARSED_NODE* present = node("Present", "-imasu");
    PARSED_NODE* subjectNP = under(node("NP"), {child, topic});
    PARSED_NODE* objectNP = under(node("NP"), {book, object});
    PARSED_NODE* period = node("CRPERIOD", "。");
    Tree tree{under(node("S"), {subjectNP, objectNP, reads, under(tense, {present}), period})};
};

}  // namespace

// A null root and a tree whose nodes hold no Japanese both give empty text; in the second case the
// extents are still expected to be 0 to 0.
TEST(ExtractTranslation, EmptyTreesGiveEmptyText) {
    Extraction extract;
    EXPECT_EQ(extract(nullptr, {}), "");
    Tree tree(under(node("S"), {node("NP"), node("VP")}));
    EXPECT_EQ(extract(tree.root, {}), "");
    forEachNode(tree.root, [](PARSED_NODE* n) {
        EXPECT_EQ(n->targetExtent.start, 0);
        EXPECT_EQ(n->targetExtent.end, 0);
    });
}

TEST(ExtractTranslation, ASentenceInJapaneseOrderWithItsTargetExtents) {
    ChildReadsABook s;
    Extraction extract;
    std::string text = extract(s.tree.root, s.words);
    EXPECT_EQ(text, "子供は本を読みます。");
    // Back to Shift-JIS, as the helper returned UTF-8. The text is 20 bytes: 子供 takes 0 to 4, は 4
    // to 6, 本 6 to 8, を 8 to 10, 読 10 to 12, みます 12 to 18 and the period the last two.
    std::string raw = Sjis(text.c_str());
    EXPECT_EQ(spanText(raw, s.child->targetExtent), "子供");
    EXPECT_EQ(spanText(raw, s.topic->targetExtent), "は");
    EXPECT_EQ(spanText(raw, s.subjectNP->targetExtent), "子供は");
    EXPECT_EQ(spanText(raw, s.book->targetExtent), "本");
    EXPECT_EQ(spanText(raw, s.object->targetExtent), "を");
    // The verb's class consonant waits for its ending, so the kana it makes belong to the ending.
    EXPECT_EQ(spanText(raw, s.reads->targetExtent), "読");
    EXPECT_EQ(spanText(raw, s.tense->targetExtent), "みます");
    EXPECT_EQ(s.tree.root->targetExtent.start, 0);
    EXPECT_EQ(s.tree.root->targetExtent.end, raw.size());
    // Every extent lies inside its parent's, and siblings follow each other.
    forEachNode(s.tree.root, [](PARSED_NODE* n) {
        EXPECT_LE(n->targetExtent.start, n->targetExtent.end);
        if (PARSED_NODE* p = transfer_tree::Parent(n)) {
            EXPECT_GE(n->targetExtent.start, p->targetExtent.start);
            EXPECT_LE(n->targetExtent.end, p->targetExtent.end);
        }
        if (n->next) {
            // Less-or-equal rather than equal, because a blank put between two words can belong to
            // neither node.
            EXPECT_LE(n->targetExtent.end, n->next->targetExtent.start);
        }
    });
}

// A dropped article stays in the tree with an empty extent, so code that walks the extents still
// finds the node.
TEST(ExtractTranslation, TheArticleSonoIsDroppedUnlessArticlesAreShown) {
    TestLexicon lexicon;
    auto words = wordsOf({"the", "book"});
    auto build = [&] {
        PARSED_NODE* the = lexicon.Word("the", "ART", "sono", "N", 0, spanOf(words, 0, 0));
        PARSED_NODE* book = lexicon.Word("book", "N", "{本}", "N", 1, spanOf(words, 1, 1));
        return under(node("NP"), {the, book});
    };
    Extraction extract;
    Tree hidden(build());
    EXPECT_EQ(extract(hidden.root, words), "本");
    EXPECT_EQ(hidden.root->child->targetExtent.start, hidden.root->child->targetExtent.end);

    extract.showArticles = ShowArticlesUserOption(1);
    Tree shown(build());
    EXPECT_EQ(extract(shown.root, words), "その本");
}

// Without the flag, English gets a blank on both sides. The one after it counts as part of the
// English node, the one before it does not: in 頭部の MRI を the node covers bytes 7 to 11, and byte 6
// is the blank left out.
TEST(ExtractTranslation, EnglishInsideJapaneseGetsBlanksUnlessTheNoBlanksFlagIsOn) {
    auto words = wordsOf({"MRI", "of", "the", "head"});
    auto build = [] {
        return under(node("S"), {node("N", "{頭部}"), node("Gen", "no"), node("N", "{MRI}"), node("Acc", "wo")});
    };
    Extraction extract;
    Tree spaced(build());
    EXPECT_EQ(extract(spaced.root, words), "頭部の MRI を");
    // The blank before the English belongs to no node.
    PARSED_NODE* mri = spaced.root->child->next->next;
    EXPECT_EQ(spanText(Sjis("頭部の MRI を"), mri->targetExtent), "MRI ");

    // The setting stays in the extract object, so the auxiliary options are put back to their
    // defaults before the last case, which expects blanks again.
    extract.auxiliary.SetFlagByte(30, 2, 1);
    Tree tight(build());
    EXPECT_EQ(extract(tight.root, words), "頭部のMRIを");

    // The text never starts with a blank.
    Tree leading(under(node("S"), {node("N", "{MRI}"), node("Acc", "wo")}));
    extract.auxiliary = AuxiliaryVerbsUserOption_J();
    EXPECT_EQ(extract(leading.root, words), "MRI を");
}

// One sense of "Tokyo" is read out under the three options. The new child is checked as well as
// the text: it appears when English is written, alone or after the Japanese, and not with the
// Japanese-only option.
TEST(ExtractTranslation, CapitalisedNamesFollowTheCapitalisedSequenceOption) {
    auto words = wordsOf({"Tokyo"});
    TestLexicon proper(3);
    POSAndParaphrase tokyo = proper.Sense("Tokyo", "N", "{東京}", "N");
    auto build = [&] { return under(node("PP"), {TestLexicon::WordFor(tokyo, "N", 0, spanOf(words, 0, 0)), node("", "ni")}); };
    struct Case {
        std::int32_t option;
        const char* text;
    } cases[] = {
        {CapSequenceUserOption::kJapaneseThenEnglish, "東京 (Tokyo) に"},
        {CapSequenceUserOption::kEnglishOnly, "Tokyo に"},
        {CapSequenceUserOption::kJapaneseOnly, "東京に"},
    };
    for (const Case& c : cases) {
        Extraction extract;
        extract.capSequence = CapSequenceUserOption(c.option);
        Tree tree(build());
        EXPECT_EQ(extract(tree.root, words), c.text) << c.option;
        // The English went into a new RAWCAPSEQ child of the word.
        PARSED_NODE* word = tree.root->child;
        bool raw = word->child && word->child->category == 37;
        EXPECT_EQ(raw, c.option != CapSequenceUserOption::kJapaneseOnly) << c.option;
    }
}

// Both run with the default option that would add the English, as in 東京 (Tokyo). The first sense
// is a noun but comes from dictionary 30005; the second comes from dictionary 1 but is an
// adjective. Either is enough to leave the Japanese alone.
TEST(ExtractTranslation, WordsFromDynamicDictionariesOrNotNounsAreNotCapitalisedNouns) {
    auto words = wordsOf({"Tokyo"});
    TestLexicon dynamic(30005);
    TestLexicon system(1);
    POSAndParaphrase fromDynamic = dynamic.Sense("Tokyo", "N", "{東京}", "N");
    POSAndParaphrase adjective = system.Sense("Japanese", "ADJ", "{日本}", "N");
    for (const POSAndParaphrase* sense : {&fromDynamic, &adjective}) {
        Extraction extract;
        Tree tree(TestLexicon::WordFor(*sense, "N", 0, spanOf(words, 0, 0)));
        EXPECT_EQ(extract(tree.root, words), sense == &fromDynamic ? "東京" : "日本");
    }
}

// The Japanese is "Tokyo" in full-width letters, so the comparison with the source word must look
// past character width. As nothing is added, the node gets no child either.
TEST(ExtractTranslation, JapaneseThatReadsAsTheEnglishIsNotRepeated) {
    auto words = wordsOf({"Tokyo"});
    Extraction extract;
    Tree tree(node("N", "{Ｔｏｋｙｏ}"));
    tree.root->flags |= kNodeTopFlag20;
    EXPECT_EQ(extract(tree.root, words), "Ｔｏｋｙｏ");
    EXPECT_EQ(tree.root->child, nullptr);
}

// The sense has no Japanese, so the text can only come from the source words. Last word 1 with
// spanMinusOne 1 means words 0 to 1, which leaves "makes" out. The closing blank falls inside the
// name's extent, as it does for other English.
TEST(ExtractTranslation, ARawCapitalisedSequenceIsWrittenInEnglish) {
    auto words = wordsOf({"Acme", "Labs", "makes"});
    TestLexicon special(30003);
    POSAndParaphrase capseq = special.Sense("(capseq)", "N", "", "N");
    PARSED_NODE* raw = TestLexicon::WordFor(capseq, "N", 1, spanOf(words, 0, 1));
    raw->spanMinusOne = 1;
    PARSED_NODE* name = under(node("CAPSEQ"), {raw});
    name->flags |= kNodeTopFlag20;
    name->spanMinusOne = 1;
    name->lastWord = 1;
    Extraction extract;
    Tree tree(under(node("S"), {name, node("Nom", "ga")}));
    EXPECT_EQ(extract(tree.root, words), "Acme Labs が");
    EXPECT_EQ(spanText(Sjis("Acme Labs が"), name->targetExtent), "Acme Labs ");
}

// The mark alone is not enough: the source word, found through lastWord, must also look like an
// abbreviation. "tPA", "FEV1" and "A-B" pass with a small letter, a digit or a hyphen among their
// capitals. "aspirin", "Pfizer" with its single capital and "AF." with its period keep their
// Japanese, and so does "AF" without the mark.
TEST(ExtractTranslation, AMarkedWordThatIsAnAbbreviationIsWrittenAsTheEnglishHasIt) {
    auto words = wordsOf({"(", "AF", "ROC", "tPA", "FEV1", "aspirin", "Pfizer", "A-B", "AF."});
    struct Case {
        std::uint16_t word;
        const char* japanese;
        bool marked;
        const char* text;
    } cases[] = {
        {1, "{心房細動}", true, "（AF）"},
        {2, "{ロック鳥}", true, "（ROC）"},
        {3, "{組織プラスミノーゲン活性化因子}", true, "（tPA）"},
        {4, "{１秒量}", true, "（FEV1）"},
        {5, "{アスピリン}", true, "（アスピリン）"},
        {6, "{ファイザー}", true, "（ファイザー）"},
        {7, "{エービー}", true, "（A-B）"},
        {8, "{心房細動}", true, "（心房細動）"},
        {1, "{心房細動}", false, "（心房細動）"},
    };
    for (const Case& c : cases) {
        PARSED_NODE* word = node("N", c.japanese);
        word->lastWord = c.word;
        if (c.marked) word->analysisMarks = kAnalysisMarkAbbreviation;
        Tree tree(under(node("Paren"), {node("OPENPAREN", "{（}"), word, node("CLOSEPAREN", "{）}")}));
        EXPECT_EQ(Extraction()(tree.root, words), c.text) << c.text;
    }
    // The mark on a phrase over the word writes the word's Japanese once, not the English besides.
    PARSED_NODE* word = node("N", "{心房細動}");
    word->lastWord = 1;
    // Phrase and word share last word 1, so the phrase's mark also points at "AF"; only the word's
    // own Japanese may be written.
    PARSED_NODE* phrase = under(node("NP"), {word});
    phrase->lastWord = 1;
    phrase->analysisMarks = kAnalysisMarkAbbreviation;
    Tree tree(phrase);
    EXPECT_EQ(Extraction()(tree.root, words), "心房細動");
}
