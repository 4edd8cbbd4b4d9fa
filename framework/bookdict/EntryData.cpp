// Reading entries: where an entry ends, its body and headword, its neighbours, menu pages,
// raw data, and the few corrections known data of particular books need.
#include "framework/bookdict/BookLayout.h"
#include "framework/bookdict/CEpwing.h"
#include "framework/bookdict/JapaneseCode.h"
#include "platform/MacJapanese.h"

#include <cstdlib>
#include <cstring>

namespace bookdict {

using namespace layout;

namespace {

// No entry, menu page or headword of a book runs this long; a walk that gets here is in
// damaged data and stops.
constexpr uint64_t kMaxWalk = 1u << 20;
// Fn_ReadData refuses a longer read as a bad argument before it allocates anything.
constexpr uint32_t kMaxRawRead = 64u << 20;
constexpr unsigned kOpenLenticular = 0x215A;  // 【

// Widening before the multiplication keeps large block numbers from overflowing. Walks step
// through these flat positions and turn them back into block and offset for each read, so a block
// border needs no special case.
uint64_t absolute(const _SDICADDRESS& a) { return uint64_t(a.dwBlock) * kBlockSize + a.dwOffset; }
_SDICADDRESS fromAbsolute(uint64_t p) { return _SDICADDRESS{uint32_t(p / kBlockSize), uint32_t(p % kBlockSize)}; }

// The result is malloc memory that passes to the caller. When nothing is to be stored, one byte is
// still requested, so null can only mean that memory ran out.
char* heapBytes(const uint8_t* data, std::size_t n, std::size_t extraZeros) {
    char* p = static_cast<char*>(std::malloc(n + extraZeros + (n + extraZeros == 0)));
    if (!p) return nullptr;
    if (n) std::memcpy(p, data, n);
    std::memset(p + n, 0, extraZeros);
    return p;
}

// Literals go from UTF-8 over Shift JIS to JIS, the coding of the book's text, so they can be
// compared with raw book bytes at two bytes per character.
std::string jisOf(std::string_view utf8) {
    std::string sjis = platform::macjapanese::fromUtf8(utf8).bytes;
    return GFnConvSJIS2JIS(sjis, sjis.size());
}

}  // namespace

// Units are big-endian: the bytes 1F 41 give 0x1F41. On a failed read `unit` keeps its old value,
// which callers use by presetting it to 0.
bool CEpwing::readUnit(const _SDICADDRESS& at, unsigned& unit) {
    uint8_t b[2];
    if (!Fp_ReadBook(at, 2, b)) return false;
    unit = unsigned(b[0]) << 8 | b[1];
    return true;
}

// Length in bytes of the control code at `p` (code and parameters) as entries are measured.
static uint32_t entryControlLength(CEpwing& book, unsigned code, uint64_t p,
                                   bool (CEpwing::*read)(const _SDICADDRESS&, unsigned&)) {
    // A failed read counts as 0, so a code at the end of readable data gets the length of its
    // zero-parameter form.
    auto unitAt = [&](uint64_t q) -> unsigned {
        unsigned u = 0;
        if (!(book.*read)(fromAbsolute(q), u)) return 0;
        return u;
    };
    switch (code) {
    case 0x1F09: case 0x1F1A: case 0x1F1B: case 0x1F1C: case 0x1F1D: case 0x1F1E: case 0x1F3A: case 0x1F42:
    case 0x1F4C: case 0x1F41: case 0x1FE0: case 0x1FE2: case 0x1FE4: case 0x1FE6:
        return 4;
    case 0x1F36: return 14;
    case 0x1F37: case 0x1F44: case 0x1F48: case 0x1F49: return 12;
    case 0x1F39: return 46;
    case 0x1F3C: case 0x1F4D: return 20;
    // The low four bits of the parameter choose the form: 0 takes 16 bytes, 1 or 2 take 18,
    // anything else is the bare code and parameter.
    case 0x1F4A: { unsigned n = unitAt(p + 2) & 15; return n == 1 || n == 2 ? 18 : n ? 4 : 16; }
    case 0x1F4E: { unsigned n = unitAt(p + 2) & 15; return n == 1 || n == 2 ? 42 : n ? 4 : 40; }
    // The unit at p + 34 is the last one of the 36-byte form; if it is 0x1F6F, the code runs on to
    // 50 bytes.
    case 0x1F4F: return unitAt(p + 34) == 0x1F6F ? 50 : 36;
    case 0x1F4B: case 0x1F62: case 0x1F63: case 0x1F64: return 8;
    // Unlisted codes count as having no parameters. The length is never 0, so every walk using it
    // moves on.
    default: return 2;
    }
}

// Walks unit by unit until 0x1F03 or the keyword of the next entry. 0 means a failed read, and
// callers treat it so; a walk that reaches kMaxWalk returns what it has measured.
uint32_t CEpwing::Fp_GetBodyLength(const _SDICADDRESS& address, bool headMode) {
    const uint64_t start = absolute(address);
    // `length` is the position of the walk and must stay true to the book; bytes to leave out of
    // the result are gathered in `deducted` and taken off only on return.
    uint64_t length = 0, deducted = 0;
    unsigned chars = 0, lastChar = 0;
    uint64_t lastCharAt = UINT64_MAX, lastIndentAt = UINT64_MAX;
    int keywordEnds = 0;
    while (length < kMaxWalk) {
        unsigned u;
        if (!readUnit(fromAbsolute(start + length), u)) return 0;
        // Units below 0x2121, such as zero padding, take up room but do not count as characters
        // and do not replace the last character seen.
        if ((u >> 8) != 0x1F) {
            if (u >= 0x2121) {
                ++chars;
                lastChar = u;
                lastCharAt = length;
            }
            length += 2;
            continue;
        }
        // The closing 0x1F03 is part of the length. neighbourAfter and Fn_GetMenuData depend on
        // this when they look at the last unit of the measured range.
        if (u == 0x1F03) return uint32_t(length + 2 - deducted);
        // A keyword met before two characters have gone by is taken as the entry's own and does
        // not end it.
        if (u == 0x1F41 && chars >= 2) {
            unsigned param;
            if (!readUnit(fromAbsolute(start + length + 2), param)) return 0;
            // Bits 8 to 11 of the parameter must be 0 or 1: 0x0100 qualifies, 0x0200 does not.
            // Bodies of book 101 are not ended by keywords but by the 0x1F61 rule below.
            if (((param >> 8) & 15) <= 1 && (headMode || m_bookID != 101)) {
                // An indent or an opening 【 just before the keyword belongs to the next entry.
                uint64_t trim = 0;
                // With an indent at 96 and the keyword at 100, the entry ends at 96; with the
                // bracket at 98, it ends at 98.
                if (lastIndentAt != UINT64_MAX && lastIndentAt + 4 == length) trim = 4;
                else if (lastChar == kOpenLenticular && lastCharAt + 2 == length) trim = 2;
                // In a body of book 102 a keyword does not end the entry: the trimmed bytes are
                // noted and the walk goes on.
                if (headMode || m_bookID != 102) return uint32_t(length - trim - deducted);
                deducted += trim;
            }
        }
        // From the second 0x1F61 on, one directly followed by an indent ends a body of book 101.
        // If the look ahead fails, the walk simply continues.
        if (!headMode && m_bookID == 101 && u == 0x1F61 && ++keywordEnds >= 2) {
            unsigned next;
            if (readUnit(fromAbsolute(start + length + 2), next) && next == 0x1F09) return uint32_t(length - deducted);
        }
        // Noted before the step, so this is the position of the code itself; the indent's four
        // bytes are what the trim test above adds.
        if (u == 0x1F09) lastIndentAt = length;
        length += entryControlLength(*this, u, start + length, &CEpwing::readUnit);
    }
    return uint32_t(length - deducted);
}

// Bytes to read beyond the measured body, because applyCorrections shifts text towards the end:
// 282..417 moves to 292, which needs 10, and 40..63 moves to 58, which needs 18. Change the two
// together.
uint32_t CEpwing::extraCorrectionLength(const _SDICADDRESS& a) const {
    if (m_bookID == 0x8B && a.dwBlock == 1868 && a.dwOffset == 784) return 10;
    if (m_bookID == 0x67 && a.dwBlock == 5673 && a.dwOffset == 696) return 18;
    return 0;
}

// Patches the bytes in place when book and entry address match. Offsets count from the start of
// the buffer as read, so this must run before anything else shifts the data.
void CEpwing::applyCorrections(const _SDICADDRESS& a, std::vector<uint8_t>& d, bool headword) {
    // A patch that does not fit is dropped whole, so a short buffer never gets half a control
    // code.
    auto set = [&](std::size_t at, std::initializer_list<uint8_t> bytes) {
        if (at + bytes.size() > d.size()) return;
        for (uint8_t b : bytes) d[at++] = b;
    };
    // Both ends are included: 212 to 225 clears 14 bytes. Unlike `set`, a range past the end is
    // clipped, not dropped.
    auto zero = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to && i < d.size(); ++i) d[i] = 0;
    };
    // `to` is included as well. Source and target may overlap, hence memmove.
    auto move = [&](std::size_t from, std::size_t to, std::size_t dest) {
        std::size_t n = to - from + 1;
        if (to >= d.size() || dest + n > d.size()) return;
        std::memmove(d.data() + dest, d.data() + from, n);
    };
    auto at = [&](uint32_t block, uint32_t offset) { return a.dwBlock == block && a.dwOffset == offset; };
    if (m_bookID == 0x8B) {
        // The finished headword has no leading control codes, so offsets 5 and 7 here receive the
        // same values as 13 and 15 in the body.
        if (headword) {
            if (at(25, 1550)) set(5, {0x45}), set(7, {0x44});
            return;
        }
        if (at(25, 1550)) set(13, {0x45}), set(99, {0x45}), set(15, {0x44}), set(101, {0x44});
        if (at(503, 1342)) set(204, {0x1F, 0x62, 0x00, 0x00, 0x18, 0x83, 0x02, 0x92}), zero(212, 225);
        if (at(1390, 556)) {
            set(30, {0x24, 0x2C, 0x24, 0x73});
            set(34, {0x1F, 0x62, 0x00, 0x00});
            set(38, {0x19, 0x06, 0x03, 0x18});
            zero(42, 47);
        }
        if (at(1867, 270)) zero(4, 7), set(8, {0x1F, 0x04});
        // The moves come first, since the bytes written afterwards cover part of their sources.
        // 232..271 goes to 228, 272..273 to 268 and 282..417 to 292, which leaves 270..291 open:
        // exactly the 22 bytes set next.
        if (at(1868, 784)) {
            move(232, 271, 228);
            move(272, 273, 268);
            move(282, 417, 292);
            set(270, {0x1F, 0x0A, 0x21, 0x21, 0x21, 0x21, 0x1F, 0x42, 0x1F, 0x00, 0x32,
                      0x72, 0x40, 0x62, 0x1F, 0x62, 0x00, 0x00, 0x00, 0x63, 0x05, 0x18});
        }
        if (at(1871, 618) || at(1871, 826)) zero(28, 31);
        if (at(1912, 590)) {
            set(13, {0x42});
            set(28, {0x1F, 0x62, 0x00, 0x00});
            set(32, {0x19, 0x12, 0x10, 0x32});
            set(36, {0x1F, 0x0A, 0x00, 0x00});
            zero(40, 47);
        }
        if (at(1915, 1592)) set(46, {0x1F, 0x0A, 0x00, 0x00});
    } else if (m_bookID == 0x67 && !headword && at(5673, 696)) {
        // Shifting 24 bytes from 40 to 58 opens 28..57 for the 15 characters, 30 bytes, copied
        // below. The size test guards against a conversion of another length.
        move(40, 63, 58);
        static const std::string text = jisOf("地球，太陽，宇宙に関する物理量");
        if (text.size() == 30 && d.size() >= 58) std::memcpy(d.data() + 28, text.data(), 30);
    }
}

// Measures the body, reads it, patches it and hands over a malloc copy that the caller owns. On
// failure in the ordinary path `*data` is null and `*length` 0.
uint32_t CEpwing::Fn_GetBodyData(const _SDICADDRESS* address, char** data, uint32_t* length) {
    if (!address || !data || !length) return SDIC_ERR_BAD_ARGUMENT;
    *data = nullptr;
    *length = 0;
    // For book 120 the hook goes first. Its return code counts only if it delivered data;
    // otherwise the ordinary path runs.
    if (quorvelBodyData && m_bookID == 120) {
        uint32_t rc = quorvelBodyData(address, data, length);
        if (*data) return rc;
    }
    uint32_t n = Fp_GetBodyLength(*address, false);
    if (n == 0) return SDIC_ERR_READ;
    uint32_t extra = extraCorrectionLength(*address);
    // The additional bytes are read from the book too and stay in the returned length.
    std::vector<uint8_t> bytes(std::size_t(n) + extra);
    if (!Fp_ReadBook(*address, long(bytes.size()), bytes.data())) return SDIC_ERR_READ;
    applyCorrections(*address, bytes, false);
    *data = heapBytes(bytes.data(), bytes.size(), 0);
    if (!*data) return SDIC_ERR_NO_MEMORY;
    *length = uint32_t(bytes.size());
    return SDIC_OK;
}

// Collects text and style codes from the address until a terminator follows visible text, then
// cuts at the end of the keyword. The caller owns the result; two zero bytes close it and are
// counted, so 10 bytes of text give a length of 12.
uint32_t CEpwing::Fn_GetHeadword(const _SDICADDRESS* address, char** text, uint16_t* length, bool keepDecoration) {
    if (!address || !text || !length) return SDIC_ERR_BAD_ARGUMENT;
    *text = nullptr;
    *length = 0;
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    // With the two closing zero bytes the result stays within 512. The loop tests before
    // appending, so the last append can overshoot and is cut back after the walk.
    constexpr std::size_t kLimit = 510;
    std::string out;
    // Terminators are passed over until a character other than the full-width space 0x2121 has
    // been taken, so an entry may begin with line ends or padding.
    bool seen = false;
    std::size_t keywordEnd = std::string::npos;
    uint64_t p = absolute(*address);
    const uint64_t end = p + kMaxWalk;
    auto unitAt = [&](uint64_t q, unsigned& u) { return readUnit(fromAbsolute(q), u); };
    auto put = [&](unsigned u) {
        out.push_back(char(u >> 8));
        out.push_back(char(u & 0xFF));
    };
    auto lastUnit = [&]() -> unsigned {
        return out.size() >= 2 ? unsigned(uint8_t(out[out.size() - 2])) << 8 | uint8_t(out.back()) : 0;
    };
    bool pictureBook = m_bookID == 0x130 || m_bookID == 0x13D || m_bookID == 0x14A;
    while (p < end && out.size() < kLimit) {
        unsigned u;
        if (!unitAt(p, u)) break;
        if (u == 0x0000) {
            if (seen) break;
            p += 2;
            continue;
        }
        if ((u >> 8) != 0x1F) {
            if (u >= 0x2121) {
                put(u);
                if (u != 0x2121) seen = true;
            }
            p += 2;
            continue;
        }
        // A failed read leaves the parameter at 0, and the cases below then take their zero
        // branch.
        unsigned param = 0;
        unitAt(p + 2, param);
        switch (u) {
        case 0x1F03: case 0x1F0A: case 0x1F43:
            if (seen) goto done;
            p += 2;
            continue;
        // Only the position is kept and the walk goes on, because a closing bracket may still
        // follow. With several of these codes the last one counts.
        case 0x1F61:
            if (seen) keywordEnd = out.size();
            p += 2;
            continue;
        case 0x1F05: case 0x1F07: case 0x1F0B: case 0x1F0C: case 0x1F0F: case 0x1F13: case 0x1FE1:
            put(u);
            p += 2;
            continue;
        case 0x1F04: case 0x1F06: case 0x1F0E: case 0x1F12:
            // An opening code is one less than its closing code: 0x1F04 right after 0x1F05 removes
            // both, and the earlier run stays open.
            if (lastUnit() == u + 1) out.resize(out.size() - 2);  // adjacent runs merge
            else put(u);
            p += 2;
            continue;
        case 0x1FE2:
            if (m_bookID == 0x135) {
                // Hidden annotation: left out, or replaced by its mark.
                std::string hidden;
                uint64_t q = p + 4;
                unsigned h;
                // The limits on bytes and distance keep an annotation without its closing code
                // from swallowing the rest of the data.
                while (q < end && hidden.size() < 64 && unitAt(q, h) && h != 0x1FE3) {
                    hidden.push_back(char(h >> 8));
                    hidden.push_back(char(h & 0xFF));
                    q += 2;
                }
                static const std::string sho = jisOf("省"), rekishi = jisOf("歴史仮"), owari = jisOf("終"),
                                         hiraki = jisOf("開"), rendaku = jisOf("連濁"), rubi = jisOf("ルビＧ");
                auto startsWith = [&](const std::string& s, std::size_t at = 0) {
                    return hidden.size() >= at + s.size() && hidden.compare(at, s.size(), s) == 0;
                };
                // Such an annotation is not hidden: only the code and its parameter are skipped,
                // and its text is then walked as headword text.
                if (startsWith(sho)) {
                    p += 4;
                    continue;
                }
                std::string mark;
                // One unit of any value stands between the prefix and the word that selects the
                // mark: 6 bytes, 2 skipped, then the word at offset 8, so at least 10 are needed.
                if (startsWith(rekishi) && hidden.size() >= rekishi.size() + 4) {
                    if (startsWith(owari, rekishi.size() + 2)) mark = jisOf("★");
                    else if (startsWith(hiraki, rekishi.size() + 2)) mark = jisOf("☆");
                } else if (startsWith(rendaku)) {
                    if (startsWith(owari, rendaku.size())) mark = jisOf("∋");
                    else if (startsWith(hiraki, rendaku.size())) mark = jisOf("∈");
                } else if (startsWith(rubi)) {
                    if (startsWith(owari, rubi.size())) mark = jisOf("）");
                    else if (startsWith(hiraki, rubi.size())) mark = jisOf("（");
                }
                // Still empty when no pattern matched, in which case the annotation disappears
                // without a trace.
                out += mark;
                p = q;  // continue at the closing 0x1FE3, which passes over below
                continue;
            }
            if (!keepDecoration) put(u);
            p += 4;
            continue;
        case 0x1FE3:
            if (!keepDecoration && m_bookID != 0x135) put(u);
            p += 2;
            continue;
        case 0x1F44: case 0x1F48: case 0x1F4D:
            if (seen) goto done;
            p += entryControlLength(*this, u, p, &CEpwing::readUnit);
            continue;
        case 0x1F42:
            // In these books only the code is skipped, and the units after it are walked like any
            // others.
            if (pictureBook) {
                p += 2;
                continue;
            }
            if (seen) goto done;
            p += 4;
            continue;
        // The step is 14 here, while entryControlLength answers 12, so these codes cannot be left
        // to the default case.
        case 0x1F37: case 0x1F49:
            p += 14;
            continue;
        case 0x1F4A: {
            // The zero form, and forms 1 and 2 in book 300, take other lengths here than when a
            // body is measured.
            unsigned n = param & 15;
            if (n == 0) p += 18;
            else if (m_bookID == 300 && (n == 1 || n == 2)) p += 16;
            else p += entryControlLength(*this, u, p, &CEpwing::readUnit);
            continue;
        }
        case 0x1FE0:
            if (m_bookID == 0x138) {
                put(u);
                put(param);
                p += 4;
            } else if (m_bookID == 0x92 && param == 0x1F04) {
                p += 2;
            } else {
                p += 4;
            }
            continue;
        default:
            p += entryControlLength(*this, u, p, &CEpwing::readUnit);
            continue;
        }
    }
done:
    if (out.size() > kLimit) out.resize(kLimit);
    // Merging runs can shorten the text to less than the noted position, hence the size test.
    if (keywordEnd != std::string::npos && keywordEnd <= out.size()) {
        std::size_t cut = keywordEnd;
        if (cut + 2 <= out.size()) {
            // Odd codes from 0x214B to 0x215B are closing brackets. One directly after the keyword
            // is kept: with the end at 8 and 0x215B there, the cut moves to 10.
            unsigned c = unsigned(uint8_t(out[cut])) << 8 | uint8_t(out[cut + 1]);
            if (c >= 0x214B && c <= 0x215B && (c & 1)) cut += 2;
        }
        out.resize(cut);
    }
    // The offsets apply to the finished headword, so this has to come after the cut.
    if (m_bookID == 0x8B) {
        std::vector<uint8_t> bytes(out.begin(), out.end());
        applyCorrections(*address, bytes, true);
        out.assign(bytes.begin(), bytes.end());
    }
    *text = heapBytes(reinterpret_cast<const uint8_t*>(out.data()), out.size(), 2);
    if (!*text) return SDIC_ERR_NO_MEMORY;
    *length = uint16_t(out.size() + 2);
    return SDIC_OK;
}

// Steps over the measured body and then over separators to the next entry. `zenbun` also demands
// that the starting block lies in the body range.
uint32_t CEpwing::neighbourAfter(const _SDICADDRESS& from, _SDICADDRESS* to, bool zenbun) {
    // Carries whole 2048-byte blocks of an oversized offset into the block number before the range
    // test.
    uint64_t fromBlock = uint64_t(from.dwBlock) + (from.dwOffset >> 11);
    if (zenbun && (fromBlock < m_bodyFirst || fromBlock > m_bodyLast)) return SDIC_ERR_NO_NEIGHBOUR;
    uint32_t n = Fp_GetBodyLength(from, false);
    if (n == 0) return SDIC_ERR_READ;
    uint64_t p = absolute(from) + n;
    unsigned u;
    // The last unit measured tells why the body ended: 0x1F03 closes the whole text, so nothing
    // follows.
    if (!readUnit(fromAbsolute(p - 2), u)) return SDIC_ERR_READ;
    if (u == 0x1F03) return SDIC_ERR_NO_NEIGHBOUR;
    // Skips padding, 0x1F02, 0x1F03 and line ends. A failed read here means that there is no
    // neighbour, not a read error.
    for (uint64_t guard = 0;; ++guard, p += 2) {
        if (guard > kMaxWalk / 2 || !readUnit(fromAbsolute(p), u)) return SDIC_ERR_NO_NEIGHBOUR;
        if (u != 0x0000 && u != 0x1F02 && u != 0x1F03 && u != 0x1F0A) break;
    }
    _SDICADDRESS next = fromAbsolute(p);
    if (next.dwBlock > m_bodyLast) return SDIC_ERR_NO_NEIGHBOUR;
    if (zenbun && m_bookID == 300 && next.dwBlock > 24448 && next.dwOffset >= 1292) return SDIC_ERR_NO_NEIGHBOUR;
    *to = next;
    return SDIC_OK;
}

// Searches backwards for a keyword and then widens the hit to what precedes it. An odd offset is
// refused because every unit read would straddle two real ones.
uint32_t CEpwing::neighbourBefore(const _SDICADDRESS& from, _SDICADDRESS* to, bool zenbun) {
    if (from.dwOffset & 1) return SDIC_ERR_BAD_ARGUMENT;
    uint64_t p = absolute(from);
    const uint64_t floor = uint64_t(m_bodyFirst) * kBlockSize;
    if (zenbun && (p < floor || fromAbsolute(p).dwBlock > m_bodyLast)) return SDIC_ERR_NO_NEIGHBOUR;
    // Positions before the body read as 0, which matches none of the codes looked for.
    auto unitAt = [&](uint64_t q) -> unsigned {
        unsigned u = 0;
        if (q < floor || !readUnit(fromAbsolute(q), u)) return 0;
        return u;
    };
    uint64_t keyword = UINT64_MAX;
    for (uint64_t steps = 0; steps < kMaxWalk / 2; ++steps) {
        if (p < floor + 2) return SDIC_ERR_NO_NEIGHBOUR;
        p -= 2;
        unsigned u;
        if (!readUnit(fromAbsolute(p), u)) return SDIC_ERR_READ;
        // A 0x1F02 directly before the starting point marks the first entry.
        if (steps == 0 && u == 0x1F02) return SDIC_ERR_NO_NEIGHBOUR;
        // In book 102 keywords are ignored and only 0x1F02 stops the search.
        if (m_bookID == 102) {
            if (u == 0x1F02) {
                keyword = p;
                break;
            }
            continue;
        }
        if (u == 0x1F41 && ((unitAt(p + 2) >> 8) & 15) <= 1) {
            keyword = p;
            break;
        }
        // In the full-text walk of book 101 an indent right after a line end or 0x1F02 also starts
        // an entry, and the indent's own address is the answer.
        if (zenbun && m_bookID == 101 && u == 0x1F09 && p >= floor + 2) {
            unsigned before = unitAt(p - 2);
            if (before == 0x1F0A || before == 0x1F02) {
                *to = fromAbsolute(p);
                return SDIC_OK;
            }
        }
    }
    if (keyword == UINT64_MAX) return SDIC_ERR_NO_NEIGHBOUR;
    uint64_t start = keyword;
    // The entry begins with its indent or bracket. For a keyword at 1000 the start is 996 after an
    // indent, 998 after a bracket, and 994 when an indent precedes the bracket.
    if (keyword >= floor + 4 && unitAt(keyword - 4) == 0x1F09) start = keyword - 4;
    else if (keyword >= floor + 2 && unitAt(keyword - 2) == kOpenLenticular)
        start = keyword >= floor + 6 && unitAt(keyword - 6) == 0x1F09 ? keyword - 6 : keyword - 2;
    *to = fromAbsolute(start);
    return SDIC_OK;
}

// `*to` is written only on success and as the last step, so both pointers may name the same
// address.
uint32_t CEpwing::Fn_GetNextEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to) {
    if (!from || !to) return SDIC_ERR_BAD_ARGUMENT;
    return neighbourAfter(*from, to, false);
}
uint32_t CEpwing::Fn_GetZenbunNextEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to) {
    if (!from || !to) return SDIC_ERR_BAD_ARGUMENT;
    return neighbourAfter(*from, to, true);
}
uint32_t CEpwing::Fn_GetPrevEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to) {
    if (!from || !to) return SDIC_ERR_BAD_ARGUMENT;
    return neighbourBefore(*from, to, false);
}
uint32_t CEpwing::Fn_GetZenbunPrevEntryAddress(const _SDICADDRESS* from, _SDICADDRESS* to) {
    if (!from || !to) return SDIC_ERR_BAD_ARGUMENT;
    return neighbourBefore(*from, to, true);
}

// Returns raw bytes without corrections, owned by the caller. After a failed read the buffer is
// already freed and `*data` is null.
uint32_t CEpwing::Fn_ReadData(const _SDICADDRESS* address, uint32_t length, char** data) {
    if (!address || !data || length == 0 || length > kMaxRawRead) return SDIC_ERR_BAD_ARGUMENT;
    *data = static_cast<char*>(std::malloc(length));
    if (!*data) return SDIC_ERR_NO_MEMORY;
    if (!Fp_ReadBook(*address, long(length), *data)) {
        std::free(*data);
        *data = nullptr;
        return SDIC_ERR_READ;
    }
    return SDIC_OK;
}

// `*measured` is the page's size in the book, `*length` that of the returned bytes; they differ
// when a piece is removed below.
uint32_t CEpwing::readPage(const _SDICADDRESS& at, char** data, uint32_t* length, uint32_t* measured) {
    uint32_t n = Fp_GetBodyLength(at, false);
    if (n == 0) return SDIC_ERR_READ;
    std::vector<uint8_t> bytes(n);
    if (!Fp_ReadBook(at, long(n), bytes.data())) return SDIC_ERR_READ;
    // If the expected text stands at 446, bytes 442 to 467 are taken out, so a page of 500 bytes
    // returns 474. The end is clipped for pages shorter than 468.
    if (m_bookID == 0x81 && at.dwBlock == 27507 && at.dwOffset == 0 && n >= 466 &&
        std::memcmp(bytes.data() + 446, jisOf("著作権表示").data(), 10) == 0) {
        bytes.erase(bytes.begin() + 442, bytes.begin() + std::min<std::size_t>(468, bytes.size()));
    }
    *data = heapBytes(bytes.data(), bytes.size(), 0);
    if (!*data) return SDIC_ERR_NO_MEMORY;
    *length = uint32_t(bytes.size());
    *measured = n;
    return SDIC_OK;
}

// Without an address the first matching menu section is used. `*more` becomes false only if 0x1F02
// stands right before the page and 0x1F03 ends it.
uint32_t CEpwing::Fn_GetMenuData(const _SDICADDRESS* address, char** data, uint32_t* length, bool* more) {
    if (!(m_methods & 0x100)) return SDIC_ERR_NOT_AVAILABLE;
    if (!data || !length || !more) return SDIC_ERR_BAD_ARGUMENT;
    *data = nullptr;
    *length = 0;
    _SDICADDRESS at;
    if (address) {
        at = *address;
    } else {
        bool found = false;
        for (const auto& s : m_sections)
            if ((s.kind() == 0x01 || s.kind() == 0x20) && (s.type >> 8) != 0xFF) {
                at = _SDICADDRESS{s.firstBlock, 0};
                found = true;
                break;
            }
        if (!found) return SDIC_ERR_STRUCTURE;
    }
    uint32_t measured = 0;
    if (uint32_t rc = readPage(at, data, length, &measured)) return rc;
    unsigned before = 0, last = 0;
    uint64_t p = absolute(at);
    bool opened = p >= 2 && readUnit(fromAbsolute(p - 2), before) && before == 0x1F02;
    // Uses the measured size, since the returned length may be shorter than the page in the book.
    bool closed = measured >= 2 && readUnit(fromAbsolute(p + measured - 2), last) && last == 0x1F03;
    *more = !(opened && closed);
    return SDIC_OK;
}

uint32_t CEpwing::Fn_GetColorMenuData(const _SDICADDRESS* address, char** data, uint32_t* length) {
    if (!(m_methods & 0x200)) return SDIC_ERR_NOT_AVAILABLE;
    if (!data || !length) return SDIC_ERR_BAD_ARGUMENT;
    *data = nullptr;
    *length = 0;
    _SDICADDRESS at;
    if (address) {
        at = *address;
    } else {
        int i = Fp_FindBookControlEntry(0x10);
        if (i < 0) return SDIC_ERR_STRUCTURE;
        at = _SDICADDRESS{m_sections[std::size_t(i)].firstBlock, 0};
    }
    unsigned first;
    if (!readUnit(at, first)) return SDIC_ERR_READ;
    // A page that does not open with one of these two codes is refused before any memory is handed
    // out.
    if (first != 0x1F4B && first != 0x1F4C) return SDIC_ERR_STRUCTURE;
    uint32_t measured = 0;
    return readPage(at, data, length, &measured);
}

// Copies units until `maxChars` characters are taken; control codes are copied without counting.
// The text must end in a zero unit at an even offset, as Fn_GetHeadword delivers it.
uint32_t CEpwing::Fn_TruncateHeadword(const char* text, char** out, int maxChars) {
    if (!text || !out) return SDIC_ERR_BAD_ARGUMENT;
    constexpr std::size_t kLimit = 512;
    std::string r;
    bool open04 = false, open06 = false, open0E = false, open12 = true;
    int chars = 0;
    for (std::size_t i = 0; r.size() + 2 <= kLimit && chars < maxChars; i += 2) {
        unsigned u = unsigned(uint8_t(text[i])) << 8;
        if (text[i] == 0 && text[i + 1] == 0) break;
        u |= uint8_t(text[i + 1]);
        switch (u) {
        case 0x1F04: open04 = true; break;
        case 0x1F05: open04 = false; break;
        case 0x1F06: open06 = true; break;
        case 0x1F07: open06 = false; break;
        case 0x1F0E: open0E = true; break;
        case 0x1F0F: open0E = false; break;
        case 0x1F12: open12 = true; break;
        case 0x1F13: open12 = false; break;
        default:
            if ((u >> 8) != 0x1F) ++chars;
        }
        r.push_back(char(u >> 8));
        r.push_back(char(u & 0xFF));
    }
    auto close = [&](bool open, unsigned code) {
        if (!open) return;
        r.push_back(char(code >> 8));
        r.push_back(char(code & 0xFF));
    };
    // Closing codes are added after the length limit has been applied, so a run cut in the middle
    // still gets its end.
    close(open04, 0x1F05);
    close(open0E, 0x1F0F);
    close(open06, 0x1F07);
    close(open12, 0x1F13);
    *out = heapBytes(reinterpret_cast<const uint8_t*>(r.data()), r.size(), 2);
    return *out ? SDIC_OK : SDIC_ERR_NO_MEMORY;
}

}  // namespace bookdict
