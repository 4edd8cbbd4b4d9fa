/*
 * Exercises the semantic atom tables and the matching functions that read them. The helpers turn
 * atom names into ids, ids into a SemanticSlot, and a slot into a PARSED_NODE whose slot 0 carries
 * the meaning. The first test walks the index, tree and parent tables directly, and the later ones
 * rely on what it establishes, since a match on an ancestor is only as good as those records. The
 * rest work upward from single atoms in a slot to whole restriction texts on a node, then check
 * the purge of a slot.
 */
#include "engine/parser/ParsedNode.h"
#include "engine/parser/SemanticHierarchy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// A failed lookup is recorded but does not stop the test: the id 0 is still returned, and callers
// carry on with it.
std::uint16_t atom(const char* name) {
    const std::uint16_t id = FindSemanticAtom(name);
    EXPECT_NE(id, 0) << name;
    return id;
}

// A negated atom is the 16-bit two's complement of its id, so id 5 would become 65531.
std::uint16_t negated(const char* name) { return static_cast<std::uint16_t>(-atom(name)); }

// Fills the slot from index 0 in the given order. The list must not exceed SemanticSlot::kAtoms
// names, as the loop has no bound of its own.
SemanticSlot setOf(std::initializer_list<const char*> names) {
    SemanticSlot set;
    int k = 0;
    for (const char* name : names) set.atoms[k++] = atom(name);
    return set;
}

PARSED_NODE nodeWith(std::initializer_list<const char*> names) {
    PARSED_NODE node;
    node.semantics.slots[0] = setOf(names);
    return node;
}

}  // namespace

TEST(SemanticHierarchy, TablesKeepTheFixedIdsAndSpecificities) {
    EXPECT_EQ(kNumSemanticAtoms, 859);
    for (std::uint16_t id = 1; id < kNumSemanticAtoms; ++id)
        ASSERT_STREQ(SemanticAtomName(id), gSemanticAtomDatabase_E_Source.Name(id)) << id;
    // Valid ids run from 1 to 858, so the count itself is the first id without a name.
    EXPECT_EQ(SemanticAtomName(kNumSemanticAtoms), nullptr);

    EXPECT_EQ(kSemanticsTree[1].atom, atom("all"));
    EXPECT_EQ(kSemanticsTree[1].parent, 0);
    struct Row {
        const char* name;
        float specificity;
    } rows[] = {{"all", 0}, {"entity", 1}, {"animate", 20}, {"human", 90}, {"child", 190}};
    for (const Row& row : rows) {
        const SemanticIndexRecord& index = kSemanticsIndex[atom(row.name)];
        // Tree node 0 stands for "not in the hierarchy", so the row must stop here before record 0
        // is read as if it belonged to the atom.
        ASSERT_NE(index.treeNode, 0) << row.name;
        EXPECT_EQ(kSemanticsTree[index.treeNode].specificity, row.specificity) << row.name;
        bool self = false;
        for (std::uint16_t k = 0; k < index.parentCount; ++k) {
            const ParentListRecord& parent = kParentList[index.firstParent + k];
            if (parent.atom == atom(row.name)) {
                self = true;
                EXPECT_EQ(parent.specificity, row.specificity) << row.name;
            }
        }
        // An atom is listed among its own parents, with its own specificity, so one search of the
        // list covers both the atom and its ancestors.
        EXPECT_TRUE(self) << row.name;
    }
    EXPECT_EQ(kSemanticsIndex[atom("child")].isPerson, 1);
    EXPECT_EQ(kSemanticsIndex[atom("car")].isPerson, 0);

    // Parent lists are sorted by atom id and every tree record's parent comes before it.
    for (std::uint16_t id = 1; id < kNumSemanticAtoms; ++id) {
        const SemanticIndexRecord& index = kSemanticsIndex[id];
        for (std::uint16_t k = 1; k < index.parentCount; ++k)
            ASSERT_LT(kParentList[index.firstParent + k - 1].atom, kParentList[index.firstParent + k].atom);
    }
    // With parents at strictly lower records, a walk upward from any record must end at 0 and
    // cannot loop.
    for (std::uint16_t r = 1; r < kNumTreeRecords; ++r) ASSERT_LT(kSemanticsTree[r].parent, r);

    // Numeric and feature atoms stay outside the hierarchy.
    for (const char* name : {"100", "asf_color", "coord_any", "stative", "partitive"}) {
        EXPECT_EQ(kSemanticsIndex[atom(name)].treeNode, 0) << name;
        EXPECT_EQ(kSemanticsIndex[atom(name)].parentCount, 0) << name;
    }
}

TEST(SemanticMatching, AncestorsMatchUnlessMarkedNotInherited) {
    const SemanticSlot child = setOf({"child"});
    for (const char* name : {"child", "human", "animate", "entity", "all"})
        EXPECT_TRUE(SFeatureMatch(child, atom(name), false)) << name;
    EXPECT_FALSE(SFeatureMatch(child, atom("car"), false));
    EXPECT_FALSE(SFeatureMatch(child, atom("dospeak"), false));
    // An atom listed in the slot itself matches even though "child" above does not yield it.
    EXPECT_TRUE(SFeatureMatch(setOf({"dospeak"}), atom("dospeak"), false));

    PARSED_NODE doctor = nodeWith({"doctor"});
    PARSED_NODE car = nodeWith({"car"});
    EXPECT_FALSE(SemAtomMatch(&doctor, negated("human")));
    EXPECT_TRUE(SemAtomMatch(&car, negated("human")));

    const SemanticSlot empty;
    // An empty slot satisfies no positive atom, and therefore satisfies a negated one.
    EXPECT_FALSE(SFeatureMatch(empty, atom("human"), false));
    EXPECT_TRUE(SFeatureMatch(empty, negated("human"), false));
}

TEST(SemanticMatching, NounRestrictionsAndTheTenAtomLimit) {
    SemanticSlot set = setOf({"human"});
    // The two flags together block the match only when the last argument is true; with false the
    // same slot matches.
    set.flags = SemanticSlot::kNounLike | SemanticSlot::kSelRes;
    EXPECT_FALSE(SFeatureMatch(set, atom("human"), true));
    EXPECT_TRUE(SFeatureMatch(set, atom("human"), false));

    SemanticSlot full;
    // Every position is taken, so no zero entry ends the list and the search has to stop at
    // kAtoms.
    for (int k = 0; k < SemanticSlot::kAtoms; ++k) full.atoms[k] = atom("car");
    EXPECT_FALSE(SFeatureMatch(full, atom("human"), false));

    // An id outside the hierarchy has no ancestors.
    SemanticSlot stray;
    stray.atoms[0] = 900;
    EXPECT_FALSE(SFeatureMatch(stray, atom("all"), false));
    EXPECT_TRUE(SFeatureMatch(stray, 900, false));
}

TEST(SemanticMatching, TextsAreConjunctionsOverTheirFirstSet) {
    PARSED_NODE child = nodeWith({"child"});
    PARSED_NODE car = nodeWith({"car"});
    EXPECT_TRUE(SemExactMatch(&child, "animate"));
    EXPECT_FALSE(SemExactMatch(&car, "animate"));
    EXPECT_TRUE(SemExactMatch(&child, "human -car"));
    EXPECT_FALSE(SemExactMatch(&child, "human -child"));
    EXPECT_TRUE(SemExactMatch(&car, ""));
    // A car is not human, so this holds only because the term after OBJ1 is not tested against the
    // node's slot 0.
    EXPECT_TRUE(SemExactMatch(&car, "OBJ1 human"));

    PARSED_NODE verb;
    verb.semantics.slots[1] = setOf({"human"});
    // The same flags that block SFeatureMatch under its true argument do not block a slot match.
    verb.semantics.slots[1].flags = SemanticSlot::kNounLike | SemanticSlot::kSelRes;
    EXPECT_TRUE(SemExactSlotMatch(&verb, 1, "animate"));
    EXPECT_FALSE(SemExactSlotMatch(&verb, 0, "animate"));
    EXPECT_FALSE(SemExactSlotMatch(&verb, 1, "car"));
}

TEST(SemanticMatching, PurgingVerbFeatureAtomsKeepsTheOrder) {
    SemanticSlot set = setOf({"human", "vsf_agent", "car", "vsf_dynamic"});
    PurgeVSFAtoms(set);
    EXPECT_EQ(set.atoms[0], atom("human"));
    EXPECT_EQ(set.atoms[1], atom("car"));
    // The survivors from positions 0 and 2 close up to 0 and 1, and the position after them reads
    // zero.
    EXPECT_EQ(set.atoms[2], 0);
}
