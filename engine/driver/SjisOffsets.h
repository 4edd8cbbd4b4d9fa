// Positions in the engine's Shift-JIS text against positions in the UTF-16 strings of the
// property lists the callers read and write, and the small text rewrites of the results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Byte offset and byte length in the NUL-terminated Shift-JIS `text` -> UTF-16 position and
// length: every double-byte character counts one unit.
void convertSjis2Unicode(const char* text, std::uint32_t offset, std::uint32_t length,
                         std::uint32_t* position, std::uint32_t* unitLength);
// convertSjis2Unicode for many words of one text: the walk is made once, not once a word.
class SjisPositions {
public:
    explicit SjisPositions(const char* text);
    void Convert(std::uint32_t offset, std::uint32_t length, std::uint32_t* position, std::uint32_t* unitLength) const;

private:
    std::uint32_t SecondsBefore(std::uint64_t offset) const;
    // How many second bytes of double-byte characters lie before each byte offset of the
    // text up to its NUL.
    std::vector<std::uint32_t> fSeconds;
};

// UTF-16 position and length -> byte offset and byte length in the Shift-JIS `text`.
void convertUnicode2Sjis(const char* text, std::uint32_t position, std::uint32_t unitLength,
                         std::uint32_t* offset, std::uint32_t* length);

// Cuts leading line breaks, blanks and full-width blanks (a tab stops it).
void deleteHeadSpace(std::string& text);

// A line break inside a sentence before an upper-case letter becomes a blank: the source's
// line wrapping is not a sentence boundary.
void blankLineBreaksBeforeCapitals(std::string& text);

// Shift-JIS bytes as a property-list string (UTF-8); nothing when they are no Mac Japanese.
std::optional<std::string> sjisToString(std::string_view bytes);
// Mac Roman bytes as UTF-8; every byte has a character.
std::string macRomanToString(std::string_view bytes);
// A property-list string as Mac Japanese bytes; nothing when a character has no Mac
// Japanese form.
std::optional<std::string> stringToSjis(std::string_view utf8);
