/*
 * Gives the rest of the engine its access to a book's bytes and its table of sections. Fp_ReadBook
 * splits a request at block edges and takes each block through Fp_ReadBlock, which serves it from
 * a cached run of blocks or has Fp_CacheData load one. Fp_InitEntryInfo reads the section table
 * this way, and the address check and section look-ups search that table, so they find nothing
 * until it has run. The free functions compare and delete records passed as untyped pointers.
 */
#include "framework/bookdict/CEpwing.h"

#include "framework/bookdict/BookLayout.h"
#include "platform/MacJapanese.h"

#include <cstring>

namespace bookdict {

using namespace layout;

// Compared rather than subtracted, as the difference of two unsigned block numbers would wrap.
int Fp_CompareAddrMapAdd(const void* existing, const void* probe) {
    uint32_t a = static_cast<const _SDIC_ADDRMAPINFO_V2*>(existing)->firstBlock;
    uint32_t b = static_cast<const _SDIC_ADDRMAPINFO_V2*>(probe)->firstBlock;
    return a < b ? -1 : a > b ? 1 : 0;
}

// The probe is a bare block number, not a record. With a record of 100 to 149, probe 120 gives 0,
// 99 gives 1 and 150 gives -1; both ends belong to the range.
int Fp_CompareAddrMapFind(const void* existing, const void* probe) {
    const auto* r = static_cast<const _SDIC_ADDRMAPINFO_V2*>(existing);
    uint32_t block = *static_cast<const uint32_t*>(probe);
    if (r->firstBlock > block) return 1;
    if (r->lastBlock < block) return -1;
    return 0;
}

void Fp_DeleteAddrMapInfo(void* item) { delete static_cast<_SDIC_ADDRMAPINFO_V2*>(item); }

int Fp_CompareMultiBlockIdx(const void* existing, const void* probe) {
    return int(static_cast<const _EPMULTISEARCHBLOCK*>(existing)->index) - int(*static_cast<const uint16_t*>(probe));
}

BodyDataHook quorvelBodyData = nullptr;

CEpwing::CEpwing() {
    // The hook is shared by all books, so constructing one clears it; it has to be set afterwards.
    quorvelBodyData = nullptr;
    for (auto& slot : m_cache) slot.buffer = std::make_unique<uint8_t[]>(kSetSize);
}

void CEpwing::Fn_GetHonbunBlockInformation(uint32_t* first, uint32_t* last) {
    if (first) *first = m_bodyFirst;
    if (last) *last = m_bodyLast;
}

uint32_t CEpwing::Fn_IsValidAddress(const _SDICADDRESS* address, int kind) {
    if (!address) return SDIC_ERR_BAD_ARGUMENT;
    if (kind == 5) return SDIC_ERR_BAD_ADDRESS;
    // The offset may run past its block: 5000 adds 2 blocks. The sum is 64 bits wide so that it
    // cannot wrap into a valid section.
    uint64_t block = uint64_t(address->dwBlock) + (address->dwOffset >> 11);
    for (const auto& s : m_sections)
        if (block >= s.firstBlock && block <= s.lastBlock) return SDIC_OK;
    return SDIC_ERR_BAD_ADDRESS;
}

void CEpwing::Fp_ConstructMultiSearchName(_EPMULTISEARCHBLOCK& block) {
    std::string text = "複合検索" + std::to_string(block.index + 1);
    block.name = platform::macjapanese::fromUtf8(text).bytes;
}

uint32_t CEpwing::Fp_InitEntryInfo(uint32_t block) {
    uint8_t head[2];
    if (!Fp_ReadBook({block, 0}, 2, head)) return SDIC_ERR_READ;
    unsigned count = unsigned(head[0] << 8 | head[1]);
    // Collected aside and moved in at the end, so a failed read keeps the previous table.
    std::vector<_EPBOOKCONTROLENTRY> sections;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t e[16];
        if (!Fp_ReadBook({block, uint32_t(16 + 16 * i)}, 16, e)) return SDIC_ERR_READ;
        ByteCursor c({e, sizeof e});
        _EPBOOKCONTROLENTRY s;
        s.type = c.u8();
        c.seek(2);
        s.firstBlock = c.u32be();
        uint32_t blocks = c.u32be();
        // The last block is inclusive: 5 blocks from 10 end at 14.
        s.lastBlock = s.firstBlock + blocks - 1;
        c.seek(11);
        s.flagsA = c.u8();
        s.flagsB = c.u8();
        s.flagsC = c.u8();
        sections.push_back(s);
    }
    m_sections = std::move(sections);
    return SDIC_OK;
}

bool CEpwing::Fp_ExistEntry(uint16_t type) const {
    for (const auto& s : m_sections)
        if (s.type == type) return true;
    return false;
}

// Answers an index into m_sections, the first match winning, or -1. It compares kind(), where
// Fp_ExistEntry compares the stored type.
int CEpwing::Fp_FindBookControlEntry(uint8_t kind) const {
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].kind() == kind) return int(i);
    return -1;
}

uint32_t CEpwing::damaged(uint32_t rc, const std::string& file, const std::string& detail) {
    platform::noteFileDataError(file, detail);
    return rc;
}

bool CEpwing::Fp_ReadBlock(uint32_t block, int slot) {
    if (slot < 0 || slot > 1) return false;
    CacheSlot& s = m_cache[std::size_t(slot)];
    // A slot never filled has no current block and a last block of 0; without this test block 0
    // would seem to be cached.
    bool cached = s.current != nullptr || s.last != 0;
    if (!(cached && block >= s.first && block <= s.last)) {
        if (!Fp_CacheData(block, slot)) return false;
        // Checked again after loading, because the pointer below is computed from s.first. That
        // pointer holds only until the slot is next used.
        if (block < s.first || block > s.last) return false;
    }
    s.current = s.buffer.get() + std::size_t(block - s.first) * kBlockSize;
    return true;
}

// At offset 2040, a read of 20 bytes takes 8 from the first block and 12 from the next. Length 0
// succeeds without reading. After a failure part of `out` may already be written. Only slot 1 is
// used, so slot 0 keeps its block.
bool CEpwing::Fp_ReadBook(const _SDICADDRESS& address, long length, void* out) {
    if (length < 0 || !out) return false;
    uint64_t block = uint64_t(address.dwBlock) + (address.dwOffset >> 11);
    std::size_t o = address.dwOffset & (kBlockSize - 1);
    auto* dst = static_cast<uint8_t*>(out);
    std::size_t left = std::size_t(length);
    while (left > 0) {
        if (block > UINT32_MAX || !Fp_ReadBlock(uint32_t(block), 1)) return false;
        std::size_t n = std::min(left, kBlockSize - o);
        std::memcpy(dst, m_cache[1].current + o, n);
        dst += n;
        left -= n;
        o = 0;
        ++block;
    }
    return true;
}

}  // namespace bookdict
