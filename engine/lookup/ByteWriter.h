// A bounds-checked reader over a span of bytes and its writing twin, for the engine's
// big-endian binary records. Every reader of a translation-memory record goes through here, so
// that no field is read past the bytes that were actually loaded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ByteCursor {
public:
    // Thrown when a read would leave the span; the owner of the bytes turns it into its own
    // "bad file" report.
    struct Overrun : std::out_of_range {
        using std::out_of_range::out_of_range;
    };

    explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), pos_(position) {
        if (position > bytes.size()) throw Overrun("cursor placed past the end");
    }

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    void Seek(std::size_t position) {
        if (position > bytes_.size()) throw Overrun("seek past the end");
        pos_ = position;
    }

    std::uint16_t U16() { return static_cast<std::uint16_t>(BigEndian(Take(2), 2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(BigEndian(Take(4), 4)); }
    std::span<const std::uint8_t> Bytes(std::size_t n) { return {Take(n), n}; }
    void Skip(std::size_t n) { Take(n); }

    // A zero-terminated string starting here, at most maxLength bytes before its terminator;
    // the cursor moves past the terminator.
    std::string_view CString(std::size_t maxLength) {
        std::size_t limit = std::min(Remaining(), maxLength + 1);
        for (std::size_t i = 0; i < limit; ++i) {
            if (bytes_[pos_ + i] == 0) {
                std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), i);
                pos_ += i + 1;
                return s;
            }
        }
        throw Overrun("string without terminator");
    }

private:
    const std::uint8_t* Take(std::size_t n) {
        if (n > Remaining()) throw Overrun("read past the end");
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    static std::uint32_t BigEndian(const std::uint8_t* p, int n);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_;
};

class ByteWriter {
public:
    ByteWriter& U16(std::uint16_t v);
    ByteWriter& U32(std::uint32_t v);
    ByteWriter& Bytes(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& CString(std::string_view s) {
        Bytes(s);
        out_.push_back(0);
        return *this;
    }
    ByteWriter& Zeros(std::size_t n) {
        out_.insert(out_.end(), n, 0);
        return *this;
    }
    std::size_t Size() const { return out_.size(); }
    const std::vector<std::uint8_t>& Data() const { return out_; }

private:
    std::vector<std::uint8_t> out_;
};
