/*
 * Turns one kept parse of the sentence's parse-forest graph into a tree of PARSED_NODEs for
 * translation. ExtractForTrans picks a root and a rank; MakeParsedNode, FindInSource and FindInTop
 * then call one another down the graph, each step reading a choice record that gives the
 * alternative and the ranks for the next. Word nodes get their Japanese from AUAndParseJ and
 * ParseJapaneseEntry on the way, and PruneLiterals runs last, writing source text over spans with
 * a forced part of speech. The graph and the chart must already be filled, because nodes point
 * back to their graph node and read the chart cell of their span.
 */
#include "engine/parser/ParseTreeCreator.h"

#include "engine/linguistics/AlmightyIdioms.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/GrammarTables.h"
#include "engine/parser/GraphWalker.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/SetPOS.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Japanese parts of speech extraction assigns itself.
constexpr std::int32_t kJPOS_ADV = 49;
constexpr std::int32_t kJPOS_N = 134;
constexpr std::int32_t kJPOS_NAna = 136;
constexpr std::int32_t kJPOS_Vsu = 194;

constexpr std::uint16_t kCatPREP = 31;
constexpr std::uint16_t kCatN = 22;
// The noun-phrase categories.
constexpr int kNounPhraseCategoryList = 12;

// sizeof counts the closing zero, so the 19 letters of the marker give 20 - 1 = 19.
constexpr std::size_t kUseSurfaceFormLength = sizeof kUseSurfaceForm - 1;
// Put in front of the Japanese of a word whose English has rewrites.
constexpr char kRewrittenMark[] = "@$@$";

// Lets a half-built tree go with its owner when a deeper step of the extraction throws.
struct SubtreeDeleter {
    void operator()(PARSED_NODE* node) const { FreeSubtree(node); }
};
using OwnedNode = std::unique_ptr<PARSED_NODE, SubtreeDeleter>;

// A null text matches nothing, so the null that NamedCategory may return can be passed straight
// in.
bool StartsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The name of a category that has one, for the tests on its first letters.
const char* NamedCategory(std::uint32_t category) {
    if (category >= kFirstIntermediateCategory) return nullptr;
    return POS_E_SourceName(category);
}

// Cells are addressed by span length minus one and last word: words 2 to 4 are (2, 4). A span
// longer than its last word allows, such as (3, 2), would begin before word 0 and is refused.
PCHART_CELL& CellOfSpan(Sentence& sentence, std::uint16_t spanMinusOne, std::uint16_t lastWord) {
    if (!sentence.fChart || lastWord >= sentence.fNumWords || spanMinusOne > lastWord)
        throw std::out_of_range("parse tree span outside the sentence's chart");
    return sentence.Cell(spanMinusOne, lastWord);
}

// The feature letters of one part of a block; a free feature's text is cut to fit.
void WriteFeatureLetters(char* out, const std::uint16_t* block, unsigned part) {
    // A free feature set has no letters of its own; the first number of the part is looked up as a
    // name. The lock is held through the copy because the text belongs to the database, and an
    // unknown name leaves an empty string.
    if (FeaturePartSet(block, part) == kFreeFeatureSet) {
        out[0] = '\0';
        FreeFeatures_E_SourceDBase& db = gFreeFeatures_E_SourceDBase();
        std::lock_guard lock(db.Mutex());
        if (const std::string* text = db.Name(FeaturePart(block, part)[0])) {
            std::size_t length = std::min<std::size_t>(text->size(), PARSED_NODE::kFeatureLetters - 1);
            std::memcpy(out, text->data(), length);
            out[length] = '\0';
        }
        return;
    }
    FeatureBitsToChars(out, block, part);
}

}  // namespace

// The first word is the last word less the span length minus one, so (2, 5) reads words 3 to 5.
std::string ParseTreeCreator::SpanText(std::uint16_t spanMinusOne, std::uint16_t lastWord) const {
    return WideToSJIS(fSentence->MakeETrans(static_cast<std::uint16_t>(lastWord - spanMinusOne), lastWord));
}

// Returns the tree of the platform's current choice, which the caller then owns, or null when that
// choice is beyond the kept parses, has no analysis, or no root answers to it.
PARSED_NODE* ParseTreeCreator::ExtractForTrans() {
    ALLP_TOP* head = fSentence->fGraphRoots;
    std::uint16_t rank = 0;
    const CHOICE_PLATFORM& platform = fSentence->fChoicePlatform;
    // A sentence that keeps one parse has no records: its graph holds the best parse first.
    if (!(fSentence->fParseFlags & Sentence::kBestOnly) && platform.IsMade()) {
        const std::uint16_t choice = platform.fCurrentChoice;
        if (choice > platform.KeptParses() || platform.fBestScore[choice] > kNoAnalysisAbove) return nullptr;
        const SINDEX sindex = platform.fBest[choice];
        // The index counts only roots that are choices. With index 1 and a first root flagged as
        // not a choice, the walk skips that one, counts the second and stops at the third.
        std::uint16_t index = SIndexNode(sindex);
        for (; head; head = head->next) {
            if (*platform.Record(head->serial).flags & kRecordNotAChoice) continue;
            if (index-- == 0) break;
        }
        rank = SIndexRank(sindex);
    }
    if (!head) return nullptr;
    // The tree stays owned until PruneLiterals is through, since that step can still throw.
    OwnedNode root(MakeParsedNode(head, rank));
    PruneLiterals(root.get());
    return root.release();
}

// Builds the node for the derivation of this rank, along with everything below it. The node's own
// fields are filled before the descent, and ownership passes to the caller only at the end.
PARSED_NODE* ParseTreeCreator::MakeParsedNode(ALLP_TOP* top, std::uint16_t rank) {
    OwnedNode node(new PARSED_NODE);
    const EXPERT_VIEW& view = top->view;
    node->category = view.category;
    // Offset 0 stands for no features. Other offsets count within the feature heap of the cell for
    // this very span, so they mean nothing in another cell.
    if (view.featureOffset != 0) {
        const PCHART_CELL& cell = CellOfSpan(*fSentence, view.spanLength, view.spanLast);
        if (const std::uint16_t* block = FeatureBlockAt(cell.featureHeap.buffer, view.featureOffset))
            for (unsigned part = 0; part < 3; ++part) WriteFeatureLetters(node->featureLetters[part], block, part);
    }
    if (view.flags & kViewPrimed) node->flags |= kNodeTopMarked;
    if (view.flags & kViewCapitalSequence) node->flags |= kNodeTopFlag20;
    node->spanMinusOne = view.spanLength;
    node->lastWord = view.spanLast;

    const PCHART_CELL& cell = CellOfSpan(*fSentence, view.spanLength, view.spanLast);
    const bool wordTop = (view.flags & kViewDictionary) != 0;
    // In a cell with a forced part of speech, a word node is marked whatever its category, a
    // higher node only if its category matches. PruneLiterals acts on this mark later.
    if (cell.setPOS != 0 &&
        (wordTop || SetPOSMatch(static_cast<std::uint16_t>(cell.setPOS), static_cast<std::uint16_t>(node->category))))
        node->flags |= kNodeForcedPOS;
    node->top = top;

    if (wordTop) {
        node->flags |= kNodeWord;
        node->entry = view.paraphrase;
        // Span, category and entry must be set by now, as the calls below read them from the node.
        if (!node->entry.IsNull()) AUAndParseJ(node.get(), node->entry->finePOS, node->entry->paraphrase);
        TopToExtent(top, &node->sourceExtent, *fSentence);
        std::string english = SpanText(view.spanLength, view.spanLast);
        // The size test also keeps front() and back() off an empty string. "{abc}" is looked up as
        // "abc".
        if (english.size() >= 2 && english.front() == '{' && english.back() == '}')
            english = english.substr(1, english.size() - 2);
        // Only the count is wanted; the strings are kept between words rather than made anew.
        static thread_local std::array<std::string, kMaxRepeatedLetterRewrites> rewrites;
        int count = 0;
        GetRewrites(rewrites, &count, english.c_str());
        // Japanese that begins with a brace is the English word itself, so it gets no mark.
        if (count > 0 && node->japanese && node->japanese[0] != '{')
            FillOutString(&node->japanese, (std::string(kRewrittenMark) + node->japanese).c_str());
    } else if (view.flags & kViewRawWords) {
        FillOutString(&node->japanese, SpanText(view.spanLength, view.spanLast).c_str());
        node->jpos = kJPOS_N;
        TopToExtent(top, &node->sourceExtent, *fSentence);
    }

    for (int i = 0; i < 4; ++i) CopySemanticSlot(node->semantics.slots[i], view.semantics.slots[i]);

    // The first child's back pointer leads to its parent, while a second child's leads to its
    // sibling, as FindInTop sets it.
    PARSED_NODE* child = FindInSource(&node->pureRule, rank, top);
    node->child = child;
    if (child) child->back = node.get();
    return node.release();
}

// Resolves a node and a rank to one alternative and the rank within it, and reports that
// alternative's rule through pureRule. Without choice records the first alternative is taken at
// rank 0.
PARSED_NODE* ParseTreeCreator::FindInSource(std::uint16_t* pureRule, std::uint16_t rank, ALLP_TOP* top) {
    ALLP_SOURCE* source = top->firstSource;
    std::uint16_t subRank = 0;
    const CHOICE_PLATFORM& platform = fSentence->fChoicePlatform;
    if (!(fSentence->fParseFlags & Sentence::kBestOnly) && platform.IsMade()) {
        if (rank > platform.KeptParses()) throw std::out_of_range("kept-parse rank beyond the choice records");
        const SINDEX sindex = platform.Record(top->serial).choices[rank];
        std::uint16_t index = SIndexNode(sindex);
        for (; source; source = source->next) {
            // Alternatives that are not choices are passed over without being counted, in step
            // with how the index was read for roots.
            if (*platform.Record(source->serial).flags & kRecordNotAChoice) continue;
            if (index-- == 0) break;
        }
        subRank = SIndexRank(sindex);
    }
    if (!source) throw std::logic_error("the choice records name an alternative the graph does not have");
    const std::uint16_t rule = source->rule;
    // These two values are markers and not places in kRuleList, so they pass through unchanged;
    // other rules are translated by the table.
    if (rule == 0 || rule == kPartialGraphLinkRule)
        *pureRule = rule;
    else if (rule < guNumRules)
        *pureRule = kRuleList[rule].pureRule;
    else
        throw std::out_of_range("graph alternative with a rule the grammar does not have");
    return FindInTop(subRank, source);
}

PARSED_NODE* ParseTreeCreator::FindInTop(std::uint16_t subRank, ALLP_SOURCE* source) {
    // With a single part the rank goes down unchanged, and with no part at all the node is a leaf
    // and gets no child.
    if (!source->second) return source->first ? MakeParsedNode(source->first, subRank) : nullptr;
    std::uint16_t firstRank = 0, secondRank = 0;
    const CHOICE_PLATFORM& platform = fSentence->fChoicePlatform;
    if (!(fSentence->fParseFlags & Sentence::kBestOnly) && platform.IsMade()) {
        if (subRank > platform.KeptParses()) throw std::out_of_range("kept-parse rank beyond the choice records");
        const SINDEX choice = platform.Record(source->serial).choices[subRank];
        // One record packs both ranks, the first part's in the low byte: 0x0201 means rank 1 for
        // the first and rank 2 for the second.
        firstRank = choice & 0xFF;
        secondRank = choice >> 8;
    }
    // The first subtree is held by its owner while the second is built, so a throw there does not
    // leak it.
    OwnedNode first(MakeParsedNode(source->first, firstRank));
    PARSED_NODE* second = MakeParsedNode(source->second, secondRank);
    first->next = second;
    second->back = first.get();
    return first.release();
}

// Decides whether the Japanese comes from the node's own paraphrase or from the first paraphrase
// of the cell's always-use entry. The node's own is used when the cell has no such entry, when
// that entry has no paraphrases, or when neither test at the end accepts it.
void ParseTreeCreator::AUAndParseJ(PARSED_NODE* node, const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase) {
    PCHART_CELL& cell = CellOfSpan(*fSentence, node->spanMinusOne, node->lastWord);
    if (cell.alwaysUseFinePOS.IsNull()) {
        ParseJapaneseEntry(node, paraphrase, paraphrase, *fSentence);
        return;
    }
    // Kept apart from the cell: the steps below use it even when the cell is given another.
    const FinePOS_EX alwaysUse = *cell.alwaysUseFinePOS;
    auto paraphrases = alwaysUse.GetParaphraseIterator();
    if (paraphrases.IsAtEnd()) {
        ParseJapaneseEntry(node, paraphrase, paraphrase, *fSentence);
        return;
    }
    const Paraphrase_EX alwaysUseParaphrase = *paraphrases;
    const bool differs = !(alwaysUse == finePOS);
    // Extraction can change the chart here: on equal strength the cell takes over this node's fine
    // POS, and later readers of the cell see it. The present node goes on with the copy made
    // above.
    if (differs && AlwaysUseStrengthCmp(CanBeNull<FinePOS_EX>(finePOS), cell.alwaysUseFinePOS, *fSentence) == 0)
        cell.alwaysUseFinePOS.Set(finePOS);

    // Only a preposition always-use entry supplies its own transplant; otherwise the transplant
    // stays with the node's paraphrase even if the Japanese is replaced.
    const Paraphrase_EX& transplant = alwaysUse.GetFinePOS() == kCatPREP ? alwaysUseParaphrase : paraphrase;
    // Tested before the category match, so an idiom of this type replaces the Japanese even when
    // its category differs from the node's.
    if (alwaysUse.GetIdiomType() == eIdiomPreferredAlways && fSentence->fPreferredAlwaysSwitch) {
        ParseJapaneseEntry(node, alwaysUseParaphrase, transplant, *fSentence);
        node->flags |= kNodeAlwaysUseIdiom;
    } else if (AlwaysUseCatMatch(finePOS, alwaysUse)) {
        ParseJapaneseEntry(node, alwaysUseParaphrase, transplant, *fSentence);
        if (differs) node->flags |= kNodeAlwaysUseSense;
    } else {
        ParseJapaneseEntry(node, paraphrase, paraphrase, *fSentence);
    }
}

// The first paraphrase gives the Japanese and its part of speech, the second nothing but the
// transplant text.
void ParseTreeCreator::ParseJapaneseEntry(PARSED_NODE* node, const Paraphrase_EX& translation,
                                          const Paraphrase_EX& transplant, const Sentence& sentence) {
    const std::string cooked = translation.GetCookedTranslation();
    if (!cooked.empty()) {
        // Only the beginning is compared, because text may follow the marker and has to survive
        // into the result.
        if (cooked.compare(0, kUseSurfaceFormLength, kUseSurfaceForm) == 0)
            FillOutString(&node->japanese, MakeJForUseSurfaceForm(node, translation, sentence).c_str());
        else
            FillOutString(&node->japanese, cooked.c_str());
        node->jpos = node->dictJpos = translation.GetTransPOS();
        const std::string transplanted = transplant.GetTransplant();
        if (!transplanted.empty()) FillOutString(&node->transplant, transplanted.c_str());
        return;
    }

    // No Japanese: the English word stands in braces, a verb in its base form.
    const char* name = NamedCategory(node->category);
    std::string word;
    // Without an entry the word stays empty and just the braces are written.
    if (!node->entry.IsNull()) {
        const FinePOS_EX& finePOS = node->entry->finePOS;
        word = StartsWith(name, "V") ? finePOS.GetBaseForm().GetOwningEntry().GetSrcText()
                                     : finePOS.GetOwningEntry().GetSrcText();
    }
    std::string japanese = "{ " + word + " }";
    // For example, a noun "dog" becomes "{ dog }", a verb "run" becomes "{ run }su-" and an adverb
    // "soon" becomes "{ soon }-ni". Categories outside these cases keep the jpos they had.
    if (node->category == kCatN) {
        node->jpos = kJPOS_N;
    } else if (StartsWith(name, "ADV")) {
        japanese += "-ni";
        node->jpos = kJPOS_ADV;
    } else if (StartsWith(name, "ADJ")) {
        node->jpos = kJPOS_NAna;
    } else if (StartsWith(name, "V")) {
        japanese += "su-";
        node->jpos = kJPOS_Vsu;
    }
    FillOutString(&node->japanese, japanese.c_str());
}

// Puts the English word in braces in place of the marker and keeps what follows it. With "B12" and
// a rest of "xyz" the result is "{B12 }xyz"; with no rest, or with a byte of 0x80 or more in the
// word, the space is left out.
std::string ParseTreeCreator::MakeJForUseSurfaceForm(const PARSED_NODE* node, const Paraphrase_EX& paraphrase,
                                                     const Sentence& sentence) {
    const std::string cooked = paraphrase.GetCookedTranslation();
    const std::string rest = cooked.size() > kUseSurfaceFormLength ? cooked.substr(kUseSurfaceFormLength) : std::string();
    const std::string& word = sentence.fWords.at(node->lastWord).text;
    bool singleByte = true;
    for (unsigned char c : word)
        if (c >= 0x80) singleByte = false;
    return "{" + word + (singleByte && !rest.empty() ? " " : "") + "}" + rest;
}

// Siblings are handled by the loop and children by recursion.
void ParseTreeCreator::PruneLiterals(PARSED_NODE* node) {
    for (; node; node = node->next) {
        if (node->flags & kNodeForcedPOS) {
            PARSED_NODE* cur = node;
            if (!fSentence->fTheOption) {
                // Goes down through children that cover exactly the same words, so that the text
                // lands on the lowest such node: for a phrase over a noun over one word, the noun
                // is rewritten. With fTheOption set, the marked node itself is.
                for (bool deeper = true; deeper;) {
                    deeper = false;
                    for (PARSED_NODE* c = cur->child; c; c = c->next)
                        if (c->spanMinusOne == cur->spanMinusOne && c->lastWord == cur->lastWord) {
                            cur = c;
                            deeper = true;
                            break;
                        }
                }
            }
            std::string text = SpanText(cur->spanMinusOne, cur->lastWord);
            cur->pureRule = 0xFFFF;
            if (IsVerbishType(cur)) {
                text += "su-";
                cur->jpos = kJPOS_Vsu;
            }
            // Intermediate categories have no name to test. The noun-phrase test comes last, so
            // its jpos replaces the verbal one if both apply.
            if (cur->category < kFirstIntermediateCategory) {
                if (StartsWith(NamedCategory(cur->category), "ADV")) text += "ni";
                if (cur->category != 0 &&
                    CatMatch(kNounPhraseCategoryList, static_cast<std::uint16_t>(cur->category), false, false))
                    cur->jpos = kJPOS_N;
            }
            FillOutString(&cur->japanese, text.c_str());
            if (PARSED_NODE* children = cur->child) FreeSubtree(children);
        }
        PruneLiterals(node->child);
    }
}
