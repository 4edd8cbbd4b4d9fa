// A constant table of names indexed by code, as the category, part-of-speech and semantic atom
// tables are: codes are indices, and a name is found by searching from code 0.
#pragma once

#include <cstring>
#include <string_view>
#include <unordered_map>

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

// The codes of a table's names through a hash, for tables searched by name on hot paths: built
// once, it answers as the table's own Find does.
class NameIndex {
public:
    explicit NameIndex(const NameTable& table) {
        fCodes.reserve(static_cast<std::size_t>(table.count));
        // Ascending, and emplace keeps the first: a name repeated answers its first code.
        for (int code = 0; code < table.count; ++code) fCodes.emplace(table.names[code], code);
    }
    int Find(const char* name) const {
        const auto found = fCodes.find(name);
        return found == fCodes.end() ? 0 : found->second;
    }

private:
    std::unordered_map<std::string_view, int> fCodes;
};
