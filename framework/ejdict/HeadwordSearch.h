// The headword searches: headwords beginning with what the user typed, from the basic
// dictionary, the user dictionary or both, as one list of at most 50 labels.
#pragma once

#include "framework/ejdict/WinMemory.h"

#include <string>
#include <vector>

namespace ejdict {

int _SerchMidasiE(char* key, unsigned char mode, unsigned long* count, Handle* list, unsigned char selector);
// The key's katakana are turned into hiragana in place.
int _SerchMidasiJ(char* key, unsigned long* count, Handle* list, unsigned char selector);

// Orders of the label lists.
int compare_ONLY(const std::string& a, const std::string& b);
int compare_N(const std::string& a, const std::string& b);
int compare_NJ(const std::string& a, const std::string& b);
// The text behind a label's first " [" (empty without one).
std::string KaniFilter(const std::string& label);
std::string KaniFilterJ(const std::string& label);

// Merges two ordered label lists, the basic item first on a tie, up to 50 labels.
std::vector<std::string> IncludingUser(const std::vector<std::string>& basic, const std::vector<std::string>& user);
std::vector<std::string> IncludingUserJ(const std::vector<std::string>& basic, const std::vector<std::string>& user);

// Classifies a Japanese key in place (katakana to hiragana): the index kind it is searched in
// (2 reading, 3 kanji), or 0 when it fails that kind's check.
int ClassifyJapaneseKey(char* key);

}  // namespace ejdict
