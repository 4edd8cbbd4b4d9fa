// Sets of search hits: ordered and made unique by body address.
#pragma once

#include "framework/bookdict/AvlTree.h"
#include "framework/bookdict/BookTypes.h"

namespace bookdict {

// Orders hits by body block, then body offset (unsigned).
int GFnCompareBodyAddress(const void* existing, const void* probe);
void GFnDeleteItemAddress(void* item);

using HitTree = OwnedTree<_SDICITEMADDRESS>;

inline bool sameBody(const _SDICITEMADDRESS& a, const _SDICITEMADDRESS& b) {
    return a.body.dwBlock == b.body.dwBlock && a.body.dwOffset == b.body.dwOffset;
}
inline bool containsBody(const HitTree& t, const _SDICITEMADDRESS& hit) {
    return t.find(&hit, GFnCompareBodyAddress) != nullptr;
}

}  // namespace bookdict
