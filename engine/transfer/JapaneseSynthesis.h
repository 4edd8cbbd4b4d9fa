// Japanese synthesis of one sentence's converted tree: after it every node carries its final
// Japanese in the internal form, ready for extraction. Full synthesis runs the transplants, the
// fixed tree rules, the analysis codes and the number units; a sentence translated word by
// word takes the quick road (QuickSynthesis, then the one-constituent analysis codes).
#pragma once

#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/parser/ParsedNode.h"
#include "engine/transfer/AnalysisCodesOptions.h"

// The bar mark between the pieces of a sentence translated piece by piece (Shift-JIS ∥).
inline constexpr char kBarMark[] = "\x81\x61";

// Full synthesis of a converted tree, in place. Answers true.
bool PerformJSynthesis(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                       AuxiliaryVerbsUserOption_J auxiliary, bool barMark);

// The quick road's own step: with the bar-mark flag on, every GLOM node gets the bar mark.
void QuickSynthesis(PARSED_NODE* node, bool barMark);

// A leaf that is not GONE, or a node with such a leaf below it.
bool DominatesARealLeafNode(const PARSED_NODE* node);
