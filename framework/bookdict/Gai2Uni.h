// One book's special-character table and the readers of inline Unicode escapes in entry text.
#pragma once

#include "framework/bookdict/GaijiTableLayout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bookdict {

class Gai2Uni {
public:
    Gai2Uni() = default;
    virtual ~Gai2Uni() = default;

    // Forgets the tables, then reads the file. A file that cannot be read (or is cut short)
    // leaves the tables with what was read, so special characters fall back to their bitmaps.
    virtual int initUniPath(const std::filesystem::path& path);
    virtual uint32_t map2Uni(uint16_t code, bool wide) const;
    virtual uint32_t map2AltUni(uint16_t code, bool wide) const;
    // Escape 0x1F0B <hex digit units> 0x1F0C at `position` (a byte offset into `bytes`): the
    // value, with `position` moved onto the ending unit; 0 and no move when no escape starts there.
    virtual uint32_t makeUnicode(const uint8_t* bytes, std::size_t length, uint32_t& position) const;
    virtual uint32_t makeUnicodeQuorvane2(const uint8_t* bytes, std::size_t length, uint32_t& position) const;
    virtual uint32_t makeUnicodeTelmisco5(const char* text) const;

    int32_t narrowCount() const { return int32_t(narrow_.size()); }
    int32_t wideCount() const { return int32_t(wide_.size()); }

private:
    std::vector<unitable::Record> narrow_, wide_;
};

// The text of a table value: empty for 0, one UTF-16 unit up to 0xFFFF, else the packed pair.
std::u16string allocUni2Str(uint32_t value);

// Writes a table file (the build-time generator and the tests use it).
void writeUniFile(const std::filesystem::path& path, const std::vector<unitable::Record>& narrow,
                  const std::vector<unitable::Record>& wide, bool version2);

}  // namespace bookdict
