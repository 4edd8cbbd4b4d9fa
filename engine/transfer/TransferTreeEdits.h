// Small edits of the parsed-node tree that the transfer passes and Japanese generation share:
// taking a node's children out as a list and putting a list back, unhooking a node from its
// siblings, inserting one beside another, putting one node in another's place and splicing a
// node out. Every edit keeps the
// first-child / next-sibling links and the back links consistent.
#pragma once

#include "engine/parser/ParsedNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace transfer_tree {

// An empty node of a category that a pass adds to the tree.
inline PARSED_NODE* NewVirtualNode(std::uint32_t category, std::uint16_t moreFlags = 0) {
    auto* node = new PARSED_NODE;
    node->category = category;
    node->flags = static_cast<std::uint16_t>(kNodeVirtual | moreFlags);
    return node;
}

inline bool IsVirtual(const PARSED_NODE* node) { return node->flags & kNodeVirtual; }

// The node's parent; null at the root.
inline PARSED_NODE* Parent(const PARSED_NODE* node) {
    while (node->back && node->back->child != node) node = node->back;
    return node->back;
}

// Whether `node` lies in the subtree of `ancestor` (or is it).
inline bool IsWithin(const PARSED_NODE* node, const PARSED_NODE* ancestor) {
    for (; node; node = Parent(node))
        if (node == ancestor) return true;
    return false;
}

inline std::vector<PARSED_NODE*> Children(const PARSED_NODE* node) {
    std::vector<PARSED_NODE*> children;
    for (PARSED_NODE* c = node->child; c; c = c->next) children.push_back(c);
    return children;
}

inline std::size_t ChildCount(const PARSED_NODE* node) {
    std::size_t n = 0;
    for (const PARSED_NODE* c = node->child; c; c = c->next) ++n;
    return n;
}

// Unlinks the node's children from it and from each other; allocates nothing, so it can follow
// the release of the nodes a pass made. The caller holds the children by other means.
inline void UnlinkChildren(PARSED_NODE* node) {
    for (PARSED_NODE* c = node->child; c;) {
        PARSED_NODE* next = c->next;
        c->back = nullptr;
        c->next = nullptr;
        c = next;
    }
    node->child = nullptr;
}

// The node's children, each one unlinked from the others; the node is left without children.
inline std::vector<PARSED_NODE*> DetachChildren(PARSED_NODE* node) {
    std::vector<PARSED_NODE*> children = Children(node);
    UnlinkChildren(node);
    return children;
}

// Hangs an unlinked node after the node's last child.
inline void AppendChild(PARSED_NODE* node, PARSED_NODE* appended) {
    PARSED_NODE* last = node->child;
    while (last && last->next) last = last->next;
    if (last) {
        last->next = appended;
        appended->back = last;
    } else {
        node->child = appended;
        appended->back = node;
    }
    appended->next = nullptr;
}

// Takes the node out of its sibling list, which closes up; the node keeps its own children.
inline void Unhook(PARSED_NODE* node) {
    PARSED_NODE* back = node->back;
    PARSED_NODE* next = node->next;
    if (back) {
        if (back->child == node) back->child = next;
        else back->next = next;
    }
    if (next) next->back = back;
    node->back = nullptr;
    node->next = nullptr;
}

// Puts an unlinked node where `old` is; `old` comes out unlinked, with its own children.
inline void Replace(PARSED_NODE* old, PARSED_NODE* replacement) {
    replacement->back = old->back;
    replacement->next = old->next;
    if (old->back) {
        if (old->back->child == old) old->back->child = replacement;
        else old->back->next = replacement;
    }
    if (old->next) old->next->back = replacement;
    old->back = nullptr;
    old->next = nullptr;
}

// Inserts an unlinked node right after `node` among its siblings.
inline void InsertAfter(PARSED_NODE* node, PARSED_NODE* inserted) {
    inserted->back = node;
    inserted->next = node->next;
    if (node->next) node->next->back = inserted;
    node->next = inserted;
}

// Inserts an unlinked node in the place of `node`, which becomes its next sibling. The root has no
// place to give: false, and nothing changes.
inline bool InsertBefore(PARSED_NODE* node, PARSED_NODE* inserted) {
    PARSED_NODE* back = node->back;
    if (!back) return false;
    if (back->child == node) back->child = inserted;
    else back->next = inserted;
    inserted->back = back;
    inserted->next = node;
    node->back = inserted;
    return true;
}

// Inserts an unlinked node as the parent's first child.
inline void InsertFirst(PARSED_NODE* parent, PARSED_NODE* inserted) {
    inserted->back = parent;
    inserted->next = parent->child;
    if (parent->child) parent->child->back = inserted;
    parent->child = inserted;
}

// Frees one unlinked node and everything under it (not the siblings it no longer has).
inline void FreeUnlinked(PARSED_NODE* node) { FreeSubtree(node); }

// Frees the node's children and everything under them; the node is left without children.
inline void FreeChildren(PARSED_NODE* node) {
    if (PARSED_NODE* first = node->child) {
        node->child = nullptr;
        first->back = nullptr;
        FreeSubtree(first);
    }
}

// The node's children take its place among its siblings, in order; the node alone is freed.
inline void SpliceOut(PARSED_NODE* node) {
    std::vector<PARSED_NODE*> children = DetachChildren(node);
    PARSED_NODE* at = node;
    for (PARSED_NODE* c : children) {
        InsertAfter(at, c);
        at = c;
    }
    Unhook(node);
    FreeUnlinked(node);
}

}  // namespace transfer_tree
