/*
 * Keeps the caller's items in a height-balanced binary tree, sorted by the compare function passed
 * in. Adding descends to an empty link and rebalances on the way back up, which can change the
 * root, so avlt_add takes the root's address. Adds and finds on one tree need the same ordering,
 * because both choose a side by it. Access by position needs avlt_renumber first, as avlt_get_item
 * searches on the numbers it writes.
 */
#include "framework/bookdict/AvlTree.h"

#include <algorithm>

namespace bookdict {
namespace {

int heightOf(const _avltree* n) { return n ? n->height : 0; }
void update(_avltree* n) { n->height = 1 + std::max(heightOf(n->left), heightOf(n->right)); }

_avltree* rotateRight(_avltree* n) {
    _avltree* l = n->left;
    n->left = l->right;
    l->right = n;
    // n now hangs below l, so its height must be settled before l's is computed from it.
    update(n);
    update(l);
    return l;
}

_avltree* rotateLeft(_avltree* n) {
    _avltree* r = n->right;
    n->right = r->left;
    r->left = n;
    update(n);
    update(r);
    return r;
}

_avltree* rebalance(_avltree* n) {
    update(n);
    int balance = heightOf(n->left) - heightOf(n->right);
    if (balance > 1) {
        // A left child leaning right is turned first, or one rotation would not level the tree.
        // Adding 3, 1, 2 puts 2 above 1, then 2 above 3.
        if (heightOf(n->left->left) < heightOf(n->left->right)) n->left = rotateLeft(n->left);
        return rotateRight(n);
    }
    if (balance < -1) {
        if (heightOf(n->right->right) < heightOf(n->right->left)) n->right = rotateRight(n->right);
        return rotateLeft(n);
    }
    return n;
}

int insert(_avltree** link, void* item, avlt_compare compare) {
    _avltree* n = *link;
    if (!n) {
        *link = new _avltree{1, 0, nullptr, nullptr, item};
        return 1;
    }
    int c = compare(n->item, item);
    if (c == 0) return 2;
    int r = insert(c < 0 ? &n->right : &n->left, item, compare);
    // An equal item changes nothing below, so the heights here still hold.
    if (r == 1) *link = rebalance(n);
    return r;
}

void renumber(_avltree* n, int& next) {
    if (!n) return;
    renumber(n->left, next);
    n->number = next++;
    renumber(n->right, next);
}

}  // namespace

int avlt_add(_avltree** root, void* item, avlt_compare compare) { return insert(root, item, compare); }

_avltree* avlt_find(_avltree* root, const void* probe, avlt_compare compare) {
    while (root) {
        int c = compare(root->item, probe);
        if (c == 0) return root;
        root = c < 0 ? root->right : root->left;
    }
    return nullptr;
}

void avlt_delete_tree(_avltree* root, avlt_release release) {
    if (!root) return;
    avlt_delete_tree(root->left, release);
    avlt_delete_tree(root->right, release);
    // With a null release the nodes go but the items stay.
    if (release) release(root->item);
    delete root;
}

void avlt_output_data(_avltree* root, void* argument, avlt_visit function) {
    if (!root) return;
    avlt_output_data(root->left, argument, function);
    function(root->item, argument);
    avlt_output_data(root->right, argument, function);
}

int avlt_get_item_count(const _avltree* root) {
    return root ? 1 + avlt_get_item_count(root->left) + avlt_get_item_count(root->right) : 0;
}

int avlt_renumber(_avltree* root) {
    int next = 0;
    renumber(root, next);
    // The last number given, so -1 for an empty tree.
    return next - 1;
}

_avltree* avlt_get_item(_avltree* root, int number) {
    while (root) {
        if (root->number == number) return root;
        root = root->number < number ? root->right : root->left;
    }
    return nullptr;
}

}  // namespace bookdict
