#include "engine/transfer/WildcardMatch.h"

#include <cstring>
#include <optional>

namespace {

// A lead byte followed by the terminating zero is taken as a character of its own, so a cut
// string is never read past its end.
std::size_t CharLength(const char* p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == 0) return 0;
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && p[1] != '\0') return 2;
    return 1;
}

bool SameCharacter(const char* a, const char* b) {
    const std::size_t n = CharLength(a);
    return n == CharLength(b) && std::memcmp(a, b, n) == 0;
}

bool OnlyAsterisks(const char* p) {
    for (; *p; ++p)
        if (*p != '*') return false;
    return true;
}

// One character of the pattern that is not a wildcard (an escaped one, after a backslash) against
// the text: steps past it in both and gives nothing while they agree; false where they differ;
// the answer of the whole match where the pattern ends.
std::optional<bool> MatchLiteral(const char*& p, const char*& t) {
    if (*p == '\\') {
        if (p[1] == '\0') return *t == '\0';
        if (!SameCharacter(p + 1, t)) return false;
        p += 1 + CharLength(p + 1);
    } else {
        if (!SameCharacter(p, t)) return false;
        if (*p == '\0') return true;
        p += CharLength(p);
    }
    t += CharLength(t);
    return std::nullopt;
}

bool Match(const char* p, const char* t) {
    for (;;) {
        switch (*p) {
        case '*':
            for (;;) {
                if (Match(p + 1, t)) return true;
                if (*t == '\0') return OnlyAsterisks(p + 1);
                t += CharLength(t);
            }
        case '?':
            if (*t == '\0') return false;
            ++p;
            t += CharLength(t);
            break;
        default:
            if (const std::optional<bool> done = MatchLiteral(p, t)) return *done;
            break;
        }
    }
}

// As Match, recording captures into `regions`; a "*" tries its choices on copies and hands the
// successful copy back, so a failed path leaves nothing behind.
bool MatchCapture(std::vector<AsteriskMatchRegion>& regions, const char* p, const char* t) {
    for (;;) {
        switch (*p) {
        case '*': {
            std::vector<AsteriskMatchRegion> copy = regions;
            AddOrAugmentMatch(copy, p, t, t);
            if (MatchCapture(copy, p + 1, t)) {
                regions = std::move(copy);
                return true;
            }
            if (*t == '\0') return false;
            copy = regions;
            const char* next = t + CharLength(t);
            AddOrAugmentMatch(copy, p, t, next);
            if (!MatchCapture(copy, p, next)) return false;
            regions = std::move(copy);
            return true;
        }
        case '?': {
            if (*t == '\0') return false;
            const char* next = t + CharLength(t);
            AddOrAugmentMatch(regions, p, t, next);
            ++p;
            t = next;
            break;
        }
        default:
            if (const std::optional<bool> done = MatchLiteral(p, t)) return *done;
            break;
        }
    }
}

}  // namespace

bool FancyWildcardMatch(const char* pattern, const char* text) { return Match(pattern, text); }

void AddOrAugmentMatch(std::vector<AsteriskMatchRegion>& regions, const char* patternPos, const char* textStart,
                       const char* textEnd) {
    if (!regions.empty() && regions.back().patternPos == patternPos)
        regions.back().textEnd = textEnd;
    else
        regions.push_back({patternPos, textStart, textEnd});
}

bool WildcardMatchForReplacement(std::vector<AsteriskMatchRegion>& regions, const char* pattern, const char* text) {
    std::vector<AsteriskMatchRegion> copy = regions;
    if (!MatchCapture(copy, pattern, text)) return false;
    regions = std::move(copy);
    return true;
}

std::string DoWildcardReplacement(const char* pattern, const char* replacement, const char* text) {
    std::vector<AsteriskMatchRegion> regions;
    if (!WildcardMatchForReplacement(regions, pattern, text)) return text;
    std::string out;
    for (const char* r = replacement; *r;) {
        if (*r != '\\') {
            const std::size_t n = CharLength(r);
            out.append(r, n);
            r += n;
            continue;
        }
        ++r;
        if (*r == '\0') break;
        if (*r >= '1' && *r <= '9' && static_cast<std::size_t>(*r - '0') <= regions.size()) {
            const AsteriskMatchRegion& region = regions[static_cast<std::size_t>(*r - '1')];
            out.append(region.textStart, region.textEnd);
            ++r;
            continue;
        }
        const std::size_t n = CharLength(r);
        out.append(r, n);
        r += n;
    }
    return out;
}
