/*
 * Full synthesis hands one tree through four passes in a fixed order, each working on what the
 * previous one left, while the quick road only walks the tree to write bar marks.
 */
#include "engine/transfer/JapaneseSynthesis.h"

#include "engine/tokens/StringUtils.h"
#include "engine/transfer/AnalysisCodes.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/SynthesisNumbers.h"
#include "engine/transfer/SynthesisTransplants.h"
#include "engine/transfer/SynthesisTreeRules.h"

namespace {

constexpr std::uint32_t kCatGLOM = 19;

// Siblings are walked by the loop and children by recursion, so a call also marks the siblings
// that follow the node it is given; a null node ends the descent.
void markGloms(PARSED_NODE* node) {
    for (; node; node = node->next) {
        if (node->category == kCatGLOM) FillOutString(&node->japanese, kBarMark);
        markGloms(node->child);
    }
}

}  // namespace

bool PerformJSynthesis(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                       AuxiliaryVerbsUserOption_J auxiliary, bool barMark) {
    ApplyTransplants(root);
    PerformJSynTreeCodes(root);
    AnalyzeCodes(root, politeness, you, auxiliary, barMark, false);
    AdjustNumberUnits(root);
    return true;
}

void QuickSynthesis(PARSED_NODE* node, bool barMark) {
    // The bar mark is written only when the user asked for it, as the analysis codes do.
    if (barMark) markGloms(node);
}

bool DominatesARealLeafNode(const PARSED_NODE* node) {
    if (!node) return false;
    // The category counts only on a leaf: a GONE node with children is judged by them, and a node
    // whose only child is a GONE leaf gives false.
    if (!node->child) return node->category != kCatGONE;
    for (const PARSED_NODE* c = node->child; c; c = c->next)
        if (DominatesARealLeafNode(c)) return true;
    return false;
}
