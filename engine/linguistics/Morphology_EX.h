// English spelling rewrites for dictionary look-up: British spellings to American ones, paired
// suffix spellings (travelling and traveling), and letters repeated for emphasis reduced to the
// ordinary spelling. Results of short words are memoised. Also the suffix matcher the affix
// rules share, and inflected forms made without a dictionary.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class E_Source_Morphology_Rewriter {
public:
    // Receives the rewrites of a key, one NUL-terminated text at a time.
    class Output {
    public:
        virtual ~Output() = default;
        virtual void PerformOutputs(const char* rewritten) = 0;
    };

    // Sends every rewrite of the key to the receiver. With a callback, a core speed of 80 or
    // more rewrites nothing, and one of 30 or more leaves keys with two or more blanks alone.
    static void Rewrite(const char* key, Output& output, MaybeAnyLongerCallback* callback);
};

// Suffix substitution: when the word ends in `pattern` (C a consonant and V a vowel, each
// captured and repeated alike; D any consonant, W any vowel; other characters themselves,
// without case) after a stem of at least `minimumStem` bytes, writes the stem followed by
// `replacement` (C and V the captured letters, D and W the word's letter at that offset of the
// suffix) into `out` and answers true. False when it does not match or `out` is too small.
bool MakeVCSubst(char* out, std::size_t size, const char* word, const char* replacement, const char* pattern,
                 unsigned minimumStem);
// The same for a word of `wordLength` bytes.
bool MakeVCSubst(char* out, std::size_t size, const char* word, std::size_t wordLength, const char* replacement,
                 const char* pattern, unsigned minimumStem);

// The reductions of letters repeated for emphasis (soooo: so, soo); the key itself is never
// among them. `count` says how many of `rewrites` were filled, from the first on; the others
// hold nothing of use (all are cleared whenever any is filled).
inline constexpr int kMaxRepeatedLetterRewrites = 64;
void GetRewrites(std::array<std::string, kMaxRepeatedLetterRewrites>& rewrites, int* count, const char* word);

// The memo of rewrites: words shorter than 25 bytes with no rewrite or exactly one.
class MemoizedRewriteRuler {
public:
    static constexpr int kSlots = 101;
    static constexpr std::size_t kMaxWord = 24;

    struct Slot {
        char word[kMaxWord + 1] = {};
        std::int32_t count = 0;
        char rewrite[kMaxWord + 1] = {};
    };

    std::recursive_mutex& Mutex() { return fMutex; }
    // The slot a word would take; null for a word too long to memoise.
    Slot* SlotFor(const char* word, std::size_t length);
    void Forget();

private:
    std::array<Slot, kSlots> fSlots{};
    std::recursive_mutex fMutex;
};

extern MemoizedRewriteRuler sMemoizer;

// The inflection wanted: 3 and 6 the s-form, 5 and 8 the past, 7 the ing-form, 23 the
// comparative with "more", 24 the superlative with "most"; other values change nothing.
enum GrossPOS_E_Source : int {};

// For 4 to 18 only the first word of a phrase is inflected; otherwise the whole text is one word.
std::string CreateInflectionWithoutDictionary(const std::string& text, GrossPOS_E_Source pos);
std::string CreateInflectionWithoutDictionary_LAST_WORD(const std::string& word, GrossPOS_E_Source pos);
