/*
 * Inserts ints into the AVL tree in ascending and in descending order, then checks that the tree
 * stays shallow and can be counted, numbered, indexed, searched and released. The tree holds
 * pointers into a vector owned by the test, so the vector gets its full size before the first
 * insert and outlives the tree.
 */
#include "framework/bookdict/AvlTree.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bookdict;

namespace {

int compareInts(const void* existing, const void* probe) {
    // The subtraction cannot overflow here, as the values stay between 0 and 1234.
    return *static_cast<const int*>(existing) - *static_cast<const int*>(probe);
}

int height(const _avltree* n) { return n ? n->height : 0; }

}  // namespace

TEST(AvlTree, StaysBalancedAndNumbersInOrder) {
    std::vector<int> values(1000);
    _avltree* root = nullptr;
    for (int i = 0; i < 1000; ++i) {
        values[std::size_t(i)] = i;
        ASSERT_EQ(avlt_add(&root, &values[std::size_t(i)], compareInts), 1);
    }
    // Ten full levels hold 1023 nodes; without rebalancing, ascending input would form a chain of
    // 1000.
    EXPECT_LE(height(root), 11);
    EXPECT_EQ(avlt_get_item_count(root), 1000);
    // The result is the last number given, so 1000 items give 999 and an empty tree gives -1.
    EXPECT_EQ(avlt_renumber(root), 999);
    for (int i : {0, 1, 500, 999}) {
        _avltree* n = avlt_get_item(root, i);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(*static_cast<int*>(n->item), i);
    }
    EXPECT_EQ(avlt_get_item(root, 1000), nullptr);

    int probe = 1234;
    int copy = 500;
    EXPECT_EQ(avlt_add(&root, &copy, compareInts), 2);  // equal item: nothing inserted
    EXPECT_EQ(avlt_get_item_count(root), 1000);
    EXPECT_EQ(avlt_find(root, &probe, compareInts), nullptr);
    // The stored pointer is still the first one, so the refused duplicate did not replace it.
    EXPECT_EQ(avlt_find(root, &copy, compareInts)->item, &values[500]);

    std::vector<int> seen;
    avlt_output_data(root, &seen, [](void* item, void* arg) { static_cast<std::vector<int>*>(arg)->push_back(*static_cast<int*>(item)); });
    EXPECT_EQ(seen, values);

    static int released;
    released = 0;
    avlt_delete_tree(root, [](void*) { ++released; });
    EXPECT_EQ(released, 1000);
}

TEST(AvlTree, EmptyAndDescendingTrees) {
    _avltree* root = nullptr;
    EXPECT_EQ(avlt_renumber(root), -1);
    EXPECT_EQ(avlt_get_item_count(root), 0);
    EXPECT_EQ(avlt_get_item(root, 0), nullptr);
    std::vector<int> values(300);
    for (int i = 299; i >= 0; --i) {
        values[std::size_t(i)] = i;
        avlt_add(&root, &values[std::size_t(i)], compareInts);
    }
    EXPECT_LE(height(root), 10);
    EXPECT_EQ(avlt_renumber(root), 299);
    EXPECT_EQ(*static_cast<int*>(avlt_get_item(root, 42)->item), 42);
    avlt_delete_tree(root, nullptr);
}
