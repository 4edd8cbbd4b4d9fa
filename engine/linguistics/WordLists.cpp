/*
 * Decides which dictionary entries belong to each word list and answers whether a word is in one.
 * A list is either built once as a sorted table, by running a test over all entries, or answered
 * on demand by applying a test to the entries a look-up finds. The table search relies on the same
 * ordering that sorted the table. Both ways treat case unevenly: a capitalised word may match a
 * lower-case entry, but a lower-case word does not match a capitalised one.
 */
#include "engine/linguistics/WordLists.h"

#include "engine/tokens/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace {

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

std::string lowered(std::string text) {
    ToLower(&text);
    return text;
}

bool anyFinePOS(const Entry_EX& entry, bool (FinePOS_EX::*flag)() const) {
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (((*it).*flag)()) return true;
    return false;
}

}  // namespace

void SortInitialStringTable(std::vector<std::string>& table) {
    InitialCaseStringCompare order;
    std::sort(table.begin(), table.end(), [&](const std::string& a, const std::string& b) {
        // The order treats "US" and "Us" as equivalent, so a byte comparison breaks the tie.
        // Without it, equal strings could end up apart, and std::unique, which drops only
        // neighbouring repeats, would miss some.
        if (order(a, b)) return true;
        if (order(b, a)) return false;
        return a < b;
    });
    table.erase(std::unique(table.begin(), table.end()), table.end());
}

namespace {

template <class Table>
Table* makeTable(const Dictionary_EX& dictionary, bool (*test)(const Entry_EX&)) {
    return new Table(BuildInitialStringTable(dictionary, test));
}

}  // namespace

bool InitialCaseStringCompare::operator()(const std::string& a, const std::string& b) const {
    std::string lowerA = lowered(a), lowerB = lowered(b);
    if (lowerA != lowerB) return lowerA < lowerB;
    // Reached only when the words match apart from case: "the" precedes "The", while "The" and
    // "THE" are equivalent because their first bytes agree.
    return !a.empty() && a[0] != b[0] && isLowerLetter(a[0]);
}

bool CannotBeginSentEntry(const Entry_EX& entry) { return anyFinePOS(entry, &FinePOS_EX::GetCannotBeginSentenceFlag); }
bool CannotEndSentEntry(const Entry_EX& entry) { return anyFinePOS(entry, &FinePOS_EX::GetCannotEndSentenceFlag); }
bool CannotBeginAndEndSentEntry(const Entry_EX& entry) {
    return anyFinePOS(entry, &FinePOS_EX::GetCannotBeginAndEndSentenceFlag);
}

bool CanUseUpPeriodEntry(const Entry_EX& entry) {
    std::string text = entry.GetSrcText();
    std::size_t period = text.find('.');
    if (period == std::string::npos) return false;
    std::size_t blank = text.find(' ');
    // The period must come before the first blank: "St. Louis" passes, with 2 before 3, but "Louis
    // St." fails, with 8 after 5.
    return blank == std::string::npos || period < blank;
}

bool SingleWordsWithPeriodsEntry(const Entry_EX& entry) {
    std::string text = entry.GetSrcText();
    if (text.find('.') == std::string::npos) return false;
    // Leading blanks are skipped, but a later blank, even a trailing one, rejects the text: "e.g."
    // passes and "U.S. Army" does not.
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos || text.find(' ', start) == std::string::npos;
}

bool GrammaticalFormFinePOS(const FinePOS_EX& finePOS) {
    unsigned code = finePOS.GetFinePOS();
    if (code >= kFirstIntermediateCategory) return false;
    const char* name = POS_E_SourceName(code);
    if (!name) return false;
    // Only the beginning of the name is compared, so longer names that start with one of these
    // pass too.
    return std::strncmp(name, "ART", 3) == 0 || std::strncmp(name, "CONJ", 4) == 0 || std::strncmp(name, "PREP", 4) == 0;
}

bool GrammaticalFormEntry(const Entry_EX& entry) {
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (GrammaticalFormFinePOS(*it)) return true;
    return false;
}

bool IsInInitialStringTable(const std::string& word, std::vector<std::string>::const_iterator begin,
                            std::vector<std::string>::const_iterator end) {
    std::string key = word;
    ToLower(&key, 1);
    std::string lowerKey = key;
    if (!lowerKey.empty() && lowerKey[0] >= 'A' && lowerKey[0] <= 'Z') lowerKey[0] += 'a' - 'A';
    auto position = std::lower_bound(begin, end, key, InitialCaseStringCompare());
    if (position != end && *position == key) return true;
    // A lower-case form sorts just before its capitalised one. With only "the" in the table,
    // searching for "The" lands one past it, and the step back finds it. Searching for "the" when
    // only "The" is stored lands on "The", which differs, so the answer is no.
    return position != begin && *(position - 1) == lowerKey;
}

std::vector<std::string> BuildInitialStringTable(const Dictionary_EX& dictionary, bool (*test)(const Entry_EX&)) {
    std::vector<std::string> table;
    for (auto it = dictionary.GetEntryIterator_start(); !it.IsAtEnd(); ++it) {
        Entry_EX entry = *it;
        if (test(entry)) table.push_back(entry.GetSrcText());
    }
    // The table's binary search needs this order, since entries arrive in the dictionary's own.
    SortInitialStringTable(table);
    return table;
}

CannotBeginSentInterface_StringTable* mkCannotBeginSentInterface(const Dictionary_EX& dictionary) {
    return makeTable<CannotBeginSentInterface_StringTable>(dictionary, CannotBeginSentEntry);
}
CannotEndSentInterface_StringTable* mkCannotEndSentInterface(const Dictionary_EX& dictionary) {
    return makeTable<CannotEndSentInterface_StringTable>(dictionary, CannotEndSentEntry);
}
CannotBeginAndEndSentInterface_StringTable* mkCannotBeginAndEndSentInterface(const Dictionary_EX& dictionary) {
    return makeTable<CannotBeginAndEndSentInterface_StringTable>(dictionary, CannotBeginAndEndSentEntry);
}
CanUseUpPeriodInterface_StringTable* mkCanUseUpPeriodInterface(const Dictionary_EX& dictionary) {
    return makeTable<CanUseUpPeriodInterface_StringTable>(dictionary, CanUseUpPeriodEntry);
}
SingleWordsWithPeriodsInterface_StringTable* mkSingleWordsWithPeriodsInterface(const Dictionary_EX& dictionary) {
    return makeTable<SingleWordsWithPeriodsInterface_StringTable>(dictionary, SingleWordsWithPeriodsEntry);
}

bool AnyEntryFound(DictionaryRep_<Entry_EX>* dictionary, const char* word, bool (*test)(const Entry_EX&),
                   bool lowerCaseInitialOnly) {
    // Holds the dictionary for the length of the question, as the interfaces keep only a plain
    // pointer to it.
    Dictionary_EX held(dictionary);
    for (auto it = held.Lookup(word, nullptr); !it.IsAtEnd(); ++it) {
        Entry_EX entry = *it;
        if (!test(entry)) continue;
        if (!lowerCaseInitialOnly) return true;
        const char* text = entry.PeekSrcText();
        // When no text can be peeked at, a copy is fetched; an empty one yields a NUL, which is no
        // lower-case letter.
        if (text ? isLowerLetter(text[0]) : isLowerLetter(entry.GetSrcText()[0])) return true;
    }
    return false;
}

bool GrammaticalFormWordsInterface_Lookup::IsWordThere(const char* word) const {
    return AnyEntryFound(fDictionary, word, GrammaticalFormEntry, false);
}

bool LowerCaseWordsInterface_Lookup::IsWordThere(const char* word) const {
    Dictionary_EX held(fDictionary);
    // The look-up may also return capitalised entries, so each entry's own initial is checked.
    for (auto it = held.Lookup(lowered(word), nullptr); !it.IsAtEnd(); ++it) {
        std::string text = (*it).GetSrcText();
        if (!text.empty() && isLowerLetter(text[0])) return true;
    }
    return false;
}

std::vector<std::string> BuildGramaticalFormsWordsTable(ForwardIterator<Entry_EX> entries) {
    std::vector<std::string> table;
    for (; !entries.IsAtEnd(); ++entries) {
        Entry_EX entry = *entries;
        // Lower-casing comes before sorting, so "The" and "the" merge into one string.
        if (GrammaticalFormEntry(entry)) table.push_back(lowered(entry.GetSrcText()));
    }
    std::sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end()), table.end());
    return table;
}
