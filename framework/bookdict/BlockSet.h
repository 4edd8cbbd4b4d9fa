// Decoding of one compressed set of 16 blocks from a section file.
#pragma once

#include <cstdint>
#include <cstdio>

namespace bookdict {

// Decodes set `setIndex` of the open section file into the 32,768-byte buffer `out`.
// 1 on success, 0 on a seek, read or allocation failure or when `file` is null. A set whose
// tokens would produce more than 32,768 bytes is cut there; bytes that no token writes, and
// copies from bytes not yet written, read as the set's fill byte.
int SFDecodeBlockSet(uint8_t* out, uint32_t setIndex, std::FILE* file);

}  // namespace bookdict
