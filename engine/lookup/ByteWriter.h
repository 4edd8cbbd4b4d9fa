// The writing twin of the suite's byte cursor (platform/ByteCursor.h) for the engine's
// big-endian binary records: the translation memory's records are built through here and read
// back through the cursor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
