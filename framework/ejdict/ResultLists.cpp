/*
 * Packs strings into one movable memory block and reads them back. The makers add up the space
 * needed, allocate once and copy each item behind its length; the readers walk from length to
 * length and copy the items out. Label and record lists share both templates and differ only in
 * the width of the length field and in a closing NUL.
 */
#include "framework/ejdict/ResultLists.h"

#include <cstring>

namespace ejdict {

namespace {

// Len is the type of the length field. WithNul adds a NUL that the length counts: the label "go"
// has length 3 and takes 5 bytes with its u16.
template <typename Len, bool WithNul>
Handle makeList(const std::vector<std::string>& items, unsigned long& size, bool& ok) {
    size = 0;
    ok = true;
    std::size_t total = 0;
    for (const auto& s : items) total += sizeof(Len) + s.size() + (WithNul ? 1 : 0);
    // No items is no failure: the handle is null, but ok stays true.
    if (total == 0) return nullptr;
    Handle h = GlobalAlloc(GMEM_ZEROINIT, total);
    if (!h) {
        ok = false;
        return nullptr;
    }
    char* p = static_cast<char*>(GlobalLock(h));
    for (const auto& s : items) {
        Len n = static_cast<Len>(s.size() + (WithNul ? 1 : 0));
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, s.data(), s.size());
        p += sizeof n + n;  // the NUL of a label is already zero
    }
    GlobalUnlock(h);
    size = total;
    return h;
}

template <typename Len, bool WithNul>
std::vector<std::string> readList(Handle list, unsigned long size) {
    std::vector<std::string> out;
    if (!list) return out;
    const char* p = static_cast<const char*>(GlobalLock(list));
    std::size_t limit = size < GetHandleSize(list) ? size : GetHandleSize(list);
    for (std::size_t at = 0; at + sizeof(Len) <= limit;) {
        Len n;
        std::memcpy(&n, p + at, sizeof n);
        // The loop condition guarantees room for the length field, so this subtraction cannot go
        // below zero, whereas adding n to the position could overflow.
        if (n > limit - at - sizeof n) break;
        std::size_t len = n;
        if (WithNul && len > 0) --len;
        out.emplace_back(p + at + sizeof n, len);
        at += sizeof n + n;
    }
    GlobalUnlock(list);
    return out;
}

}  // namespace

int GetMemAddr(const char* list, unsigned long size, std::size_t n, const char** addresses) {
    if (!list || !addresses) return 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t len;
        if (at + sizeof len > size) return 0;
        std::memcpy(&len, list + at, sizeof len);
        if (len > size - at - sizeof len) return 0;
        addresses[i] = list + at;
        at += sizeof len + len;
    }
    return 1;
}

Handle makeLabelList(const std::vector<std::string>& labels, unsigned long& size, bool& ok) {
    return makeList<std::uint16_t, true>(labels, size, ok);
}
Handle makeRecordList(const std::vector<std::string>& records, unsigned long& size, bool& ok) {
    return makeList<std::uint32_t, false>(records, size, ok);
}
std::vector<std::string> readLabelList(Handle list, unsigned long size) {
    return readList<std::uint16_t, true>(list, size);
}
std::vector<std::string> readRecordList(Handle list, unsigned long size) {
    return readList<std::uint32_t, false>(list, size);
}

}  // namespace ejdict
