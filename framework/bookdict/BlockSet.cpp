#include "framework/bookdict/BlockSet.h"

#include "framework/bookdict/BookLayout.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace bookdict {

using platform::ByteCursor;

using namespace layout;

namespace {

// The output of a set follows kWindow bytes of fill. A copy's source lies `distance` bytes past
// the write point's place in the buffer, so never more than 15 bytes past the write point itself:
// the fill is kept at least kAhead bytes beyond what is decoded.
constexpr std::size_t kAhead = 32;
constexpr std::size_t kFastCopy = 16;  // at least the longest copy, 15 bytes
static_assert(kFastCopy > section::kMaxCopy && kFastCopy <= kAhead);
constexpr std::size_t kHeader = 5;    // u32 token count, fill byte
constexpr std::size_t kChunk = 2048;  // tokens read at a time
constexpr std::size_t kWindowBytes = section::kWindow + kSetSize + kAhead;

bool readFully(int fd, uint64_t at, std::size_t n, uint8_t* out) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, n - done, off_t(at + done));
        if (got <= 0) return false;
        done += std::size_t(got);
    }
    return true;
}

}  // namespace

int SFDecodeBlockSet(uint8_t* out, uint32_t setIndex, std::FILE* file) {
    if (!out || !file) return 0;
    struct stat st{};
    if (::fstat(::fileno(file), &st) != 0) return 0;
    BlockSetDecoder decoder;
    if (!decoder.load(::fileno(file), uint64_t(st.st_size), setIndex)) return 0;
    for (std::size_t b = 0; b < kBlocksPerSet; ++b) {
        const uint8_t* block = decoder.block(b);
        if (!block) return 0;
        std::memcpy(out + b * kBlockSize, block, kBlockSize);
    }
    return 1;
}

bool BlockSetDecoder::setOffset(int fd, uint32_t setIndex, uint32_t* offset) {
    uint8_t entry[4];
    if (!readFully(fd, section::kSetTable + 4ull * setIndex, 4, entry)) return false;
    *offset = ByteCursor({entry, 4}).u32be();
    return true;
}

bool BlockSetDecoder::load(int fd, uint64_t fileSize, uint32_t setIndex) {
    uint32_t offset = 0;
    m_loaded = false;
    return setOffset(fd, setIndex, &offset) && loadAt(fd, fileSize, offset);
}

bool BlockSetDecoder::loadAt(int fd, uint64_t fileSize, uint32_t offset) {
    m_loaded = false;
    m_fd = fd;
    m_count = m_read = m_next = m_copied = m_written = m_filled = 0;
    if (!m_window) m_window.reset(new (std::nothrow) uint8_t[kWindowBytes]);
    if (!m_set) m_set.reset(new (std::nothrow) uint8_t[kHeader + 3 * kSetSize]);
    if (!m_window || !m_set) return false;
    // The header and the first tokens in one read; the file may end sooner.
    std::size_t got = 0;
    while (got < kHeader + 3 * kChunk) {
        const ssize_t n = ::pread(fd, m_set.get() + got, kHeader + 3 * kChunk - got, off_t(offset + got));
        if (n <= 0) break;
        got += std::size_t(n);
    }
    if (got < kHeader) return false;
    ByteCursor hc({m_set.get(), kHeader});
    std::size_t count = hc.u32be();
    m_fill = hc.u8();
    // Every token yields at least one byte, so more tokens than output bytes can never be used.
    if (count > kSetSize) count = kSetSize;
    m_tokensAt = uint64_t(offset) + kHeader;
    if (m_tokensAt + 3 * count > fileSize) return false;
    std::memset(m_window.get(), m_fill, section::kWindow);
    m_count = count;
    m_read = std::min(count, (got - kHeader) / 3);
    m_loaded = true;
    return true;
}

const uint8_t* BlockSetDecoder::block(std::size_t block) {
    if (!m_loaded || block >= kBlocksPerSet || !decodeTo((block + 1) * kBlockSize)) return nullptr;
    return m_window.get() + section::kWindow + block * kBlockSize;
}

bool BlockSetDecoder::readTokens(std::size_t needed) {
    const std::size_t upTo = std::min(m_count, std::max(needed, m_read + kChunk));
    if (upTo <= m_read) return true;
    if (!readFully(m_fd, m_tokensAt + 3 * m_read, 3 * (upTo - m_read), m_set.get() + kHeader + 3 * m_read)) {
        m_loaded = false;
        return false;
    }
    m_read = upTo;
    return true;
}

bool BlockSetDecoder::decodeTo(std::size_t end) {
    uint8_t* const window = m_window.get();
    uint8_t* const out = window + section::kWindow;
    // Bytes that no token writes, and copy sources ahead of the write point, are fill.
    const std::size_t fillTo = std::min(end + kAhead, kSetSize + kAhead);
    if (m_filled < fillTo) {
        std::memset(out + m_filled, m_fill, fillTo - m_filled);
        m_filled = fillTo;
    }
    std::size_t p = m_written, next = m_next, copied = m_copied;
    while (p < end && next < m_count) {
        if (next == m_read && !readTokens(next + 1)) return false;
        const uint8_t* token = m_set.get() + kHeader + 3 * next;
        const std::size_t length = token[1] & 15;
        const std::size_t distance = std::size_t(token[0]) << 4 | token[1] >> 4;
        const std::size_t run = std::min(length - copied, end - p);
        if (distance + kFastCopy <= section::kWindow) {
            // A source wholly behind the write point: 16 bytes at once, and those past the
            // copy's end made fill again.
            std::memcpy(out + p, window + p + distance, kFastCopy);
            p += run;
            std::memset(out + p, m_fill, kFastCopy);
        } else {
            // At or past the write point the source still holds the fill byte; a source close
            // behind it repeats what this copy writes, so the copy goes byte by byte.
            for (std::size_t i = 0; i < run; ++i, ++p) out[p] = window[p + distance];
        }
        copied += run;
        if (copied < length || p == end) break;  // the rest of this token belongs to a later block
        out[p++] = token[2];
        ++next;
        copied = 0;
    }
    m_written = p;
    m_next = next;
    m_copied = copied;
    return true;
}

}  // namespace bookdict
