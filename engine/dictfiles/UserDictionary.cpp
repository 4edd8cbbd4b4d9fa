/*
 * Presents a user dictionary file as a dictionary of entries, with lookup, two iteration orders,
 * word forms, translations and usage counts. The dictionary representation owns the stream and the
 * ud_t over it; entries and iterators hold bare pointers to both representation and ud_t. An entry
 * gathers the records that share one headword and reads them from the file again on demand. Forms
 * and paraphrases are cookies that pack a position in the entry's record list with a row of the
 * form table, and the getters decode them. Entries and block-order iterators keep a read lock for
 * their whole life.
 */
#include "engine/dictfiles/UserDictionary.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/UserDictPOS.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/WordLists.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <typeinfo>

using namespace ud35;

bool gFixedType = true;

namespace {
// The first id of the user dictionaries; the facade numbers them on from here.
constexpr std::uint16_t kFirstUserDictionaryID = 10000;
}  // namespace

namespace {

using Cookie = EntryRep_EX::Cookie;

// A cookie is a number carried in a pointer type and is never dereferenced; only its low 32 bits
// count.
std::uint32_t CookieValue(const void* cookie) { return std::uint32_t(reinterpret_cast<std::uintptr_t>(cookie)); }
// The record position fills the low 16 bits and the form row the bits above, so position 1 in row
// 3 gives 0x30001. A position of 65536 or more would spill into the row.
Cookie MakeCookie(std::uint32_t position, std::uint32_t row) {
    return reinterpret_cast<Cookie>(std::uintptr_t(position | row << 16));
}
std::uint32_t RowOf(const void* cookie) { return CookieValue(cookie) >> 16; }
std::uint32_t PositionOf(const void* cookie) { return CookieValue(cookie) & 0xFFFF; }
// Cookies come back from callers, so the row is checked against the table before it is used as an
// index.
const EntryFormRow& FormRow(const void* cookie) {
    std::uint32_t row = RowOf(cookie);
    if (row >= kEntryFormRows) throw std::uint16_t(kErrDamaged);
    return kEntryForms[row];
}
bool IsPlainVerbCode(const char* code) { return std::strncmp(code, "V_", 2) == 0; }
bool IsUpperASCII(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The first word of a text, counted on its normalised form and taken from the text itself.
std::string FirstWordOf(const std::string& text, std::size_t most) {
    // The length is measured on the normalised words but the bytes come from the text, so "look
    // up" gives n = 4 and returns "look" in its own case. The min below covers a normalised word
    // longer than the text.
    std::string w = DExtractAllWords(nullptr, text);
    std::size_t n = 0;
    while (n < w.size() && n < most && !IsSpaceByte(w[n])) ++n;
    return text.substr(0, std::min(n, text.size()));
}

// Records in block order, one entry per record.
class EntryIteratorRep_Entry_EJ_35UserDict : public BidirectionalIteratorRep_<Entry_EX> {
public:
    // At the first record.
    EntryIteratorRep_Entry_EJ_35UserDict(DictionaryRep_EJ_35UserDict* dict, ud_t* ud) : fDict(dict), fUD(ud), fID(1) {
        // The lock lasts until the destructor. The scan starts at block 1 because block 0 holds no
        // entry, and with no head block it stops at blockCount, which is the end position.
        fUD->TakeReadLock();
        while (fID < fUD->blockCount && !IsHead(fID)) ++fID;
    }
    ~EntryIteratorRep_Entry_EJ_35UserDict() override { fUD->ReleaseReadLock(); }

    BidirectionalIteratorRep_* Clone() const override {
        // The private constructor keeps the exact position; the public one would go back to the
        // first record.
        return new EntryIteratorRep_Entry_EJ_35UserDict(fDict, fUD, fID, true);
    }
    // Each call builds a new entry, which reads the record and its same-headword neighbours. The
    // position must be on a head block, so neither 0 nor blockCount will do. Records sharing a
    // headword are visited one by one, though their entries may compare equal.
    Entry_EX Current() const override { return Entry_EX(new EntryRep_EJ_35UserDict(*fDict, fUD, fID)); }
    void GoForward() override {
        do {
            ++fID;
        } while (fID < fUD->blockCount && !IsHead(fID));
        // Stepping on from the end leaves the position there: with 10 blocks, 10 becomes 11 and is
        // pulled back to 10.
        if (fID > fUD->blockCount) fID = fUD->blockCount;
    }
    void GoBack() override {
        for (;;) {
            if (fID <= 1) {
                // Position 0 means before the first record, and a GoForward from it lands on the
                // first head block again.
                fID = 0;
                return;
            }
            --fID;
            if (IsHead(fID)) return;
        }
    }
    bool Equal(const BidirectionalIteratorRep_& other) const override {
        auto* same = dynamic_cast<const EntryIteratorRep_Entry_EJ_35UserDict*>(&other);
        return same && same->fID == fID;
    }
    bool IsAtStart() const override {
        // Looks for a head block below the position: from 4 it tests 3, 2 and 1. From 0 or 1 the
        // loop body does not run and the answer is true.
        for (std::uint32_t n = std::min(fID, fUD->blockCount); n-- > 1;)
            if (IsHead(n)) return false;
        return true;
    }
    bool IsAtEnd() const override {
        // The current block is included, so an iterator on a record is not at the end. Position 0
        // is tested from block 1 on.
        for (std::uint32_t n = std::max<std::uint32_t>(fID, 1); n < fUD->blockCount; ++n)
            if (IsHead(n)) return false;
        return true;
    }

private:
    // A copy at exactly `id`.
    EntryIteratorRep_Entry_EJ_35UserDict(DictionaryRep_EJ_35UserDict* dict, ud_t* ud, std::uint32_t id, bool)
        : fDict(dict), fUD(ud), fID(id) {
        // Each copy takes its own lock, because each destructor releases one.
        fUD->TakeReadLock();
    }
    bool IsHead(std::uint32_t n) const { return ReadDataBlockType(*fUD, n) == kTypeHead; }

    DictionaryRep_EJ_35UserDict* fDict;
    ud_t* fUD;
    std::uint32_t fID;
};

// Entries in the word order of the entry groups, one per group.
class Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict : public BidirectionalIteratorRep_<Entry_EX> {
public:
    Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict(const UDEntryGroupInterface_EX_::Iterator& groups,
                                                                  DictionaryRep_EJ_35UserDict* dict, ud_t* ud)
        : fGroups(groups), fDict(dict), fUD(ud) {}

    BidirectionalIteratorRep_* Clone() const override {
        return new Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict(fGroups, fDict, fUD);
    }
    Entry_EX Current() const override {
        // The group iterator must come from this dictionary's entry groups; any other
        // representation makes the cast throw std::bad_cast.
        auto& rep = dynamic_cast<const InOrderGroupIteratorRep_EJ_35UserDict&>(*fGroups.GetRep());
        return Entry_EX(new EntryRep_EJ_35UserDict(*fDict, fUD, rep.GroupID()));
    }
    void GoForward() override { ++fGroups; }
    void GoBack() override { --fGroups; }
    // Takes no account of the dictionary itself; the group iterators decide.
    bool Equal(const BidirectionalIteratorRep_& other) const override {
        auto* same = dynamic_cast<const Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict*>(&other);
        return same && fGroups.GetRep()->Equal(*same->fGroups.GetRep());
    }
    bool IsAtStart() const override { return fGroups.IsAtStart(); }
    bool IsAtEnd() const override { return fGroups.IsAtEnd(); }
    const UDEntryGroupInterface_EX_::Iterator& Groups() const { return fGroups; }

private:
    // Holds the position; the other two members serve only to build entries. This iterator takes
    // no read lock of its own, unlike the block-order one.
    UDEntryGroupInterface_EX_::Iterator fGroups;
    DictionaryRep_EJ_35UserDict* fDict;
    ud_t* fUD;
};

class Dict_UD35_InOrderDictionaryIteratorInterface : public Dictionary<Entry_EX>::InOrderDictionaryIteratorInterface_ {
public:
    Dict_UD35_InOrderDictionaryIteratorInterface(UD35EntryGroupInterface_EJ* groups, DictionaryRep_EJ_35UserDict* dict,
                                                 ud_t* ud)
        : fGroups(groups), fDict(dict), fUD(ud) {}

    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override { return Wrap(fGroups->GetIterator_start()); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override { return Wrap(fGroups->GetIterator_end()); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(const Entry_EX& entry) override {
        // A linear walk that builds an entry at each step. When nothing is equal, the end iterator
        // is returned.
        BidirectionalIterator<Entry_EX> it = GetEntryIterator_start();
        while (!it.IsAtEnd() && !entry.GetRep()->Equal(*(*it).GetRep())) ++it;
        return it;
    }
    unsigned long GetCount() override { return fGroups->GetCount(); }
    BidirectionalIterator<Entry_EX> GetIthEntry(unsigned long index) override {
        return Wrap(fGroups->GetIthEntry(index));
    }
    unsigned long GetIndexOf(BidirectionalIterator<Entry_EX> iterator) override {
        // Accepts only iterators made by this interface. One from the dictionary's own
        // GetEntryIterator_start walks in block order and makes the cast throw std::bad_cast.
        auto& rep = dynamic_cast<const Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict&>(*iterator.GetRep());
        return fGroups->GetIndexOf(rep.Groups());
    }

private:
    BidirectionalIterator<Entry_EX> Wrap(const UDEntryGroupInterface_EX_::Iterator& groups) {
        return BidirectionalIterator<Entry_EX>(
            new Piggybacked_EntryGroupInorderIteratorRep_Entry_EJ_35UserDict(groups, fDict, fUD));
    }

    UD35EntryGroupInterface_EJ* fGroups;
    DictionaryRep_EJ_35UserDict* fDict;
    ud_t* fUD;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

EntryRep_EJ_35UserDict::EntryRep_EJ_35UserDict(DictionaryRep_EJ_35UserDict& dictionary, ud_t* ud, std::uint32_t id)
    : fDict(&dictionary), fUD(ud) {
    // Taken before the first read and kept until the destructor. A constructor that throws gets no
    // destructor call, so the catch below has to release it.
    fUD->TakeReadLock();
    try {
        ud_entry_t record;
        if (std::uint16_t code = UDReadID(*fUD, id, record)) throw code;
        std::string first = FirstWordOf(record.word(), record.word().size());
        if (fword_t* words = FindFirstword(*fUD, first, false)) {
            // A copy, so that the loop does not depend on the index record staying as it is while
            // other records are read.
            std::vector<std::uint32_t> ids = words->ids;
            for (std::uint32_t other : ids) {
                ud_entry_t candidate;
                if (std::uint16_t code = UDReadID(*fUD, other, candidate)) throw code;
                // The match is exact to the byte, so headwords that differ only in case form
                // separate entries. The order of fIDs follows the index and must stay fixed,
                // because cookies store positions in it.
                if (candidate.word() == record.word()) fIDs.push_back(other);
            }
        }
        // An index that does not list the record (a damaged file) still gives the record.
        if (std::find(fIDs.begin(), fIDs.end(), id) == fIDs.end()) fIDs.push_back(id);
    } catch (...) {
        fUD->ReleaseReadLock();
        throw;
    }
}

EntryRep_EJ_35UserDict::~EntryRep_EJ_35UserDict() { fUD->ReleaseReadLock(); }

void EntryRep_EJ_35UserDict::ThrowNotSupported() const { dictfile::ThrowReadOnly(*fDict); }

// Turns a cookie into a record id. The position is checked because a cookie made for another entry
// may point past the end of this list.
std::uint32_t EntryRep_EJ_35UserDict::IDOf(const void* cookie) const {
    std::uint32_t p = PositionOf(cookie);
    if (p >= fIDs.size()) throw std::uint16_t(kErrDamaged);
    return fIDs[p];
}

// Reads from the file at each call, so changed frequencies or links are seen at once, at the price
// of a read per getter.
ud_entry_t EntryRep_EJ_35UserDict::Record(const void* cookie) const {
    ud_entry_t record;
    if (std::uint16_t code = UDReadID(*fUD, IDOf(cookie), record)) throw code;
    return record;
}

Dictionary<Entry_EX> EntryRep_EJ_35UserDict::GetDictionary() const { return Dictionary<Entry_EX>(fDict); }

unsigned long EntryRep_EJ_35UserDict::GetSrcTextLen() const {
    ud_entry_t record;
    // The first record will do, since the listed records share the headword, and the list is never
    // empty because the constructor adds its own id.
    if (std::uint16_t code = UDReadID(*fUD, fIDs[0], record)) throw code;
    return record.word().size();
}

void EntryRep_EJ_35UserDict::GetSrcText(char* buffer, unsigned long size) const {
    ud_entry_t record;
    if (std::uint16_t code = UDReadID(*fUD, fIDs[0], record)) throw code;
    // With a headword of size bytes or more, strncpy writes no terminating zero. Lookup therefore
    // passes 255 for a zeroed buffer of 256.
    std::strncpy(buffer, record.word().c_str(), size);
}

bool EntryRep_EJ_35UserDict::Equal(const EntryRep_LangPair_<Entry_EX>& other) const {
    if (&other == this) return true;
    auto* same = dynamic_cast<const EntryRep_EJ_35UserDict*>(&other);
    // Two separately built entries are equal when they come from the same dictionary and list the
    // same records in the same order.
    return same && same->fDict == fDict && same->fIDs == fIDs;
}

// Collects the table rows that apply to one record. The POS code selects the candidates, then the
// capital letter and the second flag drop some of them. The resulting cookies hold only for an
// entry whose list has this id at the same position.
std::list<FinePOS_EX> EntryRep_EJ_35UserDict::FinePOSOfRecord(std::uint32_t id) {
    ud_entry_t record;
    if (std::uint16_t code = UDReadID(*fUD, id, record)) throw code;
    // The second flag character decides between two sets of rows: with 'Y' the rows from 30 on are
    // dropped, without it those whose pastKind is 1.
    bool y = record.flags().size() >= 2 && record.flags()[1] == 'Y';
    bool capitalised = !record.word().empty() && IsUpperASCII(record.word()[0]);
    auto at = std::find(fIDs.begin(), fIDs.end(), id);
    std::uint32_t p = at == fIDs.end() ? 0 : std::uint32_t(at - fIDs.begin());
    std::list<FinePOS_EX> out;
    Entry_EX self(this);
    for (std::uint32_t r = 0; r < kEntryFormRows; ++r) {
        const EntryFormRow& row = kEntryForms[r];
        if (record.pos() != row.posCode) continue;
        // Rows 2 and 3 are for headwords without an initial capital and rows 4 and 5 for those
        // with one, so a record gets at most one of the two pairs.
        if ((r == 2 || r == 3) && capitalised) continue;
        if ((r == 4 || r == 5) && !capitalised) continue;
        if (y && r >= 30) continue;
        if (!y && row.pastKind == 1) continue;
        out.emplace_back(self, MakeCookie(p, r));
    }
    return out;
}

ForwardIterator<FinePOS_EX> EntryRep_EJ_35UserDict::GetFinePOSIterator() {
    std::list<FinePOS_EX> all;
    // Forms come out record by record in list order, and within a record in table order.
    for (std::uint32_t id : std::vector<std::uint32_t>(fIDs)) all.splice(all.end(), FinePOSOfRecord(id));
    return VectorByValueForwardIterator<FinePOS_EX, std::list<FinePOS_EX>>(all);
}

// Follows the previous links to the record that has none. A link outside the block area also ends
// the walk, because UDGetPrevID gives 0 there; reading that id afterwards is what fails.
std::uint32_t EntryRep_EJ_35UserDict::HeadOf(std::uint32_t id) const {
    // A cycle of previous links in a damaged file ends at the block count.
    for (std::uint32_t steps = 0; steps <= fUD->blockCount; ++steps) {
        std::uint32_t prev = UDGetPrevID(*fUD, id);
        if (prev == 0) return id;
        id = prev;
    }
    throw std::uint16_t(kErrDamaged);
}

Entry_EX EntryRep_EJ_35UserDict::EntryFor(std::uint32_t id) const {
    // Reuses this entry when it already lists the record, which saves rebuilding it. Linked
    // records may have other headwords and then need an entry of their own.
    if (std::find(fIDs.begin(), fIDs.end(), id) != fIDs.end())
        return Entry_EX(const_cast<EntryRep_EJ_35UserDict*>(this));
    return Entry_EX(new EntryRep_EJ_35UserDict(*fDict, fUD, id));
}

FinePOS_EX EntryRep_EJ_35UserDict::GetBaseForm(Cookie fp) const {
    std::uint32_t head = HeadOf(IDOf(fp));
    Entry_EX entry = EntryFor(head);
    // The handle in entry must outlive the use of rep, since it may be what keeps a newly built
    // entry alive.
    auto* rep = static_cast<EntryRep_EJ_35UserDict*>(entry.GetRep());
    std::list<FinePOS_EX> forms = rep->FinePOSOfRecord(head);
    if (forms.empty()) throw std::uint16_t(kErrDamaged);
    if (IsPlainVerbCode(FormRow(fp).posCode)) {
        // For codes starting with "V_", the base form must lie in a row of the same parity: a form
        // in row 33 takes the first base form in an odd row. Without such a row the first form is
        // used.
        for (const FinePOS_EX& f : forms)
            if ((RowOf(f.GetFinePosCookieID()) & 1) == (RowOf(fp) & 1)) return f;
    }
    return forms.front();
}

// Lists the forms of the whole chain of linked records, from its head along the next links,
// whichever member the given form belongs to. Verb codes keep only rows of the same parity as the
// given form.
ForwardIterator<FinePOS_EX> EntryRep_EJ_35UserDict::GetCFIterator_start(Cookie fp) const {
    std::uint32_t id = HeadOf(IDOf(fp));
    bool verb = IsPlainVerbCode(FormRow(fp).posCode);
    std::list<FinePOS_EX> out;
    for (std::uint32_t steps = 0; id != 0; ++steps) {
        // A cycle of next links would never reach 0, so more steps than there are blocks counts as
        // damage.
        if (steps > fUD->blockCount) throw std::uint16_t(kErrDamaged);
        Entry_EX entry = EntryFor(id);
        for (const FinePOS_EX& f : static_cast<EntryRep_EJ_35UserDict*>(entry.GetRep())->FinePOSOfRecord(id))
            if (!verb || (RowOf(f.GetFinePosCookieID()) & 1) == (RowOf(fp) & 1)) out.push_back(f);
        id = UDGetNextID(*fUD, id);
    }
    return VectorByValueForwardIterator<FinePOS_EX, std::list<FinePOS_EX>>(out);
}

POS_E_Source EntryRep_EJ_35UserDict::GetFinePOS(Cookie fp) const {
    POS_E_Source pos{};
    ReadUserDictMWRow(&pos, nullptr, nullptr, nullptr, FormRow(fp).mwKey);
    return pos;
}

IdiomType EntryRep_EJ_35UserDict::GetIdiomType(Cookie fp) const {
    ud_entry_t record = Record(fp);
    if (record.flags().empty()) return eIdiomNormal;
    // The first flag character alone sets the idiom type; the second one is read in
    // FinePOSOfRecord. Empty flags or another letter mean a normal idiom.
    if (record.flags()[0] == 'A') return eIdiomPreferredAlways;
    if (record.flags()[0] == 'P') return eIdiomPreferredPOS;
    return eIdiomNormal;
}

FeatureSets_E_Source EntryRep_EJ_35UserDict::GetFeatureSets(Cookie fp) const {
    FeatureSets_E_Source sets;
    ReadUserDictMWRow(nullptr, &sets, nullptr, nullptr, FormRow(fp).mwKey);
    // A "#" in the first feature set stands for the headword itself, made into a feature name:
    // "New York" becomes "new_York" and "3D model" becomes "qD_model". Only the first letter is
    // lowered, and the result is cut to kMaxTextLength.
    if (std::strcmp(sets.Get(0), "#") == 0) {
        std::string word = Record(fp).word();
        if (!word.empty()) {
            unsigned char c = word[0];
            if (IsUpperASCII(c))
                word[0] = char(std::tolower(c));
            else if (!((c >= 'a' && c <= 'z')))
                word[0] = 'q';
        }
        for (char& c : word)
            if (c == ' ') c = '_';
        sets.Set(0, word.substr(0, FeatureSets_E_Source::kMaxTextLength).c_str());
    }
    return sets;
}

ForwardIterator<Paraphrase_EX> EntryRep_EJ_35UserDict::GetParaphraseIterator(Cookie fp) const {
    Entry_EX self(const_cast<EntryRep_EJ_35UserDict*>(this));
    // A form has exactly one paraphrase, which carries the same cookie value. GetFinePOS_EX relies
    // on this to cast back.
    return SingleEltForwardIterator<Paraphrase_EX>(Paraphrase_EX(self, reinterpret_cast<PCookie>(fp)));
}

FinePOS_EX EntryRep_EJ_35UserDict::GetFinePOS_EX(PCookie pp) const {
    return FinePOS_EX(Entry_EX(const_cast<EntryRep_EJ_35UserDict*>(this)), reinterpret_cast<Cookie>(pp));
}

std::string EntryRep_EJ_35UserDict::GetRawTranslation(PCookie pp) const { return Record(pp).translation(); }

std::string EntryRep_EJ_35UserDict::GetCookedTranslation(PCookie pp) const {
    ud_entry_t record = Record(pp);
    std::string cooked;
    JPOSID jposid{};
    // When cooking fails, the translation is returned as it stands in the record, so the caller
    // still gets a text.
    if (CookTranslation(&cooked, &jposid, cvtUDPos(record.pos()), record.translation(), record.answer().c_str()) == 0)
        return cooked;
    return record.translation();
}

POS_J_Target EntryRep_EJ_35UserDict::GetTransPOS(PCookie pp) const {
    ud_entry_t record = Record(pp);
    JPOSID jposid{};
    CookTranslation(nullptr, &jposid, cvtUDPos(record.pos()), record.translation(), record.answer().c_str());
    return POS_J_TargetFromJPOSID(jposid);
}

Dict_Semantics_E_Source EntryRep_EJ_35UserDict::GetSemantics(PCookie pp) const {
    POS_E_Source pos{};
    ReadUserDictMWRow(&pos, nullptr, nullptr, nullptr, FormRow(pp).mwKey);
    // Only nouns get semantics; an initial capital in the headword chooses the proper noun default
    // over the common one.
    if (pos != FindPOS_E_Source("N")) return Dict_Semantics_E_Source{};
    std::string word = Record(pp).word();
    if (!word.empty() && IsUpperASCII(word[0])) return GetDefaultProperNounSemantics();
    return GetDefaultNounSemantics();
}

const DomainIDSet* EntryRep_EJ_35UserDict::PeekDomainIDSet(PCookie) const {
    // Shared by all entries and alive until the program ends, so the returned pointer outlasts the
    // entry.
    static const DomainIDSet kEmpty;
    return &kEmpty;
}

std::string EntryRep_EJ_35UserDict::GetTransplant(PCookie pp) const {
    // Only transitive rows carry a pattern. A record with no postposition code, or with one that
    // is not in the table, gives an empty string.
    if (!FormRow(pp).transitive) return std::string();
    std::string code = Record(pp).postposition();
    if (code.empty()) return std::string();
    for (const UDTransplant& row : kUDTransplants)
        if (code == row.romaji) return row.pattern;
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// The dictionary

DictionaryRep_EJ_35UserDict::DictionaryRep_EJ_35UserDict(std::FILE* stream, bool writable)
    : fID(kFirstUserDictionaryID), fWritable(writable), fStream(stream) {
    if (!stream) throw std::bad_alloc();
    // Must come before any other operation on the stream. Without a buffer, reads do not return
    // bytes kept from before another process wrote, and writes are not held back in this one.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    // If this throws, the destructor does not run and the stream stays open, so closing it is left
    // to the caller.
    fUD = std::make_unique<ud_t>(stream);
}

DictionaryRep_EJ_35UserDict::~DictionaryRep_EJ_35UserDict() {
    // The order matters: the in-order interface points to the entry groups, and several interfaces
    // point to the ud_t, so they go first. The ud_t works on the stream, which is therefore closed
    // last.
    fInOrder.reset();
    fEntryGroups.reset();
    fGrammaticalForms.reset();
    fLowerCase.reset();
    fCanUseUpPeriod.reset();
    fSingleWords.reset();
    fLearning.reset();
    fUD.reset();
    std::fclose(fStream);
}

void DictionaryRep_EJ_35UserDict::SetDomainIDSet(const DomainIDSet&) { throw NotSupportedOnDictionary<Dictionary_EX>(Dictionary_EX(this)); }
Entry_EX DictionaryRep_EJ_35UserDict::CreateNewEntry(const std::string&) { throw NotSupportedOnDictionary<Dictionary_EX>(Dictionary_EX(this)); }
void DictionaryRep_EJ_35UserDict::RemoveEntry(Entry_EX) { throw NotSupportedOnDictionary<Dictionary_EX>(Dictionary_EX(this)); }

ForwardIterator<Entry_EX> DictionaryRep_EJ_35UserDict::Lookup(const char* text, unsigned long length,
                                                              MaybeAnyLongerCallback* callback) {
    std::lock_guard guard(fMutex);
    UDSharedScope shared(*fUD);
    SimpleFileLocker_READ lock(fUD.get());
    // A count above 1 means that live entries or iterators already held a read lock before this
    // call, so the index is refreshed explicitly.
    if (fUD->ReadCount() > 1) fUD->Refresh();
    std::string key(text, length);
    std::list<Entry_EX> found;
    // The limit of 81 keeps an overlong word at 80 bytes or more, so that it fails the size test
    // below instead of being cut to a valid key.
    std::string first = FirstWordOf(key, 81);
    std::string indexKey;
    for (unsigned char c : first) indexKey.push_back(char(std::toupper(c)));
    if (indexKey.size() < 80 && !fUD->indexChanged) {
        fword_t* words = FindFirstword(*fUD, indexKey, false);
        // Copied because the callback runs foreign code during the walk, and that code may change
        // the index.
        std::vector<std::uint32_t> ids = words ? words->ids : std::vector<std::uint32_t>();
        for (std::uint32_t id : ids) {
            ud_entry_t record;
            if (ReadEntry(record, id, *fUD) != kOK) break;
            // Marks a walk in progress while the callback runs. Each way out of this step must
            // lower the count again, which is why the catch does so before rethrowing.
            ++fUD->walkingLookups;
            try {
                // The comparison covers only the length of the key, so for "look" a record "look
                // up" is reported to the callback but not added to the result. An exact match is
                // both reported and added.
                if (callback && StringCompare_E_Source(record.word().c_str(), key.c_str(), key.size()) == 0)
                    callback->FoundOne();
            } catch (...) {
                --fUD->walkingLookups;
                throw;
            }
            if (StringCompare_E_Source(record.word().c_str(), key.c_str()) == 0) {
                // One entry already covers the records that share its headword, so a second record
                // with the same headword must not add another.
                bool have = false;
                for (const Entry_EX& e : found) {
                    char buffer[256] = {};
                    e.GetRep()->GetSrcText(buffer, 255);
                    if (record.word().compare(buffer) == 0) have = true;
                }
                if (!have) found.emplace_back(new EntryRep_EJ_35UserDict(*this, fUD.get(), id));
            }
            --fUD->walkingLookups;
            if (fUD->indexChanged) {
                // After a change the copied ids may be stale, so the walk ends with what it has
                // found. Only the last walk clears the flag, so that outer ones still see it.
                if (fUD->walkingLookups == 0) fUD->indexChanged = false;
                break;
            }
        }
    }
    return VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(found);
}

ForwardIterator<Entry_EX> DictionaryRep_EJ_35UserDict::LookupByPrefix(const std::string& prefix) {
    std::lock_guard guard(fMutex);
    UDSharedScope shared(*fUD);
    SimpleFileLocker_READ lock(fUD.get());
    if (fUD->ReadCount() > 1) fUD->Refresh();
    std::list<Entry_EX> found;
    // Scans the blocks instead of the index, so the cost grows with the file, and results come in
    // block order. Records that share a headword each add an entry here.
    for (std::uint32_t id = 1; id < fUD->blockCount; ++id) {
        if (ReadDataBlockType(*fUD, id) != kTypeHead) continue;
        ud_entry_t record;
        // A record that cannot be read, by code or by FileException, is left out so that the
        // others can still be found.
        try {
            if (UDReadID(*fUD, id, record) != kOK) continue;
        } catch (const FileException&) {
            continue;
        }
        if (StringCompare_E_Source(record.word().c_str(), prefix.c_str(), prefix.size()) == 0)
            found.emplace_back(new EntryRep_EJ_35UserDict(*this, fUD.get(), id));
    }
    return VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(found);
}

UD35EntryGroupInterface_EJ* DictionaryRep_EJ_35UserDict::EntryGroups() {
    if (!fEntryGroups) fEntryGroups = std::make_unique<UD35EntryGroupInterface_EJ>(fUD.get());
    return fEntryGroups.get();
}

// Switching off destroys the interface object, so a pointer obtained earlier through
// GetNamedInterface must not be used afterwards. Switching on twice keeps the existing object.
void DictionaryRep_EJ_35UserDict::SetLearning(bool on) {
    if (on && !fLearning) fLearning = std::make_unique<UDStatisticsInterface>(fUD.get());
    if (!on) fLearning.reset();
}

DictionaryInterface_* DictionaryRep_EJ_35UserDict::GetNamedInterface(const std::string& name) {
    // The interfaces below are created on first request, and the mutex keeps two threads from
    // creating one twice. The dictionary owns them, so callers must not delete the result. Null
    // means an unknown name, or learning that is switched off.
    std::lock_guard guard(fMutex);
    if (name == UDEntryGroupInterface_EX_::kInterfaceName) return EntryGroups();
    if (name == DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>::kInterfaceName) return fLearning.get();
    if (name == GrammaticalFormWordsInterface_::kInterfaceName) {
        if (!fGrammaticalForms) fGrammaticalForms = std::make_unique<GrammaticalFormWordsInterface_Lookup>(this);
        return fGrammaticalForms.get();
    }
    if (name == LowerCaseWordsInterface_::kInterfaceName) {
        if (!fLowerCase) fLowerCase = std::make_unique<LowerCaseWordsInterface_Lookup>(this);
        return fLowerCase.get();
    }
    if (name == CanUseUpPeriodInterface_::kInterfaceName) {
        if (!fCanUseUpPeriod) fCanUseUpPeriod = std::make_unique<CanUseUpPeriodInterface_Lookup>(this);
        return fCanUseUpPeriod.get();
    }
    if (name == SingleWordsWithPeriodsInterface_::kInterfaceName) {
        if (!fSingleWords) fSingleWords = std::make_unique<SingleWordsWithPeriodsInterface_Lookup>(this);
        return fSingleWords.get();
    }
    if (name == Dictionary<Entry_EX>::InOrderDictionaryIteratorInterface_::kInterfaceName) {
        if (!fInOrder)
            fInOrder = std::make_unique<Dict_UD35_InOrderDictionaryIteratorInterface>(EntryGroups(), this, fUD.get());
        return fInOrder.get();
    }
    if (name == Dictionary<Entry_EX>::LockingInterface_::kInterfaceName)
        return fUD ? static_cast<DictionaryInterface_*>(fUD.get()) : nullptr;
    return nullptr;
}

BidirectionalIterator<Entry_EX> DictionaryRep_EJ_35UserDict::GetEntryIterator_start() {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep_Entry_EJ_35UserDict(this, fUD.get()));
}

BidirectionalIterator<Entry_EX> DictionaryRep_EJ_35UserDict::GetEntryIterator_end() {
    // The end is reached by stepping over each record from the start, with file reads at each
    // step.
    BidirectionalIterator<Entry_EX> it = GetEntryIterator_start();
    while (!it.IsAtEnd()) ++it;
    return it;
}

BidirectionalIterator<Entry_EX> DictionaryRep_EJ_35UserDict::GetEntryIterator_from(Entry_EX entry) {
    // Stops at the first block whose entry is equal, which may be another record with the same
    // headword, or at the end when there is none.
    BidirectionalIterator<Entry_EX> it = GetEntryIterator_start();
    while (!it.IsAtEnd() && !entry.GetRep()->Equal(*(*it).GetRep())) ++it;
    return it;
}

namespace {
DictionaryRep_EJ_35UserDict* NewRep(std::FILE* stream, bool writable) {
    return new DictionaryRep_EJ_35UserDict(stream, writable);
}
}  // namespace

Dictionary_EJ_35UserDict::Dictionary_EJ_35UserDict(std::FILE* stream, bool writable)
    : Dictionary_EX(NewRep(stream, writable)) {}

bool Dictionary_EJ_35UserDict::GetUseDictionaryLearningInterface() const {
    return dynamic_cast<DictionaryRep_EJ_35UserDict&>(*GetRep()).Learning() != nullptr;
}

void Dictionary_EJ_35UserDict::SetUseDictionaryLearningInterface(bool on) const {
    dynamic_cast<DictionaryRep_EJ_35UserDict&>(*GetRep()).SetLearning(on);
}

// ---------------------------------------------------------------------------------------------
// Learning

std::uint32_t FindUDIDT4PP(const Paraphrase_EX& paraphrase) {
    // Works because a paraphrase shares its cookie with its form. The paraphrase must belong to
    // this kind of dictionary, or the cast throws std::bad_cast.
    FinePOS_EX fp = paraphrase.GetFinePOS();
    auto& rep = dynamic_cast<EntryRep_EJ_35UserDict&>(*fp.GetOwningEntry().GetRep());
    return rep.IDOf(paraphrase.GetParaphraseCookieID());
}

std::int32_t UDStatisticsInterface::GetCount(Paraphrase_EX paraphrase) {
    // Counts belong to the record and not to the form, so all forms of one record share a value.
    // The file stores it unsigned: -1 is kept as 4294967295 and read back as -1.
    return std::int32_t(UDGetInteractiveFreq(*fUD, FindUDIDT4PP(paraphrase)));
}
void UDStatisticsInterface::SetCount(Paraphrase_EX paraphrase, std::int32_t value) {
    UDSetInteractiveFreq(*fUD, FindUDIDT4PP(paraphrase), std::uint32_t(value));
}
std::uint32_t UDStatisticsInterface::GetFlag(Paraphrase_EX paraphrase) {
    // The flag is kept in the record's batch frequency field, apart from the count.
    return UDGetBatchFreq(*fUD, FindUDIDT4PP(paraphrase));
}
void UDStatisticsInterface::SetFlag(Paraphrase_EX paraphrase, std::uint32_t value) {
    UDSetBatchFreq(*fUD, FindUDIDT4PP(paraphrase), value);
}

void UDStatisticsInterface::DeleteAllStats() {
    // The read lock comes first and the write lock inside it; both last for the whole scan, so no
    // other holder of the locks sees half of the counts cleared.
    SimpleFileLocker_READ read(fUD);
    UDWriteLocker write(*fUD);
    for (std::uint32_t n = 1; n < fUD->blockCount; ++n) {
        std::uint32_t type = ReadDataBlockType(*fUD, n);
        // Frequencies are kept in head blocks only. A type that is none of the three known ones
        // stops the scan, and blocks already cleared stay cleared.
        if (type == kTypeFree || type == kTypeContinuation) continue;
        if (type != kTypeHead) throw std::uint16_t(kErrDamaged);
        dblock_t block;
        if (std::uint16_t code = ReadDataBlock(block, *fUD, n)) throw code;
        if (block.kind != dblock_t::kHead) throw UserDictionaryFileCorrupt(fUD->name.c_str());
        // The block was read in full, so its links and data are written back unchanged with only
        // the two frequencies zeroed.
        block.batch = block.interactive = 0;
        WriteDataBlock(block, *fUD);
    }
}

Dictionary_EX OpenUserDictionaryFile(const std::string& path, bool writable) {
    std::FILE* stream = nullptr;
    if (writable) {
        stream = FOpenRegularFile(path.c_str(), "r+", true);
        // A file that cannot be opened for update is opened for reading instead. The flag must
        // follow, since it also decides whether learning is switched on.
        if (!stream) writable = false;
    }
    if (!stream) stream = FOpenRegularFile(path.c_str(), "r");
    // Reached only when the read-only attempt has failed too, so the error reported is that of the
    // last attempt.
    if (!stream) FileException::ThrowLastError(path.c_str());
    try {
        Dictionary_EJ_35UserDict dictionary(stream, writable);
        dictionary.SetUseDictionaryLearningInterface(writable);
        return dictionary;
    } catch (...) {
        // The representation never took the stream.
        std::fclose(stream);
        throw;
    }
}
