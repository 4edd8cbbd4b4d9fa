// The headword of an entry as look-up shows it: straight from the entry when it keeps the text
// in memory, else read out, cut to the longest key a dictionary holds.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"

#include <string>

inline std::string EntryHeadword(const Entry_EX& entry) {
    if (const char* text = entry.PeekSrcText()) return text;
    std::string text = entry.GetSrcText();
    if (text.size() > kMaxLookupKeyLength) text.resize(kMaxLookupKeyLength);
    return text;
}
