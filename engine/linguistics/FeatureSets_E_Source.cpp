/*
 * Turns the letter codes of English feature sets into packed bit words, and fills in default
 * letters. The part of speech picks a set for each of three slots; the set's description gives its
 * positions, their legal letters and their places among the bits. FeatureSetsToBits walks the
 * texts slot by slot, hands encoded sets to encodeSlot and enters lower-case texts in the shared
 * free-feature database under its mutex. encodeSlot only ORs bits in, which is why the words must
 * start at zero. An illegal letter does not stop the work; it is reported through the global error
 * buffers.
 */
#include "engine/linguistics/FeatureSets_E_Source.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string_view>

namespace {

// Sets 1 to 13 are encoded position by position; 0 and 14 are empty, 15 holds a free feature.
bool isEncodedSet(unsigned set) { return set >= 1 && set <= 13; }

// Each part of speech owns three neighbouring entries of kCatFeatI: part of speech 5, slot 2 reads
// entry 17. One past the table gets set 0.
unsigned slotSet(POS_E_Source pos, int slot) {
    return pos < kNumSourcePOS ? kCatFeatI[pos * 3 + slot] : 0;
}

// A letter past the end of the text arrives as a zero and counts as unspecified, just like '?'.
char valueOrDefault(char c, const FeaturePositionDescription& position) {
    if (c != '\0' && c != '?') return c;
    return position.defaultValue ? position.defaultValue : '_';
}

const FeaturePositionDescription::LegalValue* findLegal(const FeaturePositionDescription& position, char c) {
    for (int i = 0; i < position.legalValueCount; ++i)
        if (position.legalValues[i].value == c) return &position.legalValues[i];
    return nullptr;
}

// The pieces one after another, cut to the buffer as snprintf cuts.
void writePieces(char* out, std::size_t size, std::initializer_list<std::string_view> pieces) {
    std::size_t n = 0;
    for (std::string_view piece : pieces) {
        // The size must be at least 1. n never passes size - 1, so the subtraction cannot wrap and
        // a byte stays free for the closing zero.
        const std::size_t take = std::min(piece.size(), size - 1 - n);
        std::memcpy(out + n, piece.data(), take);
        n += take;
    }
    out[n] = '\0';
}

// The complaint about an illegal letter. Dictionary entries often carry such letters, so it is
// put together by hand rather than through snprintf.
void complainOfIllegal(const char* text, int position, char c, const FeatureSetDescription& set) {
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, position);
    const std::string_view n(number, static_cast<std::size_t>(written.ptr - number));
    const std::string_view letter(&c, 1), name(set.name, strnlen(set.name, sizeof set.name));
    writePieces(gErrBuf, sizeof gErrBuf, {"string ", text, ", char ", n, " has illegal value ", letter, " for set ", name});
    writePieces(gErrDataBuf, sizeof gErrDataBuf, {text, ", ", n, ", ", letter, ", ", name});
}

void encodeSlot(std::uint16_t* words, const char* text, const FeatureSetDescription& set) {
    // A lone "#" stands for a text without letters, so every position takes its default. Unlike an
    // empty text it does not end the walk in FeatureSetsToBits, so later slots are still read.
    if (std::strcmp(text, "#") == 0) text = "";
    std::size_t length = std::strlen(text);
    // Only the last complaint stays in the buffers.
    int illegalAt = -1;
    char illegal = '\0';
    const int wordCount = std::clamp<int>(set.wordCount, 0, 4);
    std::uint64_t bits = 0;
    for (int j = 0; j < set.positionCount; ++j) {
        const FeaturePositionDescription& position = kFeatPos[set.firstPosition + j];
        char c = valueOrDefault(static_cast<std::size_t>(j) < length ? text[j] : '\0', position);
        const auto* legal = findLegal(position, c);
        if (!legal) {
            // '_' without a legal value of its own means "no value" and is passed over without
            // complaint.
            if (c != '_') {
                illegalAt = j;
                illegal = c;
            }
            continue;
        }
        // The code's most significant bit goes to the position's first bit: into the slot's words
        // taken as one number when the position lies within them, else bit by bit.
        const int first = position.firstBit, count = position.bitCount;
        if (count > 0 && count <= 16 && first >= 0 && first + count <= 16 * wordCount) {
            // Bit 0 of the slot is the top bit of the 64. A code of 5 (binary 101) in 3 bits from
            // first bit 2 is shifted by 59 and gives 0x2800 in the first word.
            bits |= (std::uint64_t{legal->code} & ((1u << count) - 1)) << (64 - first - count);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (!((legal->code >> (count - 1 - i)) & 1)) continue;
            int bit = first + i;
            words[bit / 16] |= kFPUBits[bit % 16];
        }
    }
    // Word 0 takes the top 16 bits (shift 48), word 3 the lowest (shift 0); the cast drops the
    // bits of the words before.
    for (int w = 0; w < wordCount; ++w) words[w] = static_cast<std::uint16_t>(words[w] | bits >> (48 - 16 * w));
    if (illegalAt >= 0) complainOfIllegal(text, illegalAt + 1, illegal, set);
}

}  // namespace

void FeatureSets_E_Source::Set(int slot, const char* text) {
    const char* from = text ? text : "";
    const std::size_t n = strnlen(from, kMaxTextLength);
    std::memcpy(fSets[slot], from, n);
    // Clearing the whole rest leaves nothing of a longer earlier text and ends even a full
    // 100-character text with a zero.
    std::memset(fSets[slot] + n, '\0', kMaxTextLength + 1 - n);
}

void FeatureSets_E_Source::Set(int slot, std::string_view text) {
    std::size_t n = std::min(text.size(), kMaxTextLength);
    if (const void* zero = std::memchr(text.data(), '\0', n)) n = static_cast<const char*>(zero) - text.data();
    std::memcpy(fSets[slot], text.data(), n);
    std::memset(fSets[slot] + n, 0, kMaxTextLength + 1 - n);
}

std::string FeatureSets_E_Source::Packed() const {
    std::string packed;
    for (const auto& text : fSets) {
        packed += text;
        packed += '\0';
    }
    return packed;
}

// The database is built on the first call, and just once even when threads race for it. Seeding
// happens in the constructor, so it needs no lock, and the order of the Enter calls settles the
// numbers.
FreeFeatures_E_SourceDBase& gFreeFeatures_E_SourceDBase() {
    struct Seeded : FreeFeatures_E_SourceDBase {
        Seeded() {
            Enter("<<FreeFeaturesBadValue>>");
            // Entry 0 of the grammar's list is a second "for"; leaving it out makes every number
            // equal its grammar index.
            for (int i = 1; i < kNumFreeFeatures; ++i) Enter(kFreeHeap + kFreeIndex[i]);
        }
    };
    static Seeded database;
    return database;
}

void FeatureSetsToBits(std::uint16_t* words, POS_E_Source pos, const char* texts) {
    std::uint16_t header = 0;
    std::size_t k = 1;
    const char* text = texts ? texts : "";
    for (int slot = 0; slot < 3 && *text; ++slot) {
        unsigned set = slotSet(pos, slot);
        // The set numbers fill the header from the top, four bits a slot: sets 3, 15 and 0 give
        // 0x3F00.
        header |= static_cast<std::uint16_t>(set << (12 - 4 * slot));
        // The first letter decides, not the slot's set: a lower-case one marks a free feature,
        // which takes one word holding its database number.
        if (*text >= 'a' && *text <= 'z') {
            FreeFeatures_E_SourceDBase& db = gFreeFeatures_E_SourceDBase();
            std::lock_guard lock(db.Mutex());
            words[k++] = static_cast<std::uint16_t>(db.Enter(text));
        } else {
            if (isEncodedSet(set)) encodeSlot(words + k, text, kFeatSets[set]);
            // The words of a set that is not encoded are skipped too, so the following slots keep
            // their places.
            k += kFeatSets[set].wordCount;
        }
        text += std::strlen(text) + 1;
    }
    words[0] = header;
}

// A text without '?' comes back whole. Otherwise letters beyond the set's positions are dropped,
// and a slot outside 0 to 2 is treated as having set 0.
std::string FillDefaultFeats(const char* text, std::int16_t slot, POS_E_Source pos) {
    if (!std::strchr(text, '?')) return text;
    const FeatureSetDescription& set = kFeatSets[slot >= 0 && slot < 3 ? slotSet(pos, slot) : 0];
    std::string filled;
    for (int j = 0; text[j] && j < set.positionCount; ++j) {
        const FeaturePositionDescription& position = kFeatPos[set.firstPosition + j];
        filled += text[j] == '?' ? valueOrDefault('?', position) : text[j];
    }
    return filled;
}
