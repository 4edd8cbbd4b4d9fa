// Conversions between the Unicode encoding forms (UTF-8, UTF-16, UTF-32).
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool isUnicodeScalar(char32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

// UTF-8 decoded onto the end of `out`, a string of 32-bit code units (std::u32string, or
// std::wstring where wchar_t has 32 bits): for callers that convert many small pieces into a
// buffer they keep. An ill-formed sequence becomes U+FFFD, and decoding resumes at the first
// byte that did not continue it.
template <class Char>
void appendUtf8Decoded(std::string_view s, std::basic_string<Char>& out) {
    static_assert(sizeof(Char) == 4, "a code point per unit");
    const std::size_t used = out.size();
    out.resize(used + s.size());  // never more code points than bytes
    Char* w = out.data() + used;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *w++ = static_cast<Char>(b);
            ++i;
            continue;
        }
        if ((b & 0xF0) == 0xE0 && i + 2 < s.size()) {  // most of Japanese text: one test
            const auto t1 = static_cast<unsigned char>(s[i + 1]), t2 = static_cast<unsigned char>(s[i + 2]);
            const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(t1 & 0x3F) << 6) | (t2 & 0x3F);
            if ((t1 & 0xC0) == 0x80 && (t2 & 0xC0) == 0x80 && c >= 0x800 && isUnicodeScalar(c)) {
                *w++ = static_cast<Char>(c);
                i += 3;
                continue;
            }
        }
        int extra;
        char32_t c;
        if ((b & 0xE0) == 0xC0) extra = 1, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) extra = 2, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) extra = 3, c = b & 0x07;
        else {
            *w++ = static_cast<Char>(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int k = 0;
        for (; k < extra && j < s.size(); ++k, ++j) {
            const auto t = static_cast<unsigned char>(s[j]);
            if ((t & 0xC0) != 0x80) break;
            c = (c << 6) | (t & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        const bool good = k == extra && c >= kMin[extra] && isUnicodeScalar(c);
        *w++ = static_cast<Char>(good ? c : kReplacementCharacter);
        i = j;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

// 32-bit code units encoded as UTF-8 onto the end of `out`; a unit that is no Unicode scalar
// value becomes U+FFFD.
template <class Char>
void appendUtf8Encoded(std::basic_string_view<Char> text, std::string& out) {
    static_assert(sizeof(Char) == 4, "a code point per unit");
    const std::size_t used = out.size();
    out.resize(used + 4 * text.size());
    char* p = out.data() + used;
    for (Char unit : text) {
        auto c = static_cast<char32_t>(unit);
        if (!isUnicodeScalar(c)) c = kReplacementCharacter;
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

// Ill-formed input becomes U+FFFD; nothing is dropped silently.
std::u32string utf8ToUtf32(std::string_view utf8);
std::string utf32ToUtf8(std::u32string_view text);
std::u16string utf32ToUtf16(std::u32string_view text);
std::u32string utf16ToUtf32(std::u16string_view utf16);

inline std::u16string utf8ToUtf16(std::string_view utf8) { return utf32ToUtf16(utf8ToUtf32(utf8)); }
inline std::string utf16ToUtf8(std::u16string_view utf16) { return utf32ToUtf8(utf16ToUtf32(utf16)); }

// Number of UTF-16 units the code point takes (1 or 2).
inline std::size_t utf16Length(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace platform
