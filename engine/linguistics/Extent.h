// A span of two 16-bit positions; (0xFFFF, 0xFFFF) when not set. Translation-memory matches use
// it for byte spans of the normalised sentence key (end exclusive); parse-tree nodes for the
// source span of a word (start of its first word, end of its last) and the byte span of its
// Japanese.
#pragma once

struct EXTENT {
    unsigned short start = 0xFFFF;
    unsigned short end = 0xFFFF;

    friend bool operator==(const EXTENT&, const EXTENT&) = default;
};
