// The compatibility decompositions the folding starts from, generated at build time from the
// Unicode data (see tools/gen_folding_table.py).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::macjapanese::tables {

struct Decomposition {
    char32_t code;
    std::uint32_t offset;  // into kDecompositionText
    std::uint8_t length;
};

// In code order.
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const char32_t kDecompositionText[];

}  // namespace platform::macjapanese::tables
