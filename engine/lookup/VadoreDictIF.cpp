/*
 * Gives callers dictionary search, browsing and user-dictionary editing through VadoreDictIF
 * methods that keep their state at file level, so two facade objects see the same dictionaries,
 * results, cursor and lock. Compiled and user dictionaries share one list, which both searches
 * walk from the front; a user dictionary also gets an editor, reached by its number.
 * SearchEntryListSet collects entries that GetDictEntry then hands out one at a time, while
 * SearchMatch appends finished text directly. Additions and changes turn a record into an entry
 * group and end in Store; a change must first place the editor's cursor on the group it replaces.
 */
#include "engine/lookup/VadoreDictIF.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/UserDictFile.h"
#include "engine/dictfiles/UserDictionary.h"
#include "engine/lookup/EJUserDict.h"
#include "engine/lookup/BrowseFilter.h"
#include "engine/lookup/Dictionary_EJ_ToPaperFormatter.h"
#include "engine/lookup/EntryHeadword.h"
#include "engine/linguistics/DictionaryIDs.h"
#include "engine/tokens/FileUtils.h"
#include "engine/tokens/ModuleInit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

// These two objects stand before the containers below because objects in one source file are
// constructed in order and destroyed in reverse: the dictionaries and entries are gone before the
// module setup is undone.
BlockAllocation_ModuleInit sBlockAllocationInit;
Shared_ModuleInit sSharedInit;

// The state every facade shares.
std::vector<Dictionary_EX> fOpenDictionaries;  // the last added first
// Carries state from one entry to the next, so it has to be reset whenever a new search begins.
BrowseFilter fBrowseFilter;
std::vector<Entry_EX> fEntries;
// An index holds for the list as it stood during the search. Adding a dictionary puts it at the
// front and moves the others up by one.
std::vector<std::int16_t> nDictType;  // per entry, its dictionary's index in fOpenDictionaries
std::int32_t nEntryNum = 0;
// The next element of fEntries that GetDictEntry will hand out.
std::size_t currentDictEntry = 0;

// Numbers follow the order of adding, unlike positions in fOpenDictionaries. After adding user
// dictionaries A and then B, A is number 0 and B number 1, but B stands before A in the search
// list.
std::vector<std::unique_ptr<EJUserDict>> fEJUserDict;  // by user-dictionary number

// The write lock held through LockUserDict; the handle keeps its dictionary open.
struct UserDictLockHolder {
    Dictionary_EX dictionary;
    // Null when the dictionary's locking interface is not a ud35::ud_t; then no lock is taken or
    // released.
    ud35::ud_t* lock;
};
std::unique_ptr<UserDictLockHolder> fEJUserDictLock;

// The browsing cursor all user dictionaries share, and the number of the one it walks.
std::optional<UDEntryGroupInterface_EX_::Iterator> fUDIterator;
// -1 matches no dictionary, since UserDict rejects negative numbers.
std::int16_t fUDIteratorOwner = -1;

// The newest dictionary goes to the front and is therefore searched first. If opening throws, the
// insertion never happens and the list stays as it was.
bool AddCompiled(const std::string& path) {
    try {
        int fd = OpenReadOnly(FFSSpec(path));
        fOpenDictionaries.insert(fOpenDictionaries.begin(), OpenCompiledDictionaryInAppropriateFormat(fd, path));
        return true;
    } catch (...) {
        return false;
    }
}

// The sign is tested before the cast, which would turn a negative number into a huge index. The
// exception leaves through the Read, Add, Mod, Del and Lock methods; GetSimpleUserWord,
// GetInitialUserWord and CountInitialUserWord catch it instead.
EJUserDict& UserDict(std::int16_t number) {
    if (number < 0 || static_cast<std::size_t>(number) >= fEJUserDict.size())
        throw std::out_of_range("no user dictionary number " + std::to_string(number));
    return *fEJUserDict[static_cast<std::size_t>(number)];
}

// The count, the two parallel vectors, the filter and the read position belong to one search and
// are cleared together; a leftover position would make GetDictEntry skip the first new results.
void ResetResults() {
    nEntryNum = 0;
    fEntries.clear();
    nDictType.clear();
    fBrowseFilter.Reset();
    currentDictEntry = 0;
}

// Changes ASCII letters only and ignores the locale: 'A' (65) becomes 'a' (97).
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The lengths are compared first because std::equal reads as many characters from word as the
// headword has.
bool SameWord(const std::string& headword, const char* word, std::size_t length) {
    return headword.size() == length &&
           std::equal(headword.begin(), headword.end(), word, [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace

// Loads exactly as AddTechDict does; what sets technical dictionaries apart later is the ID range
// tested in RemoveAllTechDict.
bool VadoreDictIF::AddSysDict(const std::string& path) { return AddCompiled(path); }

bool VadoreDictIF::AddTechDict(const std::string& path) { return AddCompiled(path); }

bool VadoreDictIF::GetDictFileName(std::int16_t index, std::string* name) {
    // With a valid index the answer is true and the name comes back empty, so the result only
    // tells that a dictionary stands at that index.
    if (index < 0 || static_cast<std::size_t>(index) >= fOpenDictionaries.size()) return false;
    // No file names are kept.
    if (name) name->clear();
    return true;
}

bool VadoreDictIF::RemoveAllTechDict() {
    try {
        // Both ends of the ID range count as technical. The remaining dictionaries keep their
        // relative order and with it their search priority.
        std::erase_if(fOpenDictionaries, [](const Dictionary_EX& dictionary) {
            std::uint16_t id = dictionary.GetID();
            return id >= kMinTechnicalDictionaryID && id <= kMaxTechnicalDictionaryID;
        });
        return true;
    } catch (...) {
        return false;
    }
}

void VadoreDictIF::RemoveAllDict() {
    // The lock goes first, while its dictionary is still open; the editors and the list are
    // cleared last, after everything that refers to them.
    UnlockUserDict();
    ResetResults();
    // The cursor would outlive the entry groups it walks.
    fUDIterator.reset();
    fUDIteratorOwner = -1;
    fEJUserDict.clear();
    fOpenDictionaries.clear();
}

// Collects entries whose headwords begin with word, dictionary by dictionary, until maximum are
// held. With a maximum of 5 and dictionaries offering 3 and 4 shown entries, it keeps 3 from the
// first and 2 from the second. Null or empty input gives 0 and still discards the previous
// results.
std::int32_t VadoreDictIF::SearchEntryListSet(const char* word, std::int32_t maximum) {
    try {
        ResetResults();
        if (!word || !*word) return 0;
        for (std::size_t index = 0; index < fOpenDictionaries.size(); ++index) {
            for (auto it = fOpenDictionaries[index].LookupPrefix(word); !it.IsAtEnd(); ++it) {
                // Leaves only the walk through this dictionary. The outer loop goes on, but each
                // later dictionary stops here at its first entry.
                if (nEntryNum >= maximum) break;
                CanBeNull<Entry_EX> shown = fBrowseFilter.FilterEntryIfNecessary(*it);
                // Entries the filter holds back do not count towards the maximum.
                if (shown.IsNull()) continue;
                ++nEntryNum;
                fEntries.push_back(*shown);
                nDictType.push_back(static_cast<std::int16_t>(index));
            }
        }
        currentDictEntry = 0;
        return nEntryNum;
    } catch (...) {
        // What was collected before the failure stays available.
        currentDictEntry = 0;
        return -1;
    }
}

// Hands out the current headword and moves on, so repeated calls walk the results until false. A
// headword too long for the buffer is cut to size - 1 bytes: with size 4, "house" arrives as
// "hou". The position advances then too, so the full word is not offered again.
bool VadoreDictIF::GetDictEntry(char* buffer, std::size_t size) {
    if (nEntryNum <= 0 || currentDictEntry >= fEntries.size() || !buffer || size == 0) return false;
    std::string headword = EntryHeadword(fEntries[currentDictEntry]);
    std::size_t length = std::min(headword.size(), size - 1);
    std::memcpy(buffer, headword.data(), length);
    buffer[length] = '\0';
    ++currentDictEntry;
    return true;
}

std::int32_t VadoreDictIF::GetDetail(std::int32_t, std::string*) { return -1; }

// Appends every entry whose whole headword equals word, ignoring ASCII case, and keeps what result
// already held. True means that the search ran, not that something was found; the caller has to
// look at result for that. It also empties the list GetDictEntry reads from.
bool VadoreDictIF::SearchMatch(const char* word, std::string* result) {
    try {
        ResetResults();
        if (!word || !*word) return false;
        std::size_t length = std::strlen(word);
        for (const Dictionary_EX& dictionary : fOpenDictionaries) {
            for (auto it = dictionary.LookupPrefix(word); !it.IsAtEnd(); ++it) {
                CanBeNull<Entry_EX> shown = fBrowseFilter.FilterEntryIfNecessary(*it);
                if (shown.IsNull()) continue;
                std::string headword = EntryHeadword(*shown);
                // The lookup goes by prefix, so "cat" may also bring "cattle"; only headwords of
                // the same length and letters pass.
                if (!SameWord(headword, word, length)) continue;
                // Carriage returns separate the parts, and two of them close each entry.
                Dictionary_EJ_ToPaperFormatter formatter(Dictionary_EJ_ToPaperFormatter::kDefaultLabels);
                *result += "\x81\x9A\r" + headword + "\r" + formatter.GetFormattedPaperForm(*shown) + "\r\r";
            }
            // The filter starts afresh for each dictionary here, whereas SearchEntryListSet
            // carries its state through all of them.
            fBrowseFilter.Reset();
        }
        return true;
    } catch (...) {
        // Text appended before the failure stays in result.
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// User dictionaries

std::int16_t VadoreDictIF::MakeNewUserDict(const std::string& path, std::uint32_t, std::uint32_t) {
    try {
        std::fclose(FCreate(FFSSpec(path), "w"));
        return 0;
    } catch (...) {
        return -1;
    }
}

// Opens the file and registers it twice: as a handle for searching and as an editor for the
// numbered methods. The return value is a status, not the dictionary's number: -1 for failure, 1
// when readOnly was asked for, otherwise 0, even if the file could only be opened for reading.
std::int16_t VadoreDictIF::AddUserDict(const std::string& path, bool readOnly) {
    std::FILE* file = nullptr;
    bool writable = false;
    if (!readOnly) {
        struct stat info;
        // Runs only when the file cannot be found, because creation opens with "w" and would empty
        // an existing one. Its result can be ignored, as the fopen calls below show whether there
        // is a file.
        if (::stat(path.c_str(), &info) != 0) MakeNewUserDict(path, 0x20202020, 0x20202020);
        file = std::fopen(path.c_str(), "r+");
        writable = file != nullptr;
    }
    // Reached for a read-only request and also when "r+" failed; in both cases writable stays
    // false, which turns the learning interface off.
    if (!file) file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    try {
        // The optional lets construction sit in its own try block while the object outlives that
        // block.
        std::optional<Dictionary_EJ_35UserDict> dictionary;
        try {
            dictionary.emplace(file, writable);
        } catch (...) {
            // Until the dictionary stands, the file is ours to close.
            std::fclose(file);
            throw;
        }
        dictionary->SetUseDictionaryLearningInterface(writable);
        // Built before either list changes, so a failure here leaves both as they were.
        auto editor = std::make_unique<EJUserDict>(*dictionary);
        fOpenDictionaries.insert(fOpenDictionaries.begin(), *dictionary);
        fEJUserDict.push_back(std::move(editor));
        return readOnly ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

namespace {

// Facade word kinds and the entry groups' classes.
constexpr int kKindToClass[8] = {0,
                                 UDEntryGroupInfo_EX::kNoun,
                                 UDEntryGroupInfo_EX::kVerb,
                                 UDEntryGroupInfo_EX::kAdjective,
                                 UDEntryGroupInfo_EX::kAdverb,
                                 UDEntryGroupInfo_EX::kPreposition,
                                 UDEntryGroupInfo_EX::kConjunction,
                                 UDEntryGroupInfo_EX::kPhrase};

// Kinds outside 1 to 7 give -1 instead of the table's filler at index 0.
int ClassOfKind(int kind) { return kind >= 1 && kind <= 7 ? kKindToClass[kind] : -1; }

// The reverse of ClassOfKind. The search starts at 1 so the filler cannot match, and 0 means that
// the class has no facade kind.
std::int16_t KindOfClass(int grossPOS) {
    for (std::int16_t kind = 1; kind <= 7; ++kind)
        if (kKindToClass[kind] == grossPOS) return kind;
    return 0;
}

// Verb kinds of the records and the groups' transitivity.
int TransitivityOfKind(std::int32_t kind) { return kind == 0 ? 2 : kind == 1 ? 0 : kind == 2 ? 1 : 0; }

// Cuts the text to fit and always terminates it. The test for size 0 matters because size - 1
// would wrap to the largest value and the copy would run past the buffer.
void CopyOut(const std::string& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Null becomes an empty string, since building a std::string from a null pointer is undefined.
std::string Text(const char* text) { return text ? text : ""; }

// Expects a capital letter or '*'. For 'C', "cat" matches through 67 + 32 = 99 and "Cat" matches
// directly; a lower-case initial matches no headword that starts with a letter. '*' takes
// headwords starting with anything but an ASCII letter, the empty headword included.
bool MatchesInitial(const std::string& headword, char initial) {
    unsigned char first = headword.empty() ? 0 : static_cast<unsigned char>(headword[0]);
    bool lower = first >= 'a' && first <= 'z';
    if (initial == '*') return !lower && !(first >= 'A' && first <= 'Z');
    return lower ? first == static_cast<unsigned char>(initial + 32) : first == static_cast<unsigned char>(initial);
}

// Writes the word; the kind and translation only for a group of a known class.
bool CopyOutWord(const UDEntryGroupInfo_EX& group, char* word, std::size_t wordSize, std::int16_t* kind,
                 char* translation, std::size_t translationSize) {
    CopyOut(group.Key(), word, wordSize);
    // When the class is unknown the caller gets false although the headword has already been
    // written; kind and translation keep their old contents.
    std::int16_t k = KindOfClass(group.kind);
    if (k == 0) return false;
    if (kind) *kind = k;
    CopyOut(group.translation, translation, translationSize);
    return true;
}

UDEntryGroupInfo_EX NewGroup(int grossPOS) {
    UDEntryGroupInfo_EX group;
    group.kind = grossPOS;
    return group;
}

// With create set, the answer is whatever CreateEntry returns; otherwise it is 1 or 0 for success.
// An update names no position, so the editor's own cursor must already be on the group, which
// Modify sees to.
std::int16_t Store(std::int16_t number, UDEntryGroupInfo_EX group, bool create) {
    EJUserDict& dictionary = UserDict(number);
    if (create) return dictionary.CreateEntry(group);
    return dictionary.UpdateEntry(group) ? 1 : 0;
}

}  // namespace

std::uint32_t VadoreDictIF::CountUserDictEntry(std::int16_t number) {
    return static_cast<std::uint32_t>(UserDict(number).EntryGroups().GetCount());
}

bool VadoreDictIF::GetSimpleUserWord(std::int16_t number, std::uint32_t position, char* word, std::size_t wordSize,
                                     std::int16_t* kind, char* translation, std::size_t translationSize) {
    try {
        return CopyOutWord(UserDict(number).GroupAt(position), word, wordSize, kind, translation, translationSize);
    } catch (...) {
        return false;
    }
}

namespace {

// A '*' has no common prefix to look up, so its walk begins at the first group. UserDict is called
// first, so an unknown number leaves the shared cursor and its owner unchanged.
void PositionAtInitial(std::int16_t number, char initial) {
    UDEntryGroupInterface_EX_& groups = UserDict(number).EntryGroups();
    fUDIterator = initial == '*' ? groups.GetIterator_start() : groups.LookupPrefix(std::string(1, initial));
    fUDIteratorOwner = number;
}

}  // namespace

// The first call passes start as true, later ones pass false with the same number and initial
// until the answer is false. CountInitialUserWord, GetLocationWithData or a restart for another
// dictionary moves the shared cursor and breaks such a sequence.
bool VadoreDictIF::GetInitialUserWord(std::int16_t number, bool start, char initial, char* word, std::size_t wordSize,
                                      std::int16_t* kind, char* translation, std::size_t translationSize) {
    try {
        if (start) PositionAtInitial(number, initial);
        // Continuing needs a cursor placed on this same dictionary.
        if (!fUDIterator || fUDIteratorOwner != number || fUDIterator->IsAtEnd()) return false;
        // The group is copied out before the cursor moves on. The cursor advances even if the
        // group is then rejected, so a further call continues behind it.
        UDEntryGroupInfo_EX group = **fUDIterator;
        ++*fUDIterator;
        if (!MatchesInitial(group.Key(), initial)) return false;
        return CopyOutWord(group, word, wordSize, kind, translation, translationSize);
    } catch (...) {
        return false;
    }
}

// Counts by walking the shared cursor, which is left on the first group that does not match or at
// the end. On an exception it returns the count reached so far, which is 0 for an unknown number.
std::int32_t VadoreDictIF::CountInitialUserWord(std::int16_t number, char initial) {
    std::int32_t count = 0;
    try {
        PositionAtInitial(number, initial);
        for (; !fUDIterator->IsAtEnd(); ++*fUDIterator) {
            // Stops at the first mismatch instead of skipping it, so only an unbroken run of
            // matching headwords is counted.
            if (!MatchesInitial((**fUDIterator).Key(), initial)) break;
            ++count;
        }
    } catch (...) {
    }
    return count;
}

// Finds the first group under the prefix word with the given kind and translation. The headword
// need not equal word: "cattle" can answer for "cat" if the other two agree. The shared cursor
// stays on the group found, and without a match the answer is 0.
std::int32_t VadoreDictIF::GetLocationWithData(std::int16_t number, const char* word, std::int16_t kind,
                                               const char* translation) {
    UDEntryGroupInterface_EX_& groups = UserDict(number).EntryGroups();
    fUDIterator = groups.LookupPrefix(Text(word));
    fUDIteratorOwner = number;
    // A kind outside 1 to 7 gives -1 here, and the walk then finds nothing.
    int wanted = ClassOfKind(kind);
    std::string text = Text(translation);
    for (; !fUDIterator->IsAtEnd(); ++*fUDIterator) {
        UDEntryGroupInfo_EX group = **fUDIterator;
        if (wanted >= 0 && group.kind == wanted && group.translation == text)
            return static_cast<std::int32_t>(groups.GetIndexOf(*fUDIterator));
    }
    return 0;
}

// Like the other Read methods, it does not check the group's class, and it reports failure by
// exception; the returned 1 carries no further information. The record must not be null.
std::int32_t VadoreDictIF::ReadUserNoun(std::int16_t number, std::uint32_t position, VadoreUserNoun* record) {
    UDEntryGroupInfo_EX group = UserDict(number).GroupAt(position);
    record->SetEnglish(group.Key().c_str());
    record->SetPlural(group.forms[1].c_str());
    record->SetJapanese(group.translation.c_str());
    return 1;
}

std::int32_t VadoreDictIF::ReadUserVerb(std::int16_t number, std::uint32_t position, VadoreUserVerb* record) {
    UDEntryGroupInfo_EX group = UserDict(number).GroupAt(position);
    record->SetEnglish(group.Key().c_str());
    record->SetJapanese(group.translation.c_str());
    // A value outside 0 to 2 would index past the table, so the record then keeps the verb kind it
    // had.
    if (group.transitivity >= 0 && group.transitivity <= 2) {
        static constexpr std::int32_t kKindOfTransitivity[3] = {VadoreUserVerb::kTransitiveVerb,
                                                                 VadoreUserVerb::kIntransitiveVerb,
                                                                 VadoreUserVerb::kPlainVerb};
        record->SetVerbKind(kKindOfTransitivity[group.transitivity]);
    }
    record->SetPostposition(group.postposition.c_str());
    record->SetJPOSAnswer(group.jposAnswer.c_str());
    // The places in forms must agree with AddUserVerb: 1 past, 2 past participle, 3 third person,
    // 4 gerund.
    record->SetPast(group.forms[1].c_str());
    record->SetPastParticiple(group.forms[2].c_str());
    record->SetThirdPerson(group.forms[3].c_str());
    record->SetGerund(group.forms[4].c_str());
    return 1;
}

std::int32_t VadoreDictIF::ReadUserAdj(std::int16_t number, std::uint32_t position, VadoreUserAdj* record) {
    UDEntryGroupInfo_EX group = UserDict(number).GroupAt(position);
    record->SetEnglish(group.Key().c_str());
    record->SetJapanese(group.translation.c_str());
    record->SetJPOSAnswer(group.jposAnswer.c_str());
    return 1;
}

std::int32_t VadoreDictIF::ReadUserAdv(std::int16_t number, std::uint32_t position, VadoreUserAdv* record) {
    UDEntryGroupInfo_EX group = UserDict(number).GroupAt(position);
    record->SetEnglish(group.Key().c_str());
    record->SetJapanese(group.translation.c_str());
    return 1;
}

std::int32_t VadoreDictIF::ReadUserPrepos(std::int16_t number, std::uint32_t position, VadoreUserPrepos* record) {
    UDEntryGroupInfo_EX group = UserDict(number).GroupAt(position);
    record->SetEnglish(group.Key().c_str());
    record->SetJapanese(group.translation.c_str());
    // Any non-zero prepUse reads as YouhouFukushi; AddUserPrepos writes 1 for that usage and 0 for
    // every other.
    record->SetUsage(group.prepUse != 0 ? YouhouFukushi : YouhouKeiyoushi);
    return 1;
}

// Conjunctions travel in the adverb record, which is not told the class, so the caller must
// remember which Add or Mod method to use when writing it back.
std::int32_t VadoreDictIF::ReadUserConj(std::int16_t number, std::uint32_t position, VadoreUserAdv* record) {
    return ReadUserAdv(number, position, record);
}

std::int32_t VadoreDictIF::ReadUserPPhrase(std::int16_t number, std::uint32_t position, VadoreUserAdj* record) {
    return ReadUserAdj(number, position, record);
}

std::int16_t VadoreDictIF::AddUserNoun(std::int16_t number, VadoreUserNoun* record, bool create) {
    UDEntryGroupInfo_EX group = NewGroup(UDEntryGroupInfo_EX::kNoun);
    group.forms[0] = Text(record->GetEnglish());
    group.forms[1] = Text(record->GetPlural());
    group.translation = Text(record->GetJapanese());
    return Store(number, group, create);
}

std::int16_t VadoreDictIF::AddUserVerb(std::int16_t number, VadoreUserVerb* record, bool create) {
    UDEntryGroupInfo_EX group = NewGroup(UDEntryGroupInfo_EX::kVerb);
    group.forms[0] = Text(record->GetEnglish());
    group.forms[1] = Text(record->GetPast());
    group.forms[2] = Text(record->GetPastParticiple());
    group.forms[3] = Text(record->GetThirdPerson());
    group.forms[4] = Text(record->GetGerund());
    group.postposition = Text(record->GetPostposition());
    group.translation = Text(record->GetJapanese());
    group.jposAnswer = Text(record->GetJPOSAnswer());
    // Kinds 0, 1 and 2 are stored as transitivity 2, 0 and 1; any other kind is stored as 0.
    group.transitivity = TransitivityOfKind(record->GetVerbKind());
    return Store(number, group, create);
}

namespace {

// Adjectives and phrases fill the same fields and differ only in the class passed in, as adverbs
// and conjunctions do in AdverbGroup.
UDEntryGroupInfo_EX AdjectiveGroup(int grossPOS, VadoreUserAdj* record) {
    UDEntryGroupInfo_EX group = NewGroup(grossPOS);
    group.forms[0] = Text(record->GetEnglish());
    group.translation = Text(record->GetJapanese());
    group.jposAnswer = Text(record->GetJPOSAnswer());
    return group;
}

UDEntryGroupInfo_EX AdverbGroup(int grossPOS, VadoreUserAdv* record) {
    UDEntryGroupInfo_EX group = NewGroup(grossPOS);
    group.forms[0] = Text(record->GetEnglish());
    group.translation = Text(record->GetJapanese());
    return group;
}

}  // namespace

std::int16_t VadoreDictIF::AddUserAdj(std::int16_t number, VadoreUserAdj* record, bool create) {
    return Store(number, AdjectiveGroup(UDEntryGroupInfo_EX::kAdjective, record), create);
}

std::int16_t VadoreDictIF::AddUserPPhrase(std::int16_t number, VadoreUserAdj* record, bool create) {
    return Store(number, AdjectiveGroup(UDEntryGroupInfo_EX::kPhrase, record), create);
}

std::int16_t VadoreDictIF::AddUserAdv(std::int16_t number, VadoreUserAdv* record, bool create) {
    return Store(number, AdverbGroup(UDEntryGroupInfo_EX::kAdverb, record), create);
}

std::int16_t VadoreDictIF::AddUserConj(std::int16_t number, VadoreUserAdv* record, bool create) {
    return Store(number, AdverbGroup(UDEntryGroupInfo_EX::kConjunction, record), create);
}

std::int16_t VadoreDictIF::AddUserPrepos(std::int16_t number, VadoreUserPrepos* record, bool create) {
    UDEntryGroupInfo_EX group = NewGroup(UDEntryGroupInfo_EX::kPreposition);
    group.forms[0] = Text(record->GetEnglish());
    group.translation = Text(record->GetJapanese());
    // Text turns the usage into a std::string, so the comparison goes by content and not by
    // pointer, and a null usage is compared as an empty string.
    group.prepUse = Text(record->GetUsage()) == YouhouFukushi ? 1 : 0;
    return Store(number, group, create);
}

namespace {

// Moves the dictionary's cursor to the position, then replaces the group there through the
// facade's own Add operation, which a derived facade may have replaced.
template <class Record>
std::int16_t Modify(VadoreDictIF& facade, std::int16_t (VadoreDictIF::*add)(std::int16_t, Record*, bool),
                    std::int16_t number, std::uint32_t position, Record* record) {
    // For example, ModUserNoun(0, 5, record) puts the cursor of dictionary 0 on position 5 and
    // then calls AddUserNoun(0, record, false), which ends in UpdateEntry. If the position cannot
    // be reached, nothing is written and the answer is 0. This cursor belongs to the editor and is
    // separate from fUDIterator.
    return UserDict(number).GetIterator(position) ? (facade.*add)(number, record, false) : 0;
}

}  // namespace

// The group takes the class of the method called, whatever class it had before; this holds for all
// the Mod methods.
std::int16_t VadoreDictIF::ModUserNoun(std::int16_t number, std::uint32_t position, VadoreUserNoun* record) {
    return Modify(*this, &VadoreDictIF::AddUserNoun, number, position, record);
}
std::int16_t VadoreDictIF::ModUserVerb(std::int16_t number, std::uint32_t position, VadoreUserVerb* record) {
    return Modify(*this, &VadoreDictIF::AddUserVerb, number, position, record);
}
std::int16_t VadoreDictIF::ModUserAdj(std::int16_t number, std::uint32_t position, VadoreUserAdj* record) {
    return Modify(*this, &VadoreDictIF::AddUserAdj, number, position, record);
}
std::int16_t VadoreDictIF::ModUserAdv(std::int16_t number, std::uint32_t position, VadoreUserAdv* record) {
    return Modify(*this, &VadoreDictIF::AddUserAdv, number, position, record);
}
std::int16_t VadoreDictIF::ModUserPrepos(std::int16_t number, std::uint32_t position, VadoreUserPrepos* record) {
    return Modify(*this, &VadoreDictIF::AddUserPrepos, number, position, record);
}
std::int16_t VadoreDictIF::ModUserConj(std::int16_t number, std::uint32_t position, VadoreUserAdv* record) {
    return Modify(*this, &VadoreDictIF::AddUserConj, number, position, record);
}
std::int16_t VadoreDictIF::ModUserPPhrase(std::int16_t number, std::uint32_t position, VadoreUserAdj* record) {
    return Modify(*this, &VadoreDictIF::AddUserPPhrase, number, position, record);
}

bool VadoreDictIF::DelUserItem(std::int16_t number, std::uint32_t position) {
    EJUserDict& dictionary = UserDict(number);
    // The order matters: EraseEntry takes no position, so it may only run once the cursor has been
    // placed.
    return dictionary.GetIterator(position) && dictionary.EraseEntry();
}

void VadoreDictIF::UnlockUserDict() {
    if (!fEJUserDictLock) return;
    // Moving the holder out first leaves fEJUserDictLock empty, so an exception during release
    // cannot lead to a second release. The local holder keeps the dictionary open until the
    // release is done.
    std::unique_ptr<UserDictLockHolder> holder = std::move(fEJUserDictLock);
    if (holder->lock) holder->lock->ReleaseWriteLock();
}

void VadoreDictIF::LockUserDict(std::int16_t number) {
    // At most one user dictionary is locked at a time. The earlier lock is given up before the
    // number is checked, so a call with an unknown number throws and leaves none held.
    UnlockUserDict();
    const Dictionary_EX& dictionary = UserDict(number).GetDictionary();
    auto holder = std::make_unique<UserDictLockHolder>(
        UserDictLockHolder{dictionary, dynamic_cast<ud35::ud_t*>(dictionary.GetLockingInterface())});
    // The lock is taken before the holder is stored. If taking it throws, fEJUserDictLock stays
    // empty and UnlockUserDict will not release a lock that was never obtained.
    if (holder->lock) holder->lock->TakeWriteLock();
    fEJUserDictLock = std::move(holder);
}
