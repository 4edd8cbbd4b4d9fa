/*
 * Keeps the archives in the order they are asked and collects what their searches find. The exact
 * searches stop at the first archive that answers, while the approximate ones gather the
 * candidates of every archive. Matching code reports spans and score through RegisterExt, which
 * leaves in newBest whether this was the best score so far; RegisterEntry then places the entry by
 * that flag, so the two calls must follow each other directly. FuzzyMatch clears the old matches
 * before it starts.
 */
#include "engine/lookup/TBE_Matcher.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>

// The const search methods write their results here by name, so calling them on another
// TBE_Matcher would still change this one.
TBE_Matcher gTBE_Matcher;

namespace {

// White space of a single byte: what isspace finds below 0x80 in every locale.
bool IsAsciiWhite(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

}  // namespace

void TBE_Matcher::PrepareKeyForMatching(std::string& key, bool upcase, bool* leadingWhite,
                                        bool* trailingWhite) {
    // Keys mostly come in normal form already (stored English is kept so): single spaces
    // between words and nothing around them. Such a key only has its letters upper-cased, in
    // place; any other white space is left to the full pass below.
    bool normal = true;
    for (std::size_t i = 0; i < key.size();) {
        auto b = static_cast<unsigned char>(key[i]);
        // A double-byte character is stepped over whole: its second byte can have the value of a
        // small letter, and upper-casing it would make another character.
        if (IsSJISLeadByte(b) && i + 1 < key.size()) {
            if (b == 0x81 && static_cast<unsigned char>(key[i + 1]) == 0x40) {
                normal = false;
                break;
            }
            i += 2;
            continue;
        }
        // Only a single inner space passes. The test for i == 0 has to stand before the read of
        // key[i - 1]. Letters already upper-cased before the break do no harm, as the full pass
        // would change them too.
        if (IsAsciiWhite(b) && (b != ' ' || i == 0 || i + 1 == key.size() || key[i - 1] == ' ')) {
            normal = false;
            break;
        }
        if (upcase && b >= 'a' && b <= 'z') key[i] = static_cast<char>(b - 'a' + 'A');
        ++i;
    }
    if (normal) {
        if (leadingWhite) *leadingWhite = false;
        if (trailingWhite) *trailingWhite = false;
        return;
    }

    // With upcase, two spaces, hello, three spaces, world and a space become HELLO WORLD, with
    // both flags true. White space alone gives an empty key with only leading set.
    bool leading = false, trailing = false, started = false, inRun = false;
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size();) {
        auto b = static_cast<unsigned char>(key[i]);
        std::size_t width = IsSJISLeadByte(b) && i + 1 < key.size() ? 2 : 1;
        bool white = (width == 1 && IsAsciiWhite(b)) ||
                     (width == 2 && b == 0x81 && static_cast<unsigned char>(key[i + 1]) == 0x40);
        if (white) {
            if (!started) {
                leading = true;
            } else if (!inRun) {
                out += ' ';
                inRun = true;
            }
        } else {
            started = true;
            inRun = false;
            if (width == 2)
                out.append(key, i, 2);
            else
                out += upcase && b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
        }
        i += width;
    }
    // A run puts out its space before it is known whether a word follows, so a run at the end has
    // to take it back.
    if (inRun) {
        out.pop_back();
        trailing = true;
    }
    key = std::move(out);
    if (leadingWhite) *leadingWhite = leading;
    if (trailingWhite) *trailingWhite = trailing;
}

// A new archive is asked last, and one already in the list keeps its place.
void TBE_Matcher::Register(TBEDictionary* archive) {
    for (auto* a : archives)
        if (a == archive) return;
    archives.Append(archive);
}

void TBE_Matcher::Unregister(TBEDictionary* archive) {
    for (unsigned long i = 0; i < archives.GetLength(); ++i) {
        if (archives[i] == archive) {
            archives.RemoveAt(i);
            if (archives.IsEmpty()) archives.Clear(true);
            return;
        }
    }
}

// Priority 0 is asked first; a negative or too large value means last. An archive that is not
// registered changes nothing.
void TBE_Matcher::SetPriority(TBEDictionary* archive, short priority) {
    unsigned long n = archives.GetLength();
    if (n == 0) return;
    auto target = static_cast<unsigned long>(static_cast<unsigned short>(priority));
    if (priority < 0 || target >= n) target = n - 1;
    for (unsigned long i = 0; i < n; ++i) {
        if (archives[i] != archive) continue;
        if (i == target) return;
        archives.RemoveAt(i);
        // The target counts places after the removal: moving A in A B C to 2 leaves B C and then
        // gives B C A.
        archives.InsertAt(archive, target);
        return;
    }
}

void TBE_Matcher::ClearArchives() { archives.Clear(); }

void TBE_Matcher::GetLockingInterfaces(std::vector<SimpleFileLock_*>* out) const {
    for (auto* a : archives)
        if (TBE_File* f = a->GetFile()) out->push_back(f);
}

// Index 0 is the best match, and an equal score goes to the end: 70, 85, 85 are stored as 85, 70,
// 85. Spans and scores must change together, as they share their index.
void TBE_Matcher::RegisterExt(const std::vector<EXTENT>& spans, unsigned long score) {
    if (score > maxScore) {
        newBest = 1;
        maxScore = score;
        matchSpans.InsertAt(spans, 0);
        matchScores.InsertAt(score, 0);
    } else {
        newBest = 0;
        matchSpans.Append(spans);
        matchScores.Append(score);
    }
}

void TBE_Matcher::ClearMatches() {
    matchSpans.Clear();
    matchScores.Clear();
    // Without this, the next sentence's matches would be measured against the old best score.
    maxScore = 0;
}

bool TBE_Matcher::ExactMatch(std::string& key, TBE_Entry& entry, int politeness, bool relaxed) const {
    // A hit without Japanese at any level does not end the search; the next archive is asked.
    for (auto* archive : archives)
        if (archive->ExactMatch(key, entry, politeness, relaxed) && entry.HasAnyJapanese()) return true;
    return false;
}

bool TBE_Matcher::ExactMatchAnyPoliteness(std::string& key, TBE_Entry& entry, int politeness,
                                          bool relaxed) const {
    for (auto* archive : archives)
        if (archive->ExactMatchAnyPoliteness(key, entry, politeness, relaxed)) return true;
    return false;
}

bool TBE_Matcher::FuzzyMatch(std::string& key, Array<TBE_Entry>& out, int politeness,
                             unsigned short fuzzinessPercent) const {
    gTBE_Matcher.ClearMatches();
    FuzzyMatchAnyPoliteness(key, out, politeness, fuzzinessPercent);
    if (!out.IsEmpty()) {
        Array<TBE_Entry> kept;
        for (auto& e : out)
            if (!e.JapaneseAt(politeness).empty()) kept.Append(e);
        // With nothing at the wanted politeness, the first candidate still serves if anyPoliteness
        // is set.
        if (kept.IsEmpty() && gTBE_Matcher.anyPoliteness) kept.Append(out[0]);
        out = kept;
    }
    return !out.IsEmpty();
}

bool TBE_Matcher::FuzzyMatchAnyPoliteness(std::string& key, Array<TBE_Entry>& out, int politeness,
                                          unsigned short fuzzinessPercent) const {
    MatchType type = MatchNone;
    for (auto* archive : archives) {
        Array<TBE_Entry> list;
        // New for each archive, so an id seen in one does not hide the same id in another.
        Array<unsigned long> seen;
        archive->FuzzyMatch(key, list, seen, fuzzinessPercent, politeness);
        if (list.IsEmpty()) continue;
        // Each archive's FuzzyMatch overwrites matchType, also on a miss, so the type of the first
        // archive with candidates is kept and put back at the end.
        if (type == MatchNone) type = gTBE_Matcher.matchType;
        for (auto& e : list) out.Append(e);
    }
    gTBE_Matcher.matchType = type;
    return !out.IsEmpty();
}

bool HasEntry(unsigned long id, Array<TBE_Entry>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const TBE_Entry& e) { return static_cast<unsigned long>(e.GetEntryID()) == id; });
}

// Tests and marks in one call: an id that was not there is recorded, and the next call with it
// returns true.
bool HasDone(unsigned long id, Array<unsigned long>& done) {
    for (unsigned long d : done)
        if (d == id) return true;
    done.Append(id);
    return false;
}

void RegisterEntry(Array<TBE_Entry>& list, TBE_Entry& entry) {
    if (gTBE_Matcher.newBest)
        list.InsertAt(entry, 0);
    else
        list.Append(entry);
}
