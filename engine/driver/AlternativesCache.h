// The alternatives the post-edit records offered for a word, kept across the sentences of an
// engine's runs.
//
// A word's alternatives come from a set built afresh for the word: a new rewriting composite
// over the dictionaries, one look-up of the word in it, the set's sorting and the inflection of
// each alternative into the sentence's form. Nothing of one set reaches the next (each has its
// own composite, whose rewritten dictionaries start empty), so what a word offers depends only
// on the word, its Japanese, their parts of speech and the word's length in the dictionary,
// on the dictionaries and what they learned, and on the romaji option. That is the key here;
// the dictionaries and the option are checked on every use, and the facade forgets everything
// when the dictionaries learn or change.
//
// A shared composite would not do: its look-ups write their derived entries into the
// composite's rewritten dictionaries, finding an entry there by its headword and appending to
// it, so a second look-up would see the first one's readings again.
#pragma once

#include "engine/driver/TranslationOptions.h"
#include "engine/driver/VadoreInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct AltWordInfo;

class AlternativesCache {
public:
    // The most words of one generation. When the newer generation is full it becomes the older
    // and the older goes; a word found in the older one moves to the newer. So a long
    // document's memory does not grow with its vocabulary, and the words it keeps using stay.
    static constexpr std::size_t kMostWords = 4096;

    // The alternatives recorded for the word under these options, or null. The key is all of
    // the word's description but its dictionary id, which the search does not read.
    const std::vector<AltInfo>* Find(const BasicTranslationOptions& options, const AltWordInfo& word);
    // Records the alternatives a word offered under these options; the recorded list.
    const std::vector<AltInfo>& Store(const BasicTranslationOptions& options, const AltWordInfo& word,
                                      std::vector<AltInfo> alternatives);
    // Forgets every word: the dictionaries changed or learned.
    void Clear();
    std::size_t Size() const { return fWords.size() + fOlder.size(); }

private:
    // Forgets every word when the options name other dictionaries or another romaji option
    // than those the words were recorded under.
    void Follow(const BasicTranslationOptions& options);
    static std::string Flatten(const AltWordInfo& word);

    std::vector<const void*> fDictionaries;
    std::int32_t fNumeric = -1;
    using Words = std::unordered_map<std::string, std::vector<AltInfo>>;
    std::vector<AltInfo>& Keep(std::string key, std::vector<AltInfo> alternatives);

    Words fWords;  // the newer generation
    Words fOlder;
};
