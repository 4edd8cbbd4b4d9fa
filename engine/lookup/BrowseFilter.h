// What look-up shows of a dictionary entry. System dictionaries hold fine parts of speech that
// exist for the parser's sake (internal categories, hidden senses, long phrases under every
// class); a person browsing sees only those a printed dictionary would list. Technical and user
// dictionaries are the user's own choice and pass unchanged.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class BrowseFilter {
public:
    BrowseFilter();
    ~BrowseFilter();
    BrowseFilter(const BrowseFilter&) = delete;
    BrowseFilter& operator=(const BrowseFilter&) = delete;

    // Empty when nothing of the entry may be shown; else the entry itself, or a copy without
    // the senses that may not be shown. A copy lives in the filter until the next Reset.
    CanBeNull<Entry_EX> FilterEntryIfNecessary(const Entry_EX& entry);
    // Drops every copy handed out so far.
    void Reset();

    // The scratch dictionary the copies are made in.
    const Dictionary_EX& ScratchDictionary() const { return fScratch; }

private:
    void CopyConjugatedForms(const FinePOS_EX& base, const FinePOS_EX& target);

    Dictionary_EX fScratch;
};

// A constant set of names over a table sorted without repeats: searched in place, so nothing is
// built when the program starts.
class SortedNameSet {
public:
    constexpr SortedNameSet(const wchar_t* const* names, std::size_t count) : fNames(names), fCount(count) {}
    std::size_t size() const { return fCount; }
    std::size_t count(std::wstring_view name) const {
        const wchar_t* const* end = fNames + fCount;
        const wchar_t* const* at =
            std::lower_bound(fNames, end, name, [](const wchar_t* a, std::wstring_view b) { return a < b; });
        return at != end && name == *at ? 1 : 0;
    }

private:
    const wchar_t* const* fNames;
    std::size_t fCount;
};

// The part-of-speech names look-up may show, ended by a null pointer.
extern const wchar_t* const kViewablePOSs[];
extern const SortedNameSet kViewablePOSSet;

// One more than the number of blanks: two blanks in a row count as two separators.
int CountWords(const std::string& text);
