#include "engine/dictfiles/CompiledDictionaryFile.h"

#include "engine/dictfiles/DictionarySummary.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unistd.h>

void ThrowBadFileFormat() { throw CorruptDictionary(); }

namespace dictfile {

namespace {

std::uint64_t NextFileSerial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

[[noreturn]] void RaiseCorrupt(const std::string& file, const std::string& detail) {
    // Noted where it is found: the engine's layers above may catch the exception on its way up
    // and go on without a word, and the job must still fail naming the file.
    platform::noteFileDataError(file, detail);
    throw CorruptDictionary(file, detail);
}

}  // namespace

ByteCursor DictionaryCursor(std::span<const unsigned char> bytes, std::string file) {
    return ByteCursor(bytes, std::move(file), &RaiseCorrupt);
}

const char Dictionary_50Compiled_Header::kMagicCookie[64] = "Orvantide E2J 5.0 CompiledDictFormat";
const char Dictionary_40Compiled_Header::kMagicCookie[64] = "Orvantide E2J 4.0 CompiledDictFormat";
static constexpr std::size_t kMagicCompared = 36;

DomainIDSet DomainsFromFileWords(const std::uint32_t* words, int count) {
    DomainIDSet set;
    int last = count >= 3 ? 79 : 57;
    for (int d = 1; d <= last; ++d)
        if ((words[d / 32] >> (d % 32)) & 1u) set.Set(d);
    return set;
}

void DomainsToFileWords(const DomainIDSet& set, std::uint32_t* words, int count) {
    std::fill(words, words + count, 0u);
    int last = count >= 3 ? 79 : 57;
    for (int d = 1; d <= last; ++d)
        if (set.Test(d)) words[d / 32] |= 1u << (d % 32);
}

namespace {

// The length of a slot's stored part, from its bytes: up to the NUL of an empty first text,
// else up to the NUL of the second text, else the whole slot.
std::size_t StoredSlotLength(const SemanticSlot& slot) {
    if (slot.words[0][0] == 0) return 23;
    std::size_t second = strnlen(slot.words[1], SemanticSlot::kWordSize);
    return second == SemanticSlot::kWordSize ? 46 : 35 + second;
}

// Whole-string dictionary order of a stored text and a key.
int CompareWhole(std::string_view a, std::string_view b) {
    return StringCompare_E_Source(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}
// The order of a text cut to n bytes against a key: the three-argument comparison.
int CompareCut(std::string_view text, std::string_view key, std::size_t n) {
    if (text.size() > n) text = text.substr(0, n);
    return CompareWhole(text, key);
}

}  // namespace

std::size_t StoredSemanticsLength(const Dict_Semantics_E_Source& s) {
    if (s.slots[0].flags & SemanticSlot::kOneSlot) return StoredSlotLength(s.slots[0]);
    return 2 * kSemanticSlotSize + StoredSlotLength(s.slots[2]);
}

template <class Format>
CompiledDictionaryFile<Format>::CompiledDictionaryFile(int fd, std::string file) : fFd(fd), fSerial(NextFileSerial()) {
    auto refuse = [&file] { throw CorruptDictionary(file); };
    try {
        if (::lseek(fd, 0, SEEK_SET) != 0) refuse();
        std::size_t got = 0;
        while (got < fHeader.size()) {
            ssize_t n = ::read(fd, fHeader.data() + got, fHeader.size() - got);
            if (n <= 0) refuse();
            got += std::size_t(n);
        }
        if (std::memcmp(fHeader.data(), Format::Header::kMagicCookie, kMagicCompared) != 0) refuse();
        off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < off_t(Format::kHeaderSize) || std::uint64_t(end) > 0xFFFFFFFFull) refuse();
        fMapping = std::make_unique<MappedFile>(fd, std::size_t(end), file);
        fBytes = DictionaryCursor(fMapping->bytes(), file);

        using F = HeaderField;
        std::uint32_t tag = HeaderWord(F::tag);
        fID = std::uint16_t(fHeader[F::id] | fHeader[F::id + 1] << 8);
        fIteration = off(HeaderWord(F::iterationTable));
        fEntryCount = HeaderWord(F::entryCount);
        fEntryIndex = off(HeaderWord(F::entryIndex));
        fSlots = HeaderWord(F::indexSlots);
        fAlmighty = off(HeaderWord(F::almightyDirectory));
        fStringIndex = off(HeaderWord(F::stringIndex));
        fGramTable = off(HeaderWord(F::grammaticalForms));
        fGramCount = HeaderWord(F::grammaticalFormCount);
        std::uint32_t domainWords[3] = {};
        for (int i = 0; i < Format::kDomainWords; ++i) domainWords[i] = HeaderWord(F::domains + 4 * i);
        fDomains = DomainsFromFileWords(domainWords, Format::kDomainWords);
        if (fIteration == 0 || tag != Format::kTag || fStringIndex == 0 || fEntryIndex == 0) refuse();

        // Tables must lie inside the file, terminators included; the records they name are
        // checked when they are read.
        fBytes.require(fIteration, 4ull * fEntryCount + 4);
        fBytes.require(fEntryIndex, 4ull * fSlots + 4);
        fBytes.require(fStringIndex, 4ull * fSlots + 4);
        fBytes.require(fGramTable, 4ull * fGramCount);
        if (fAlmighty) fBytes.require(fAlmighty, kAlmightyDirectorySize);
        fCacheSlot = 0;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

template <class Format>
CompiledDictionaryFile<Format>::~CompiledDictionaryFile() {
    ::close(fFd);
}

template <class Format>
std::string_view CompiledDictionaryFile<Format>::SlotText(std::uint32_t slot) const {
    return fBytes.textAt(IndexWord(fStringIndex, slot), kMaxStoredText);
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::SlotEntry(std::uint32_t slot) const {
    return IndexWord(fEntryIndex, slot);
}

template <class Format>
bool CompiledDictionaryFile<Format>::SlotBeginsWith(std::uint32_t slot, std::string_view prefix) const {
    return slot < fSlots && CompareCut(SlotText(slot), prefix, prefix.size()) == 0;
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::LowerBound(std::string_view key) const {
    std::size_t n = key.size();
    // The key as a C string would end at its first NUL.
    std::string_view whole = key.substr(0, std::min(key.find('\0'), key.size()));
    std::lock_guard lock(fCacheLock);
    std::string_view cached = fCacheKey;
    bool useCache = cached.size() >= 4 && CompareWhole(cached, whole) <= 0 &&
                    CompareCut(whole, cached, cached.size()) == 0;
    if (useCache) {
        for (std::uint32_t slot = fCacheSlot; slot < fSlots; ++slot) {
            if (CompareWhole(key, SlotText(slot).substr(0, std::min(n, SlotText(slot).size()))) > 0) continue;
            fCacheKey.assign(whole);
            fCacheSlot = slot;
            return slot;
        }
        return fSlots;
    }
    std::uint32_t first = 0, count = fSlots;
    while (count > 0) {
        std::uint32_t half = count / 2, middle = first + half;
        if (CompareCut(SlotText(middle), key, n) < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    fCacheKey.assign(whole);
    fCacheSlot = first;
    return first;
}

template <class Format>
int CompiledDictionaryFile<Format>::CompareSlot(std::uint32_t slot, std::string_view key, std::size_t cut) const {
    const std::size_t at = IndexWord(fStringIndex, slot);
    // Away from the end of the file no text can run into it: compare the bytes where they lie.
    if (at <= fBytes.size() && fBytes.size() - at >= kMaxStoredText)
        return StringCompareText_E_Source(reinterpret_cast<const char*>(fBytes.data()) + at,
                                          std::min(cut, kMaxStoredText), key);
    return CompareCut(SlotText(slot), key, cut);
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// The first eight bytes of a text (up to a NUL), read as eight bytes that hold them and what
// follows, as FoldedPrefix_E_Source makes them: at once where they are all single bytes,
// through it where one is not.
std::uint64_t FoldedPrefix(std::uint64_t bytes, const char* text, std::size_t length) {
    if (const std::uint64_t zeros = (bytes - kOnes) & ~bytes & kHighs) {
        // Only the lowest flag is sure to mark a NUL, and it marks the first.
        const int kept = std::countr_zero(zeros) / 8;
        bytes = kept == 0 ? 0 : bytes & (~std::uint64_t(0) >> (64 - 8 * kept));
    }
    if (bytes & kHighs) return FoldedPrefix_E_Source(text, length);
    // ASCII capitals made small: a byte at least 'A' and at most 'Z' gains 0x20.
    const std::uint64_t fromA = bytes + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = bytes + (0x80 - 'Z' - 1) * kOnes;
    bytes |= ((fromA & ~pastZ) & kHighs) >> 2;
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    return bytes;
}

std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, key.data(), std::min<std::size_t>(key.size(), 8));
    if constexpr (std::endian::native != std::endian::little) bytes = __builtin_bswap64(bytes);
    return FoldedPrefix(bytes, key.data(), key.size());
}

// The first of `count` numbers from `first` that is not below `value`.
std::uint32_t LowerBoundOf(const std::uint64_t* numbers, std::uint32_t first, std::uint32_t count,
                           std::uint64_t value) {
    if (count == 0) return first;
    const std::uint64_t* base = numbers + first;
    while (count > 1) {
        const std::uint32_t half = count / 2;
        base += base[half - 1] < value ? half : 0;
        count -= half;
    }
    return std::uint32_t(base - numbers) + (*base < value);
}

}  // namespace

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::CountSearch() const {
    // A count that threads racing on it lose now and then does no harm, and costs no locked
    // instruction on every search.
    const std::uint32_t searches = fSearches.load(std::memory_order_relaxed);
    if (searches > kSearchesBeforePrefixes) return searches;
    fSearches.store(searches + 1, std::memory_order_relaxed);
    return searches + 1;
}

template <class Format>
std::uint64_t CompiledDictionaryFile<Format>::SlotPrefix(std::uint32_t slot) const {
    const std::size_t at = IndexWord(fStringIndex, slot);
    if (at < fBytes.size() && fBytes.size() - at >= 8) {
        const auto* text = reinterpret_cast<const char*>(fBytes.data()) + at;
        std::uint64_t eight;
        std::memcpy(&eight, text, 8);
        if constexpr (std::endian::native != std::endian::little) eight = __builtin_bswap64(eight);
        return FoldedPrefix(eight, text, 8);
    }
    const std::string_view text = SlotText(slot);
    return FoldedPrefix_E_Source(text.data(), text.size());
}

template <class Format>
const std::vector<std::uint64_t>& CompiledDictionaryFile<Format>::Samples() const {
    fSamplesTaken.Run([this] {
        std::vector<std::uint64_t> samples;
        samples.reserve(fSlots / kSampleStride + 1);
        try {
            for (std::uint32_t slot = 0; slot < fSlots; slot += kSampleStride) samples.push_back(SlotPrefix(slot));
        } catch (const CorruptDictionary&) {
            // A damaged index is searched slot by slot, which reports the damage it meets.
            return;
        }
        fSamples = std::move(samples);
    });
    return fSamples;
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::SearchLowerBound(std::string_view key, std::uint64_t folded, bool plain,
                                                               std::uint32_t searches) const {
    const std::size_t n = key.size();
    std::uint32_t first = 0, count = fSlots;
    if (n > 0 && fSlots >= 4 * kSampleStride && plain && searches > kSearchesBeforeSamples) {
        // A sampled headword whose first bytes (cut as the key is) sort before the key's sorts
        // before the key, one whose first bytes sort after it sorts after: the first slot not
        // before the key lies after the last of the one kind and at or before the first of the
        // other.
        const std::vector<std::uint64_t>& samples = Samples();
        if (samples.empty()) return SearchSlots(key, first, count);
        const std::uint64_t mask = n >= 8 ? ~std::uint64_t(0) : ~(~std::uint64_t(0) >> (8 * n));
        const std::uint64_t prefix = folded & mask;
        const auto below = std::partition_point(samples.begin(), samples.end(),
                                                [&](std::uint64_t s) { return (s & mask) < prefix; });
        // The samples that share the key's first bytes are few but for the shortest keys: they
        // are passed by steps that double before the last step is searched.
        const auto notAfter = [&](std::uint64_t s) { return (s & mask) <= prefix; };
        auto above = below;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t left = std::size_t(samples.end() - above);
            if (left == 0) break;
            const auto probe = above + std::ptrdiff_t(std::min(step, left) - 1);
            if (!notAfter(*probe)) {
                above = std::partition_point(above, probe, notAfter);
                break;
            }
            above = probe + 1;
        }
        const std::uint32_t low =
            below == samples.begin() ? 0 : std::uint32_t(below - samples.begin() - 1) * kSampleStride + 1;
        const std::uint32_t high =
            above == samples.end() ? fSlots : std::uint32_t(above - samples.begin()) * kSampleStride;
        first = low;
        count = high - low;
    }
    return SearchSlots(key, first, count);
}

template <class Format>
const std::uint64_t* CompiledDictionaryFile<Format>::Prefixes(std::uint32_t searches) const {
    if (const std::uint64_t* taken = fPrefixesTaken.load(std::memory_order_acquire)) return taken;
    if (searches <= SearchesBeforePrefixes()) return nullptr;
    TakePrefixes();
    return fPrefixesTaken.load(std::memory_order_acquire);
}

template <class Format>
void CompiledDictionaryFile<Format>::TakePrefixes() const {
    fPrefixesOnce.Run([this] {
        if (fSlots == 0) return;
        std::vector<std::uint64_t> prefixes(fSlots);
        try {
            for (std::uint32_t slot = 0; slot < fSlots; ++slot) {
                const std::uint64_t prefix = SlotPrefix(slot);
                // The searches rely on the order; a file out of order is searched as it is.
                if (slot > 0 && prefix < prefixes[slot - 1]) return;
                prefixes[slot] = prefix;
            }
        } catch (const CorruptDictionary&) {
            // A damaged index is searched slot by slot, which reports the damage it meets.
            return;
        }
        fPrefixes = std::move(prefixes);
        fPrefixesTaken.store(fPrefixes.data(), std::memory_order_release);
    });
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::SearchSlots(std::string_view key, std::uint32_t first,
                                                          std::uint32_t count) const {
    const std::size_t n = key.size();
    while (count > 0) {
        std::uint32_t half = count / 2, middle = first + half;
        if (CompareSlot(middle, key, n) < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

template <class Format>
std::size_t CompiledDictionaryFile<Format>::OpeningPairBit(std::uint64_t foldedPrefix) {
    return std::size_t(((foldedPrefix >> 48) * 40503u) >> 4) % kOpeningPairBits;
}

template <class Format>
bool CompiledDictionaryFile<Format>::MayOpenWith(std::string_view key, std::uint64_t folded, std::uint32_t searches,
                                                 std::uint32_t* first, std::uint32_t* count) const {
    *first = 0;
    *count = fSlots;
    if (fSlots > kMostSlotsWithOpenings || key.empty() || key[0] == 0) return true;
    if (!fOpeningsTakenYet.load(std::memory_order_acquire)) {
        if (searches <= kSearchesBeforeOpenings) return true;
        TakeOpenings();
    }
    if (!fOpenings.known) return true;
    // A headword that equals or begins with the key holds its first bytes, folded alike; those
    // of other first bytes sort wholly before or after the key.
    const std::uint64_t prefix = folded & ~(~std::uint64_t(0) >> 16);
    const std::size_t b = prefix >> 56;
    if (!fOpenings.first.test(b)) return false;
    if (key.size() >= 2 && key[1] != 0 && !fOpenings.pairs.test(OpeningPairBit(prefix))) return false;
    *first = fOpenings.start[b];
    *count = fOpenings.start[b + 1] - *first;
    return true;
}

template <class Format>
void CompiledDictionaryFile<Format>::TakeOpenings() const {
    fOpeningsTaken.Run([this] {
        Openings openings;
        std::array<std::uint16_t, 256> counts{};
        std::uint16_t empty = 0;
        int last = -1;
        try {
            for (std::uint32_t slot = 0; slot < fSlots; ++slot) {
                // The first two bytes, zeros after a headword's end.
                const std::uint64_t prefix = SlotPrefix(slot) & ~(~std::uint64_t(0) >> 16);
                if (prefix == 0) {
                    if (last >= 0) return;  // out of order: searched as it is
                    ++empty;
                    continue;
                }
                const int b = int(prefix >> 56);
                if (b < last) return;
                last = b;
                ++counts[b];
                openings.first.set(b);
                if (prefix & 0x00FF000000000000) openings.pairs.set(OpeningPairBit(prefix));
            }
        } catch (const CorruptDictionary&) {
            // A damaged index is searched, which reports the damage it meets.
            return;
        }
        openings.start[0] = empty;
        for (std::size_t b = 0; b < 256; ++b) openings.start[b + 1] = std::uint16_t(openings.start[b] + counts[b]);
        openings.known = true;
        fOpenings = openings;
    });
    fOpeningsTakenYet.store(true, std::memory_order_release);
}

template <class Format>
std::pair<std::uint32_t, std::uint32_t> CompiledDictionaryFile<Format>::LookupSlots(std::string_view key,
                                                                                    bool* foundOne) const {
    if (foundOne) *foundOne = false;
    if (key.size() > kMaxKeyLength) return {0, 0};
    const std::uint32_t searches = CountSearch();
    // The key's folded first bytes (up to a NUL) and where its C string would end, worked out
    // once for every step of the search that asks.
    const std::uint64_t folded = KeyPrefix(key);
    const std::string_view whole = key.substr(0, std::min(key.find('\0'), key.size()));
    const bool plain = whole.size() == key.size();
    std::uint32_t first = 0, count = 0;
    if (!MayOpenWith(key, folded, searches, &first, &count)) return {0, 0};
    const std::size_t n = key.size();
    bool narrowed = count < fSlots;
    const std::uint64_t* prefixes = n > 0 && n < kMaxStoredText ? Prefixes(searches) : nullptr;
    if (prefixes && plain) {
        // The headwords that equal or begin with the key share its first eight bytes, folded.
        const std::uint64_t prefix = folded;
        const std::uint32_t low = LowerBoundOf(prefixes, 0, fSlots, prefix);
        if (n < 8) {
            // Zeros after the key's bytes: a headword of the same prefix is the key.
            const std::uint64_t mask = ~(~std::uint64_t(0) >> (8 * n));
            if (low == fSlots || (prefixes[low] & mask) != prefix) return {low, low};
            if (foundOne) *foundOne = true;
            std::uint32_t end = low;
            while (end < fSlots && prefixes[end] == prefix) ++end;
            return {low, end};
        }
        const std::uint32_t high =
            prefix == ~std::uint64_t(0) ? fSlots : LowerBoundOf(prefixes, low, fSlots - low, prefix + 1);
        if (low == high) return {low, low};
        first = low;
        count = high - low;
        narrowed = true;
    }
    const std::uint32_t p = narrowed ? SearchSlots(key, first, count) : SearchLowerBound(key, folded, plain, searches);
    if (p >= fSlots) return {p, p};
    const std::size_t at = IndexWord(fStringIndex, p);
    if (plain && key.size() < kMaxStoredText && at <= fBytes.size() &&
        fBytes.size() - at >= kMaxStoredText) {
        // Most searches find nothing: one walk over the first slot's text says both whether it
        // begins with the key and whether it is the key.
        const char* text = reinterpret_cast<const char*>(fBytes.data()) + at;
        const bool begins = StringCompareText_E_Source(text, key.size(), key) == 0;
        if (!begins || text[key.size()] != 0) {
            if (foundOne) *foundOne = begins;
            return {p, p};
        }
        std::uint32_t end = p + 1;
        while (end < fSlots && CompareSlot(end, key, kMaxStoredText) == 0) ++end;
        if (foundOne) *foundOne = true;
        return {p, end};
    }
    std::uint32_t end = p;
    while (end < fSlots && CompareSlot(end, whole, kMaxStoredText) == 0) ++end;
    if (foundOne) *foundOne = end > p || CompareSlot(p, key, key.size()) == 0;
    return {p, end};
}

template <class Format>
std::vector<std::uint32_t> CompiledDictionaryFile<Format>::Lookup(std::string_view key, bool* foundOne) const {
    const auto [first, end] = LookupSlots(key, foundOne);
    std::vector<std::uint32_t> found;
    for (std::uint32_t slot = first; slot < end; ++slot) found.push_back(SlotEntry(slot));
    return found;
}

template <class Format>
int CompiledDictionaryFile<Format>::LongestKeyBlanks() const {
    fBlanksCounted.Run([this] {
        const std::optional<int> summarized = SummarizedLongestKeyBlanks(fBytes.file(), fFd, HeaderBytes(), fSlots);
        fLongestKeyBlanks = summarized ? *summarized : CountLongestKeyBlanks();
    });
    return fLongestKeyBlanks;
}

template <class Format>
int CompiledDictionaryFile<Format>::CountLongestKeyBlanks() const {
    std::size_t most = 0;
    for (std::uint32_t slot = 0; slot < fSlots; ++slot) {
        const std::string_view text = SlotText(slot);
        most = std::max<std::size_t>(most, std::count(text.begin(), text.end(), ' '));
    }
    return int(most);
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::IterationWord(std::uint32_t i) const {
    return fBytes.u32leAt(fIteration + 4ull * i);
}

template <class Format>
std::string_view CompiledDictionaryFile<Format>::Headword(std::uint32_t entry) const {
    return fBytes.textAt(off(fBytes.u32leAt(entry)), kMaxStoredText);
}

template <class Format>
std::pair<std::uint32_t, std::uint32_t> CompiledDictionaryFile<Format>::FinePOSList(std::uint32_t entry) const {
    std::uint32_t w0 = fBytes.u32leAt(entry), w4 = fBytes.u32leAt(std::size_t(entry) + 4);
    std::uint32_t n = Format::FinePOSCount(w0, w4), start = off(w4);
    fBytes.require(start, 4ull * n);
    return {start, n};
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::BaseRecord(std::uint32_t f) const {
    return HasOtherBaseForm(f) ? FinePOSWord(f, 16) : f;
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::NextCF(std::uint32_t f) const {
    std::uint32_t w8 = FinePOSWord(f, 8);
    if (!bit(w8, Format::kNextCFBit)) return 0;
    return FinePOSWord(f, bit(w8, Format::kWeightsBit) ? 24 : 20);
}

template <class Format>
std::uint8_t CompiledDictionaryFile<Format>::IdiomType(std::uint32_t f) const {
    std::uint8_t t = StoredIdiomType(f);
    if constexpr (Format::kVersion == 50) {
        if (fixedIdiomType && t == kIdiomAlmighty) {
            static const char* const kQuasi[] = {"ADJ", "ADJP", "ADV", "ADVONLY", "ADVP", "N",
                                                 "PP",  "PREP", "VI01", "VP", "VPI", "VT01"};
            const char* name = POS_E_SourceName(FinePOS(f));
            for (const char* q : kQuasi)
                if (name && std::strcmp(name, q) == 0) return 3;
            return 1;
        }
        return t;
    } else {
        return fixedPValue != -32768 && fixedIdiomType ? 1 : t;
    }
}

template <class Format>
std::int16_t CompiledDictionaryFile<Format>::PValue(std::uint32_t f) const {
    std::int16_t v = StoredPValue(f);
    if constexpr (Format::kVersion == 50) {
        if (fixedIdiomType && StoredIdiomType(f) == kIdiomAlmighty) return std::int16_t(std::uint16_t(v) + 0x2000);
        return v;
    } else {
        return v >= -1688 && fixedPValue != -32768 ? fixedPValue : v;
    }
}

namespace {

// The feature texts last read, by file and offset, for each thread: a sentence reads those of
// the same few hundred fine parts of speech again and again (the chart, the parser and the
// transfer each ask), and many fine parts of speech share one stored block. The texts' room is
// left untouched until a slot is first filled, so a short run pays only for the slots it uses.
static_assert(std::is_trivially_copyable_v<FeatureSets_E_Source>);
constexpr std::size_t kFeatureSetsReadingsBits = 9;
constexpr std::size_t kFeatureSetsReadings = std::size_t{1} << kFeatureSetsReadingsBits;

struct FeatureSetsReadings {
    std::uint64_t file[kFeatureSetsReadings] = {};  // 0: empty
    std::uint32_t at[kFeatureSetsReadings] = {};
    std::unique_ptr<unsigned char[]> texts{new unsigned char[kFeatureSetsReadings * sizeof(FeatureSets_E_Source)]};
};

std::size_t FeatureSetsSlot(std::uint64_t file, std::uint32_t at) {
    const std::uint32_t mixed = (at ^ static_cast<std::uint32_t>(file) * 0x9E3779B1u) * 0x9E3779B1u;
    return mixed >> (32 - kFeatureSetsReadingsBits);
}

FeatureSetsReadings& TheFeatureSetsReadings() {
    thread_local std::unique_ptr<FeatureSetsReadings> readings;
    if (!readings) readings = std::make_unique<FeatureSetsReadings>();
    return *readings;
}

}  // namespace

template <class Format>
FeatureSets_E_Source CompiledDictionaryFile<Format>::FeatureSets(std::uint32_t f) const {
    const std::uint32_t b = off(FinePOSWord(f, 8));
    FeatureSetsReadings& readings = TheFeatureSetsReadings();
    const std::size_t slot = FeatureSetsSlot(fSerial, b);
    unsigned char* text = readings.texts.get() + slot * sizeof(FeatureSets_E_Source);
    FeatureSets_E_Source sets;
    if (readings.file[slot] == fSerial && readings.at[slot] == b) {
        std::memcpy(&sets, text, sizeof sets);
        return sets;
    }
    readings.file[slot] = 0;  // a reading that fails leaves no half-written slot behind
    sets = ReadFeatureSets(b);
    std::memcpy(text, &sets, sizeof sets);
    readings.at[slot] = b;
    readings.file[slot] = fSerial;
    return sets;
}

template <class Format>
FeatureSets_E_Source CompiledDictionaryFile<Format>::ReadFeatureSets(std::uint32_t b) const {
    FeatureSets_E_Source sets;
    auto fields = [&](std::size_t width) {
        for (int i = 0; i < 3; ++i) {
            auto raw = fBytes.bytesAt(b + width * i, width);
            const auto* text = reinterpret_cast<const char*>(raw.data());
            sets.Set(i, std::string_view(text, strnlen(text, width)));
        }
    };
    if (Format::kVersion == 50 && fBytes.u8At(b) == kPackedFeatureMark) {
        std::size_t at = std::size_t(b) + 1;
        for (int i = 0; i < 3; ++i) {
            std::string_view text = fBytes.textAt(at, FeatureSets_E_Source::kMaxTextLength + 1);
            if (text.size() > FeatureSets_E_Source::kMaxTextLength)
                fBytes.fail("feature text at " + std::to_string(at) + " is too long");
            sets.Set(i, text);
            at += text.size() + 1;
        }
    } else if (Format::kVersion == 50) {
        fields(kFeatureField40);
    } else {
        // The wide form is told by the third field of the narrow one not starting with "____".
        // A narrow block whose third text is empty is all zeros there (and its first field ends
        // in a NUL, which a wide block's longer first text does not): it stays narrow.
        auto third = fBytes.bytesAt(b + 2 * kFeatureField40, kFeatureField40);
        bool shortForm = std::all_of(third.begin(), third.begin() + 4, [](unsigned char c) { return c == '_'; }) ||
                         (fBytes.u8At(b + kFeatureField40 - 1) == 0 &&
                          std::all_of(third.begin(), third.end(), [](unsigned char c) { return c == 0; }));
        fields(shortForm ? kFeatureField40 : kFeatureField40Bug2001);
    }
    return sets;
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::DomainWeightsCount(std::uint32_t f) const {
    std::uint32_t r = BaseRecord(f);
    if (!bit(FinePOSWord(r, 8), Format::kWeightsBit)) return 0;
    return fBytes.u8At(FinePOSWord(r, 20));
}

template <class Format>
std::vector<DomainWeightInfoRecord> CompiledDictionaryFile<Format>::DomainWeights(std::uint32_t f) const {
    std::vector<DomainWeightInfoRecord> weights;
    std::uint32_t r = BaseRecord(f);
    if (!bit(FinePOSWord(r, 8), Format::kWeightsBit)) return weights;
    std::size_t d = FinePOSWord(r, 20);
    std::size_t k = fBytes.u8At(d);
    fBytes.require(d + 1, k * kDomainWeightRecordSize);
    for (std::size_t i = 0; i < k; ++i) {
        std::size_t at = d + 1 + i * kDomainWeightRecordSize;
        weights.push_back({std::int32_t(fBytes.u32leAt(at)), fBytes.u16leAt(at + 4)});
    }
    return weights;
}

template <class Format>
std::pair<std::uint32_t, std::uint32_t> CompiledDictionaryFile<Format>::ParaphraseList(std::uint32_t f) const {
    std::uint32_t r = BaseRecord(f);
    std::uint32_t m = (FinePOSWord(r, 12) >> kParaCountShift) & kMaxParaphrases;
    std::uint32_t start = FinePOSWord(r, 16);
    fBytes.require(start, 4ull * m);
    return {start, m};
}

template <class Format>
std::uint32_t CompiledDictionaryFile<Format>::OptionalWord(std::uint32_t p, int flagBit) const {
    std::uint32_t w8 = ParaphraseWord(p, 8);
    if (!bit(w8, flagBit)) return 0;
    std::size_t at = kParaphraseRecordBase;
    for (int b = kHasSemanticsBit; b < flagBit; ++b) at += 4 * bit(w8, b);
    return ParaphraseWord(p, at);
}

template <class Format>
Dict_Semantics_E_Source CompiledDictionaryFile<Format>::Semantics(std::uint32_t p) const {
    Dict_Semantics_E_Source value;
    std::uint32_t s = OptionalWord(p, kHasSemanticsBit);
    if (s == 0) return value;
    unsigned char bytes[kSemanticsSize];
    fBytes.copyClippedAt(s, bytes, sizeof bytes);
    std::memcpy(&value, bytes, sizeof bytes);
    std::size_t stored = StoredSemanticsLength(value);
    std::memset(bytes + stored, 0, sizeof bytes - stored);
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
}

template <class Format>
std::string CompiledDictionaryFile<Format>::Transplant(std::uint32_t p) const {
    std::uint32_t t = OptionalWord(p, kHasTransplantBit);
    return t ? std::string(fBytes.textAt(t, kMaxStoredText)) : std::string();
}

template <class Format>
DomainIDSet CompiledDictionaryFile<Format>::ParaphraseDomains(std::uint32_t p) const {
    std::uint32_t d = OptionalWord(p, kHasDomainsBit);
    if (d == 0) return {};
    std::uint32_t words[3] = {};
    for (int i = 0; i < Format::kDomainWords; ++i) words[i] = fBytes.u32leAt(std::size_t(d) + 4 * i);
    return DomainsFromFileWords(words, Format::kDomainWords);
}

template <class Format>
std::string CompiledDictionaryFile<Format>::RawTranslation(std::uint32_t p) const {
    return CreateRawJapaneseFromCooked(CookedTranslation(p), TransPOS(p), FinePOS(OwningFinePOS(p)));
}

template <class Format>
std::vector<AlmightyIdiomEntry> CompiledDictionaryFile<Format>::AlmightyIdiomList(int tag) const {
    std::vector<AlmightyIdiomEntry> list;
    if (fAlmighty == 0 || tag < 0 || tag > 7) return list;
    std::size_t record = fAlmighty + 8ull * tag;
    std::size_t at = fBytes.u32leAt(record), k = fBytes.u32leAt(record + 4);
    fBytes.require(at, 8ull * k);
    list.reserve(k);
    for (std::size_t i = 0; i < k; ++i)
        list.push_back({std::string(fBytes.textAt(fBytes.u32leAt(at + 8 * i), kMaxStoredText)), fBytes.u32leAt(at + 8 * i + 4)});
    return list;
}

template <class Format>
bool CompiledDictionaryFile<Format>::IsGrammaticalFormWord(const char* word) const {
    std::string key(word);
    ToLower(&key, 0);
    std::uint32_t first = 0, count = fGramCount;
    auto text = [&](std::uint32_t i) { return fBytes.textAt(fBytes.u32leAt(fGramTable + 4ull * i), kMaxStoredText); };
    while (count > 0) {
        std::uint32_t half = count / 2, middle = first + half;
        if (CompareWhole(text(middle), key) < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first < fGramCount && CompareWhole(key, text(first)) >= 0;
}

template class CompiledDictionaryFile<Format50>;
template class CompiledDictionaryFile<Format40>;

}  // namespace dictfile
