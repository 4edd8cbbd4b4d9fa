// A constant table of names indexed by code, as the category, part-of-speech and semantic atom
// tables are: codes are indices, and a name is found by searching from code 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Names as the table generator writes them: one text of zero-terminated names and the offset of
// each in it. Unlike an array of pointers, which the loader relocates page by page at every
// start of the program, this is constant data that nothing touches until a name is read.
struct NameList {
    const char* text;
    const unsigned* offsets;
    int count;

    // The name of code i; null from `count` on, where an array of names has its terminator.
    const char* operator[](std::size_t i) const {
        return i < static_cast<std::size_t>(count) ? text + offsets[i] : nullptr;
    }
};

struct NameTable {
    const NameList& names;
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

// The codes of a table's names through a hash, for tables searched by name on hot paths. The
// slots are constant data written with the table when the engine is built: each holds a code
// plus one, or 0 where none is, a name's first code found from its hash by looking at the
// following slots in turn. It answers as the table's own Find does, and builds nothing.
constexpr unsigned NameSlotCount(int names) {
    unsigned size = 1;
    while (size < 2u * static_cast<unsigned>(names)) size *= 2;
    return size;
}

// FNV-1a over the bytes of a name, as the table generator computes it.
inline std::uint32_t NameHash(const char* name) {
    std::uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
    return h;
}

struct NameIndex {
    const NameTable& table;
    const unsigned short* slots;
    unsigned size;  // a power of two

    int Find(const char* name) const {
        for (unsigned at = NameHash(name) & (size - 1);; at = (at + 1) & (size - 1)) {
            const unsigned code = slots[at];
            if (code == 0) return 0;
            if (std::strcmp(table.names[code - 1], name) == 0) return static_cast<int>(code - 1);
        }
    }
};
