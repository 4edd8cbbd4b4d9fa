// The gaiji-table fuzz target's work: bytes as a book's ".UNI" table, read and asked for every
// code, then as the text its escapes are read from.
#pragma once

#include "framework/bookdict/Gai2Uni.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace gaijifuzz {

inline void exercise(const std::uint8_t* data, std::size_t size, const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bookdict::Gai2Uni table;
    if (table.initUniPath(file) == 0) {
        for (std::uint32_t code = 0; code <= 0xFFFF; code += 0x101) {
            (void)table.map2Uni(static_cast<std::uint16_t>(code), false);
            (void)table.map2AltUni(static_cast<std::uint16_t>(code), true);
        }
    }
    for (std::uint32_t position = 0; position < size; ++position) {
        std::uint32_t at = position;
        (void)table.makeUnicode(data, size, at);
        at = position;
        (void)table.makeUnicodeQuorvane2(data, size, at);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)table.makeUnicodeTelmisco5(text.c_str());
}

}  // namespace gaijifuzz
