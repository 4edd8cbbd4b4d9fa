// The converter's fuzz input: the first byte picks the flags (bit 0 continuation, bit 1 with the
// book, bits 2-3 one of four addresses, the ready-made ones among them), the rest is the body.
// Shared by the fuzz target and the tests that replay its findings.
#pragma once

#include "framework/bookdict/epwing/Epwing2Html000002bc_Mode.h"

#include <cstddef>
#include <cstdint>

namespace epwingfuzz {

inline void exercise(const uint8_t* data, std::size_t size, Epwing2Html000002bc_Mode& converter, SDICHANDLE book) {
    if (size < 1) return;
    static const uint32_t addresses[4][2] = {{2, 2}, {2, 4}, {0x1a, 0x10}, {5, 2046}};
    const uint8_t flags = data[0];
    const auto& at = addresses[(flags >> 2) & 3];
    converter.epwing2HtmlBodydata(data + 1, uint32_t(size - 1), at[0], at[1], (flags & 1) != 0,
                                  (flags & 2) ? book : nullptr, nullptr);
}

}  // namespace epwingfuzz
