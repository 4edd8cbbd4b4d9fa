// Reads a Japanese sentence as a reader of Japanese does: MeCab's morphemes become words (the
// lexicon's compounds, numbers with their counters, verbal nouns with する), phrases with their
// particles become arguments with roles, the auxiliaries behind a verb become tense, negation,
// voice, aspect and modality, and each clause is hung on the clause or noun it leads into.
#pragma once

#include "outside/jetextengine/JeClauses.h"

#include <functional>
#include <string>
#include <vector>

class QKMecabEngine;

namespace jetextengine {

// One morpheme of MeCab with ipadic, and where it stands in the sentence.
struct Morpheme {
    std::string surface;
    std::string pos, sub1, sub2, sub3, conjType, conjForm, base, reading;
    std::size_t start = 0;
    bool user = false;  // a headword of the user's dictionary, taken whole
    std::size_t end() const { return start + surface.size(); }
};

// The English senses of a headword (the user's first, then the lexicon's) and the dictionary
// they came from.
struct Found {
    std::vector<LexSense> senses;
    int dictionaryID = 0;
};
using LookUp = std::function<Found(const std::string& japanese)>;

class JapaneseReader {
public:
    // `userSpans` gives, for a sentence, the byte spans the user's dictionaries claim whole.
    using UserSpans = std::function<std::vector<std::pair<std::size_t, std::size_t>>(const std::string&)>;

    JapaneseReader(QKMecabEngine& mecab, LookUp lookUp, UserSpans userSpans = {}, bool medical = true);

    std::vector<Morpheme> morphemes(const std::string& sentence) const;
    Reading read(const std::string& sentence);

    struct Impl;  // one sentence's reading

private:
    QKMecabEngine& mecab_;
    LookUp lookUp_;
    UserSpans userSpans_;
    bool medical_;
};

// Katakana or hiragana in Hepburn romaji; nothing when the text holds anything else.
std::optional<std::string> kanaToRomaji(const std::string& kana);

}  // namespace jetextengine
