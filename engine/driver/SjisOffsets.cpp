/*
 * Translates between byte positions and character positions in double-byte text by counting the
 * second bytes that lie before a place. The one-off conversions walk the text on every call, while
 * SjisPositions walks it once and then answers from a table of running counts. The remaining
 * functions tidy result text in place and convert strings between the engine's encodings and
 * UTF-8, giving nothing rather than a partial string when a Mac Japanese conversion stops early.
 */
#include "engine/driver/SjisOffsets.h"

#include "platform/MacJapanese.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks up to `bytes` bytes of text (stopping at a NUL) and counts the second bytes of
// double-byte characters. `afterLead` carries over between walks, so a span that starts on
// a second byte is counted right.
std::uint32_t countSecondBytes(const unsigned char*& p, std::uint32_t bytes, bool& afterLead) {
    std::uint32_t seconds = 0;
    for (std::uint32_t i = 0; i < bytes && *p; ++i, ++p) {
        // A completed pair clears afterLead, so a second byte that looks like a lead byte does not
        // open another pair: 0x83 0x83 0x41 holds one second byte, and 0x41 stands alone.
        if (afterLead && *p >= 0x40 && *p <= 0xFC) {
            ++seconds;
            afterLead = false;
        } else {
            afterLead = platform::macjapanese::isLeadByte(*p);
        }
    }
    return seconds;
}

// Walks over `chars` characters of text (stopping at a NUL) and counts their second bytes.
std::uint32_t countSecondBytesOfChars(const unsigned char*& p, std::uint32_t chars) {
    std::uint32_t seconds = 0;
    for (std::uint32_t i = 0; i < chars && *p; ++i) {
        bool lead = platform::macjapanese::isLeadByte(*p++);
        // After a lead byte at the very end, *p is the NUL; it fails the range test, so p never
        // steps past it.
        if (lead && *p >= 0x40 && *p <= 0xFC) {
            ++seconds;
            ++p;
        }
    }
    return seconds;
}

// Indexed by the byte minus 0x80, so only bytes from 0x80 up may be looked up here.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

void convertSjis2Unicode(const char* text, std::uint32_t offset, std::uint32_t length,
                         std::uint32_t* position, std::uint32_t* unitLength) {
    auto p = reinterpret_cast<const unsigned char*>(text);
    // Both walks share p and afterLead, so the offset must be walked before the length. For 0x82
    // 0xA0 0x41 with offset 1 and length 2, the second walk starts on 0xA0, still counts it as a
    // second byte and gives length 1.
    bool afterLead = false;
    *position = offset - countSecondBytes(p, offset, afterLead);
    *unitLength = length - countSecondBytes(p, length, afterLead);
}

SjisPositions::SjisPositions(const char* text) {
    auto p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    // One entry more than the text has bytes, so that the end offset has a count too: 0x41 0x82
    // 0xA0 gives 0, 0, 0, 1.
    fSeconds.resize(length + 1);
    std::uint32_t seconds = 0;
    bool afterLead = false;
    for (std::size_t i = 0; i < length; ++i) {
        if (afterLead && p[i] >= 0x40 && p[i] <= 0xFC) {
            ++seconds;
            afterLead = false;
        } else {
            afterLead = platform::macjapanese::isLeadByte(p[i]);
        }
        fSeconds[i + 1] = seconds;
    }
}

std::uint32_t SjisPositions::SecondsBefore(std::uint64_t offset) const {
    // A walk stops at the NUL: nothing past it counts.
    return fSeconds[std::min<std::uint64_t>(offset, fSeconds.size() - 1)];
}

void SjisPositions::Convert(std::uint32_t offset, std::uint32_t length, std::uint32_t* position,
                            std::uint32_t* unitLength) const {
    // The sum of offset and length is made in 64 bits, since a wrapped sum would look up a count
    // near the start of the text.
    const std::uint32_t before = SecondsBefore(offset);
    *position = offset - before;
    *unitLength = length - (SecondsBefore(std::uint64_t{offset} + length) - before);
}

void convertUnicode2Sjis(const char* text, std::uint32_t position, std::uint32_t unitLength,
                         std::uint32_t* offset, std::uint32_t* length) {
    // The second walk goes on from the character where the first stopped: in 0x41 0x82 0xA0,
    // position 1 and length 1 give offset 1 and length 2.
    auto p = reinterpret_cast<const unsigned char*>(text);
    *offset = position + countSecondBytesOfChars(p, position);
    *length = unitLength + countSecondBytesOfChars(p, unitLength);
}

void deleteHeadSpace(std::string& text) {
    std::size_t n = 0;
    while (n < text.size()) {
        char c = text[n];
        if (c == '\n' || c == '\r' || c == ' ') {
            ++n;
        } else if (static_cast<unsigned char>(c) == 0x81 && n + 1 < text.size() &&
                   static_cast<unsigned char>(text[n + 1]) == 0x40) {
            // The full-width blank is skipped as a pair; a 0x81 with any other byte after it, or
            // none, ends the run.
            n += 2;
        } else {
            break;
        }
    }
    text.erase(0, n);
}

void blankLineBreaksBeforeCapitals(std::string& text) {
    // Resuming two bytes on passes over the byte just tested, so "a\rB" becomes "a B" while
    // "a\r\rB" keeps both returns.
    for (std::size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 2)) {
        if (i + 1 < text.size() && text[i + 1] >= 'A' && text[i + 1] <= 'Z') text[i] = ' ';
    }
}

std::optional<std::string> sjisToString(std::string_view bytes) {
    // Mac Japanese keeps the ASCII letters, digits and signs where they are, and most of the
    // engine's source text is nothing else.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // A NUL is left to the decoder rather than taken by the shortcut.
        return b > 0 && b < 0x80;
    });
    if (ascii) return std::string(bytes);
    auto decoded = platform::macjapanese::decode(bytes, platform::macjapanese::OnError::Stop);
    if (!decoded.complete) return std::nullopt;
    return platform::utf32ToUtf8(decoded.text);
}

std::string macRomanToString(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    // The loop variable must be unsigned: a signed char from 0x80 up would be negative, pass the
    // test as ASCII and never reach the table.
    for (unsigned char b : bytes) text.push_back(b < 0x80 ? char32_t{b} : char32_t{kMacRomanHigh[b - 0x80]});
    return platform::utf32ToUtf8(text);
}

std::optional<std::string> stringToSjis(std::string_view utf8) {
    auto encoded = platform::macjapanese::fromUtf8(utf8, platform::macjapanese::OnError::Stop);
    if (!encoded.complete) return std::nullopt;
    return std::move(encoded.bytes);
}
