/*
 * Swaps little-endian file values in place on big-endian hosts, leaving them alone elsewhere, and
 * makes cursors whose failed reads throw FormatError.
 */
#include "framework/ejdict/ByteOrder.h"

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

namespace {

// The cursor reports the file first, while FormatError takes the detail first, hence the swapped
// arguments.
[[noreturn]] void raiseFormatError(const std::string& file, const std::string& detail) {
    throw FormatError(detail, file);
}

}  // namespace

ByteCursor libraryCursor(std::span<const unsigned char> data, std::string what) {
    return ByteCursor(data, std::move(what), &raiseFormatError);
}

}  // namespace ejdict
