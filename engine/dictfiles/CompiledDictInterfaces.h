// The named interfaces of compiled dictionaries: facts of the file, almighty-idiom lists,
// grammatical-form words, learning, and the word lists answered by looking words up.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/LearningStatsFile.h"

#include <array>
#include <mutex>
#include <vector>

namespace dictfile {

template <class Format>
class CompiledMiscDictInfoIface : public Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_ {
public:
    explicit CompiledMiscDictInfoIface(CompiledDictionaryFile<Format>& file) : fFile(file) {}
    unsigned long GetEntryCount() const override { return fFile.EntryCount(); }
    unsigned long GetFileSize() const override { return fFile.FileSize(); }
    bool GetModifyable() const override { return false; }
    // Format 50 has no fixed p-value.
    std::int16_t GetFixedPValue() const override { return Format::kVersion == 50 ? kNoFixedPValue : fFile.fixedPValue; }
    void SetFixedPValue(std::int16_t value) override {
        if (Format::kVersion != 50) fFile.fixedPValue = value;
    }
    bool GetFixedIdiomType() const override { return fFile.fixedIdiomType; }
    void SetFixedIdiomType(bool value) override { fFile.fixedIdiomType = value; }

private:
    CompiledDictionaryFile<Format>& fFile;
};
using Dictionary_EX_50CompiledMiscDictInfoIface = CompiledMiscDictInfoIface<Format50>;
using Dictionary_EX_40CompiledMiscDictInfoIface = CompiledMiscDictInfoIface<Format40>;

template <class Format>
class CompiledAlmightyIdiomInterface : public AlmightyIdiomInterface_ {
public:
    explicit CompiledAlmightyIdiomInterface(const CompiledDictionaryFile<Format>& file) : fFile(file) {}
    // Each list is read once; a tag outside 0 to 7 answers an empty list.
    const std::vector<AlmightyIdiomEntry>* GetIdiomList(AlmightyIdiomListTag tag) const override;

private:
    const CompiledDictionaryFile<Format>& fFile;
    mutable std::recursive_mutex fLock;
    mutable std::array<bool, 8> fLoaded{};
    mutable std::array<std::vector<AlmightyIdiomEntry>, 8> fLists;
    const std::vector<AlmightyIdiomEntry> fEmpty;
};
using Dictionary50Compiled_AlmightyIdiomInterface = CompiledAlmightyIdiomInterface<Format50>;
using Dictionary40Compiled_AlmightyIdiomInterface = CompiledAlmightyIdiomInterface<Format40>;

template <class Format>
class CompiledGrammaticalFormInterface : public GrammaticalFormWordsInterface_ {
public:
    explicit CompiledGrammaticalFormInterface(const CompiledDictionaryFile<Format>& file) : fFile(file) {}
    bool IsWordThere(const char* word) const override { return fFile.IsGrammaticalFormWord(word); }

private:
    const CompiledDictionaryFile<Format>& fFile;
};
using Dictionary50Compiled_GrammaticalFormInterface = CompiledGrammaticalFormInterface<Format50>;
using Dictionary40Compiled_GrammaticalFormInterface = CompiledGrammaticalFormInterface<Format40>;

// Word lists answered from the entries a look-up of the word finds in the dictionary.
struct WordListTest {
    // Whether one entry found for the word puts it in the list.
    using Test = bool (*)(const Entry_EX& entry);
    DictionaryRep_<Entry_EX>* dictionary;
    Test test;
    bool Holds(const char* word) const;
};

template <class Interface>
class LookupWordList : public Interface {
public:
    LookupWordList(DictionaryRep_<Entry_EX>* dictionary, WordListTest::Test test) : fList{dictionary, test} {}
    bool IsInInitialStringTable(const char* word) const override { return fList.Holds(word); }

private:
    WordListTest fList;
};

// A word found with a lower-case initial.
class LowerCaseWordsInterface_Lookup : public LowerCaseWordsInterface_ {
public:
    explicit LowerCaseWordsInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
    bool IsWordThere(const char* word) const override { return fList.Holds(word); }

private:
    WordListTest fList;
};
// A fine POS of the word is marked so.
class CannotBeginSentInterface_Lookup : public LookupWordList<CannotBeginSentInterface_> {
public:
    explicit CannotBeginSentInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
};
class CannotEndSentInterface_Lookup : public LookupWordList<CannotEndSentInterface_> {
public:
    explicit CannotEndSentInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
};
class CannotBeginAndEndSentInterface_Lookup : public LookupWordList<CannotBeginAndEndSentInterface_> {
public:
    explicit CannotBeginAndEndSentInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
};
// A headword ending in a period that also ends a sentence ("etc.").
class CanUseUpPeriodInterface_Lookup : public LookupWordList<CanUseUpPeriodInterface_> {
public:
    explicit CanUseUpPeriodInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
};
// A single word with periods inside it ("e.g.", "U.S.").
class SingleWordsWithPeriodsInterface_Lookup : public LookupWordList<SingleWordsWithPeriodsInterface_> {
public:
    explicit SingleWordsWithPeriodsInterface_Lookup(DictionaryRep_<Entry_EX>* dictionary);
};

}  // namespace dictfile
