// Conversions between the Unicode encoding forms (UTF-8, UTF-16, UTF-32).
#pragma once

#include <string>
#include <string_view>

namespace platform {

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
