// What look-up shows of a dictionary entry. System dictionaries hold fine parts of speech that
// exist for the parser's sake (internal categories, hidden senses, long phrases under every
// class); a person browsing sees only those a printed dictionary would list. Technical and user
// dictionaries are the user's own choice and pass unchanged.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/tokens/StringUtils.h"

#include <cstdint>
#include <set>
#include <string>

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

// The part-of-speech names look-up may show.
extern const wchar_t* const kViewablePOSs[];
extern const StringSetWithNiceInitializer kViewablePOSSet;

// One more than the number of blanks: two blanks in a row count as two separators.
int CountWords(const std::string& text);
