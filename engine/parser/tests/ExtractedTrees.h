// Parse trees extracted in the parser tests: owned for the length of a test, and written out by
// their categories for comparisons and messages.
#pragma once

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ParsedNode.h"

#include <memory>
#include <string>
#include <vector>

struct TreeDeleter {
    void operator()(PARSED_NODE* node) const {
        if (node) FreeSubtree(node);
    }
};
using Tree = std::unique_ptr<PARSED_NODE, TreeDeleter>;

// The categories of the tree in preorder, each subtree in brackets: "S(NP(ART N) VP(...))";
// a category without a name (an intermediate one) by its number.
inline std::string shape(const PARSED_NODE* node) {
    std::string text;
    for (; node; node = node->next) {
        const char* name = node->category < 15000 ? POS_E_SourceName(node->category) : nullptr;
        text += name ? name : std::to_string(node->category);
        if (node->child) text += "(" + shape(node->child) + ")";
        if (node->next) text += " ";
    }
    return text;
}

// The word nodes in sentence order.
inline void wordNodes(PARSED_NODE* node, std::vector<PARSED_NODE*>& out) {
    for (; node; node = node->next) {
        if (node->flags & kNodeWord) out.push_back(node);
        wordNodes(node->child, out);
    }
}
