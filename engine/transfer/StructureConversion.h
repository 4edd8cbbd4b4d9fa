// Structure conversion: the first transfer passes over an extracted parse tree. They remove the
// intermediate categories of the binarised grammar, regroup each constituent's daughters as its
// source rule's layout says (virtual categories, gaps, stand-ins for missing daughters) and move
// displaced constituents back into their gaps. The translator runs RemoveTempCats,
// InsertVirtCats and ReconstructTraces in this order, then the conversion codes.
#pragma once

#include "engine/parser/ParsedNode.h"
#include "engine/transfer/PureRuleTables.h"

#include <cstdint>
#include <vector>

// Splices out every node below the root whose category is an intermediate one (15000 and up).
bool RemoveTempCats(PARSED_NODE* root);

// Gaps and virtual categories from each node's source rule, then the left temporaries ("@..."
// categories), then the semantics of virtual noun phrases.
bool InsertVirtCats(PARSED_NODE* root, const PureRuleTables& tables = CompiledPureRuleTables());

// Fills "<t4>" gaps with a following virtual S1, "<e>" gaps with a fronted phrase, and "<t2>",
// "<t3>" gaps with a comparative clause or an auxiliary found beside them. The flag is not used.
bool ReconstructTraces(PARSED_NODE* root, bool unused, const PureRuleTables& tables = CompiledPureRuleTables());

// The path from the root to the first node of the category in preorder (the root tested first):
// its ancestors in order and the node last; empty when there is none.
std::vector<PARSED_NODE*> FillAncestorStack(PARSED_NODE* root, std::uint32_t category);
