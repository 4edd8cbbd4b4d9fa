// Decoding of the compressed sets of 16 blocks of a section file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace bookdict {

// Decodes set `setIndex` of the open section file into the 32,768-byte buffer `out`.
// 1 on success, 0 on a seek, read or allocation failure or when `file` is null. A set whose
// tokens would produce more than 32,768 bytes is cut there; bytes that no token writes, and
// copies from bytes not yet written, read as the set's fill byte.
int SFDecodeBlockSet(uint8_t* out, uint32_t setIndex, std::FILE* file);

// One set decoded no further than its reads need: a read of a later block goes on from where
// the last one stopped, reading the tokens it needs then. The bytes are those SFDecodeBlockSet
// gives, and a set whose tokens run past the end of its file fails to load in the same way.
class BlockSetDecoder {
public:
    // The file offset of set `setIndex`, from the set table; false when it cannot be read.
    static bool setOffset(int fd, uint32_t setIndex, uint32_t* offset);

    // Reads the header of the set at `offset` (or of set `setIndex`) from the open descriptor of
    // a file of `fileSize` bytes; false on a read or allocation failure or tokens past the end
    // of the file, and the decoder is then empty.
    bool loadAt(int fd, uint64_t fileSize, uint32_t offset);
    bool load(int fd, uint64_t fileSize, uint32_t setIndex);

    // The 2,048 bytes of block `block` (0 to 15) of the set, decoded as far as its end; null for
    // a block past the set, an empty decoder, or tokens that can no longer be read.
    const uint8_t* block(std::size_t block);

private:
    bool decodeTo(std::size_t end);
    bool readTokens(std::size_t needed);

    int m_fd = -1;
    uint64_t m_tokensAt = 0;
    std::unique_ptr<uint8_t[]> m_set;     // the set's header, then its tokens as far as read
    std::unique_ptr<uint8_t[]> m_window;  // the fill bytes before the set, then its output
    uint8_t m_fill = 0;
    bool m_loaded = false;
    std::size_t m_count = 0, m_read = 0, m_next = 0;
    std::size_t m_copied = 0;  // bytes of the next token's copy already written
    std::size_t m_written = 0, m_filled = 0;
};

}  // namespace bookdict
