// The Mac Japanese variant of Shift-JIS, the suite's byte encoding for text between processes
// and in the engine's files, converted to and from Unicode.
//
// Double-byte characters follow Code Page 932; the Mac-specific single bytes (0x80 backslash,
// 0xA0 no-break space, 0xFD copyright, 0xFE trade mark, 0xFF ellipsis) come from our own table.
// One table, built once per process, serves every caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::macjapanese {

// What to do with bytes that are no Mac Japanese character, or characters it cannot hold.
enum class OnError {
    Stop,     // stop before it; the result says how far the conversion got
    Replace,  // decoding: U+FFFD; encoding: '?'
};

struct Decoded {
    std::u32string text;
    std::size_t bytesRead = 0;  // bytes consumed (all of them unless stopped)
    bool complete = true;       // false when an invalid sequence was met
};

struct Encoded {
    std::string bytes;
    std::size_t charsRead = 0;  // characters consumed (all of them unless stopped)
    bool complete = true;       // false when a character had no Mac Japanese form
};

inline bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The character of one single byte or one lead/trail pair; nothing when there is none.
std::optional<char32_t> decodeByte(unsigned char b);
std::optional<char32_t> decodePair(unsigned char lead, unsigned char trail);
// The one or two bytes of a character (high byte first in a pair); nothing when it has none.
std::optional<std::string> encodeChar(char32_t c);
// The same bytes packed for callers that convert character by character: 0 when the
// character has no form, 0x100 for NUL, a byte below 0x100, else a lead and a trail byte.
unsigned encodeCharForm(char32_t c);

Decoded decode(std::string_view bytes, OnError onError = OnError::Replace);
Encoded encode(std::u32string_view text, OnError onError = OnError::Stop);

// HTML for a page written in Shift_JIS: a character it cannot hold (or holds only in a Mac-only
// single byte) is written as a numeric character reference, so that the page shows what its
// text said.
std::string encodeHtml(std::u32string_view text);

// Whether Shift-JIS text reads as Japanese: more than one double-byte character for every ten
// single bytes that are not white space, or double-byte characters alone. Empty text is English.
bool isMostlyJapanese(std::string_view sjis);

// Conveniences over UTF-8 and UTF-16.
std::string toUtf8(std::string_view bytes);
std::u16string toUtf16(std::string_view bytes);
Encoded fromUtf8(std::string_view utf8, OnError onError = OnError::Stop);
Encoded fromUtf16(std::u16string_view utf16, OnError onError = OnError::Stop);

}  // namespace platform::macjapanese
