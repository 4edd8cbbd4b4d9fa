// Sentences as the tests hand them to the chart builder: words split at blanks. Free of the test
// framework, so that the benchmarks use it too.
#pragma once

#include "engine/parser/sentence.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Words split at blanks, each followed by white space, at positions two apart: word k runs from
// 2k to 2k + 1.
inline std::vector<PreparsedWord> spacedWords(const std::string& text) {
    std::vector<PreparsedWord> words;
    std::istringstream in(text);
    for (std::string piece; in >> piece;) {
        PreparsedWord word;
        word.text = piece;
        word.whiteSpaceFollows = true;
        word.start = static_cast<std::uint16_t>(words.size() * 2);
        word.end = static_cast<std::uint16_t>(words.size() * 2 + 1);
        words.push_back(word);
    }
    return words;
}

// Words separated by blanks, with their character positions in the text; the last one has no
// white space after it.
inline std::vector<PreparsedWord> wordsAtPositions(const std::string& text) {
    std::vector<PreparsedWord> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        PreparsedWord word;
        word.text = text.substr(at, end - at);
        word.start = static_cast<std::uint16_t>(at);
        word.end = static_cast<std::uint16_t>(end);
        word.whiteSpaceFollows = end < text.size();
        words.push_back(word);
        at = end;
    }
    return words;
}

// Words split at blanks; a word written right before "." or "," has no white space after it.
inline std::vector<PreparsedWord> makeWords(const std::string& text) {
    std::vector<PreparsedWord> words = spacedWords(text);
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i + 1].text == "." || words[i + 1].text == ",") words[i].whiteSpaceFollows = false;
    if (!words.empty()) words.back().whiteSpaceFollows = false;
    return words;
}
