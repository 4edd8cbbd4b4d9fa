/*
 * Keeps the entry groups of a user dictionary file. A group is a chain of records, one per
 * non-empty word form, linked by prev and next, and its ID is the ID of the first record. Two
 * in-memory maps mirror the file: fWordMap lists records by word, fGroupMap only the first
 * records, and iterators walk the latter. An edit validates and normalises the group, writes or
 * frees its blocks under a write lock, and must leave the index, the group count and both maps in
 * step. Failures leave the methods mostly as thrown std::uint16_t codes.
 */
#include "engine/dictfiles/UserDictEntryGroups.h"

#include "engine/dictfiles/UserDictPOS.h"
#include "engine/dictfiles/UserDictionary.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

using namespace ud35;

// Takes the first non-empty form in slot order, so forms {"", "went"} give "went", and no form at
// all gives the empty string. AddNewEntryToFile skips empty slots in the same order, so for
// normalised forms this is also the word of the group's first record, the key used in fGroupMap.
std::string UDEntryGroupInfo_EX::Key() const {
    for (const std::string& form : forms)
        if (!form.empty()) return form;
    return std::string();
}

namespace {

// The slot count comes from a alone, so callers must compare the kinds first. Slots past that
// count are ignored.
bool SameForms(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b) {
    for (int s = 0; s < UDEntryGroupInfo_EX::SlotCount(a.kind); ++s)
        if (a.forms[s] != b.forms[s]) return false;
    return true;
}

// Trims the form and reduces each run of space bytes to one blank: "  go   out " becomes "go out".
// A blank is written only once a further non-space byte arrives, which is why trailing spaces
// vanish.
std::string NormaliseForm(const std::string& form) {
    std::string out;
    bool pendingSpace = false;
    for (unsigned char c : form) {
        if (IsSpaceByte(c)) {
            // While out is still empty the space is leading and is dropped.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.push_back(char(c));
    }
    return out;
}

bool ValidShiftJIS(const std::string& text) {
    return FindNextInvalidChar(text.data(), text.data() + text.size()) == text.data() + text.size();
}

// Kinds 1 to 5 map to the number one below. Kind 6 splits on prepUse, 0 giving 5 and anything else
// 6, and kind 7 shares 0 with kind 1.
CookTableGrossPOS GrossOfKind(int kind, int prepUse) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return prepUse == 0 ? 5 : 6;
    case 7: return 0;
    default: return 2;
    }
}

}  // namespace

// Fields that belong to one kind are compared only for that kind. The learning counters take no
// part, so two groups differing only in freq match.
bool ExactMatch(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b) {
    if (a.kind != b.kind || !SameForms(a, b) || a.translation != b.translation) return false;
    if (a.kind == UDEntryGroupInfo_EX::kVerb &&
        (a.jposAnswer != b.jposAnswer || a.postposition != b.postposition || a.transitivity != b.transitivity))
        return false;
    if (a.kind == UDEntryGroupInfo_EX::kPreposition && a.prepUse != b.prepUse) return false;
    return a.idiomType == b.idiomType;
}

// Looser than ExactMatch: idiom type, preposition use and the verb details may differ.
// LookupMatching uses it as its test.
bool EntryGroupsMatchEnufForLookupInfo(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b) {
    return a.kind == b.kind && SameForms(a, b) && a.translation == b.translation;
}

// Returns the code of the first check that fails, or kOK. stored is overwritten from the start and
// may be half normalised after a failure, so a caller that goes on after an error has to reset it,
// as FindEqualGroupInFile does.
std::uint16_t ValidateEntryGroup(const UDEntryGroupInfo_EX& info, UDEntryGroupInfo_EX* stored) {
    *stored = info;
    // The normalised translation is only tested for being empty; stored keeps the caller's text.
    std::vector<char> buffer(info.translation.size() + 1);
    NormalizeJapanese(buffer.data(), info.translation.c_str());
    if (buffer[0] == 0 || info.translation.size() > kTextLimits[2]) return kErrEmpty;
    if (!ValidShiftJIS(info.translation)) return kErrShiftJIS;
    if (info.jposAnswer.size() > kTextLimits[3]) return kErrTooLong;
    if (!ValidShiftJIS(info.jposAnswer)) return kErrShiftJIS;
    if (!IsValidJPOSAnswer(GrossOfKind(info.kind, info.prepUse), info.translation, info.jposAnswer.c_str()))
        return kErrJPOSAnswer;
    // From here stored and info differ in notation: info carries the postposition in kana, stored
    // the romaji that goes into the record. It stays empty for other kinds and for verbs of
    // transitivity 1.
    stored->postposition.clear();
    if (info.kind == UDEntryGroupInfo_EX::kVerb && info.transitivity != 1) {
        const char* romaji = RomajiPostposFromKana(info.postposition);
        if (!romaji) return kErrPostposition;
        stored->postposition = romaji;
    }
    bool any = false;
    for (int s = 0; s < UDEntryGroupInfo_EX::kSlots; ++s) {
        // Slots the kind does not use are emptied, so a leftover form there can neither satisfy
        // the check for at least one form nor become the key.
        if (s >= UDEntryGroupInfo_EX::SlotCount(info.kind)) {
            stored->forms[s].clear();
            continue;
        }
        std::string form = NormaliseForm(info.forms[s]);
        if (form.size() > kTextLimits[0]) return kErrEmpty;
        for (unsigned char c : form)
            if (c >= 0x80) return kErrNonASCII;
        if (!form.empty()) {
            any = true;
            std::string key;
            // AddNewEntryToFile files each form in the index under its first-word key, so a form
            // without a usable key is refused here, before anything is written.
            if (!FirstWordKey(form, &key) || !WordsFitKeys(form)) return kErrTooLong;
        }
        stored->forms[s] = form;
    }
    if (!any) return kErrEmpty;
    return kOK;
}

// ---------------------------------------------------------------------------------------------

UDEntryGroupInfo_EX InOrderGroupIteratorRep_EJ_35UserDict::Current() const {
    // Reads the records anew on each call; the iterator itself holds only a map position.
    return fOwner->ExtractInfoFrom(GroupID());
}

// The maps are compared before the positions because comparing iterators of different containers
// is undefined. An iterator of another class is simply unequal.
bool InOrderGroupIteratorRep_EJ_35UserDict::Equal(const BidirectionalIteratorRep_& other) const {
    auto* same = dynamic_cast<const InOrderGroupIteratorRep_EJ_35UserDict*>(&other);
    return same && same->fMap == fMap && same->fAt == fAt;
}

// The read hold is taken before the scan and kept until the destructor.
UD35EntryGroupInterface_EJ::UD35EntryGroupInterface_EJ(ud_t* ud) : fUD(ud) {
    fReadHold = new SimpleFileLocker_READ(ud);
    try {
        BuildInOrderMap();
    } catch (...) {
        fWordMap.clear();
        fGroupMap.clear();
        // The destructor does not run for an object whose constructor throws, so the hold has to
        // be released here.
        delete fReadHold;
        throw;
    }
}

UD35EntryGroupInterface_EJ::~UD35EntryGroupInterface_EJ() {
    fWordMap.clear();
    fGroupMap.clear();
    delete fReadHold;
}

// Rebuilds both maps by scanning the blocks. Block numbers serve as record IDs, and the scan
// starts at 1 because 0 means "no record" in the links. Blocks that do not start a record are
// skipped; a record without a predecessor also heads a group.
void UD35EntryGroupInterface_EJ::BuildInOrderMap() {
    fWordMap.clear();
    fGroupMap.clear();
    for (std::uint32_t n = 1; n < fUD->blockCount; ++n) {
        if (ReadDataBlockType(*fUD, n) != kTypeHead) continue;
        ud_entry_t entry;
        if (std::uint16_t code = UDReadID(*fUD, n, entry)) throw code;
        if (entry.prev == 0) fGroupMap.emplace(entry.word(), n);
        fWordMap.emplace(entry.word(), n);
    }
}

UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::Make(GroupMap::iterator at) {
    return Iterator(new InOrderGroupIteratorRep_EJ_35UserDict(this, &fGroupMap, at));
}

// The cast is to a reference, so an iterator of another class raises std::bad_cast.
std::uint32_t UD35EntryGroupInterface_EJ::GroupIDOf(const Iterator& group) {
    auto& rep = dynamic_cast<const InOrderGroupIteratorRep_EJ_35UserDict&>(*group.GetRep());
    return rep.GroupID();
}

// Adds one record to r and returns the ID of the next, 0 at the chain's end. Run over a chain it
// collects the forms slot by slot; run on the first record alone it yields just that form, which
// the callers use to get the group's key.
std::uint32_t UD35EntryGroupInterface_EJ::Entry_callback(const ud_entry_t& e, UDEntryGroupInfo_EX* r) {
    r->translation = e.translation();
    int kind = 0, slot = 0, transitivity = 0, prepUse = 0;
    bool known = DecodeUDPos(e.pos(), &kind, &slot, &transitivity, &prepUse);
    // The reverse of the flags written by AddNewEntryToFile: "A" is 2, "P" is 1, and "N", no flags
    // or another letter is 0. A "Y" in second place is not looked at.
    r->idiomType = e.flags().empty() ? 0 : e.flags()[0] == 'A' ? 2 : e.flags()[0] == 'P' ? 1 : 0;
    // With an undecodable code the kind and forms stay as they were, but the next ID is still
    // returned so that the walk can go on.
    if (!known) return e.next;
    r->kind = kind;
    r->forms[slot] = e.word();
    switch (kind) {
    case UDEntryGroupInfo_EX::kAdjective:
    case UDEntryGroupInfo_EX::kPhrase: r->jposAnswer = e.answer(); break;
    case UDEntryGroupInfo_EX::kVerb: {
        r->transitivity = transitivity;
        r->jposAnswer = e.answer();
        // An intransitive verb has no postposition; the others fall back on "wo" when the
        // record's code is not one of the ten.
        const char* kana = KanaPostposFromRomaji(e.postposition());
        if (!kana && transitivity != 1) kana = KanaPostposFromRomaji("wo");
        r->postposition = transitivity == 1 || !kana ? "" : kana;
        break;
    }
    case UDEntryGroupInfo_EX::kPreposition: r->prepUse = prepUse; break;
    default: break;
    }
    return e.next;
}

UDEntryGroupInfo_EX UD35EntryGroupInterface_EJ::ExtractInfoFrom(std::uint32_t groupID) {
    UDEntryGroupInfo_EX info;
    std::uint32_t id = groupID;
    // The slot limit also ends the walk when damaged links form a loop.
    for (int i = 0; id != 0 && i < UDEntryGroupInfo_EX::kSlots; ++i) {
        ud_entry_t entry;
        if (std::uint16_t code = UDReadID(*fUD, id, entry)) throw code;
        std::uint32_t next = Entry_callback(entry, &info);
        // Each record's counters belong to the slot its code names, wherever it stands in the
        // chain.
        int kind, slot, transitivity, prepUse;
        if (DecodeUDPos(entry.pos(), &kind, &slot, &transitivity, &prepUse)) {
            info.freq[slot].batch = entry.batch;
            info.freq[slot].interactive = entry.interactive;
        }
        id = next;
    }
    return info;
}

// Works in two passes: the first builds the records and adds up the space, the second writes and
// links them. Returns the first record's ID. fWordMap is updated here, but adding the group to
// fGroupMap is left to the caller.
std::uint32_t UD35EntryGroupInterface_EJ::AddNewEntryToFile(const UDEntryGroupInfo_EX& info) {
    UDEntryGroupInfo_EX stored;
    if (std::uint16_t code = ValidateEntryGroup(info, &stored)) throw code;
    UDWriteLocker lock(*fUD);
    std::uint32_t groupID = 0, previous = 0;
    std::string flags;
    if (info.idiomType == 2) flags = "A";
    if (info.idiomType == 1) flags = "P";
    if (info.idiomType == 0) flags = "N";
    // "Y": the past participle is a record of its own, so the past does not double as it.
    if (info.kind == UDEntryGroupInfo_EX::kVerb && !stored.forms[2].empty()) flags += "Y";
    struct Form {
        ud_entry_t entry;
        std::string key;
        int slot;
    };
    std::vector<Form> group;
    // Room for every block of the group, as if none were reused, and for the map and the
    // index that grow with them, before anything is written: on a full disk the add is
    // refused with the file as it was, and an add that was answered is stored whole.
    std::uint32_t blocks = 0;
    std::uint64_t indexGrowth = 0;
    for (int m = 0; m < UDEntryGroupInfo_EX::SlotCount(info.kind); ++m) {
        const std::string& form = stored.forms[m];
        if (form.empty()) continue;
        Form f;
        f.slot = m;
        ud_entry_t& entry = f.entry;
        entry.text[0] = form;
        entry.text[1] = EncodeUDPos(info.kind, m, info.transitivity, info.prepUse);
        entry.text[2] = info.translation;
        entry.text[3] = info.jposAnswer;
        entry.text[4] = flags;
        entry.text[5] = stored.postposition;
        std::size_t area = 1;
        for (int t = 0; t < kTexts; ++t) {
            // Forms, translation and answer were already checked against these limits, so only the
            // remaining texts could be cut.
            if (entry.text[t].size() > kTextLimits[t]) entry.text[t].resize(kTextLimits[t]);
            area += entry.text[t].size() + 1;
        }
        // One head block plus the overflow rounded up to continuation blocks: an area of
        // kHeadDataSize + 1 needs 2 blocks, one of kHeadDataSize or less needs 1. The max keeps
        // the unsigned subtraction from wrapping for short records.
        blocks += 1 + std::uint32_t((std::max<std::size_t>(area, kHeadDataSize) - kHeadDataSize + kContDataSize - 1) /
                                    kContDataSize);
        if (!FirstWordKey(form, &f.key)) throw std::uint16_t(kErrTooLong);
        // Charged for each form, even when two forms share a key; the key "go" counts 2 + 1 + 8 =
        // 11 bytes.
        indexGrowth += f.key.size() + 1 + 8;
        group.push_back(std::move(f));
    }
    fUD->ReserveTo(fUD->EndOfDerived(fUD->blockCount + blocks, fUD->IndexBytes() + indexGrowth));
    try {
        for (Form& f : group) {
            ud_entry_t& entry = f.entry;
            const int m = f.slot;
            const std::string& form = stored.forms[m];
            const std::string& key = f.key;
            entry.batch = info.freq[m].batch;
            entry.interactive = info.freq[m].interactive;
            // Zero for the first record, which is what marks it as the head of the group.
            entry.prev = previous;
            fUD->InvalidateDerived();
            if (fUD->walkingLookups != 0) fUD->indexChanged = true;
            WriteEntry(entry, *fUD);
            fword_t* record = FindFirstword(*fUD, key, true);
            if (std::uint16_t code = AddIDtoFirstword(*record, entry, *fUD)) throw code;
            fWordMap.emplace(form, entry.id);
            // The forward link can only be set now, since the new record's ID is not known until
            // it is written. With records 5 and 9, record 9 is written with prev 5, then block 5
            // is read back and gets nextEntry 9.
            if (previous != 0) {
                dblock_t head;
                if (std::uint16_t code = ReadDataBlock(head, *fUD, previous)) throw code;
                if (head.kind != dblock_t::kHead) throw UserDictionaryFileCorrupt(fUD->name.c_str());
                head.nextEntry = entry.id;
                WriteDataBlock(head, *fUD);
            } else {
                groupID = entry.id;
            }
            previous = entry.id;
        }
        UDWriteLocker second(*fUD);
        ++fUD->groupCount;
        fUD->WriteGroupCount();
    } catch (...) {
        if (groupID != 0) {
            // An error during the cleanup is swallowed so that the caller receives the one that
            // stopped the add.
            try {
                RemoveEntryFromFile(groupID);
            } catch (...) {
            }
        }
        throw;
    }
    return groupID;
}

// Removes the group's records from the file, the index and fWordMap. It does not touch fGroupMap:
// Erase drops that node itself, and a failed add has not made one yet.
void UD35EntryGroupInterface_EJ::RemoveEntryFromFile(std::uint32_t groupID) {
    UDWriteLocker lock(*fUD);
    // The IDs are gathered before anything is freed, because the links live in the records being
    // removed. The length limit and the repeat check both stop a looping chain.
    std::vector<std::uint32_t> chain;
    for (std::uint32_t id = groupID; id != 0 && chain.size() < UDEntryGroupInfo_EX::kSlots; id = UDGetNextID(*fUD, id)) {
        if (std::find(chain.begin(), chain.end(), id) != chain.end()) break;
        chain.push_back(id);
    }
    for (std::uint32_t id : chain) {
        // Several records can have the same word, so the node is found by ID rather than by key.
        for (auto it = fWordMap.begin(); it != fWordMap.end(); ++it) {
            if (it->second == id) {
                fWordMap.erase(it);
                break;
            }
        }
        ud_entry_t entry;
        if (std::uint16_t code = ReadEntry(entry, id, *fUD)) throw code;
        std::string key;
        fUD->InvalidateDerived();
        if (fUD->walkingLookups != 0) fUD->indexChanged = true;
        if (FirstWordKey(entry.word(), &key)) {
            if (fword_t* record = FindFirstword(*fUD, key, false)) {
                record->ids.erase(std::remove(record->ids.begin(), record->ids.end(), id), record->ids.end());
                // An index record without IDs is taken out of its bucket. The pointer points into
                // the bucket's own storage, so the subtraction gives its position; it must not be
                // used after the erase.
                if (record->ids.empty()) {
                    Bucket& bucket = fUD->buckets[fUD->BucketOf(key)];
                    bucket.erase(bucket.begin() + (record - bucket.data()));
                }
            }
        }
        dblock_t block;
        if (std::uint16_t code = ReadDataBlock(block, *fUD, id)) throw code;
        // The whole block chain is followed and checked before the first block of this record is
        // freed. More blocks than the file holds means a loop, which is reported as damage.
        std::vector<std::uint32_t> blocks{id};
        for (std::uint32_t b = block.next; b != 0;) {
            dblock_t cont;
            if (ReadDataBlock(cont, *fUD, b) != kOK || cont.kind != dblock_t::kContinuation ||
                blocks.size() > fUD->blockCount)
                throw std::uint16_t(kErrDamaged);
            blocks.push_back(b);
            b = cont.next;
        }
        for (std::uint32_t b : blocks) FreeDataBlock(*fUD, b);
    }
    UDWriteLocker second(*fUD);
    // The count is not lowered below zero, where a subtraction could wrap.
    if (fUD->groupCount > 0) --fUD->groupCount;
    fUD->WriteGroupCount();
}

// Follows the prev links from any record of a group to its first one. A walk longer than the file
// has blocks must have repeated a record, so it ends with kErrDamaged.
std::uint32_t UD35EntryGroupInterface_EJ::HeadOf(std::uint32_t id) {
    for (std::uint32_t steps = 0; steps <= fUD->blockCount; ++steps) {
        std::uint32_t prev = UDGetPrevID(*fUD, id);
        if (prev == 0) return id;
        id = prev;
    }
    throw std::uint16_t(kErrDamaged);
}

// Returns the ID of a group equal to info, or 0. It searches the file's index instead of the maps,
// and compares info in the normalised form in which it would be stored; if validation fails, info
// is compared as given.
std::uint32_t UD35EntryGroupInterface_EJ::FindEqualGroupInFile(const UDEntryGroupInfo_EX& info) {
    UDEntryGroupInfo_EX stored;
    if (ValidateEntryGroup(info, &stored) != kOK) stored = info;
    std::string form = stored.Key(), key;
    if (form.empty() || !FirstWordKey(form, &key)) return 0;
    fword_t* record = FindFirstword(*fUD, key, false);
    if (!record) return 0;
    std::vector<std::uint32_t> ids = record->ids;
    for (std::uint32_t id : ids) {
        ud_entry_t entry;
        // Records under one index key can have different words or be later forms of a group, so
        // only a first record with exactly this word is a candidate. Unreadable records are passed
        // over.
        if (UDReadID(*fUD, id, entry) != kOK || entry.prev != 0 || entry.word() != form) continue;
        UDEntryGroupInfo_EX other = ExtractInfoFrom(id);
        UDEntryGroupInfo_EX mine = stored;
        // ExtractInfoFrom returns the postposition in kana while stored holds romaji, so the
        // caller's kana is put back for the comparison. Where extraction leaves it empty, it is
        // emptied here too.
        mine.postposition = info.postposition;
        if (info.kind != UDEntryGroupInfo_EX::kVerb || info.transitivity == 1) mine.postposition.clear();
        if (ExactMatch(mine, other)) return id;
    }
    return 0;
}

// Throws kErrDuplicate when an equal group exists. The lock spans both the check and the add, so
// no other writer can slip in between. The bool argument is ignored.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::CreateNew(const UDEntryGroupInfo_EX& info, bool) {
    UDWriteLocker lock(*fUD);
    // The check runs on the file's own index, fresh under the write lock, so a group another
    // opener added counts too.
    if (FindEqualGroupInFile(info) != 0) throw std::uint16_t(kErrDuplicate);
    std::uint32_t groupID = AddNewEntryToFile(info);
    ud_entry_t first;
    if (std::uint16_t code = UDReadID(*fUD, groupID, first)) throw code;
    // The key is taken from the record as written, not from info: "go  " is stored as "go", and
    // fGroupMap must use the same word that BuildInOrderMap would read.
    UDEntryGroupInfo_EX written;
    Entry_callback(first, &written);
    return Make(fGroupMap.emplace(written.Key(), groupID));
}

// The new group is written before the old one is erased, so a refused add throws with the old
// group still in place. There is no duplicate check here. The iterator passed in is no longer
// valid afterwards; the returned one stands on the new group.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::UpdateEntryGroup(Iterator group,
                                                                                  const UDEntryGroupInfo_EX& info) {
    std::uint32_t groupID = AddNewEntryToFile(info);
    Erase(group);
    ud_entry_t first;
    if (std::uint16_t code = UDReadID(*fUD, groupID, first)) throw code;
    UDEntryGroupInfo_EX written;
    Entry_callback(first, &written);
    return Make(fGroupMap.emplace(written.Key(), groupID));
}

// Returns the following group, or the preceding one if the last was erased, or the end if it was
// the only one. With groups a, b, c, erasing b gives c and erasing c gives b.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::Erase(Iterator group) {
    UDWriteLocker lock(*fUD);
    std::uint32_t groupID = GroupIDOf(group);
    Iterator result = group;
    ++result;
    if (result.IsAtEnd()) {
        result = group;
        if (result.IsAtStart())
            result = GetIterator_end();
        else
            --result;
    }
    // The result must not stand on the node about to go.
    auto* resultRep = dynamic_cast<const InOrderGroupIteratorRep_EJ_35UserDict*>(result.GetRep());
    auto* groupRep = dynamic_cast<const InOrderGroupIteratorRep_EJ_35UserDict*>(group.GetRep());
    // True when the result stands on the node being erased, not when it is at the end. An end
    // result is returned as it is, since erasing a node leaves the map's other iterators valid.
    bool resultIsEnd = resultRep->Position() == groupRep->Position();
    fGroupMap.erase(groupRep->Position());
    RemoveEntryFromFile(groupID);
    return resultIsEnd ? GetIterator_end() : result;
}

// Zeroes both counters in each record of the chain; words and translation stay as they are.
void UD35EntryGroupInterface_EJ::ClearLearningData(Iterator group) {
    UDWriteLocker lock(*fUD);
    std::uint32_t id = GroupIDOf(group);
    for (int i = 0; id != 0 && i < UDEntryGroupInfo_EX::kSlots; ++i) {
        UDSetBatchFreq(*fUD, id, 0);
        UDSetInteractiveFreq(*fUD, id, 0);
        id = UDGetNextID(*fUD, id);
    }
}

// Reads from the file only the groups whose key equals info's first non-empty form, and returns
// the first that match accepts, else the end. The key is not normalised, so "go " does not find
// "go".
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::LookupUpInfo(const UDEntryGroupInfo_EX& info,
                                                                              MatchFunction match) {
    std::string key = info.Key();
    for (auto it = fGroupMap.lower_bound(key); it != fGroupMap.end() && it->first == key; ++it)
        if (match(info, ExtractInfoFrom(it->second))) return Make(it);
    return GetIterator_end();
}

UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::LookupMatching(const UDEntryGroupInfo_EX& info) {
    return LookupUpInfo(info, EntryGroupsMatchEnufForLookupInfo);
}

// Looks among the words of all forms, then returns the group they belong to: "wen" can find "went"
// and lead to the group headed by "go". Only the first word not below the prefix is tested, which
// relies on the map's order agreeing with the comparison.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::LookupPrefix(const std::string& prefix) {
    auto it = fWordMap.lower_bound(prefix);
    if (it == fWordMap.end() || StringCompare_E_Source(it->first.c_str(), prefix.c_str(), prefix.size()) != 0)
        return GetIterator_end();
    std::uint32_t head = HeadOf(it->second);
    // fGroupMap is ordered by word, so finding a group by its ID takes a linear scan.
    for (auto g = fGroupMap.begin(); g != fGroupMap.end(); ++g)
        if (g->second == head) return Make(g);
    return GetIterator_end();
}

UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::GetIterator_start() { return Make(fGroupMap.begin()); }
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::GetIterator_end() { return Make(fGroupMap.end()); }

// The entry may stand for any form of the group, so its first ID is traced back to the head.
// Groups with the same head word are then told apart by ID.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::GetIterator_fromhere(const Entry_EX& entry) {
    auto& rep = dynamic_cast<const EntryRep_EJ_35UserDict&>(*entry.GetRep());
    if (rep.IDs().empty()) return GetIterator_end();
    std::uint32_t head = HeadOf(rep.IDs()[0]);
    ud_entry_t first;
    if (std::uint16_t code = UDReadID(*fUD, head, first)) throw code;
    for (auto it = fGroupMap.lower_bound(first.word()); it != fGroupMap.end() && it->first == first.word(); ++it)
        if (it->second == head) return Make(it);
    return GetIterator_end();
}

// Counts from 0 in map order, one step at a time. An index past the last group gives the end.
UDEntryGroupInterface_EX_::Iterator UD35EntryGroupInterface_EJ::GetIthEntry(unsigned long index) {
    Iterator it = GetIterator_start();
    for (unsigned long i = 0; i < index && !it.IsAtEnd(); ++i) ++it;
    return it;
}

// The inverse of GetIthEntry, found by stepping back to the start; the end iterator gives the
// number of groups.
unsigned long UD35EntryGroupInterface_EJ::GetIndexOf(Iterator group) {
    unsigned long n = 0;
    while (!group.IsAtStart()) {
        --group;
        ++n;
    }
    return n;
}
