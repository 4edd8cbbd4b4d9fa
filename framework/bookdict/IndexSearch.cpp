// Finding the entries of one search term: index selection, key normalisation, the descent
// through the upper index pages and the scan of the bottom pages.
#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/CEpwing.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/KeyFormat.h"

#include <cstring>

namespace bookdict {

using namespace layout;

namespace {

// Values of a term's first two-byte unit, which says how the rest of the term is searched.
enum Method : unsigned { kExact = 0x2221, kForward = 0x2222, kBackward = 0x2223, kCrossM = 0x2224, kKeywordM = 0x2225 };
constexpr unsigned kMultiTerm = 0x2227;
constexpr unsigned kLongVowel = 0x213C;

// Scan results: a hit was produced; the scan goes on.
constexpr int kHit = 1, kGoOn = 4;

// These kinds have no pages to descend: the search reads one six-byte address straight from the
// index's first block.
bool isDirectKind(uint16_t kind) { return (kind >= 0xB0 && kind <= 0xBF) || (kind >= 0xC0 && kind <= 0xCF); }

}  // namespace

// With m_killCompare set, every entry matches and rangeEnded never fires. m_entryShorter is only
// ever raised here, so a caller that wants the answer for one entry must clear it first.
int CEpwing::Fp_CompareKey(std::string_view search, std::span<const uint8_t> entry, int pass, int mode) {
    if (m_killCompare) return 0;
    KeyCompare c = compareIndexKey(search, entry, pass, mode, m_prefixMatch);
    if (c.entryShorter) m_entryShorter = true;
    return c.result;
}

// Copies the first index kind the book has, in order of preference, into m_index and sets
// m_prefixMatch for the later compares. Type 2 is kana and 3 is letters, as GFnGetStringType
// reports them.
uint32_t CEpwing::Fp_SelectKeyIndex(unsigned method, int type) {
    auto pick = [&](std::initializer_list<int> kinds) -> bool {
        for (int k : kinds) {
            // A -1 stands for a fallback that is switched off; without this test the cast would
            // look up kind 0xFF.
            if (k < 0) continue;
            int i = Fp_FindBookControlEntry(uint8_t(k));
            if (i >= 0) {
                m_index = m_sections[std::size_t(i)];
                return true;
            }
        }
        return false;
    };
    bool letters = type == 3, kana = type == 2;
    int evf = m_exactViaForward ? 1 : 0;
    bool found = false;
    switch (method) {
    case kExact:
        m_prefixMatch = 0;
        // With m_exactViaForward set, a letter term tries 0x40, 0x92, 0x60, then 0x91; without it,
        // only 0x40 and 0x60. m_prefixMatch stays 0 even when a forward index is used.
        if (letters) found = pick({0x40, evf ? 0x92 : -1});
        else if (kana) found = pick({0x30, evf ? 0x90 : -1});
        if (!found) found = pick({0x60, evf ? 0x91 : -1});
        break;
    case kForward:
        m_prefixMatch = 1;
        found = pick({letters ? 0x92 : kana ? 0x90 : 0x91, 0x91});
        break;
    case kBackward:
        m_prefixMatch = 1;
        found = pick({letters ? 0x72 : kana ? 0x70 : 0x71, 0x71});
        break;
    case kCrossM:
        m_prefixMatch = 0;
        found = pick({0x81});
        break;
    case kKeywordM:
        m_prefixMatch = 0;
        found = pick({0x80});
        break;
    default:
        break;
    }
    return found ? SDIC_OK : SDIC_ERR_NOT_AVAILABLE;
}

// Block numbers come from the book's own data, so the range is checked before the read. The page
// is copied into m_page, so m_cursor never points into the block cache.
bool CEpwing::loadPage(uint32_t block) {
    if (block < m_index.firstBlock || block > m_index.lastBlock) {
        damaged(0, m_catalogPath, "index page " + std::to_string(block) + " lies outside its index");
        return false;
    }
    if (!Fp_ReadBlock(block, 0)) return false;
    std::memcpy(m_page.data(), currentBlock(0), kBlockSize);
    m_pageBlock = block;
    // Four header bytes come first: flags, key length and a two-byte entry count. Saving the
    // cursor after them leaves m_cursor on the first entry.
    ByteCursor c({m_page.data(), m_page.size()}, m_cache[0].file);
    m_pageFlags = c.u8();
    m_keyLength = c.u8();
    m_remaining = c.u16be();
    m_cursor = c;
    return true;
}

// Takes six bytes: 00 00 01 2C 00 40 gives block 300, offset 64.
_SDICADDRESS CEpwing::readAddress(ByteCursor& c) {
    _SDICADDRESS a;
    a.dwBlock = c.u32be();
    a.dwOffset = c.u16be();
    return a;
}

// A negative result means the entry already sorts after the continuation key; as entries are in
// key order, the scan can stop there.
bool CEpwing::rangeEnded(std::span<const uint8_t> key, int mode) { return Fp_CompareKey(m_contKey, key, m_pass, mode) < 0; }

// Prepares the state that Fp_SearchBottomLevel continues from: m_state 1 with a bottom page
// loaded, or 6 for a direct index. The term is a two-byte marker and the key; after kMultiTerm a
// two-byte digit comes in between.
uint32_t CEpwing::Fp_InitIndexSearch(std::string_view term) {
    unsigned marker = jisUnit(term, 0);
    m_state = 1;
    m_groupMatch = false;
    if (marker == kMultiTerm) {
        if (m_multiBlockCount == 0) return SDIC_ERR_NOT_AVAILABLE;
        const _EPMULTISEARCHBLOCK* block = multiBlock(m_selectedMulti);
        if (!block) return SDIC_ERR_NOT_AVAILABLE;
        unsigned digit = jisUnit(term, 2);
        // The full-width digit picks the entry, counted from zero: 0x2332 gives e = 2, the third
        // one.
        if (digit < 0x2330 || digit > 0x2339) return SDIC_ERR_BAD_ARGUMENT;
        std::size_t e = digit - 0x2330;
        if (e >= block->entries.size()) return SDIC_ERR_BAD_ARGUMENT;
        const auto& items = block->entries[e].items;
        if (items.empty()) return SDIC_ERR_NOT_AVAILABLE;
        // Among kinds 0xA1, 0xB0 and 0xB1 the last one listed wins, and it is matched exactly.
        // Only when none exists is the first 0x91 taken, with prefix matching.
        const _EPMULTISEARCHITEM* chosen = nullptr;
        for (const auto& it : items)
            if (it.kind == 0xA1 || it.kind == 0xB0 || it.kind == 0xB1) chosen = &it;
        m_prefixMatch = 0;
        if (!chosen) {
            for (const auto& it : items)
                if (it.kind == 0x91) {
                    chosen = &it;
                    break;
                }
            m_prefixMatch = 1;
        }
        if (!chosen) return SDIC_ERR_NOT_AVAILABLE;
        // Starting from an empty entry keeps the flags of an earlier search from carrying over.
        m_index = _EPBOOKCONTROLENTRY{};
        m_index.type = chosen->kind;
        m_index.firstBlock = chosen->firstBlock;
        m_index.lastBlock = chosen->lastBlock;
        m_rawKey = std::string(term.substr(4));
        if (m_rawKey.size() > kMaxKeyBytes) return SDIC_ERR_SYNTAX;
        m_normKey = m_rawKey;
    } else {
        m_rawKey = std::string(term.substr(2));
        // Fp_SearchSingleKey allows for a four-byte prefix, but this form has only two, so a key
        // up to two bytes too long can still get here.
        if (m_rawKey.size() > kMaxKeyBytes) return SDIC_ERR_SYNTAX;
        if (uint32_t rc = Fp_SelectKeyIndex(marker, GFnGetStringType(m_rawKey))) return rc;
        bool backward = marker == kBackward;
        // Asks Fp_SearchSingleKey for another round. As m_pass starts at 0 and is raised here each
        // time, such a term is searched with passes 1 to 5.
        if (backward && (m_index.flagsA & 3) == 0 && m_rawKey.size() >= 2 && jisUnit(m_rawKey, 0) == kLongVowel) {
            m_repeat = true;
            ++m_pass;
        }
        m_normKey = formatIndexKey(m_rawKey, m_index.kind(), m_index.flagsA, m_index.flagsB, m_index.flagsC);
        // The raw key is turned round only after m_normKey was built from its original order.
        // Units move whole: A B C becomes C B A.
        if (backward) {
            std::string r;
            for (std::size_t i = m_rawKey.size() & ~std::size_t(1); i >= 2; i -= 2) r.append(m_rawKey, i - 2, 2);
            m_rawKey = r;
        }
    }
    if (m_normKey.empty()) return SDIC_ERR_SYNTAX;
    m_contKey = makeContinueKey(m_normKey, m_pass);

    if (isDirectKind(m_index.type)) {
        m_state = 6;
        // Two zero bytes are appended so that jisUnit has a full unit to read even from a short
        // key. A first digit 0x2333 selects record 3; anything but a digit selects record 0.
        unsigned first = jisUnit(m_rawKey + std::string(2, '\0'), 0);
        m_directIndex = first >= 0x2330 && first <= 0x2339 ? int(first - 0x2330) : 0;
        return SDIC_OK;
    }

    // Descend: each level's pages lie in consecutive blocks, the bottom level last.
    uint32_t block = m_index.firstBlock;
    // One load per block is the most a sound descent can need. An index over blocks 100 to 109
    // allows ten, so child pointers that form a loop end in an error instead of running forever.
    uint64_t budget = uint64_t(m_index.lastBlock) - m_index.firstBlock + 1;
    for (;;) {
        if (budget-- == 0)
            return damaged(SDIC_ERR_STRUCTURE, m_cache[0].file, "index has more levels than blocks");
        if (!loadPage(block)) return SDIC_ERR_READ;
        if (m_pageFlags & page::kBottom) {
            m_state = 1;
            return SDIC_OK;
        }
        // Upper pages store keys of one fixed length, so without it the child addresses cannot be
        // located.
        if (m_keyLength == 0)
            return damaged(SDIC_ERR_STRUCTURE, m_cache[0].file,
                           "index page " + std::to_string(block) + " has no key length");
        try {
            bool shorterSeen = false;
            bool descended = false;
            uint32_t previousChild = 0;
            for (unsigned i = 0; i < m_remaining; ++i) {
                auto key = m_cursor.bytes(m_keyLength);
                uint32_t child = m_cursor.u32be();
                // Cleared before each compare so that it describes this entry alone.
                m_entryShorter = false;
                int c = Fp_CompareKey(m_normKey, key, m_pass, kFoldCase);
                // The first key not below the search key leads to the page where matches can
                // begin.
                if (c <= 0) {
                    // If an earlier entry raised m_entryShorter, matches may begin one page
                    // sooner, so the preceding child is taken: stopping at i = 3 descends through
                    // entry 2. Starting early only costs extra compares, since the bottom scan
                    // runs on across pages.
                    block = (shorterSeen && i > 0) ? previousChild : child;
                    descended = true;
                    break;
                }
                shorterSeen |= m_entryShorter;
                previousChild = child;
            }
            // Every key here sorts before the term, so the search moves to the next page of the
            // same level, which is the next block.
            if (!descended) {
                if (m_pageFlags & page::kLastOfLevel)
                    return damaged(SDIC_ERR_STRUCTURE, m_cache[0].file, "index ends before its bottom level");
                ++block;
            }
        } catch (const BookDataError& e) {
            platform::noteFileDataError(e);
            return SDIC_ERR_STRUCTURE;
        }
    }
}

// A state machine that handles at most one entry per call and keeps its place in members between
// calls. State 0 loads the next page, 1 picks the entry layout, 2 and 3 read simple entries, 4, 5
// and 8 grouped ones, 6 a direct record; 7 is finished. The result combines kHit and kGoOn, so 5
// is a hit with more to come, 1 a final hit, and 0 or 2 a stop without one.
int CEpwing::Fp_SearchBottomLevel(_SDICITEMADDRESS& hit) {
    const uint8_t kind = m_index.kind();
    const int mode = kSkipMarksInSearch | kSkipMarksInEntry | kKanaAlike | kFoldCase;
    try {
        for (;;) {
            switch (m_state) {
            case 0:
                if (m_pageFlags & page::kLastOfLevel) return 0;
                if (!loadPage(m_pageBlock + 1)) return 0;
                m_state = 1;
                break;
            case 1:
                if (!(m_pageFlags & page::kBottom)) return 0;
                if (m_keyLength > 0) {
                    m_state = 2;
                    // m_tail is the number of address bytes after a key: 6 for a body alone, 12
                    // for body and headword.
                    m_tail = 6;
                } else if (m_pageFlags & page::kGrouped) {
                    m_tail = (kind == 0x70 || kind == 0x90) ? 12 : 6;
                    m_state = (kind == 0x80 || kind == 0x81) ? 5 : kind == 0xA1 ? 8 : 4;
                } else {
                    m_tail = (kind == 0x71 || kind == 0x72 || kind == 0x91 || kind == 0x92 || kind == 0xA0) ? 12 : 6;
                    m_state = 3;
                }
                break;
            case 2:
            case 3: {
                if (m_remaining == 0) {
                    m_state = 0;
                    break;
                }
                --m_remaining;
                // State 2 uses the page's fixed key length; in state 3 each entry begins with its
                // own length byte.
                std::size_t length = m_state == 2 ? m_keyLength : m_cursor.u8();
                auto key = m_cursor.bytes(length);
                hit = _SDICITEMADDRESS{};
                hit.body = readAddress(m_cursor);
                hit.headword = m_tail == 12 ? readAddress(m_cursor) : hit.body;
                int r = Fp_CompareKey(m_normKey, key, m_pass, mode) == 0 ? kHit : 0;
                // The entry that ends the range may itself be a hit, so r is returned without
                // kGoOn and not thrown away.
                return rangeEnded(key, kSkipMarksInSearch) ? r : r | kGoOn;
            }
            case 4:
            case 5:
            case 8: {
                if (m_remaining == 0) {
                    m_state = 0;
                    break;
                }
                uint8_t marker = m_cursor.u8();
                if (marker == page::kPlain) {
                    std::size_t length = m_cursor.u8();
                    if (length == 0) {  // the page's data ends here
                        m_state = 0;
                        break;
                    }
                    --m_remaining;
                    auto key = m_cursor.bytes(length);
                    hit = _SDICITEMADDRESS{};
                    hit.body = readAddress(m_cursor);
                    // Entries in states 5 and 8 always carry two addresses, although m_tail is 6
                    // for them; only state 4 depends on m_tail.
                    hit.headword = (m_state == 4 && m_tail == 6) ? hit.body : readAddress(m_cursor);
                    const std::string& probe = m_state == 5 ? m_rawKey : m_normKey;
                    int r = Fp_CompareKey(probe, key, m_state == 5 ? 0 : m_pass, mode) == 0 ? kHit : 0;
                    // A plain entry closes the group before it, so members that follow cannot
                    // inherit that group's match.
                    m_groupMatch = false;
                    int rangeMode = m_state == 8 ? 0 : kSkipMarksInSearch;
                    return rangeEnded(key, rangeMode) ? r : r | kGoOn;
                }
                --m_remaining;
                if (marker == page::kGroupHead) {
                    std::size_t length = m_cursor.u8();
                    m_cursor.skip(m_state == 4 ? 2 : 4);
                    auto key = m_cursor.bytes(length);
                    // In state 5 the members store only a body address, so the headword address is
                    // kept from the head.
                    if (m_state == 5) m_heading = readAddress(m_cursor);
                    // The answer is kept for the members, which arrive in later calls. loadPage
                    // does not reset it, so a group that continues on the next page keeps its
                    // match.
                    m_groupMatch = Fp_CompareKey(m_normKey, key, m_pass, mode) == 0;
                    return rangeEnded(key, kSkipMarksInSearch) ? 2 : kGoOn;
                }
                if (marker == page::kGroupMember) {
                    hit = _SDICITEMADDRESS{};
                    if (m_state == 4) {
                        std::size_t length = m_cursor.u8();
                        auto key = m_cursor.bytes(length);
                        hit.body = readAddress(m_cursor);
                        hit.headword = m_tail == 12 ? readAddress(m_cursor) : hit.body;
                        // Tested only after the key and addresses have been read, so the cursor
                        // already stands on the next entry.
                        if (!m_groupMatch) return kGoOn;
                        // A matching head is not enough here: the member's own spelling must also
                        // match the raw key.
                        return Fp_CompareKey(m_rawKey, key, 0, mode) == 0 ? kHit | kGoOn : kGoOn;
                    }
                    hit.body = readAddress(m_cursor);
                    if (m_state == 8) {
                        hit.headword = readAddress(m_cursor);
                        return m_groupMatch ? kHit | kGoOn : kGoOn;
                    }
                    if (!m_groupMatch) return kGoOn;
                    hit.headword = m_heading;
                    // The group heading lists one line per member: the next member gets the next line.
                    _SDICADDRESS at = m_heading;
                    // Steps two bytes at a time past the 0x1F0A that ends the line: three units of
                    // text from offset 10 put the next heading at 18. If no line end turns up
                    // within the guard, the scan stops without reporting this member.
                    for (int guard = 0;; ++guard) {
                        uint8_t unit[2];
                        if (guard > 4096 || !Fp_ReadBook(at, 2, unit)) return 2;
                        at.dwOffset += 2;
                        if (unit[0] == 0x1F && unit[1] == 0x0A) break;
                    }
                    m_heading = at;
                    return kHit | kGoOn;
                }
                // The length of an entry with an unknown marker cannot be told, so the rest of the
                // page is unreadable.
                return 0;
            }
            case 6: {
                // Records are six bytes each, so m_directIndex 3 reads from offset 18.
                _SDICADDRESS at{m_index.firstBlock, uint32_t(m_directIndex) * 6};
                uint8_t bytes[6];
                // Set before the read, so a further call ends in the default case whether or not
                // the read works.
                m_state = 7;
                if (!Fp_ReadBook(at, 6, bytes)) return 0;
                ByteCursor c({bytes, 6});
                hit = _SDICITEMADDRESS{};
                hit.body = readAddress(c);
                return kHit;
            }
            default:
                return 0;
            }
        }
    } catch (const BookDataError& e) {
        platform::noteFileDataError(e);
        return 0;  // a damaged page ends the scan; the hits found so far stand
    }
}

// Runs the prepared scan once per pass and merges each pass into hits. A term that matches nothing
// still returns SDIC_OK, with an empty set. If a later pass cannot start, its error is returned
// while the hits of earlier passes stay in place.
uint32_t CEpwing::Fp_SearchSingleKey(const char* term, HitTree* hits, _SDICITEMADDRESS* firstHit) {
    if (!term || !hits || !firstHit) return SDIC_ERR_BAD_ARGUMENT;
    // The bound keeps an unterminated term from being read without limit, yet is large enough to
    // show that a term is too long.
    std::size_t length = strnlen(term, 4 + kMaxKeyBytes + 2);
    if (length < 4) return SDIC_ERR_SYNTAX;
    if (length > 4 + kMaxKeyBytes) return SDIC_ERR_SYNTAX;
    // Keys consist of two-byte units, so an odd last byte is dropped: 7 becomes 6.
    std::string_view t(term, length & ~std::size_t(1));
    if (t.size() < 4) return SDIC_ERR_SYNTAX;

    hits->clear();
    *firstHit = _SDICITEMADDRESS{};
    m_pass = 0;
    bool letters = false;
    do {
        m_repeat = false;
        if (uint32_t rc = Fp_InitIndexSearch(t)) return rc;
        letters = GFnGetStringType(m_rawKey) == 3;
        HitTree passHits;
        bool passFirst = false;
        _SDICITEMADDRESS first;
        int r;
        do {
            _SDICITEMADDRESS hit;
            r = Fp_SearchBottomLevel(hit);
            if (r & kHit) {
                if (!passFirst) {
                    // Saved before the offset is changed below, so firstHit keeps the address as
                    // the book gives it.
                    first = hit;
                    passFirst = true;
                }
                // Three hits at offset 64 are stored as 64, 65 and 66. Only this pass's tree is
                // checked.
                if (containsBody(passHits, hit) && m_bookID == 3003 && letters) {
                    // This book files several entries under one body address: keep each apart.
                    while (containsBody(passHits, hit) && hit.body.dwOffset < UINT32_MAX) ++hit.body.dwOffset;
                }
                passHits.add(hit, GFnCompareBodyAddress);
            }
        } while (r & kGoOn);
        *hits = Fp_CompositeTree(*hits, passHits, false);
        // A later pass with hits replaces the first hit; one without leaves it alone.
        if (passFirst) *firstHit = first;
    } while (m_repeat && m_pass < 5);
    return SDIC_OK;
}

}  // namespace bookdict
