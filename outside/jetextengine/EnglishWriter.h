// Says in English what the Japanese reader read: subject, verb, object and the rest in English
// order, the verb inflected for tense, negation, voice, aspect and mood (with do-support and
// question inversion), noun phrases with their determiners, possessors, quantities and relative
// clauses, and the leading clauses as English subordinate or coordinate clauses.
#pragma once

#include "outside/jetextengine/JeClauses.h"

#include <optional>
#include <string>
#include <vector>

namespace jetextengine {

// One word of the English and the source word it says, if any.
struct Token {
    std::string text;
    std::optional<Word> source;
    bool glued = false;  // no blank in front (punctuation)

    Token(std::string t = {}, const Word* w = nullptr, bool g = false) : text(std::move(t)), glued(g) {
        if (w) source = *w;
    }
};

class EnglishWriter {
public:
    std::vector<Token> write(const Reading& reading);
};

// The tokens as text: blanks between words, none before glued ones; the first letter a capital
// when `capital` (a sentence; a heading keeps its words as they are, for the style to capitalise).
std::string joinTokens(const std::vector<Token>& tokens, bool capital = true);

}  // namespace jetextengine
