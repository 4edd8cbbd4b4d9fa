// The ordered tree behind every ordered collection of the book engine (section map, multi-search
// blocks, hit sets). Items are opaque pointers owned by the caller; the tree owns its nodes.
#pragma once

namespace bookdict {

struct _avltree {
    int height = 1;
    int number = 0;  // sequence number, valid after avlt_renumber until the next change
    _avltree* left = nullptr;
    _avltree* right = nullptr;
    void* item = nullptr;
};

// (existing item, probe): negative when the existing item sorts before the probe, 0 when equal.
using avlt_compare = int (*)(const void* existing, const void* probe);
using avlt_release = void (*)(void* item);
using avlt_visit = void (*)(void* item, void* argument);

// 1 when inserted, 2 when an equal item is already present (nothing inserted).
int avlt_add(_avltree** root, void* item, avlt_compare compare);
_avltree* avlt_find(_avltree* root, const void* probe, avlt_compare compare);
void avlt_delete_tree(_avltree* root, avlt_release release);
void avlt_output_data(_avltree* root, void* argument, avlt_visit function);
int avlt_get_item_count(const _avltree* root);
int avlt_renumber(_avltree* root);
_avltree* avlt_get_item(_avltree* root, int number);

}  // namespace bookdict

namespace bookdict {

// Owns a tree and the items in it (all of type T, made with new).
template <class T>
class OwnedTree {
public:
    OwnedTree() = default;
    OwnedTree(const OwnedTree&) = delete;
    OwnedTree& operator=(const OwnedTree&) = delete;
    OwnedTree(OwnedTree&& o) noexcept : root(o.root) { o.root = nullptr; }
    OwnedTree& operator=(OwnedTree&& o) noexcept {
        if (this != &o) {
            clear();
            root = o.root;
            o.root = nullptr;
        }
        return *this;
    }
    ~OwnedTree() { clear(); }

    void clear() {
        avlt_delete_tree(root, [](void* item) { delete static_cast<T*>(item); });
        root = nullptr;
    }
    bool empty() const { return root == nullptr; }
    int count() const { return avlt_get_item_count(root); }
    // Takes ownership of a copy; false (nothing kept) when an equal item is present.
    bool add(const T& item, avlt_compare compare) {
        T* copy = new T(item);
        if (avlt_add(&root, copy, compare) == 1) return true;
        delete copy;
        return false;
    }
    T* find(const void* probe, avlt_compare compare) const {
        _avltree* n = avlt_find(root, probe, compare);
        return n ? static_cast<T*>(n->item) : nullptr;
    }
    template <class F>
    void forEach(F&& f) const {
        visit(root, f);
    }

    _avltree* root = nullptr;

private:
    template <class F>
    static void visit(_avltree* n, F& f) {
        if (!n) return;
        visit(n->left, f);
        f(*static_cast<T*>(n->item));
        visit(n->right, f);
    }
};

}  // namespace bookdict
