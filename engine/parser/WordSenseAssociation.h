// The word-sense association expert's compiled tables, its memory of the sentence being parsed,
// and the word helpers it searches with.
//
// The tables list, for a target word or phrase and one of its dictionary translations, the
// words (or semantic classes) that typically accompany that reading: "account" read as a bank
// account goes with "ATM" and "balance". They are generated at build time from
// data/linguistics/word_sense_associations.txt.
#pragma once

#include "engine/linguistics/Semantics_E_Source.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Sentence;

#pragma pack(push, 1)
// A target: its translations are records firstTranslation .. + translationCount - 1.
struct WSANTarget {
    std::uint32_t translationCount;
    std::uint32_t firstTranslation;
    std::uint32_t textOffset;  // into kWSANStrings: ASCII words separated by single blanks
};
struct WSANTranslation {
    std::uint32_t associateCount;
    std::uint32_t firstAssociate;
    std::uint32_t textOffset;  // Shift-JIS, as the paraphrase's translation reads without braces
};
struct WSANAssociate {
    std::uint32_t textOffset;  // words, or "zxjSWANSEM" and an atom name
    float weight;
};
// The targets whose last word is this one (lower-cased): kWSANTargetsByLastWord[firstTarget ..
// + targetCount - 1], in table order.
struct WSANLastWord {
    std::uint32_t textOffset;  // into kWSANLastWordStrings
    std::uint32_t length;
    std::uint32_t firstTarget;
    std::uint32_t targetCount;
};
#pragma pack(pop)
static_assert(sizeof(WSANTarget) == 12 && sizeof(WSANTranslation) == 12 && sizeof(WSANAssociate) == 8 &&
              sizeof(WSANLastWord) == 16);

extern const char kWSANStrings[];
extern const std::uint32_t kWSANStringsSize;
extern const WSANTarget kWSANTargets[];
extern const std::uint32_t kNumWSANTargets;
extern const WSANTranslation kWSANTranslations[];
extern const std::uint32_t kNumWSANTranslations;
extern const WSANAssociate kWSANAssociates[];
extern const std::uint32_t kNumWSANAssociates;
// The targets filed by last word, made at build time: a hash table of slots (a last word's
// record number plus one, 0 for none; FNV-1a of the lower-cased word, then the next slots).
extern const char kWSANLastWordStrings[];
extern const WSANLastWord kWSANLastWords[];
extern const std::uint32_t kNumWSANLastWords;
extern const std::uint32_t kWSANTargetsByLastWord[];
extern const std::uint32_t kWSANLastWordSlots[];
extern const std::uint32_t kNumWSANLastWordSlots;

// The marker token of an associate that names a semantic atom.
inline constexpr const char* kWSANSemanticMarker = "zxjSWANSEM";

// The distance factor at 10 words and beyond (below -0.1: 1/sqrt(distance) instead), and how
// much the contributions besides the largest count. Nothing in the engine changes them.
extern float gSWANProportionAt10;
extern float gProportionOverMax;

// One stored sentence: its words and, per span (numbered like the chart's cells), the noun-like
// semantics of the dictionary words the chart holds for it.
struct WSAN_SENTENCE_INFO {
    std::vector<std::string> words;  // Shift-JIS
    int wordCount = 0;
    std::vector<std::vector<SemanticSlot>> spans;  // wordCount (wordCount + 1) / 2 entries

    const std::vector<SemanticSlot>* Span(int k, int e) const;
    // The spans that hold sets, as indexes into spans in ascending order: made on first use after
    // the spans were filled (a long sentence has thousands of spans and a few dozen such).
    const std::vector<std::uint32_t>& FilledSpans() const;
    // The word positions where the tokens of an associate's text stand in a row, each matched
    // with its inflections, ascending: made once per sentence for each text (the tokens are the
    // text's own, the text one of the grammar's constant strings).
    const std::vector<int>& TextMatches(const char* text, const std::vector<std::string>& tokens) const;
    // After the words or the spans change.
    void ForgetFound() {
        filledKnown = false;
        textMatches.clear();
    }

private:
    mutable std::vector<std::uint32_t> filled;
    mutable bool filledKnown = false;
    mutable std::unordered_map<const char*, std::vector<int>> textMatches;
};

// The store of parsed sentences the expert searches, which the translator keeps for the whole
// run and every sentence points to. It holds the current sentence only; the search of earlier
// sentences therefore finds nothing.
class WSAN_Intersentence {
public:
    WSAN_Intersentence() = default;
    WSAN_Intersentence(const WSAN_Intersentence&) = delete;
    WSAN_Intersentence& operator=(const WSAN_Intersentence&) = delete;

    // The record of the sentence being parsed, or null before the first one is stored.
    const WSAN_SENTENCE_INFO* Current() const { return fStoredSentenceCount ? &fRecord : nullptr; }
    int StoredSentenceCount() const { return fStoredSentenceCount; }

    std::recursive_mutex& Mutex() { return fMutex; }

private:
    friend void ZZZInitSentenceForWSAN(Sentence* sentence);
    WSAN_SENTENCE_INFO fRecord;  // ZZZWSANPriorSentences
    int fStoredSentenceCount = 0;  // ZZZStoredSentenceCount
    std::recursive_mutex fMutex;   // sSWANCriticalSection
};

// The store a sentence uses: the one it points to, else the process's own.
WSAN_Intersentence& WSANStoreOf(const Sentence& sentence);

// Stores the sentence's words and span semantics for the expert; the chart builder calls it once
// per sentence after filling the chart.
void ZZZInitSentenceForWSAN(Sentence* sentence);
void ZZZFreeSentence(WSAN_SENTENCE_INFO& record);

// Whether the word is the token or one of its regular inflections, ignoring ASCII case.
bool MatchIncludingInflections(const std::string& token, const std::string& word);
// Splits a text into words the way the preparser does ("bill's" gives "bill" and "'s").
std::vector<std::string> TokenizeLikePreparser(const char* text);
bool SimpleIsVowel(char c);
// 1 plus the number of real words (not empty, not a clitic such as "'s", not an engine
// pseudo-word "zxj...") in [from, to).
int WSANRealWordDistance(const WSAN_SENTENCE_INFO& record, int from, int to);
