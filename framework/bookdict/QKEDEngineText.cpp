/*
 * Walks book text two bytes at a time and turns it into Shift-JIS. Units from 0xA121 up become a
 * placeholder, units from 0x2121 up are converted as characters, and lower ones are control codes
 * that switch narrow mode, break lines or are skipped. The headword walk fills a caller's bounded
 * buffer, while the body walk gathers a string and returns a malloc'd copy. Narrow mode is local
 * to each call, so every text starts wide.
 */
#include "framework/bookdict/QKEDEngineText.h"

#include "framework/bookdict/JapaneseCode.h"

#include <cstdlib>
#include <cstring>

namespace bookdict {

namespace booktext {

// The count excludes the two bytes of the code itself, which the calling loop steps over. An
// unlisted code yields 0, so only the code is skipped.
std::size_t parameterBytes(unsigned code, uint8_t firstParam) {
    switch (code) {
    case 0x1F09: case 0x1F1A: case 0x1F41: case 0x1F4C: return 2;
    case 0x1F36: return 12;
    case 0x1F37: case 0x1F44: case 0x1F48: case 0x1F49: return 10;
    // Here the length depends on the low half of the first parameter byte: 0x10 has nibble 0 and
    // gives 14, 0x11 gives 16, and 0x13 gives 2.
    case 0x1F4A: {
        unsigned nibble = firstParam & 0x0F;
        return nibble == 1 || nibble == 2 ? 16 : nibble == 0 ? 14 : 2;
    }
    case 0x1F4B: case 0x1F62: case 0x1F63: case 0x1F64: return 6;
    case 0x1F4D: return 18;
    case 0x1F4E: {
        unsigned nibble = firstParam & 0x0F;
        return nibble == 1 || nibble == 2 ? 40 : nibble == 0 ? 38 : 2;
    }
    case 0x1F4F: return 34;
    case 0x1FE0: case 0x1FE2: case 0x1FE4: case 0x1FE6: return 2;
    default: return 0;
    }
}

void appendChar(std::string& out, unsigned jis, bool narrow) {
    unsigned s = __mbcjistojms(jis);
    if (narrow) {
        // An unchanged value means there is no single-byte form, so the katakana table is tried
        // next.
        unsigned b = __mbctombb(s);
        if (b != s) {
            out.push_back(char(b));
            return;
        }
        // Some katakana need two narrow bytes, packed here as high and low byte. A result of 0
        // falls through to the wide form.
        if (unsigned pair = __zenKatakana2hanKatakana(s)) {
            out.push_back(char(pair >> 8));
            out.push_back(char(pair & 0xFF));
            return;
        }
    }
    out.push_back(char(s >> 8));
    out.push_back(char(s & 0xFF));
}

}  // namespace booktext

using namespace booktext;

namespace {
}  // namespace

uint16_t QKEDEngineText::epwing2ShiftJISHeaddata(const char* text, uint16_t textLength, char* out, uint16_t outMax) {
    std::size_t o = 0;
    bool narrow = false;
    std::string piece;
    // A null text gives an empty string, and an odd last byte is ignored because a unit needs two.
    for (std::size_t i = 0; text && i + 1 < textLength && o < outMax; i += 2) {
        unsigned u = TextUnitAt(text, i);
        piece.clear();
        if (u >= kFirstGaiji) piece = narrow ? "#" : kWideMark;
        else if (u >= kFirstJis) appendChar(piece, u, narrow);
        else if (u == 0x1F04) narrow = true;
        else if (u == 0x1F05) narrow = false;
        else if (u == 0x1F43) i += 14;
        // Stops before a piece that would be split. With outMax 5, wide characters end at 4 bytes.
        if (o + piece.size() > outMax) break;
        std::memcpy(out + o, piece.data(), piece.size());
        o += piece.size();
    }
    out[o] = 0;
    return uint16_t(o);
}

char* QKEDEngineText::epwing2ShiftJISBodydata(const char* data, uint32_t length) {
    if (!data || length == 0) return nullptr;
    std::string out;
    bool narrow = false;
    unsigned previous = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        unsigned u = TextUnitAt(data, i);
        if (u >= kFirstGaiji) {
            out += narrow ? "#" : kWideMark;
        } else if (u >= kFirstJis) {
            appendChar(out, u, narrow);
            previous = u;
        } else if (u == 0x1F04) {
            narrow = true;
        } else if (u == 0x1F05) {
            narrow = false;
        } else if (u == 0x1F0A) {
            out.push_back('\n');
        } else if (u == 0x1F42) {
            // One arrow is shown per reference: none is added if the text just had one, and an
            // arrow that follows the code is swallowed.
            if (previous != kRightArrow && previous != kDoubleArrow) out += kArrowMark;
            if (i + 3 < length) {
                unsigned next = TextUnitAt(data, i + 2);
                if (next == kRightArrow || next == kDoubleArrow) i += 2;
            }
        } else {
            // The first parameter byte may lie past the end of the body; 0 stands in for it, and
            // the larger skip then simply ends the loop.
            uint8_t first = i + 2 < length ? uint8_t(data[i + 2]) : 0;
            i += parameterBytes(u, first);
        }
    }
    // Conversion never grows the text, so the body's length plus the NUL always suffices.
    char* result = static_cast<char*>(std::malloc(std::size_t(length) + 1));
    if (!result) return nullptr;
    std::size_t n = std::min<std::size_t>(out.size(), length);
    std::memcpy(result, out.data(), n);
    result[n] = 0;
    return result;
}

}  // namespace bookdict
