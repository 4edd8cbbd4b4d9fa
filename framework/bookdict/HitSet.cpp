/*
 * Orders two hits by body address alone, so hits that differ only in headword compare equal, and
 * deletes a hit passed as an untyped pointer.
 */
#include "framework/bookdict/HitSet.h"

namespace bookdict {

int GFnCompareBodyAddress(const void* existing, const void* probe) {
    const auto* a = static_cast<const _SDICITEMADDRESS*>(existing);
    const auto* b = static_cast<const _SDICITEMADDRESS*>(probe);
    // Comparing instead of subtracting keeps large unsigned values in order.
    if (a->body.dwBlock != b->body.dwBlock) return a->body.dwBlock < b->body.dwBlock ? -1 : 1;
    if (a->body.dwOffset != b->body.dwOffset) return a->body.dwOffset < b->body.dwOffset ? -1 : 1;
    return 0;
}

void GFnDeleteItemAddress(void* item) { delete static_cast<_SDICITEMADDRESS*>(item); }

}  // namespace bookdict
