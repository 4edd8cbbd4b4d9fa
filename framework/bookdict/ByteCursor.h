// The one way the book engine reads bytes it did not write itself: a cursor over a byte span
// that refuses to step outside it. Book files are outside data, so every reader goes through
// here instead of doing its own pointer arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace bookdict {

// Raised when a book's data is shorter or shaped otherwise than its own sizes claim.
class BookDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    void seek(std::size_t pos) {
        if (pos > bytes_.size()) fail("seek", pos - bytes_.size());
        pos_ = pos;
    }
    void skip(std::size_t n) {
        need(n, "skip");
        pos_ += n;
    }
    uint8_t u8() {
        need(1, "u8");
        return bytes_[pos_++];
    }
    uint16_t u16be() {
        need(2, "u16");
        uint16_t v = uint16_t(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t u32be() {
        need(4, "u32");
        uint32_t v = uint32_t(bytes_[pos_]) << 24 | uint32_t(bytes_[pos_ + 1]) << 16 |
                     uint32_t(bytes_[pos_ + 2]) << 8 | uint32_t(bytes_[pos_ + 3]);
        pos_ += 4;
        return v;
    }
    uint16_t peekU16be(std::size_t ahead = 0) const {
        if (ahead > remaining() || remaining() - ahead < 2) fail("peek", 2);
        return uint16_t(bytes_[pos_ + ahead] << 8 | bytes_[pos_ + ahead + 1]);
    }
    std::span<const uint8_t> bytes(std::size_t n) {
        need(n, "bytes");
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    ByteCursor sub(std::size_t n) { return ByteCursor(bytes(n)); }
    // Up to `max` bytes, stopping early at a NUL; the cursor moves by `width` bytes.
    std::string fixedString(std::size_t width, std::size_t max) {
        auto field = bytes(width);
        std::string s;
        for (std::size_t i = 0; i < field.size() && i < max && field[i] != 0; ++i) s.push_back(char(field[i]));
        return s;
    }

private:
    void need(std::size_t n, const char* what) const {
        if (n > remaining()) fail(what, n);
    }
    [[noreturn]] void fail(const char* what, std::size_t n) const {
        throw BookDataError(std::string("book data ends early (") + what + " of " + std::to_string(n) +
                            " bytes at " + std::to_string(pos_) + " of " + std::to_string(bytes_.size()) + ")");
    }

    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace bookdict
