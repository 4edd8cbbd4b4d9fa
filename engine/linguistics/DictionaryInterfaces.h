// The named interfaces: what a dictionary may know besides its entries, handed out by its
// representation's GetNamedInterface for the name in each class's kInterfaceName. Names are
// compared whole and case-sensitively; a dictionary without a facility answers null.
//
// An interface object belongs to the representation that made it: made on the first request,
// the same object on every later one, deleted with the representation.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/tokens/FileUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// One learning step from x: a little of the way towards 1, never past it.
inline float BumpedLearningValue(float x) { return std::min(1.0f, x + (1.0f - x) * 0.0025f); }

// Learned preferences per pair of one fine POS and one of its paraphrases. -1 marks a pair the
// user disabled; 0 to 1 is learned weight, and a pair without a value reads as 0.
template <class FinePOS, class Paraphrase>
class DictionaryLearningInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "DictionaryLearningInterface";

    // The pair has been switched off: its recorded value is -1. A recorded value that is not a
    // number counts as switched off too (learning files are text and may hold one).
    bool IsDisabled(FinePOS finePOS, Paraphrase paraphrase) const {
        float value = 0;
        if (!GetLearningValue(finePOS, paraphrase, &value)) return false;
        return value == -1.0f || std::isnan(value);
    }
    // Raises the pair's value by one learning step (from 0 when none is recorded).
    void BumpUpLearning(FinePOS finePOS, Paraphrase paraphrase) {
        float value = 0;
        GetLearningValue(finePOS, paraphrase, &value);
        SetLearningValue(finePOS, paraphrase, BumpedLearningValue(value));
    }

    virtual bool IsReadOnly() = 0;
    virtual void DeleteAllStats() = 0;
    // Makes the values permanent where they are kept in a file.
    virtual void FlushAllStats() = 0;
    // True and *value set when a value is recorded for the pair; otherwise *value is untouched.
    virtual bool GetLearningValue(FinePOS finePOS, Paraphrase paraphrase, float* value) const = 0;
    virtual void ClearLearningValue(FinePOS finePOS, Paraphrase paraphrase) = 0;
    virtual void SetLearningValue(FinePOS finePOS, Paraphrase paraphrase, float value) = 0;
    virtual bool IsRecorded(FinePOS finePOS, Paraphrase paraphrase) const = 0;
    virtual bool GetUseLearning() const = 0;
    // Attaches the learning-statistics file at `path`; null stops learning.
    virtual void SetUseLearning(const char* path) = 0;

    // Per-record counters of the dictionaries that keep them (user dictionaries); the others
    // keep none and answer 0.
    virtual void SetNoStats(FinePOS) {}
    virtual std::int32_t GetCount(FinePOS) { return 0; }
    virtual void SetCount(FinePOS, std::int32_t) {}
    virtual void Increment(FinePOS finePOS) { SetCount(finePOS, GetCount(finePOS) + 1); }
    virtual std::uint32_t GetFlag(FinePOS) { return 0; }
    virtual void SetFlag(FinePOS, std::uint32_t) {}
    virtual std::int32_t GetCount(Paraphrase) { return 0; }
    virtual void SetCount(Paraphrase, std::int32_t) {}
    virtual void Increment(Paraphrase paraphrase) { SetCount(paraphrase, GetCount(paraphrase) + 1); }
    virtual std::uint32_t GetFlag(Paraphrase) { return 0; }
    virtual void SetFlag(Paraphrase, std::uint32_t) {}
};

// The almighty idioms that hold one of eight punctuation characters before their end.
class AlmightyIdiomInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "AlmightyIdiomInterface_";

    // The characters . ? ! - " ' ) ] in this order.
    enum AlmightyIdiomListTag { kFullStop, kQuestionMark, kExclamationMark, kHyphen, kQuotationMark, kApostrophe,
                                kRightParenthesis, kRightSquareBracket };

    struct AlmightyIdiomEntry {
        std::string idiom;
        std::uint32_t position;  // byte offset of the tag's character in the idiom
    };

    // The eight characters in tag order.
    static constexpr char kTagCharacters[] = ".?!-\"')]";

    // The tag's list, owned by the interface.
    virtual const std::vector<AlmightyIdiomEntry>* GetIdiomList(AlmightyIdiomListTag tag) const = 0;
    // The list of the tag that the first character of a text selects (full-width and typographic
    // forms select the tag of their ASCII character); null for any other character.
    const std::vector<AlmightyIdiomEntry>* GetIdiomList(const wchar_t* text) const;

    // The tag's character; 0 for a value above 7.
    static char CharOf(AlmightyIdiomListTag tag);
};
using AlmightyIdiomEntry = AlmightyIdiomInterface_::AlmightyIdiomEntry;

// The sentence-boundary word lists: whether a NUL-terminated word is in the list.
class CannotBeginSentInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "CannotBeginSentInterface_";
    virtual bool IsInInitialStringTable(const char* word) const = 0;
};

class CannotEndSentInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "CannotEndSentInterface_";
    virtual bool IsInInitialStringTable(const char* word) const = 0;
};

class CannotBeginAndEndSentInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "CannotBeginAndEndSentInterface_";
    virtual bool IsInInitialStringTable(const char* word) const = 0;
};

class CanUseUpPeriodInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "CanUseUpPeriodInterface_";
    virtual bool IsInInitialStringTable(const char* word) const = 0;
};

class SingleWordsWithPeriodsInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "SingleWordsWithPeriodsInterface_";
    virtual bool IsInInitialStringTable(const char* word) const = 0;
};

// Words the dictionary knows written with a lower-case initial.
class LowerCaseWordsInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "LowerCaseWordsInterface_";
    virtual bool IsWordThere(const char* word) const = 0;
};

// Articles, conjunctions and prepositions.
class GrammaticalFormWordsInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "GrammaticalFormWordsInterface_";
    virtual bool IsWordThere(const char* word) const = 0;
};

// Editing a user dictionary as entry groups (a word with all its forms).
class UDEntryGroupInfo_EX;
class UDEntryGroupInterface_EX_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "UDEntryGroupInterface_EX_";
    using Iterator = BidirectionalIterator<UDEntryGroupInfo_EX>;

    virtual Iterator UpdateEntryGroup(Iterator group, const UDEntryGroupInfo_EX& info) = 0;
    virtual Iterator LookupPrefix(const std::string& prefix) = 0;
    virtual Iterator LookupMatching(const UDEntryGroupInfo_EX& info) = 0;
    virtual Iterator GetIterator_start() = 0;
    virtual Iterator GetIterator_end() = 0;
    virtual Iterator GetIterator_fromhere(const Entry_EX& entry) = 0;
    virtual Iterator Erase(Iterator group) = 0;
    virtual void ClearLearningData(Iterator group) = 0;
    virtual Iterator CreateNew(const UDEntryGroupInfo_EX& info, bool flag) = 0;
    virtual unsigned long GetCount() = 0;
    virtual Iterator GetIthEntry(unsigned long index) = 0;
    virtual unsigned long GetIndexOf(Iterator group) = 0;
};

// Facts of a dictionary file.
class Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "MiscelaneousDictionaryInfoInterface_X";
    // GetFixedPValue's answer when the dictionary has no fixed p-value.
    static constexpr std::int16_t kNoFixedPValue = -32768;

    virtual unsigned long GetEntryCount() const = 0;
    virtual unsigned long GetFileSize() const = 0;
    virtual bool GetModifyable() const = 0;
    virtual std::int16_t GetFixedPValue() const = 0;
    virtual void SetFixedPValue(std::int16_t value) = 0;
    virtual bool GetFixedIdiomType() const = 0;
    virtual void SetFixedIdiomType(bool value) = 0;
};

// The entries in the order a user sees them (the user dictionary's word order).
class Dictionary<Entry_EX>::InOrderDictionaryIteratorInterface_ : public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "InOrderDictionaryIteratorInterface";

    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_start() = 0;
    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_end() = 0;
    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_from(const Entry_EX& entry) = 0;
    virtual unsigned long GetCount() = 0;
    virtual BidirectionalIterator<Entry_EX> GetIthEntry(unsigned long index) = 0;
    virtual unsigned long GetIndexOf(BidirectionalIterator<Entry_EX> iterator) = 0;
};

// The file lock of a user dictionary, which the look-up facade takes.
class Dictionary<Entry_EX>::LockingInterface_ : public SimpleFileLock_, public DictionaryInterface_ {
public:
    static constexpr char kInterfaceName[] = "Dictionary_EJ_35UserDict_LockingInterface";
};
