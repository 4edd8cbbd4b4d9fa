// Wildcard patterns over Shift-JIS strings, for the analysis rules: "*" any run of characters
// (shortest first), "?" one character, "\" quotes the next character ("\" at the very end is
// the end of the text). A double-byte character is always one character. Replacement templates
// write "\1" to "\9" for what the wildcards of the pattern took, in pattern order.
#pragma once

#include <string>
#include <vector>

// What one wildcard of the pattern took from the text. Points into the caller's strings.
struct AsteriskMatchRegion {
    const char* patternPos;  // the "*" or "?" that took it
    const char* textStart;
    const char* textEnd;  // one past the last byte
};

// Whether the whole text matches the whole pattern.
bool FancyWildcardMatch(const char* pattern, const char* text);

// The same test; on success the regions of every "?" and "*" are appended to `regions`, in
// pattern order (an empty region for a "*" that took nothing). On failure `regions` is unchanged.
bool WildcardMatchForReplacement(std::vector<AsteriskMatchRegion>& regions, const char* pattern, const char* text);

// Records a capture: a new region, or, when the last region belongs to the same wildcard, that
// region extended to `textEnd`.
void AddOrAugmentMatch(std::vector<AsteriskMatchRegion>& regions, const char* patternPos, const char* textStart,
                       const char* textEnd);

// The template expanded with what the pattern's wildcards took, when the text matches the
// pattern; otherwise the text unchanged.
std::string DoWildcardReplacement(const char* pattern, const char* replacement, const char* text);
