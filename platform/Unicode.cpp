/*
 * Converts whole strings between UTF-8, UTF-16 and UTF-32, the last being the middle form. The
 * UTF-8 directions use the header's append templates; surrogate pairs are joined and split here.
 */
#include "platform/Unicode.h"

namespace platform {

std::u32string utf8ToUtf32(std::string_view s) {
    std::u32string out;
    appendUtf8Decoded(s, out);
    return out;
}

std::string utf32ToUtf8(std::u32string_view text) {
    std::string out;
    appendUtf8Encoded(text, out);
    return out;
}

std::u16string utf32ToUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!isUnicodeScalar(c)) c = kReplacementCharacter;
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D, and its lower ten,
            // 0x200, give 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::u32string utf16ToUtf32(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        // A high surrogate needs a low one right after it; otherwise it becomes U+FFFD alone and
        // the next unit is read afresh.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(kReplacementCharacter);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace platform
