// A constant table of names indexed by code, as the category, part-of-speech and semantic atom
// tables are: codes are indices, and a name is found by searching from code 0.
#pragma once

#include <cstring>

struct NameTable {
    const char* const* names;
    int count;

    // The name of a code, or null for a code outside the table.
    const char* Name(unsigned code) const { return code < static_cast<unsigned>(count) ? names[code] : nullptr; }
    // The first code with the name, or 0 when none has it.
    int Find(const char* name) const {
        for (int code = 0; code < count; ++code)
            if (std::strcmp(names[code], name) == 0) return code;
        return 0;
    }
};
