#include "platform/MacJapanese.h"

#include "platform/Unicode.h"

#include <array>
#include <cstdint>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace platform::macjapanese {

namespace {

// Mac-specific single bytes; the rest of 0x00-0x7F is ASCII and 0xA1-0xDF half-width katakana.
struct MacByte {
    unsigned char byte;
    char32_t code;
};
constexpr MacByte kMacBytes[] = {
    {0x80, 0x005C},  // reverse solidus
    {0xA0, 0x00A0},  // no-break space
    {0xFD, 0x00A9},  // copyright sign
    {0xFE, 0x2122},  // trade mark sign
    {0xFF, 0x2026},  // horizontal ellipsis
};

class Table {
public:
    Table() : pair_(65536, 0), reverse_(65536, 0) {
        iconv_t toU = iconv_open("UTF-32LE", "CP932");
        iconv_t fromU = iconv_open("CP932", "UTF-32LE");
        if (toU == reinterpret_cast<iconv_t>(-1) || fromU == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("the CP932 converter is not available");
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isTrailByte(static_cast<unsigned char>(trail))) continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char32_t out = 0;
                char* ip = in;
                char* op = reinterpret_cast<char*>(&out);
                size_t il = 2, ol = 4;
                iconv(toU, nullptr, nullptr, nullptr, nullptr);
                if (iconv(toU, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0 && out < 0x10000)
                    pair_[(lead << 8) | trail] = static_cast<char16_t>(out);
            }
        }
        // The encoding of each character is CP932's own preferred one, so characters that
        // CP932 has twice (NEC and IBM extensions) always come out the same way.
        for (unsigned index = 0; index < 65536; ++index) {
            char32_t code = pair_[index];
            if (!code || reverse_[code]) continue;
            char32_t in = code;
            char out[4] = {};
            char* ip = reinterpret_cast<char*>(&in);
            char* op = out;
            size_t il = 4, ol = 4;
            iconv(fromU, nullptr, nullptr, nullptr, nullptr);
            if (iconv(fromU, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 2) continue;
            auto b0 = static_cast<unsigned char>(out[0]), b1 = static_cast<unsigned char>(out[1]);
            if (isLeadByte(b0) && pair_[(b0 << 8) | b1] == code)
                reverse_[code] = static_cast<char16_t>((b0 << 8) | b1);
        }
        for (unsigned b = 0xA1; b <= 0xDF; ++b) reverse_[0xFF61 + (b - 0xA1)] = static_cast<char16_t>(b);
        iconv_close(toU);
        iconv_close(fromU);
        for (unsigned b = 0; b < 0x80; ++b) single_[b] = b;
        for (unsigned b = 0xA1; b <= 0xDF; ++b) single_[b] = 0xFF61 + (b - 0xA1);
        for (const auto& m : kMacBytes) {
            single_[m.byte] = m.code;
            if (m.code >= 0x80 && reverse_[m.code] == 0) reverse_[m.code] = m.byte;
        }
        // The yen sign has no place of its own; Japanese Mac text writes it as 0x5C.
        reverse_[0x00A5] = 0x5C;
    }

    std::optional<char32_t> single(unsigned char b) const {
        if (b == 0) return 0;
        return single_[b] ? std::optional<char32_t>(single_[b]) : std::nullopt;
    }
    std::optional<char32_t> pair(unsigned char lead, unsigned char trail) const {
        char16_t c = pair_[(unsigned(lead) << 8) | trail];
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    // 0 when the code point has no form; otherwise one byte (< 0x100) or a pair.
    unsigned form(char32_t c) const {
        if (c < 0x80) return c == 0 ? 0x100 /* marker for NUL */ : c;
        if (c >= 0x10000) return 0;
        return reverse_[c];
    }

private:
    std::array<char32_t, 256> single_{};
    std::vector<char16_t> pair_;
    std::vector<char16_t> reverse_;
};

const Table& table() {
    static const Table t;
    return t;
}

void appendForm(std::string& out, unsigned form) {
    if (form == 0x100) {
        out.push_back('\0');
    } else if (form > 0xFF) {
        out.push_back(static_cast<char>(form >> 8));
        out.push_back(static_cast<char>(form & 0xFF));
    } else {
        out.push_back(static_cast<char>(form));
    }
}

}  // namespace

std::optional<char32_t> decodeByte(unsigned char b) { return table().single(b); }

std::optional<char32_t> decodePair(unsigned char lead, unsigned char trail) {
    if (!isLeadByte(lead) || !isTrailByte(trail)) return std::nullopt;
    return table().pair(lead, trail);
}

std::optional<std::string> encodeChar(char32_t c) {
    unsigned f = table().form(c);
    if (!f) return std::nullopt;
    std::string out;
    appendForm(out, f);
    return out;
}

Decoded decode(std::string_view bytes, OnError onError) {
    const Table& t = table();
    Decoded d;
    d.text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        std::optional<char32_t> c;
        std::size_t len = 1;
        if (isLeadByte(b) && i + 1 < bytes.size() && isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            c = t.pair(b, static_cast<unsigned char>(bytes[i + 1]));
            len = 2;
        } else if (!isLeadByte(b)) {
            c = t.single(b);
        }
        if (!c) {
            if (onError == OnError::Stop) {
                d.complete = false;
                break;
            }
            d.complete = false;
            d.text.push_back(0xFFFD);
        } else {
            d.text.push_back(*c);
        }
        i += len;
    }
    d.bytesRead = i;
    return d;
}

Encoded encode(std::u32string_view text, OnError onError) {
    const Table& t = table();
    Encoded e;
    e.bytes.reserve(text.size() * 2);
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        unsigned f = t.form(text[i]);
        if (!f) {
            e.complete = false;
            if (onError == OnError::Stop) break;
            e.bytes.push_back('?');
            continue;
        }
        appendForm(e.bytes, f);
    }
    e.charsRead = i;
    return e;
}

std::string toUtf8(std::string_view bytes) { return utf32ToUtf8(decode(bytes).text); }
std::u16string toUtf16(std::string_view bytes) { return utf32ToUtf16(decode(bytes).text); }
Encoded fromUtf8(std::string_view utf8, OnError onError) { return encode(utf8ToUtf32(utf8), onError); }
Encoded fromUtf16(std::u16string_view utf16, OnError onError) { return encode(utf16ToUtf32(utf16), onError); }

}  // namespace platform::macjapanese
