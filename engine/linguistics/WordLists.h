// The word lists a dictionary offers as named interfaces: the five sentence-boundary lists
// (words that cannot begin or end a sentence, that can do neither, that can use up a period, and
// single words written with periods), the grammatical-form words and the lower-case words.
//
// Each list comes as a look-up form, which answers from what a look-up of the word finds in the
// dictionary, and a composite form, which asks several interfaces of the list in turn; the
// sentence-boundary lists also have a string-table form built once from all entries.
#pragma once

#include "engine/linguistics/DictionaryInterfaces.h"

#include <string>
#include <vector>

// The strict order of the string tables: case is ignored, except that a word with a lower-case
// initial precedes the same word with a capital initial. Strings that differ only in the case of
// later letters are equivalent.
struct InitialCaseStringCompare {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Sorts a table in that order (equal strings together) and keeps one of each string.
void SortInitialStringTable(std::vector<std::string>& table);

// The entry tests of the lists.
bool CannotBeginSentEntry(const Entry_EX& entry);
bool CannotEndSentEntry(const Entry_EX& entry);
bool CannotBeginAndEndSentEntry(const Entry_EX& entry);
bool CanUseUpPeriodEntry(const Entry_EX& entry);
bool SingleWordsWithPeriodsEntry(const Entry_EX& entry);
// A fine POS below the intermediate categories whose name begins with ART, CONJ or PREP.
bool GrammaticalFormFinePOS(const FinePOS_EX& finePOS);
bool GrammaticalFormEntry(const Entry_EX& entry);

// Whether the word is in a sorted table, the table's first byte of each string deciding between
// a lower-case and a capitalised word.
bool IsInInitialStringTable(const std::string& word, std::vector<std::string>::const_iterator begin,
                            std::vector<std::string>::const_iterator end);

// A sentence-boundary list answered from a table sorted by InitialCaseStringCompare, without
// repeated strings.
template <class Interface>
class WordListStringTable : public Interface {
public:
    explicit WordListStringTable(const std::vector<std::string>& table) : fTable(table) {}
    bool IsInInitialStringTable(const char* word) const override {
        return ::IsInInitialStringTable(word, fTable.cbegin(), fTable.cend());
    }
    const std::vector<std::string>& GetTable() const { return fTable; }

private:
    std::vector<std::string> fTable;
};

// A sentence-boundary list answered by looking the word up in a dictionary. The representation
// owns the interface, so it is held by a plain pointer and counted only during a question.
template <class Interface, bool (*Test)(const Entry_EX&)>
class WordListLookup : public Interface {
public:
    explicit WordListLookup(DictionaryRep_<Entry_EX>* dictionary) : fDictionary(dictionary) {}
    bool IsInInitialStringTable(const char* word) const override;

private:
    DictionaryRep_<Entry_EX>* fDictionary;
};

// Asks the appended interfaces, which it does not own, in order, whether the word is there.
template <class Interface, bool (Interface::*Question)(const char*) const>
class ListComposite : public Interface {
public:
    void Append(Interface* list) { fLists.push_back(list); }

protected:
    bool AnyAnswers(const char* word) const {
        for (Interface* list : fLists)
            if ((list->*Question)(word)) return true;
        return false;
    }

private:
    std::vector<Interface*> fLists;
};

template <class Interface>
class WordListComposite : public ListComposite<Interface, &Interface::IsInInitialStringTable> {
public:
    bool IsInInitialStringTable(const char* word) const override { return this->AnyAnswers(word); }
};

// The texts of a dictionary's entries that pass the test, as a string table.
std::vector<std::string> BuildInitialStringTable(const Dictionary_EX& dictionary, bool (*test)(const Entry_EX&));

using CannotBeginSentInterface_StringTable = WordListStringTable<CannotBeginSentInterface_>;
using CannotEndSentInterface_StringTable = WordListStringTable<CannotEndSentInterface_>;
using CannotBeginAndEndSentInterface_StringTable = WordListStringTable<CannotBeginAndEndSentInterface_>;
using CanUseUpPeriodInterface_StringTable = WordListStringTable<CanUseUpPeriodInterface_>;
using SingleWordsWithPeriodsInterface_StringTable = WordListStringTable<SingleWordsWithPeriodsInterface_>;

using CannotBeginSentInterface_Lookup = WordListLookup<CannotBeginSentInterface_, CannotBeginSentEntry>;
using CannotEndSentInterface_Lookup = WordListLookup<CannotEndSentInterface_, CannotEndSentEntry>;
using CannotBeginAndEndSentInterface_Lookup =
    WordListLookup<CannotBeginAndEndSentInterface_, CannotBeginAndEndSentEntry>;
using CanUseUpPeriodInterface_Lookup = WordListLookup<CanUseUpPeriodInterface_, CanUseUpPeriodEntry>;
using SingleWordsWithPeriodsInterface_Lookup =
    WordListLookup<SingleWordsWithPeriodsInterface_, SingleWordsWithPeriodsEntry>;

using CannotBeginSentInterface_Composite = WordListComposite<CannotBeginSentInterface_>;
using CannotEndSentInterface_Composite = WordListComposite<CannotEndSentInterface_>;
using CannotBeginAndEndSentInterface_Composite = WordListComposite<CannotBeginAndEndSentInterface_>;
using CanUseUpPeriodInterface_Composite = WordListComposite<CanUseUpPeriodInterface_>;
using SingleWordsWithPeriodsInterface_Composite = WordListComposite<SingleWordsWithPeriodsInterface_>;

// The string-table forms built from all entries of a dictionary; the caller owns the result.
// A dictionary that cannot walk its entries (a composite) throws its refusal.
CannotBeginSentInterface_StringTable* mkCannotBeginSentInterface(const Dictionary_EX& dictionary);
CannotEndSentInterface_StringTable* mkCannotEndSentInterface(const Dictionary_EX& dictionary);
CannotBeginAndEndSentInterface_StringTable* mkCannotBeginAndEndSentInterface(const Dictionary_EX& dictionary);
CanUseUpPeriodInterface_StringTable* mkCanUseUpPeriodInterface(const Dictionary_EX& dictionary);
SingleWordsWithPeriodsInterface_StringTable* mkSingleWordsWithPeriodsInterface(const Dictionary_EX& dictionary);

// Articles, conjunctions and prepositions among the entries a look-up of the word finds.
class GrammaticalFormWordsInterface_Lookup : public GrammaticalFormWordsInterface_ {
public:
    explicit GrammaticalFormWordsInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary) : fDictionary(dictionary) {}
    bool IsWordThere(const char* word) const override;

private:
    DictionaryRep_<Entry_EX>* fDictionary;
};

// The word, lower-cased, is found as an entry written with a lower-case initial.
class LowerCaseWordsInterface_Lookup : public LowerCaseWordsInterface_ {
public:
    explicit LowerCaseWordsInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary) : fDictionary(dictionary) {}
    bool IsWordThere(const char* word) const override;

private:
    DictionaryRep_<Entry_EX>* fDictionary;
};

template <class Interface>
class WordsThereComposite : public ListComposite<Interface, &Interface::IsWordThere> {
public:
    bool IsWordThere(const char* word) const override { return this->AnyAnswers(word); }
};
using GrammaticalFormWordsInterface_Composite = WordsThereComposite<GrammaticalFormWordsInterface_>;
using LowerCaseWordsInterface_Composite = WordsThereComposite<LowerCaseWordsInterface_>;

// The grammatical-form table the dictionary compilers store: the lower-cased texts of the
// grammatical-form entries from the iterator's position on, in byte order, each once.
std::vector<std::string> BuildGramaticalFormsWordsTable(ForwardIterator<Entry_EX> entries);

// ---------------------------------------------------------------------------------------------

bool AnyEntryFound(DictionaryRep_<Entry_EX>* dictionary, const char* word, bool (*test)(const Entry_EX&),
                   bool lowerCaseInitialOnly);

template <class Interface, bool (*Test)(const Entry_EX&)>
bool WordListLookup<Interface, Test>::IsInInitialStringTable(const char* word) const {
    // A word written with a lower-case initial stands only for entries written so; a capitalised
    // one (at the start of a sentence, say) for whatever the look-up finds.
    return AnyEntryFound(fDictionary, word, Test, word[0] >= 'a' && word[0] <= 'z');
}
