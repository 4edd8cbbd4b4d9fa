/*
 * Builds small PARSED_NODE trees by hand and checks that copying, assigning, freeing and adjoining
 * leave the links and the string ownership consistent. The back link of a node leads to its
 * previous sibling or, for a first child, to its parent, so every operation that moves a node has
 * two ends to repair. The helpers allocate nodes and strings on the heap, and the tests hand the
 * trees to FreeSubtree when done. The last test stands apart and checks which categories count as
 * verbish.
 */
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ParsedNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives each node a buffer of its own, one byte longer than strlen reports to hold the end mark:
// "under" takes 6 bytes. The text must not be null.
char* dup(const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

PARSED_NODE* leaf(std::uint32_t category, const char* japanese = nullptr) {
    auto* node = new PARSED_NODE;
    node->category = category;
    if (japanese) node->japanese = dup(japanese);
    return node;
}

// Overwrites both links without looking at them, so node must be the last of its chain.
void appendSibling(PARSED_NODE* node, PARSED_NODE* next) {
    node->next = next;
    next->back = node;
}

// Sets the first child only; further children are chained to it with appendSibling. The back link
// then names the parent, whose child pointer, not its next, leads here.
void appendChild(PARSED_NODE* node, PARSED_NODE* child) {
    node->child = child;
    child->back = node;
}

}  // namespace

TEST(ParsedNode, CopySubtreeCopiesChildrenAndFollowingSiblingsWithBackLinks) {
    EXPECT_EQ(CopySubtree(nullptr), nullptr);

    PARSED_NODE* a = leaf(1, "a");
    PARSED_NODE* b = leaf(2, "b");
    PARSED_NODE* c = leaf(3);
    PARSED_NODE* under = leaf(4, "under");
    appendSibling(a, b);
    appendSibling(b, c);
    appendChild(b, under);

    PARSED_NODE* copy = CopySubtree(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->back, nullptr);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_EQ(copy->next->back, copy);
    EXPECT_EQ(copy->next->category, 2u);
    ASSERT_NE(copy->next->child, nullptr);
    EXPECT_EQ(copy->next->child->back, copy->next);
    EXPECT_STREQ(copy->next->child->japanese, "under");
    ASSERT_NE(copy->next->next, nullptr);
    EXPECT_EQ(copy->next->next->back, copy->next);
    EXPECT_EQ(copy->next->next->next, nullptr);

    // The copy shares no strings with the source.
    EXPECT_NE(copy->japanese, a->japanese);
    // Freeing the source before reading the copy makes a string shared by any of the nodes read
    // here show up as a read of freed memory.
    FreeSubtree(a);
    EXPECT_STREQ(copy->japanese, "a");
    EXPECT_STREQ(copy->next->japanese, "b");
    FreeSubtree(copy);
}

TEST(ParsedNode, FreeSubtreeUnhooksFromParentOrPreviousSibling) {
    PARSED_NODE* parent = leaf(1);
    PARSED_NODE* first = leaf(2);
    PARSED_NODE* second = leaf(3);
    appendChild(parent, first);
    appendSibling(first, second);

    // Goes from the last node upward: second hangs on first->next, first on parent->child. Each
    // release must clear just that one pointer, or the next call would follow it into freed
    // memory.
    FreeSubtree(second);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(parent->child, first);
    FreeSubtree(first);
    EXPECT_EQ(parent->child, nullptr);
    FreeSubtree(parent);
}

TEST(ParsedNode, AssignmentCopiesOwnDataAndKeepsLinks) {
    PARSED_NODE* target = leaf(1, "old");
    PARSED_NODE* sibling = leaf(2);
    appendSibling(target, sibling);
    PARSED_NODE source;
    source.category = 7;
    source.japanese = dup("new");
    source.transplant = dup("t");
    source.flags = kNodeWord;
    source.reserved[1] = 9;
    *target = source;
    EXPECT_EQ(target->category, 7u);
    EXPECT_STREQ(target->japanese, "new");
    EXPECT_STREQ(target->transplant, "t");
    // Same text, different buffers: target is freed below while source still holds its own
    // strings.
    EXPECT_NE(target->japanese, source.japanese);
    EXPECT_EQ(target->reserved[1], 9u);
    EXPECT_EQ(target->next, sibling);
    *target = *target;
    // After self-assignment the text must survive, which fails if the old string is released
    // before it is duplicated.
    EXPECT_STREQ(target->japanese, "new");
    FreeSubtree(target);
}

TEST(ParsedNode, CopyLeavesOutTheSecondWordOfASetWhoseFirstIsEmpty) {
    PARSED_NODE source;
    SemanticSlot& slot = source.semantics.slots[1];
    slot.flags = SemanticSlot::kSelRes;
    // The atom list ends at the first 0, so 5, 0, 77 arrives in the copy as 5, 0, 0.
    slot.atoms[0] = 5;
    slot.atoms[1] = 0;
    slot.atoms[2] = 77;  // behind the end mark: not carried
    std::strcpy(slot.words[1], "stale");
    PARSED_NODE copy(source);
    const SemanticSlot& copied = copy.semantics.slots[1];
    EXPECT_EQ(copied.flags, SemanticSlot::kSelRes);
    EXPECT_EQ(copied.atoms[0], 5);
    EXPECT_EQ(copied.atoms[2], 0);
    EXPECT_EQ(copied.words[0][0], '\0');
    EXPECT_EQ(copied.words[1][0], '\0');

    // The second word is still "stale"; filling the first is enough for the next copy to carry
    // both.
    std::strcpy(slot.words[0], "first");
    PARSED_NODE second(source);
    EXPECT_STREQ(second.semantics.slots[1].words[1], "stale");
}

TEST(ParsedNode, AdjoiningBeforeAWordNodeMovesTheWordIntoACopy) {
    PARSED_NODE* word = leaf(22, "isha");
    word->transplant = dup("tp");
    word->flags = kNodeWord | kNodeTopFlag20;
    word->jpos = 5;
    word->dictJpos = 5;
    PARSED_NODE* adjoined = leaf(8, "sono");

    // With true the adjoined node comes first and the copy second. The node passed in stays on top
    // as the same object, so links to it from outside remain valid.
    ChomskyAdjoin(word, adjoined, true);
    ASSERT_EQ(word->child, adjoined);
    EXPECT_EQ(adjoined->back, word);
    PARSED_NODE* copy = adjoined->next;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->back, adjoined);
    EXPECT_STREQ(copy->japanese, "isha");
    EXPECT_EQ(copy->flags & kNodeWord, kNodeWord);
    EXPECT_EQ(copy->child, nullptr);

    EXPECT_EQ(word->japanese, nullptr);
    EXPECT_EQ(word->transplant, nullptr);
    EXPECT_EQ(word->jpos, 0);
    // dictJpos stays on the top node although jpos is reset to 0 with the rest of the word.
    EXPECT_EQ(word->dictJpos, 5);
    EXPECT_EQ(word->flags & (kNodeWord | kNodeTopFlag20), 0);
    FreeSubtree(word);
}

TEST(ParsedNode, AdjoiningAfterPutsTheCopyFirstAndKeepsTheChildren) {
    PARSED_NODE* phrase = leaf(26);
    PARSED_NODE* child = leaf(22);
    appendChild(phrase, child);
    PARSED_NODE* adjoined = leaf(14);
    // With false the order is copy, then adjoined. The old child moves down a level, so its back
    // link must change from phrase to copy.
    ChomskyAdjoin(phrase, adjoined, false);
    PARSED_NODE* copy = phrase->child;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->back, phrase);
    EXPECT_EQ(copy->child, child);
    EXPECT_EQ(child->back, copy);
    EXPECT_EQ(copy->next, adjoined);
    EXPECT_EQ(adjoined->back, copy);
    FreeSubtree(phrase);
}

TEST(ParsedNode, VerbishCategories) {
    struct Case {
        const char* name;
        bool verbish;
    } cases[] = {{"VI01", true}, {"VT01", true}, {"VI01see", true}, {"VICEVERSA", false}, {"AUX", true},
                 {"BE", true},   {"HAVETO", true}, {"N", false}};
    for (const Case& c : cases) {
        PARSED_NODE node;
        node.category = FindPOS_E_Source(c.name);
        // Stops on a name the lookup does not know; otherwise a case expecting false could pass
        // without testing its category.
        ASSERT_NE(node.category, 0u) << c.name;
        EXPECT_EQ(IsVerbishType(&node), c.verbish) << c.name;
    }
    PARSED_NODE none;
    EXPECT_FALSE(IsVerbishType(&none));
    none.category = 15000;
    EXPECT_FALSE(IsVerbishType(&none));
}
