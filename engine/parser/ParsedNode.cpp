/*
 * Copies, frees and rewrites the nodes of a parse tree. A node owns its two strings, its first
 * child and its next sibling, while back is a plain link that must be kept in step by hand. The
 * copy constructor and assignment handle a node's own data without links; CopySubtree adds the
 * links on top of them, and FreeSubtree takes them apart, since the destructor frees only the
 * strings. ChomskyAdjoin uses the same copying to push a node's contents one level down.
 */
#include "engine/parser/ParsedNode.h"

#include "engine/linguistics/linguistics_e_source.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

char* DuplicateString(const char* text) {
    if (!text) return nullptr;
    std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The verb-like categories: auxiliaries and BE/HAVE.
constexpr int kVerbishCategoryList = 6;

}  // namespace

// Building the result in a local slot first lets both arguments be the same slot. The terminating
// 0 atom is copied too, but nothing after it, so leftovers behind it do not travel with the node.
void CopySemanticSlot(SemanticSlot& to, const SemanticSlot& from) {
    SemanticSlot slot;
    slot.flags = from.flags & SemanticSlot::kFlagBits;
    for (int i = 0; i < SemanticSlot::kAtoms; ++i) {
        slot.atoms[i] = from.atoms[i];
        if (from.atoms[i] == 0) break;
    }
    std::memcpy(slot.words[0], from.words[0], SemanticSlot::kWordSize);
    if (from.words[0][0] != '\0') std::memcpy(slot.words[1], from.words[1], SemanticSlot::kWordSize);
    to = slot;
}

PARSED_NODE::PARSED_NODE(const PARSED_NODE& other)
    : category(other.category),
      flags(other.flags),
      analysisMarks(other.analysisMarks),
      pureRule(other.pureRule),
      spanMinusOne(other.spanMinusOne),
      lastWord(other.lastWord),
      top(other.top),
      targetExtent(other.targetExtent),
      sourceExtent(other.sourceExtent),
      jpos(other.jpos),
      dictJpos(other.dictJpos),
      entry(other.entry) {
    std::memcpy(featureLetters, other.featureLetters, sizeof featureLetters);
    std::memcpy(reserved, other.reserved, sizeof reserved);
    // The destructor does not run for a constructor that throws, so the first string stays in a
    // smart pointer until the second allocation has succeeded.
    std::unique_ptr<char[]> japaneseCopy(DuplicateString(other.japanese));
    std::unique_ptr<char[]> transplantCopy(DuplicateString(other.transplant));
    japanese = japaneseCopy.release();
    transplant = transplantCopy.release();
    for (int i = 0; i < 4; ++i) CopySemanticSlot(semantics.slots[i], other.semantics.slots[i]);
}

PARSED_NODE& PARSED_NODE::operator=(const PARSED_NODE& other) {
    if (this == &other) return *this;
    // Copy everything that can fail first, so a failed assignment leaves the node unchanged.
    std::unique_ptr<char[]> japaneseCopy(DuplicateString(other.japanese));
    std::unique_ptr<char[]> transplantCopy(DuplicateString(other.transplant));
    CanBeNull<POSAndParaphrase> entryCopy(other.entry);
    category = other.category;
    std::memcpy(featureLetters, other.featureLetters, sizeof featureLetters);
    flags = other.flags;
    analysisMarks = other.analysisMarks;
    pureRule = other.pureRule;
    spanMinusOne = other.spanMinusOne;
    lastWord = other.lastWord;
    top = other.top;
    targetExtent = other.targetExtent;
    sourceExtent = other.sourceExtent;
    delete[] japanese;
    delete[] transplant;
    japanese = japaneseCopy.release();
    transplant = transplantCopy.release();
    jpos = other.jpos;
    dictJpos = other.dictJpos;
    entry = entryCopy;
    for (int i = 0; i < 4; ++i) CopySemanticSlot(semantics.slots[i], other.semantics.slots[i]);
    std::memcpy(reserved, other.reserved, sizeof reserved);
    return *this;
}

PARSED_NODE::~PARSED_NODE() {
    delete[] japanese;
    delete[] transplant;
}

PARSED_NODE* CopySubtree(const PARSED_NODE* node) {
    if (!node) return nullptr;
    // The new node's back stays null here; whoever called links it, as the recursion below does
    // for children and siblings.
    std::unique_ptr<PARSED_NODE> copy(new PARSED_NODE(*node));
    if (node->child) {
        PARSED_NODE* child = CopySubtree(node->child);
        copy->child = child;
        child->back = copy.get();
    }
    if (node->next) {
        PARSED_NODE* next;
        try {
            next = CopySubtree(node->next);
        } catch (...) {
            // Deleting the copy would not free its child, because the destructor ignores links, so
            // the finished child subtree is released by hand before the exception goes on.
            if (copy->child) FreeSubtree(copy->child);
            throw;
        }
        copy->next = next;
        next->back = copy.get();
    }
    return copy.release();
}

// The node must not be null. Following siblings go as well, so to remove a single node its next
// link must be detached first.
void FreeSubtree(PARSED_NODE* node) {
    if (PARSED_NODE* child = node->child) {
        node->child = nullptr;
        child->back = nullptr;
        FreeSubtree(child);
    }
    if (PARSED_NODE* next = node->next) {
        node->next = nullptr;
        next->back = nullptr;
        FreeSubtree(next);
    }
    if (PARSED_NODE* back = node->back) {
        // Back may be a parent or a previous sibling; whichever of its links points here tells
        // which one to clear.
        if (back->child == node)
            back->child = nullptr;
        else if (back->next == node)
            back->next = nullptr;
        node->back = nullptr;
    }
    delete node;
}

// The target keeps its address, back link and next sibling, so the surrounding tree needs no
// change; its contents and children move to the copy. With before set, adjoined must exist and its
// next link is overwritten, so it must arrive without siblings. Otherwise null is accepted and
// leaves the copy as the only daughter.
void ChomskyAdjoin(PARSED_NODE* target, PARSED_NODE* adjoined, bool before) {
    PARSED_NODE* copy = new PARSED_NODE(*target);
    copy->child = target->child;
    if (copy->child) copy->child->back = copy;
    target->child = nullptr;
    if (before) {
        target->child = adjoined;
        adjoined->back = target;
        adjoined->next = copy;
        copy->back = adjoined;
    } else {
        target->child = copy;
        copy->back = target;
        copy->next = adjoined;
        if (adjoined) adjoined->back = copy;
    }
    // The word data now lives in the copy, so the target drops it and stops counting as a word,
    // while keeping its category.
    delete[] target->japanese;
    target->japanese = nullptr;
    delete[] target->transplant;
    target->transplant = nullptr;
    target->jpos = 0;
    target->entry.Clear();
    target->flags &= static_cast<std::uint16_t>(~(kNodeWord | kNodeTopFlag20));
}

bool IsVerbishType(const PARSED_NODE* node) {
    if (node->category == 0) return false;
    if (node->category >= 15000) return false;
    if (CatMatch(kVerbishCategoryList, static_cast<std::uint16_t>(node->category), false, false)) return true;
    const char* name = POS_E_SourceName(node->category);
    // Four characters are needed before the pattern is tested: VI12 passes, VI1 does not, and
    // anything after the fourth character is ignored.
    if (!name || std::strlen(name) < 4) return false;
    if (!(name[0] == 'V' && (name[1] == 'I' || name[1] == 'T'))) return false;
    return std::isdigit(static_cast<unsigned char>(name[2])) && std::isdigit(static_cast<unsigned char>(name[3]));
}
