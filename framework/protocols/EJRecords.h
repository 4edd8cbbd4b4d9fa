// The English-to-Japanese entry records that the editor and the user-dictionary module
// exchange: one fixed-size layout per kind, every text a NUL-terminated Shift-JIS string in a
// field of fixed width, the one integer a signed 32-bit value in the host's byte order (the
// module runs on the same machine). No padding.
//
// Header-only on purpose: the module's stand-in reads and writes the same layouts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vizuzuruz::ejrecord {

struct Field {
    int offset;
    int width;
};

// Part-of-speech codes of the English-to-Japanese side.
enum Code { kNoun = 0, kVerb = 1, kAdjective = 2, kAdverb = 3, kPreposition = 4, kConjunctive = 5, kPrePhrase = 6 };

// user35Noun (code 0).
namespace noun {
inline constexpr Field e_genkei{0, 256}, e_fukusuukei{256, 256}, j_yakugo{512, 256};
inline constexpr int kSize = 768;
}  // namespace noun

// user35Verb (code 1).
namespace verb {
inline constexpr Field e_genkei{0, 256}, e_kakokei{256, 256}, e_kakobunshi{512, 256}, e_sannin{768, 256},
    e_ingkei{1024, 256};
inline constexpr int e_jita = 1280;  // int32, host order
inline constexpr Field j_yakugo{1284, 256}, j_yakugokakokei{1540, 256}, j_joshi{1796, 32};
inline constexpr int kSize = 1828;
}  // namespace verb

// user35Adj (codes 2 and 6).
namespace adj {
inline constexpr Field e_genkei{0, 256}, j_yakugo{256, 256}, j_motoninaru{512, 256};
inline constexpr int kSize = 768;
}  // namespace adj

// user35Adv (codes 3 and 5).
namespace adv {
inline constexpr Field e_genkei{0, 256}, j_yakugo{256, 256};
inline constexpr int kSize = 512;
}  // namespace adv

// user35Prepos (code 4).
namespace prepos {
inline constexpr Field e_genkei{0, 256}, j_yakugo{256, 256}, j_youhou{512, 32};
inline constexpr int kSize = 544;
}  // namespace prepos

static_assert(noun::j_yakugo.offset + noun::j_yakugo.width == noun::kSize);
static_assert(verb::e_ingkei.offset + verb::e_ingkei.width == verb::e_jita);
static_assert(verb::e_jita + 4 == verb::j_yakugo.offset);
static_assert(verb::j_joshi.offset + verb::j_joshi.width == verb::kSize);
static_assert(adj::j_motoninaru.offset + adj::j_motoninaru.width == adj::kSize);
static_assert(adv::j_yakugo.offset + adv::j_yakugo.width == adv::kSize);
static_assert(prepos::j_youhou.offset + prepos::j_youhou.width == prepos::kSize);

// The record length of a code; 0 for a code outside 0 to 6.
constexpr int sizeOf(int code) {
    switch (code) {
    case kNoun: return noun::kSize;
    case kVerb: return verb::kSize;
    case kAdjective:
    case kPrePhrase: return adj::kSize;
    case kAdverb:
    case kConjunctive: return adv::kSize;
    case kPreposition: return prepos::kSize;
    default: return 0;
    }
}

// Candidate blocks of the module's past-form and base-form answers: slots of 256 bytes.
inline constexpr int kCandidateSlot = 256;
inline constexpr int kCandidateBlock = 5120;
inline constexpr int kMaxCandidates = kCandidateBlock / kCandidateSlot;

// The bytes of a field up to its terminator (the whole width when there is none).
inline std::string_view fieldBytes(const char* record, Field f) {
    const char* at = record + f.offset;
    const void* nul = std::memchr(at, 0, static_cast<std::size_t>(f.width));
    return {at, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - at) : static_cast<std::size_t>(f.width)};
}

// Writes Shift-JIS bytes into a field: cut to width - 1 bytes without splitting a double-byte
// character, terminated, the rest of the field zero.
inline void setFieldBytes(char* record, Field f, std::string_view sjis) {
    std::size_t n = 0, limit = static_cast<std::size_t>(f.width - 1);
    while (n < sjis.size()) {
        const auto b = static_cast<unsigned char>(sjis[n]);
        const std::size_t step = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && n + 1 < sjis.size() ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memset(record + f.offset, 0, static_cast<std::size_t>(f.width));
    std::memcpy(record + f.offset, sjis.data(), n);
}

inline std::int32_t readInt32(const char* record, int offset) {
    std::int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}
inline void writeInt32(char* record, int offset, std::int32_t v) { std::memcpy(record + offset, &v, sizeof v); }

}  // namespace vizuzuruz::ejrecord
