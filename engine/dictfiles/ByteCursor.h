// The one way the compiled-dictionary readers touch file bytes: little-endian words, texts and
// runs at a file offset, each checked against the end of the span first. A damaged file
// becomes CorruptDictionary instead of a read outside the mapping.
#pragma once

#include "engine/dictfiles/CompiledDictFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace dictfile {

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const unsigned char> bytes) : fBytes(bytes) {}

    std::size_t size() const { return fBytes.size(); }
    const unsigned char* data() const { return fBytes.data(); }

    bool Fits(std::size_t offset, std::size_t length) const {
        return offset <= fBytes.size() && length <= fBytes.size() - offset;
    }
    void Require(std::size_t offset, std::size_t length) const {
        if (!Fits(offset, length)) ThrowBadFileFormat();
    }

    std::uint8_t U8(std::size_t offset) const {
        Require(offset, 1);
        return fBytes[offset];
    }
    std::uint16_t U16(std::size_t offset) const {
        Require(offset, 2);
        return std::uint16_t(fBytes[offset] | fBytes[offset + 1] << 8);
    }
    std::uint32_t U32(std::size_t offset) const {
        Require(offset, 4);
        const unsigned char* p = fBytes.data() + offset;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::span<const unsigned char> Bytes(std::size_t offset, std::size_t length) const {
        Require(offset, length);
        return fBytes.subspan(offset, length);
    }
    // The text at offset up to its NUL, at most maxLength bytes; a text that runs into the end
    // of the file is damage.
    std::string_view Text(std::size_t offset, std::size_t maxLength = kMaxStoredText) const {
        Require(offset, 0);
        std::size_t room = fBytes.size() - offset;
        const char* p = reinterpret_cast<const char*>(fBytes.data() + offset);
        std::size_t limit = room < maxLength ? room : maxLength;
        const void* nul = std::memchr(p, 0, limit);
        if (nul) return {p, std::size_t(static_cast<const char*>(nul) - p)};
        if (limit == maxLength) return {p, maxLength};
        ThrowBadFileFormat();
    }
    // Copies up to length bytes from offset into out, zero-filling what lies past the end.
    void CopyClipped(std::size_t offset, void* out, std::size_t length) const {
        std::memset(out, 0, length);
        if (offset >= fBytes.size()) ThrowBadFileFormat();
        std::size_t room = fBytes.size() - offset;
        std::memcpy(out, fBytes.data() + offset, room < length ? room : length);
    }

private:
    std::span<const unsigned char> fBytes;
};

// Little-endian writers of the compilers.
inline void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace dictfile
