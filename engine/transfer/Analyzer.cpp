/*
 * Supplies the tree navigation, node copying and feature comparison that the matcher template in
 * the header and its actors build on. A first child's back link leads to its parent and a later
 * sibling's to the sibling before it, so navigation compares links to tell the two apart. CopyList
 * owns its subtree copies until one is handed out.
 */
#include "engine/transfer/Analyzer.h"

#include "engine/linguistics/linguistics_e_source.h"

#include <cstdlib>
#include <cstring>
#include <memory>

PARSED_NODE* ParentOf(const PARSED_NODE* node) {
    if (!node) return nullptr;
    while (node->back && node->back->next == node) node = node->back;
    return node->back;
}

PARSED_NODE* PreviousSibling(const PARSED_NODE* node) {
    return node && node->back && node->back->next == node ? node->back : nullptr;
}

PARSED_NODE* LastChild(const PARSED_NODE* node) {
    PARSED_NODE* child = node ? node->child : nullptr;
    while (child && child->next) child = child->next;
    return child;
}

bool IsClauseNode(const PARSED_NODE* node) {
    return node->category != 0 && CatMatch(kClauseCategoryList, static_cast<std::uint16_t>(node->category), false, false);
}

PARSED_NODE* MakeEmptyNode() { return new PARSED_NODE(); }

PARSED_NODE* CopyNodeAndSubtree(const PARSED_NODE* node) {
    if (!node) return nullptr;
    std::unique_ptr<PARSED_NODE> copy(new PARSED_NODE(*node));
    if (node->child) {
        copy->child = CopySubtree(node->child);
        // ParentOf on the copied children must reach the new node, not the original.
        copy->child->back = copy.get();
    }
    return copy.release();
}

namespace {

bool acceptsAnything(char letter) { return std::strchr("&*@XYZ", letter) != nullptr; }

bool letterMatches(char pattern, char feature) {
    if (acceptsAnything(pattern)) return true;
    switch (pattern) {
    case 'C': return feature == 'C' || feature == 'P' || feature == 'S';
    case 'P': return feature == 'C' || feature == 'P';
    case 'S': return feature == 'C' || feature == 'S';
    default: return pattern == feature;
    }
}

}  // namespace

bool FeatureCharsMatch(const char* pattern, const char* features) {
    // Pattern "CP" matches features "SCX": C accepts S, P accepts C, then the pattern ends.
    // Against "S" it fails at the second letter.
    for (;; ++pattern, ++features) {
        if (*pattern == '\0') return true;
        if (*features == '\0') return false;
        if (!letterMatches(*pattern, *features)) return false;
    }
}

void ExpandJString(PARSED_NODE* node, const char* text) {
    const std::size_t old = node->japanese ? std::strlen(node->japanese) : 0;
    // With 3 bytes of Japanese and a 2-byte text the buffer holds 6, and the string stays 3 long.
    char* grown = new char[old + std::strlen(text) + 1];
    if (node->japanese)
        std::memcpy(grown, node->japanese, old + 1);
    else
        grown[0] = '\0';
    delete[] node->japanese;
    node->japanese = grown;
}

void CopyList::Clear() {
    for (PARSED_NODE*& copy : fCopies) {
        if (copy) FreeSubtree(copy);
        copy = nullptr;
    }
}

void CopyList::Store(int k, const PARSED_NODE* node) {
    if (k < 1 || k > kCopies || !node) return;
    // Copied before the old copy is freed, so the node may lie inside it.
    PARSED_NODE* copy = CopyNodeAndSubtree(node);
    if (fCopies[k]) FreeSubtree(fCopies[k]);
    fCopies[k] = copy;
}

PARSED_NODE* CopyList::GetAdjoinableNode(int kind, const char* text) {
    if (kind != 21) return MakeEmptyNode();
    // Null or non-numeric text gives 0, which the range check turns into null.
    const int k = text ? std::atoi(text) : 0;
    if (k < 1 || k > kCopies) return nullptr;
    PARSED_NODE* copy = fCopies[k];
    // Emptying the slot keeps Clear from freeing a node the caller now owns.
    fCopies[k] = nullptr;
    return copy;
}
