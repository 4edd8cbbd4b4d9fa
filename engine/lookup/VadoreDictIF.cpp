#include "engine/lookup/VadoreDictIF.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/lookup/BrowseFilter.h"
#include "engine/lookup/Dictionary_EJ_ToPaperFormatter.h"
#include "engine/lookup/EntryHeadword.h"
#include "engine/linguistics/DictionaryIDs.h"
#include "engine/tokens/FileUtils.h"
#include "engine/tokens/ModuleInit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

BlockAllocation_ModuleInit sBlockAllocationInit;
Shared_ModuleInit sSharedInit;

// The state every facade shares.
std::vector<Dictionary_EX> fOpenDictionaries;  // the last added first
BrowseFilter fBrowseFilter;
std::vector<Entry_EX> fEntries;
std::vector<std::int16_t> nDictType;  // per entry, its dictionary's index in fOpenDictionaries
std::int32_t nEntryNum = 0;
std::size_t currentDictEntry = 0;

bool AddCompiled(const std::string& path) {
    try {
        int fd = OpenReadOnly(FFSSpec(path));
        fOpenDictionaries.insert(fOpenDictionaries.begin(), OpenCompiledDictionaryInAppropriateFormat(fd));
        return true;
    } catch (...) {
        return false;
    }
}

void ResetResults() {
    nEntryNum = 0;
    fEntries.clear();
    nDictType.clear();
    fBrowseFilter.Reset();
    currentDictEntry = 0;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameWord(const std::string& headword, const char* word, std::size_t length) {
    return headword.size() == length &&
           std::equal(headword.begin(), headword.end(), word, [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace

bool VadoreDictIF::AddSysDict(const std::string& path) { return AddCompiled(path); }

bool VadoreDictIF::AddTechDict(const std::string& path) { return AddCompiled(path); }

bool VadoreDictIF::GetDictFileName(std::int16_t index, std::string* name) {
    if (index < 0 || static_cast<std::size_t>(index) >= fOpenDictionaries.size()) return false;
    // No file names are kept.
    if (name) name->clear();
    return true;
}

bool VadoreDictIF::RemoveAllTechDict() {
    try {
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
    ResetResults();
    fOpenDictionaries.clear();
}

std::int32_t VadoreDictIF::SearchEntryListSet(const char* word, std::int32_t maximum) {
    try {
        ResetResults();
        if (!word || !*word) return 0;
        for (std::size_t index = 0; index < fOpenDictionaries.size(); ++index) {
            for (auto it = fOpenDictionaries[index].LookupPrefix(word); !it.IsAtEnd(); ++it) {
                if (nEntryNum >= maximum) break;
                CanBeNull<Entry_EX> shown = fBrowseFilter.FilterEntryIfNecessary(*it);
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
                if (!SameWord(headword, word, length)) continue;
                Dictionary_EJ_ToPaperFormatter formatter(Dictionary_EJ_ToPaperFormatter::kDefaultLabels);
                *result += "\x81\x9A\r" + headword + "\r" + formatter.GetFormattedPaperForm(*shown) + "\r\r";
            }
            fBrowseFilter.Reset();
        }
        return true;
    } catch (...) {
        return false;
    }
}
