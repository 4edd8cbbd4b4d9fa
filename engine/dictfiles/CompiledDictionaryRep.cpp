#include "engine/dictfiles/CompiledDictionaryRep.h"

#include "engine/dictfiles/CompiledDictInterfaces.h"
#include "engine/dictfiles/CompiledEntryRep.h"
#include "engine/linguistics/DictionaryUtilities.h"

#include <atomic>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace dictfile {

void ThrowReadOnly(DictionaryRep_EX& rep) { throw NotSupportedOnReadOnlyDictionary<Dictionary_EX>(Dictionary_EX(&rep)); }

namespace {

// All entries in file order, through the iteration table. Stops at both ends.
template <class Format>
class EntryIteratorRep : public BidirectionalIteratorRep_<Entry_EX>, public BlockAllocated<EntryIteratorRep<Format>> {
public:
    EntryIteratorRep(CompiledDictionaryRep<Format>& dict, std::uint32_t index) : fDict(&dict), fIndex(index) {}
    BidirectionalIteratorRep_* Clone() const override { return new EntryIteratorRep(*this); }
    Entry_EX Current() const override { return fDict->MakeEntry(fDict->GetFile().IterationWord(fIndex)); }
    void GoForward() override {
        if (!IsAtEnd()) ++fIndex;
    }
    void GoBack() override {
        if (fIndex > 0) --fIndex;
    }
    bool Equal(const BidirectionalIteratorRep_& other) const override {
        auto* same = dynamic_cast<const EntryIteratorRep*>(&other);
        return same && same->fIndex == fIndex;
    }
    bool IsAtStart() const override { return fIndex == 0; }
    bool IsAtEnd() const override {
        return fIndex >= fDict->GetFile().EntryCount() || fDict->GetFile().IterationWord(fIndex) == 0;
    }

private:
    CompiledDictionaryRep<Format>* fDict;
    std::uint32_t fIndex;
};

// The entries whose headword begins with a prefix, found one slot at a time.
template <class Format>
class PrefixIteratorRep : public ForwardIteratorRep_<Entry_EX>, public BlockAllocated<PrefixIteratorRep<Format>> {
public:
    PrefixIteratorRep(CompiledDictionaryRep<Format>& dict, std::string prefix, std::uint32_t slot)
        : fDict(&dict), fPrefix(std::move(prefix)), fSlot(slot) {
        CheckAtEnd();
    }
    ForwardIteratorRep_* Clone() const override { return new PrefixIteratorRep(*this); }
    Entry_EX Current() const override { return fDict->MakeEntry(fDict->GetFile().SlotEntry(fSlot)); }
    void GoForward() override {
        if (IsAtEnd()) return;
        ++fSlot;
        CheckAtEnd();
    }
    bool Equal(const ForwardIteratorRep_& other) const override {
        auto* same = dynamic_cast<const PrefixIteratorRep*>(&other);
        return same && same->fSlot == fSlot;
    }
    bool IsAtEnd() const override { return fSlot >= fDict->GetFile().SlotCount(); }

private:
    void CheckAtEnd() {
        if (!IsAtEnd() && !fDict->GetFile().SlotBeginsWith(fSlot, fPrefix)) fSlot = fDict->GetFile().SlotCount();
    }

    CompiledDictionaryRep<Format>* fDict;
    std::string fPrefix;
    std::uint32_t fSlot;
};

// The entries of the slots [slot, end) that one look-up found, each made when it is first read:
// a caller that only asks whether anything was found makes none. A clone shares the entry of
// its position once that is made.
template <class Format>
class FoundSlotsIteratorRep : public ForwardIteratorRep_<Entry_EX>,
                              public BlockAllocated<FoundSlotsIteratorRep<Format>> {
public:
    FoundSlotsIteratorRep(CompiledDictionaryRep<Format>& dict, std::uint32_t slot, std::uint32_t end)
        : fDict(&dict), fSlot(slot), fEnd(end) {}
    ForwardIteratorRep_* Clone() const override { return new FoundSlotsIteratorRep(*this); }
    Entry_EX Current() const override {
        if (!fEntry) fEntry.emplace(fDict->MakeEntry(fDict->GetFile().SlotEntry(fSlot)));
        return *fEntry;
    }
    void GoForward() override {
        if (IsAtEnd()) return;
        ++fSlot;
        fEntry.reset();
    }
    bool Equal(const ForwardIteratorRep_& other) const override {
        auto* same = dynamic_cast<const FoundSlotsIteratorRep*>(&other);
        return same && (IsAtEnd() ? same->IsAtEnd() : same->fDict == fDict && same->fSlot == fSlot);
    }
    bool IsAtEnd() const override { return fSlot >= fEnd; }

private:
    CompiledDictionaryRep<Format>* fDict;
    std::uint32_t fSlot, fEnd;
    mutable std::optional<Entry_EX> fEntry;
};

}  // namespace

template <class Format>
CompiledDictionaryRep<Format>::CompiledDictionaryRep(int fd, std::string file)
    : fFile(fd, std::move(file)) {}

template <class Format>
CompiledDictionaryRep<Format>::~CompiledDictionaryRep() {
    for (auto& slot : fInterfaces) slot.reset();
}

template <class Format>
void CompiledDictionaryRep<Format>::ThrowReadOnly() {
    dictfile::ThrowReadOnly(*this);
}

template <class Format>
Entry_EX CompiledDictionaryRep<Format>::MakeEntry(std::uint32_t cookie) {
    return Entry_EX(new CompiledEntryRep<Format>(*this, cookie));
}

template <class Format>
ForwardIterator<Entry_EX> CompiledDictionaryRep<Format>::Lookup(const char* text, unsigned long length,
                                                                 MaybeAnyLongerCallback* callback) {
    bool foundOne = false;
    const auto [first, end] = fFile.LookupSlots(std::string_view(text, length), callback ? &foundOne : nullptr);
    if (foundOne) callback->FoundOne();
    if (first == end) return EmptyForwardIterator<Entry_EX>();
    return ForwardIterator<Entry_EX>(new FoundSlotsIteratorRep<Format>(*this, first, end));
}

template <class Format>
int CompiledDictionaryRep<Format>::FixedLookupSlot() {
    if (fFixedLookupSlot == -2) {
        // Numbers are never given twice, so what was remembered of a closed dictionary is never
        // taken for a later one's.
        static std::atomic<int> next{0};
        const int slot = next.fetch_add(1, std::memory_order_relaxed);
        fFixedLookupSlot = slot < kFixedLookupSlots ? slot : -1;
    }
    return fFixedLookupSlot;
}

template <class Format>
ForwardIterator<Entry_EX> CompiledDictionaryRep<Format>::LookupByPrefix(const std::string& prefix) {
    if (prefix.size() > kMaxKeyLength) return EmptyForwardIterator<Entry_EX>();
    std::uint32_t slot = fFile.LowerBound(prefix);
    if (slot >= fFile.SlotCount()) return EmptyForwardIterator<Entry_EX>();
    return ForwardIterator<Entry_EX>(new PrefixIteratorRep<Format>(*this, prefix, slot));
}

template <class Format>
DictionaryInterface_* CompiledDictionaryRep<Format>::GetNamedInterface(const std::string& asked) {
    // Asked for with every fine POS of a sentence: the names are compared as views, whose
    // lengths are known, so most of them differ at their length.
    const std::string_view name(asked);
    const bool learning =
        name == std::string_view(DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>::kInterfaceName);
    if (learning)
        if (DictionaryInterface_* made = fLearningMade.load(std::memory_order_acquire)) return made;
    std::lock_guard lock(fInterfaceLock);
    auto slot = [&](Slot s, auto make) -> DictionaryInterface_* {
        if (!fInterfaces[s]) fInterfaces[s].reset(make());
        return fInterfaces[s].get();
    };
    using Learning = std::conditional_t<Format::kVersion == 50, Dictionary_EX_50Compiled_LearningInterface,
                                        Dictionary_EX_40Compiled_LearningInterface>;
    if (learning) {
        DictionaryInterface_* made = slot(kLearning, [] { return new Learning; });
        fLearningMade.store(made, std::memory_order_release);
        return made;
    }
    if (name == std::string_view(Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_::kInterfaceName))
        return slot(kMisc, [&] { return new CompiledMiscDictInfoIface<Format>(fFile); });
    if (name == std::string_view(AlmightyIdiomInterface_::kInterfaceName)) {
        if (fFile.AlmightyDirectory() == 0) return nullptr;
        return slot(kAlmighty, [&] { return new CompiledAlmightyIdiomInterface<Format>(fFile); });
    }
    if (name == std::string_view(GrammaticalFormWordsInterface_::kInterfaceName))
        return slot(kGrammatical, [&] { return new CompiledGrammaticalFormInterface<Format>(fFile); });
    if (name == std::string_view(LowerCaseWordsInterface_::kInterfaceName))
        return slot(kLowerCase, [&] { return new LowerCaseWordsInterface_Lookup(this); });
    if (name == std::string_view(CannotBeginSentInterface_::kInterfaceName))
        return slot(kCannotBegin, [&] { return new CannotBeginSentInterface_Lookup(this); });
    if (name == std::string_view(CannotEndSentInterface_::kInterfaceName))
        return slot(kCannotEnd, [&] { return new CannotEndSentInterface_Lookup(this); });
    if (Format::kVersion == 50 && name == std::string_view(CannotBeginAndEndSentInterface_::kInterfaceName))
        return slot(kCannotBeginAndEnd, [&] { return new CannotBeginAndEndSentInterface_Lookup(this); });
    if (name == std::string_view(CanUseUpPeriodInterface_::kInterfaceName))
        return slot(kCanUseUpPeriod, [&] { return new CanUseUpPeriodInterface_Lookup(this); });
    if (name == std::string_view(SingleWordsWithPeriodsInterface_::kInterfaceName))
        return slot(kSingleWordsWithPeriods, [&] { return new SingleWordsWithPeriodsInterface_Lookup(this); });
    return nullptr;
}

template <class Format>
BidirectionalIterator<Entry_EX> CompiledDictionaryRep<Format>::GetEntryIterator_start() {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep<Format>(*this, 0));
}

template <class Format>
BidirectionalIterator<Entry_EX> CompiledDictionaryRep<Format>::GetEntryIterator_end() {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep<Format>(*this, fFile.EntryCount()));
}

template <class Format>
BidirectionalIterator<Entry_EX> CompiledDictionaryRep<Format>::GetEntryIterator_from(Entry_EX entry) {
    auto it = GetEntryIterator_start();
    while (!it.IsAtEnd() && !entry.GetRep()->Equal(*(*it).GetRep())) ++it;
    return it;
}

template class CompiledDictionaryRep<Format50>;
template class CompiledDictionaryRep<Format40>;

}  // namespace dictfile

Dictionary_EX_50Compiled::Dictionary_EX_50Compiled(int fd, const std::string& file)
    : Dictionary_EX(new dictfile::DictionaryRep_EX_50Compiled(fd, file)) {}
Dictionary_EX_40Compiled::Dictionary_EX_40Compiled(int fd, const std::string& file)
    : Dictionary_EX(new dictfile::DictionaryRep_EX_40Compiled(fd, file)) {}

Dictionary_EX OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& file) {
    static const CompiledDictionaryReaders kReaders{
        [](int descriptor, const std::string& name) -> Dictionary_EX {
            return Dictionary_EX_50Compiled(descriptor, name);
        },
        [](int descriptor, const std::string& name) -> Dictionary_EX {
            return Dictionary_EX_40Compiled(descriptor, name);
        },
    };
    return OpenCompiledDictionaryInAppropriateFormat(fd, kReaders, file);
}
