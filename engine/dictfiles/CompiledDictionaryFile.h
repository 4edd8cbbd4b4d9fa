// One open compiled dictionary of format 50 or 40: the validated header, the headword search
// over the two parallel index tables and the decoding of entry, fine-POS and paraphrase records
// straight out of the mapping. The model's representations (entries, iterators, named
// interfaces) are thin layers over this.
#pragma once

#include "engine/dictfiles/CompiledDictFormat.h"
#include "engine/dictfiles/MappedFile.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/DomainID.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dictfile {

// The dictionary files number a domain d as bit d; the engine's sets hold it at bit d - 1.
// Domain 0 ("no domain") has no place in an engine set, and an engine set's domain 80 none in
// a file, so both are dropped at the boundary.
DomainIDSet DomainsFromFileWords(const std::uint32_t* words, int count);
void DomainsToFileWords(const DomainIDSet& set, std::uint32_t* words, int count);

// A stored semantics prefix: how many of the 138 bytes the blob holds.
std::size_t StoredSemanticsLength(const Dict_Semantics_E_Source& semantics);

// Runs a piece of work once, the first time it succeeds. std::call_once would do, but an
// exception cannot leave it in a program that links the C++ runtime statically (textengine
// does): the process aborts instead. Gathering a damaged file's tables throws.
class OnceGathered {
public:
    template <class Work>
    void Run(Work&& work) {
        if (fDone.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> hold(fLock);
        if (fDone.load(std::memory_order_relaxed)) return;
        work();
        fDone.store(true, std::memory_order_release);
    }

private:
    std::mutex fLock;
    std::atomic<bool> fDone{false};
};

template <class Format>
class CompiledDictionaryFile {
public:
    // Takes the descriptor over: it is closed when opening fails and when the file is closed.
    // `file` names the file in every CorruptDictionary raised about it, on opening or later.
    explicit CompiledDictionaryFile(int fd, std::string file = {});
    ~CompiledDictionaryFile();
    CompiledDictionaryFile(const CompiledDictionaryFile&) = delete;
    CompiledDictionaryFile& operator=(const CompiledDictionaryFile&) = delete;

    const ByteCursor& Bytes() const { return fBytes; }
    std::uint16_t GetID() const { return fID; }
    DomainIDSet GetDomainIDSet() const { return fDomains; }
    std::uint32_t FileSize() const { return std::uint32_t(fBytes.size()); }
    std::uint32_t EntryCount() const { return fEntryCount; }

    // Headword index: slots in dictionary order.
    std::uint32_t SlotCount() const { return fSlots; }
    std::string_view SlotText(std::uint32_t slot) const;
    std::uint32_t SlotEntry(std::uint32_t slot) const;
    // The first slot whose headword, cut to the key's length, does not sort before the key.
    std::uint32_t LowerBound(std::string_view key) const;
    // Entries whose headword equals the key, in slot order. foundOne tells whether the key is
    // a headword or the beginning of one. Keys of 1,024 bytes or more find nothing.
    std::vector<std::uint32_t> Lookup(std::string_view key, bool* foundOne = nullptr) const;
    // The same as the slots [first, end) that hold the entries; the search takes no lock.
    std::pair<std::uint32_t, std::uint32_t> LookupSlots(std::string_view key, bool* foundOne = nullptr) const;
    // Whether searches now narrow to the slots that share a key's first eight bytes through the
    // folded first bytes of every headword, which are gathered once the file has been searched
    // often enough, if its index is in order.
    bool SearchesByPrefixes() const { return fPrefixesTaken.load(std::memory_order_acquire) != nullptr; }
    bool SlotBeginsWith(std::uint32_t slot, std::string_view prefix) const;
    // The most blanks any headword holds: a key with more is neither a headword nor the
    // beginning of one. Taken on first use from the summary the build writes beside the file
    // when that still describes it, else counted over the index.
    int LongestKeyBlanks() const;
    // The same, always counted.
    int CountLongestKeyBlanks() const;
    std::span<const unsigned char> HeaderBytes() const { return fHeader; }

    // Iteration table: words 0 .. EntryCount(), the last being the terminator.
    std::uint32_t IterationWord(std::uint32_t i) const;

    // Entry records.
    std::string_view Headword(std::uint32_t entry) const;
    // Start and count of the entry's fine-POS offset list.
    std::pair<std::uint32_t, std::uint32_t> FinePOSList(std::uint32_t entry) const;
    std::uint32_t ListWord(std::uint32_t position) const { return fBytes.u32leAt(position); }

    // Fine-POS records, by record offset.
    std::uint32_t FinePOSWord(std::uint32_t f, std::size_t w) const { return fBytes.u32leAt(std::size_t(f) + w); }
    std::uint32_t OwningEntry(std::uint32_t f) const { return off(FinePOSWord(f, 0)); }
    std::uint32_t BaseRecord(std::uint32_t f) const;
    bool HasOtherBaseForm(std::uint32_t f) const { return bit(FinePOSWord(f, 8), Format::kBaseFormBit); }
    std::uint32_t NextCF(std::uint32_t f) const;
    POS_E_Source FinePOS(std::uint32_t f) const { return POS_E_Source(FinePOSWord(f, 12) & kFinePOSMask); }
    std::uint8_t StoredIdiomType(std::uint32_t f) const { return (FinePOSWord(f, 0) >> kIdiomTypeShift) & 7; }
    std::uint8_t IdiomType(std::uint32_t f) const;
    std::int16_t StoredPValue(std::uint32_t f) const { return std::int16_t(fBytes.u16leAt(std::size_t(f) + 4)); }
    std::int16_t PValue(std::uint32_t f) const;
    bool Primed(std::uint32_t f) const { return bit(FinePOSWord(f, 0), kPrimedBit); }
    bool Quoted(std::uint32_t f) const { return bit(FinePOSWord(f, 0), kQuotedBit); }
    bool Hidden(std::uint32_t f) const { return bit(FinePOSWord(f, 0), kHiddenBit); }
    bool AltOnly(std::uint32_t f) const { return bit(FinePOSWord(f, 0), kAltOnlyBit); }
    bool CannotBegin(std::uint32_t f) const { return bit(FinePOSWord(f, 8), kCannotBeginBit); }
    bool CannotEnd(std::uint32_t f) const { return bit(FinePOSWord(f, 8), kCannotEndBit); }
    bool CannotBeginAndEnd(std::uint32_t f) const {
        if constexpr (Format::kBeginAndEndBit < 0) return false;
        else return bit(FinePOSWord(f, 8), Format::kBeginAndEndBit);
    }
    FeatureSets_E_Source FeatureSets(std::uint32_t f) const;
    std::vector<DomainWeightInfoRecord> DomainWeights(std::uint32_t f) const;
    std::uint32_t DomainWeightsCount(std::uint32_t f) const;
    // Start and count of the paraphrase offset list (the base form's).
    std::pair<std::uint32_t, std::uint32_t> ParaphraseList(std::uint32_t f) const;

    // Paraphrase records, by record offset.
    std::uint32_t ParaphraseWord(std::uint32_t p, std::size_t w) const { return fBytes.u32leAt(std::size_t(p) + w); }
    std::int32_t ParaID(std::uint32_t p) const { return std::int32_t(ParaphraseWord(p, 0)); }
    std::uint32_t OwningFinePOS(std::uint32_t p) const { return off(ParaphraseWord(p, 4)); }
    std::string CookedTranslation(std::uint32_t p) const {
        return std::string(fBytes.textAt(off(ParaphraseWord(p, 8)), kMaxStoredText));
    }
    POS_J_Target TransPOS(std::uint32_t p) const {
        return POS_J_Target((ParaphraseWord(p, 12) >> kTransPOSShift) & kTransPOSMask);
    }
    std::int16_t ParaphrasePValue(std::uint32_t p) const { return std::int16_t(ParaphraseWord(p, 12) & 0xFFFF); }
    std::uint8_t TheyTransType(std::uint32_t p) const { return (ParaphraseWord(p, 12) >> kTheyShift) & 3; }
    bool ParaphraseAltOnly(std::uint32_t p) const { return bit(ParaphraseWord(p, 12), kParaAltOnlyBit); }
    // Present when the flag is set and the word is not 0.
    bool HasSemantics(std::uint32_t p) const { return OptionalWord(p, kHasSemanticsBit) != 0; }
    Dict_Semantics_E_Source Semantics(std::uint32_t p) const;
    std::string Transplant(std::uint32_t p) const;
    DomainIDSet ParaphraseDomains(std::uint32_t p) const;
    std::string RawTranslation(std::uint32_t p) const;

    // Named-interface data.
    std::uint32_t AlmightyDirectory() const { return fAlmighty; }
    std::vector<AlmightyIdiomEntry> AlmightyIdiomList(int tag) const;
    bool IsGrammaticalFormWord(const char* word) const;

    // The miscellaneous-information settings that idiom types and p-values depend on. Nothing
    // in the engine sets them; a format-50 file ignores a fixed p-value.
    bool fixedIdiomType = false;
    std::int16_t fixedPValue = -32768;

private:
    std::uint32_t OptionalWord(std::uint32_t p, int flagBit) const;
    std::uint32_t HeaderWord(std::size_t at) const {
        return fHeader[at] | fHeader[at + 1] << 8 | fHeader[at + 2] << 16 | std::uint32_t(fHeader[at + 3]) << 24;
    }
    std::uint32_t IndexWord(std::uint32_t table, std::uint32_t slot) const { return fBytes.u32leAt(table + 4ull * slot); }
    // A slot's headword, cut to `cut` bytes, against a key, compared in place in the mapping.
    int CompareSlot(std::uint32_t slot, std::string_view key, std::size_t cut) const;
    // LowerBound without the remembered key, narrowed by the samples once they are due; `folded`
    // is the key's folded first eight bytes, `plain` whether it holds no NUL.
    std::uint32_t SearchLowerBound(std::string_view key, std::uint64_t folded, bool plain, std::uint32_t searches) const;
    // The first of `count` slots from `first` that does not sort before the key.
    std::uint32_t SearchSlots(std::string_view key, std::uint32_t first, std::uint32_t count) const;

    // The feature texts stored at a byte offset, read from the mapping.
    FeatureSets_E_Source ReadFeatureSets(std::uint32_t at) const;

    int fFd;
    // Names this file among all opened in the process, never reused: remembered readings of the
    // file's bytes are kept under it.
    const std::uint64_t fSerial;
    // The header as opening read it: what it tells is taken from here, so that opening a
    // file touches none of its mapping (a page of a mapping once read makes unmapping it cost
    // far more than mapping it).
    std::array<unsigned char, Format::kHeaderSize> fHeader{};
    std::unique_ptr<MappedFile> fMapping;
    ByteCursor fBytes;
    std::uint16_t fID = 0;
    std::uint32_t fIteration = 0, fEntryCount = 0;
    std::uint32_t fEntryIndex = 0, fStringIndex = 0, fSlots = 0;
    std::uint32_t fAlmighty = 0;
    std::uint32_t fGramTable = 0, fGramCount = 0;
    // The header's domains, read once: every sentence asks each dictionary for them.
    DomainIDSet fDomains;

    // The last key and its slot: a key that extends it scans forward instead of searching.
    mutable OnceGathered fBlanksCounted;
    mutable int fLongestKeyBlanks = 0;

    // How often the file has been searched, counted up to the last figure that makes a
    // difference: what speeds the searches up is gathered only once enough of them have been
    // made to repay it, as a short job's few searches would not.
    std::uint32_t CountSearch() const;
    mutable std::atomic<std::uint32_t> fSearches{0};
    // The folded first eight bytes of a slot's headword.
    std::uint64_t SlotPrefix(std::uint32_t slot) const;

    // The folded first eight bytes of every kSampleStride-th headword, gathered once the file
    // has been searched kSearchesBeforeSamples times: a search narrows to a few slots among them
    // before it reads any headword. Gathering them reads pages all over the file.
    static constexpr std::uint32_t kSampleStride = 32;
    static constexpr std::uint32_t kSearchesBeforeSamples = 1024;
    const std::vector<std::uint64_t>& Samples() const;
    mutable OnceGathered fSamplesTaken;
    mutable std::vector<std::uint64_t> fSamples;

    // Which folded first bytes, and which folded first pairs of bytes (hashed), the headwords of
    // a small index begin with, and where each first byte's headwords lie, gathered once the
    // file has been searched kSearchesBeforeOpenings times by reading every headword once: most
    // keys sought in a small dictionary begin with none of them and are answered without a
    // search, the others are searched among the headwords of their first byte. A large index,
    // whose headwords lie all over the file, has none.
    static constexpr std::uint32_t kMostSlotsWithOpenings = 4096;
    static constexpr std::uint32_t kSearchesBeforeOpenings = 128;
    static constexpr std::size_t kOpeningPairBits = 4096;
    struct Openings {
        bool known = false;
        std::bitset<256> first;
        std::bitset<kOpeningPairBits> pairs;
        // The slots whose headwords begin with folded byte b are [start[b], start[b + 1]).
        std::array<std::uint16_t, 257> start{};
    };
    static std::size_t OpeningPairBit(std::uint64_t foldedPrefix);
    // False when no headword can equal or begin with the key, whose folded first bytes are
    // `folded`. Else sets first and count to the slots to search for it.
    bool MayOpenWith(std::string_view key, std::uint64_t folded, std::uint32_t searches, std::uint32_t* first,
                     std::uint32_t* count) const;
    void TakeOpenings() const;
    mutable OnceGathered fOpeningsTaken;
    mutable std::atomic<bool> fOpeningsTakenYet{false};
    mutable Openings fOpenings;

    // The folded first eight bytes of every headword, gathered once the file has been searched
    // SearchesBeforePrefixes() times (the samples serve until then): a search narrows to the
    // headwords that share a key's first eight bytes without reading any, and a key shorter
    // than that is answered from them alone. Gathering them costs a walk over every headword
    // and eight bytes of new memory for each, so the searches that must come first grow with
    // the headwords: a large index's pages cost more to fault in than tens of thousands of
    // searches save, and a translation job of a few thousand words makes fewer, while the few
    // thousand headwords of a mid-sized one (the proper names) are repaid by as many searches.
    // An index whose headwords are out of order, or damaged, has none and is searched as it is.
    static constexpr std::uint32_t kSearchesBeforePrefixes = 65536;
    std::uint32_t SearchesBeforePrefixes() const {
        return std::min(kSearchesBeforePrefixes, std::max(kSearchesBeforeSamples, fSlots));
    }
    const std::uint64_t* Prefixes(std::uint32_t searches) const;
    void TakePrefixes() const;
    mutable std::atomic<const std::uint64_t*> fPrefixesTaken{nullptr};
    mutable OnceGathered fPrefixesOnce;
    mutable std::vector<std::uint64_t> fPrefixes;

    mutable std::recursive_mutex fCacheLock;
    mutable std::string fCacheKey;
    mutable std::uint32_t fCacheSlot = 0;
};

using CompiledDictionaryFile50 = CompiledDictionaryFile<Format50>;
using CompiledDictionaryFile40 = CompiledDictionaryFile<Format40>;
extern template class CompiledDictionaryFile<Format50>;
extern template class CompiledDictionaryFile<Format40>;

}  // namespace dictfile
