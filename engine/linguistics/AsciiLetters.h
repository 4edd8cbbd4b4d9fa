// Tests on the ASCII letters of English words and on table names, shared by the rule sets and
// tables that spell words out byte by byte.
#pragma once

#include <cstring>

namespace ascii_letters {

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
// A vowel, counting y.
inline bool isVowel(char c) { return c != 0 && std::strchr("AEIOUYaeiouy", c) != nullptr; }
inline bool startsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

}  // namespace ascii_letters
