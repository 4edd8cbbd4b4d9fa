// The named interfaces of compiled dictionaries: facts of the file, almighty-idiom lists,
// grammatical-form words and learning. The other word lists are the look-up forms of the
// dictionary model.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/LearningStatsFile.h"
#include "engine/linguistics/WordLists.h"

#include <array>
#include <mutex>
#include <vector>

namespace dictfile {

// Holds only a reference, so the file must outlive this object. The setters write into the file
// itself, which changes what its IdiomType and PValue answer from then on.
template <class Format>
class CompiledMiscDictInfoIface : public Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_ {
public:
    explicit CompiledMiscDictInfoIface(CompiledDictionaryFile<Format>& file) : fFile(file) {}
    unsigned long GetEntryCount() const override { return fFile.EntryCount(); }
    unsigned long GetFileSize() const override { return fFile.FileSize(); }
    bool GetModifyable() const override { return false; }
    // Format 50 has no fixed p-value.
    std::int16_t GetFixedPValue() const override { return Format::kVersion == 50 ? kNoFixedPValue : fFile.fixedPValue; }
    // In format 40 a value other than -32768 replaces stored p-values of -1688 and up: with 100
    // set, -1688 reads as 100 and -1689 stays.
    void SetFixedPValue(std::int16_t value) override {
        if (Format::kVersion != 50) fFile.fixedPValue = value;
    }
    bool GetFixedIdiomType() const override { return fFile.fixedIdiomType; }
    // Format 50 heeds this alone, for almighty idioms; format 40 only while a fixed p-value is set
    // too, and then answers type 1 throughout.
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
    // Guards fLoaded and fLists. A filled list is not changed again, so its pointer stays good
    // after the lock is released, as long as this object lives.
    mutable std::recursive_mutex fLock;
    // Kept apart from the lists because a list that was read may be empty.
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
    // Each call lowercases a copy of the word and binary-searches the file's table; word must not
    // be null.
    bool IsWordThere(const char* word) const override { return fFile.IsGrammaticalFormWord(word); }

private:
    const CompiledDictionaryFile<Format>& fFile;
};
using Dictionary50Compiled_GrammaticalFormInterface = CompiledGrammaticalFormInterface<Format50>;
using Dictionary40Compiled_GrammaticalFormInterface = CompiledGrammaticalFormInterface<Format40>;

}  // namespace dictfile
