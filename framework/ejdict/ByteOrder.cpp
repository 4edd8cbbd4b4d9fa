#include "framework/ejdict/ByteCursor.h"

#include <algorithm>
#include <bit>

namespace ejdict {

int ChangeLoHi(void* p, std::size_t size, std::size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        auto b = static_cast<unsigned char*>(p);
        for (std::size_t i = 0; i < count; ++i) std::reverse(b + i * size, b + (i + 1) * size);
    } else {
        (void)p, (void)size, (void)count;
    }
    return 1;
}

std::string_view ByteCursor::cstringAt(std::size_t off, std::size_t max) const {
    need(off, 0);
    std::size_t limit = std::min(max + 1, data_.size() - off);
    for (std::size_t i = 0; i < limit; ++i)
        if (data_[off + i] == 0) return {reinterpret_cast<const char*>(data_.data() + off), i};
    throw FormatError(what_ + ": string at " + std::to_string(off) + " has no end");
}

}  // namespace ejdict
