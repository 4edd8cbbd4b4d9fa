// The one way the dictionary library reads bytes out of a file image or a memory block: a
// bounds-checked cursor over a byte span. Every read that would leave the span throws
// FormatError, so no reader can run past the data it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ejdict {

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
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

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const unsigned char> data, std::string_view what = "data")
        : data_(data), what_(what) {}

    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    void seek(std::size_t pos) {
        need(pos, 0);
        pos_ = pos;
    }
    void skip(std::size_t n) {
        need(pos_, n);
        pos_ += n;
    }

    std::uint8_t u8() { return at(pos_++, 1)[0]; }
    std::uint16_t u16le() {
        auto v = getChangeLoHiWORD(at(pos_, 2));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32le() {
        auto v = getChangeLoHiDWORD(at(pos_, 4));
        pos_ += 4;
        return v;
    }
    std::uint16_t u16be() {
        auto p = at(pos_, 2);
        pos_ += 2;
        return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }

    // Reads at an absolute offset without moving.
    std::uint8_t u8At(std::size_t off) const { return at(off, 1)[0]; }
    std::uint16_t u16leAt(std::size_t off) const { return getChangeLoHiWORD(at(off, 2)); }
    std::uint32_t u32leAt(std::size_t off) const { return getChangeLoHiDWORD(at(off, 4)); }
    std::uint16_t u16beAt(std::size_t off) const {
        auto p = at(off, 2);
        return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }

    std::span<const unsigned char> bytes(std::size_t n) {
        auto s = data_.subspan(pos_, (need(pos_, n), n));
        pos_ += n;
        return s;
    }
    ByteCursor sub(std::size_t off, std::size_t n) const {
        need(off, n);
        return ByteCursor(data_.subspan(off, n), what_);
    }
    // A NUL-terminated string starting at `off` of at most `max` bytes before its NUL.
    std::string_view cstringAt(std::size_t off, std::size_t max) const;

private:
    void need(std::size_t off, std::size_t n) const {
        if (off > data_.size() || n > data_.size() - off)
            throw FormatError(std::string(what_) + ": read of " + std::to_string(n) + " bytes at " +
                              std::to_string(off) + " runs past its " + std::to_string(data_.size()) + " bytes");
    }
    const unsigned char* at(std::size_t off, std::size_t n) const {
        need(off, n);
        return data_.data() + off;
    }

    std::span<const unsigned char> data_;
    std::string what_ = "data";
    std::size_t pos_ = 0;
};

}  // namespace ejdict
