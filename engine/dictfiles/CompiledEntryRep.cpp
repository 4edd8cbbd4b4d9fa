/*
 * Reads entries straight from the mapped file, decoding a record only when a caller asks for it.
 * Lists are walked by iterators that keep just a file offset and build a handle in Current, so
 * making or copying one touches no records. Base forms and their inflected forms can belong to
 * other entries, so those handles get their entry from the dictionary representation, not from the
 * entry that was asked.
 */
#include "engine/dictfiles/CompiledEntryRep.h"

#include <cstring>

namespace dictfile {

namespace {

// PeekSemantics hands out this object's address, so it has to have static storage.
const Dict_Semantics_E_Source kEmptyDictSemantics{};

// Walks a list of record offsets in the file, carrying the entry that the handles belong to.
template <class Format, class T>
class OffsetListIteratorRep : public ForwardIteratorRep_<T>, public BlockAllocated<OffsetListIteratorRep<Format, T>> {
public:
    OffsetListIteratorRep(const Entry_EX& entry, std::uint32_t position, std::uint32_t end)
        : fEntry(entry), fPosition(position), fEnd(end) {}
    ForwardIteratorRep_<T>* Clone() const override { return new OffsetListIteratorRep(*this); }
    T Current() const override {
        auto* rep = static_cast<CompiledEntryRep<Format>*>(fEntry.GetRep());
        // The list holds 4-byte record offsets; the word read here becomes the cookie of the
        // handle without the record itself being visited.
        std::uint32_t word = rep->GetDictionaryRep()->GetFile().ListWord(fPosition);
        if constexpr (std::is_same_v<T, FinePOS_EX>) return FinePOS_EX(fEntry, CompiledEntryRep<Format>::FinePOSCookie(word));
        else return Paraphrase_EX(fEntry, CompiledEntryRep<Format>::ParaphraseCookie(word));
    }
    void GoForward() override {
        if (fPosition < fEnd) fPosition += 4;
    }
    bool Equal(const ForwardIteratorRep_<T>& other) const override {
        auto* same = dynamic_cast<const OffsetListIteratorRep*>(&other);
        return same && same->fPosition == fPosition;
    }
    bool IsAtEnd() const override { return fPosition >= fEnd; }

private:
    Entry_EX fEntry;
    std::uint32_t fPosition, fEnd;
};

// A base form followed by its inflected forms, each carried by its own entry. A damaged file
// whose links loop is cut off after as many steps as a file can hold fine POSes.
template <class Format>
class CFIteratorRep : public ForwardIteratorRep_<FinePOS_EX>, public BlockAllocated<CFIteratorRep<Format>> {
public:
    CFIteratorRep(CompiledDictionaryRep<Format>& dict, std::uint32_t current) : fDict(&dict), fCurrent(current) {}
    ForwardIteratorRep_* Clone() const override { return new CFIteratorRep(*this); }
    FinePOS_EX Current() const override {
        // The chain crosses entries, so the owner is looked up again for each record; reusing the
        // first entry would give inflected forms the base form's headword.
        Entry_EX entry = fDict->MakeEntry(fDict->GetFile().OwningEntry(fCurrent));
        return FinePOS_EX(entry, CompiledEntryRep<Format>::FinePOSCookie(fCurrent));
    }
    void GoForward() override {
        if (fCurrent == 0) return;
        // Offset 0 marks the end. The step count is raised before the test, so a looping chain
        // ends by setting the offset to 0, just as an intact one does.
        fCurrent = ++fSteps > kMaxFileLength / kFinePOSRecordBase ? 0 : fDict->GetFile().NextCF(fCurrent);
    }
    bool Equal(const ForwardIteratorRep_& other) const override {
        auto* same = dynamic_cast<const CFIteratorRep*>(&other);
        return same && same->fCurrent == fCurrent;
    }
    bool IsAtEnd() const override { return fCurrent == 0; }

private:
    CompiledDictionaryRep<Format>* fDict;
    std::uint32_t fCurrent;
    std::uint32_t fSteps = 0;
};

}  // namespace

template <class Format>
void CompiledEntryRep<Format>::GetSrcText(char* buffer, unsigned long size) const {
    std::string_view text = File().Headword(fCookie);
    // Copies what fits and fills the rest with zeros. "cat" into 5 bytes gives the three letters
    // and two zeros; into 2 bytes it gives "ca" with no terminator, so a caller who wants one must
    // pass more than GetSrcTextLen.
    std::size_t n = std::min<std::size_t>(text.size(), size);
    std::memcpy(buffer, text.data(), n);
    if (n < size) std::memset(buffer + n, 0, size - n);
}

template <class Format>
bool CompiledEntryRep<Format>::Equal(const EntryRep_LangPair_<Entry_EX>& other) const {
    auto* same = dynamic_cast<const CompiledEntryRep*>(&other);
    // Several representations may stand for one entry, so identity is the dictionary plus the
    // record offset, not the object's address.
    return same && same->fDict == fDict && same->fCookie == fCookie;
}

template <class Format>
ForwardIterator<FinePOS_EX> CompiledEntryRep<Format>::GetFinePOSIterator() {
    auto [start, n] = File().FinePOSList(fCookie);
    // The end is a byte offset: a list of 3 that starts at 1000 ends at 1012.
    return ForwardIterator<FinePOS_EX>(new OffsetListIteratorRep<Format, FinePOS_EX>(Entry_EX(this), start, start + 4 * n));
}

template <class Format>
FinePOS_EX CompiledEntryRep<Format>::GetBaseForm(Cookie fp) const {
    std::uint32_t base = File().BaseRecord(Off(fp));
    return FinePOS_EX(fDict->MakeEntry(File().OwningEntry(base)), FinePOSCookie(base));
}

template <class Format>
ForwardIterator<FinePOS_EX> CompiledEntryRep<Format>::GetCFIterator_start(Cookie fp) const {
    // Starts at the base record whichever form is asked about, so an inflected form lists its
    // whole family and not just the forms after it.
    return ForwardIterator<FinePOS_EX>(new CFIteratorRep<Format>(*fDict, File().BaseRecord(Off(fp))));
}

template <class Format>
const FeatureSets_E_Source* CompiledEntryRep<Format>::PeekFeatureSets(Cookie fp) const {
    if constexpr (Format::kVersion != 50) return nullptr;
    // The caller gets a pointer, so the decoded value must outlive this call; the entry keeps it
    // in a member.
    fPeekedFeatures = File().FeatureSets(Off(fp));
    return &fPeekedFeatures;
}

template <class Format>
ForwardIterator<Paraphrase_EX> CompiledEntryRep<Format>::GetParaphraseIterator(Cookie fp) const {
    auto [start, m] = File().ParaphraseList(Off(fp));
    auto* self = const_cast<CompiledEntryRep*>(this);
    return ForwardIterator<Paraphrase_EX>(new OffsetListIteratorRep<Format, Paraphrase_EX>(Entry_EX(self), start, start + 4 * m));
}

template <class Format>
FinePOS_EX CompiledEntryRep<Format>::GetFinePOS_EX(PCookie pp) const {
    return FinePOS_EX(Entry_EX(const_cast<CompiledEntryRep*>(this)), FinePOSCookie(File().OwningFinePOS(Off(pp))));
}

template <class Format>
const Dict_Semantics_E_Source* CompiledEntryRep<Format>::PeekSemantics(PCookie pp) const {
    // Format 40 gives null with or without semantics, so a null result means only that
    // GetSemantics has to be asked.
    if constexpr (Format::kVersion != 50) return nullptr;
    return File().HasSemantics(Off(pp)) ? nullptr : &kEmptyDictSemantics;
}

template class CompiledEntryRep<Format50>;
template class CompiledEntryRep<Format40>;

}  // namespace dictfile

bool IsHidden(const Entry_EX& entry) {
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (!(*it).GetHidden()) return false;
    return true;
}

bool IsBaseForm(const Entry_EX& entry) {
    // The owning entries are compared, not the fine POSes: a fine POS inflected from another one
    // of the same entry counts too. Equal is needed because GetBaseForm makes its own entry
    // handle.
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if ((*it).GetBaseForm().GetOwningEntry().GetRep()->Equal(*entry.GetRep())) return true;
    return false;
}
