// Small dictionaries for the dictionary-model tests: helpers to fill an in-memory dictionary,
// and a read-only dictionary built on it that refuses every change the way the file-based
// dictionaries do.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <dirent.h>
#include <string>
#include <vector>

// The headwords an iteration yields, in order.
inline std::vector<std::string> headwords(ForwardIterator<Entry_EX> it) {
    std::vector<std::string> texts;
    for (; !it.IsAtEnd(); ++it) texts.push_back((*it).GetSrcText());
    return texts;
}

inline std::vector<std::string> allHeadwords(const Dictionary_EX& dictionary) {
    std::vector<std::string> texts;
    for (auto it = dictionary.GetEntryIterator_start(); !it.IsAtEnd(); ++it) texts.push_back((*it).GetSrcText());
    return texts;
}

template <class T>
std::vector<T> collect(ForwardIterator<T> it) {
    std::vector<T> items;
    for (; !it.IsAtEnd(); ++it) items.push_back(*it);
    return items;
}

// An entry with one fine POS that has one paraphrase with the given cooked translation.
inline Entry_EX addWord(const Dictionary_EX& dictionary, const std::string& text, const std::string& cooked = "x") {
    Entry_EX entry = dictionary.CreateNewEntry(text);
    entry.CreateNewFinePOS().CreateNewParaphrase().SetCookedTranslation(cooked);
    return entry;
}

// Counts the look-ups that report a reason for longer ones.
class CountingCallback : public MaybeAnyLongerCallback {
public:
    MaybeAnyLongerCallback& FoundOne() override {
        ++fCalls;
        return *this;
    }
    int GetCoreSpeed() const override { return 0; }
    int fCalls = 0;
};

// The descriptors the process holds open, to tell who closed what.
inline int openDescriptors() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (::readdir(dir)) ++count;
    ::closedir(dir);
    return count;
}

class ReadOnlyDictionaryRep;

// An entry of the read-only dictionary: readable, but every change is refused.
class ReadOnlyEntryRep : public EntryRep_EX_Temporary {
public:
    ReadOnlyEntryRep(ReadOnlyDictionaryRep* dictionary, const std::string& text);

    Dictionary<Entry_EX> GetDictionary() const override;
    FinePOS_EX CreateNewFinePOS() override { Refuse(); }
    void RemoveFinePOS(FinePOS_EX) override { Refuse(); }
    void SetPValue(Cookie, std::int16_t) override { Refuse(); }

    // Filling the dictionary before it is sealed.
    FinePOS_EX Add() { return EntryRep_EX_Temporary::CreateNewFinePOS(); }

private:
    [[noreturn]] void Refuse() const { throw NotSupportedOnReadOnlyDictionary<Dictionary_EX>(GetDictionary()); }
    ReadOnlyDictionaryRep* fReadOnly;
};

class ReadOnlyDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    inline static int sDestroyed = 0;
    ~ReadOnlyDictionaryRep() override { ++sDestroyed; }

    // An entry with `finePOSes` fine parts of speech, put in before anyone sees the dictionary.
    Entry_EX Fill(const std::string& text, int finePOSes) {
        auto* rep = new ReadOnlyEntryRep(this, text);
        Entry_EX entry(rep);
        for (int i = 0; i < finePOSes; ++i) rep->Add();
        fFilled.push_back(entry);
        return entry;
    }

    bool IsModifyable() const override { return false; }
    void SetID(std::uint16_t) override { Refuse(); }
    void SetDomainIDSet(const DomainIDSet&) override { Refuse(); }
    Entry_EX CreateNewEntry(const std::string&) override { Refuse(); }
    void RemoveEntry(Entry_EX) override { Refuse(); }
    DictionaryInterface_* GetNamedInterface(const std::string&) override { return nullptr; }

private:
    [[noreturn]] void Refuse() { throw NotSupportedOnReadOnlyDictionary<Dictionary_EX>(Dictionary_EX(this)); }
    std::vector<Entry_EX> fFilled;
};

inline ReadOnlyEntryRep::ReadOnlyEntryRep(ReadOnlyDictionaryRep* dictionary, const std::string& text)
    : EntryRep_EX_Temporary(dictionary, text), fReadOnly(dictionary) {}

inline Dictionary<Entry_EX> ReadOnlyEntryRep::GetDictionary() const { return Dictionary<Entry_EX>(fReadOnly); }
