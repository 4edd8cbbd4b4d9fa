// The dictionary library's byte order (its files are little-endian whatever the host) and its
// view of the suite's one bounds-checked cursor: every read out of a file image or a memory
// block goes through a cursor made by libraryCursor, so that one that would leave the span
// throws FormatError and no reader runs past the data it was given.
#pragma once

#include "platform/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ejdict {

// Names the file (or the block) when the reader knows it.
struct FormatError : platform::FileDataError {
    explicit FormatError(const std::string& detail, std::string file = {})
        : platform::FileDataError(std::move(file), detail) {}
};

// The library's files are little-endian whatever the host.
inline std::uint16_t getChangeLoHiWORD(const void* p) {
    auto b = static_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
inline std::uint32_t getChangeLoHiDWORD(const void* p) {
    auto b = static_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
// Converts `count` values of `size` bytes in place from file order to host order.
int ChangeLoHi(void* p, std::size_t size, std::size_t count);

using platform::ByteCursor;

// A cursor over the library's bytes that throws FormatError; `what` is the file's path or the
// name of the block.
ByteCursor libraryCursor(std::span<const unsigned char> data, std::string what = "data");

}  // namespace ejdict
