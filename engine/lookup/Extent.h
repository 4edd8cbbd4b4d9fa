// A span of two 16-bit positions, end exclusive; (0xFFFF, 0xFFFF) when not set.
// Translation-memory matches use it for byte spans of the normalised sentence key.
#pragma once

struct EXTENT {
    unsigned short start = 0xFFFF;
    unsigned short end = 0xFFFF;

    friend bool operator==(const EXTENT&, const EXTENT&) = default;
};
