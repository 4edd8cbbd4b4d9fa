// Test texts are written in UTF-8 and handed to the engine in Shift-JIS; values are compared
// by their printed form.
#pragma once

#include "platform/MacJapanese.h"

#include <sstream>
#include <string>

inline std::string sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string utf8(const std::string& sjisText) { return platform::macjapanese::toUtf8(sjisText); }

template <typename T>
std::string print(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
