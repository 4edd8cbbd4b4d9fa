// The look-up state of one key in one user index, as the user dictionary operations keep it.
#pragma once

#include <cstdint>

namespace ejdict {

struct index_info {
    char* key = nullptr;  // the normalised key, owned by the record
    std::uint16_t kji_no = 0;
    std::uint16_t idx_a = 0xFFFF;
    std::uint16_t idx_b = 0xFFFF;
    std::uint16_t idx_c = 0xFFFF;
    std::uint32_t ix3_offset = 0;
    std::uint16_t block_size = 0;
    std::uint16_t block_count = 0;
    std::uint16_t first_match = 0xFFFF;
    std::uint16_t match_count = 0;
};

}  // namespace ejdict
