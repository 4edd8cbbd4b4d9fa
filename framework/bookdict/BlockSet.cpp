#include "framework/bookdict/BlockSet.h"

#include "framework/bookdict/BookLayout.h"
#include "platform/ByteCursor.h"

#include <cstring>
#include <vector>

namespace bookdict {

using platform::ByteCursor;

using namespace layout;

int SFDecodeBlockSet(uint8_t* out, uint32_t setIndex, std::FILE* file) {
    if (!out || !file) return 0;
    uint8_t head[5];
    uint64_t tableAt = section::kSetTable + 4ull * setIndex;
    if (fseeko(file, off_t(tableAt), SEEK_SET) != 0 || std::fread(head, 1, 4, file) != 4) return 0;
    uint32_t setOffset = ByteCursor({head, 4}).u32be();
    if (fseeko(file, off_t(setOffset), SEEK_SET) != 0 || std::fread(head, 1, 5, file) != 5) return 0;
    ByteCursor hc({head, 5});
    uint32_t count = hc.u32be();
    uint8_t fill = hc.u8();
    // Every token yields at least one byte, so more tokens than output bytes can never be used.
    if (count > kSetSize) count = kSetSize;

    std::vector<uint8_t> tokens;
    std::vector<uint8_t> window;
    try {
        tokens.resize(std::size_t(count) * 3);
        // The slack keeps a copy source of up to 4095 bytes ahead inside the buffer at the very end.
        window.assign(section::kWindow + kSetSize + 16, fill);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!tokens.empty() && std::fread(tokens.data(), 1, tokens.size(), file) != tokens.size()) return 0;

    std::size_t p = 0;
    for (std::size_t t = 0; t < count && p < kSetSize; ++t) {
        uint8_t b0 = tokens[3 * t], b1 = tokens[3 * t + 1], b2 = tokens[3 * t + 2];
        std::size_t length = b1 & 15;
        std::size_t distance = std::size_t(b0) << 4 | b1 >> 4;
        for (std::size_t i = 0; i < length && p < kSetSize; ++i, ++p)
            window[section::kWindow + p] = window[p + distance];  // at or past the write point: fill
        if (p < kSetSize) window[section::kWindow + p++] = b2;
    }
    std::memcpy(out, window.data() + section::kWindow, kSetSize);
    return 1;
}

}  // namespace bookdict
