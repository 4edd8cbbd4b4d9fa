// Approximate matching: the exact search again with the sentence's surrounding punctuation
// taken away or with the sentence put in double quotes, and failing that the entries near the
// key's place in either index whose word sequence is similar enough.
#include "engine/lookup/TBE_FuzzyMatch.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_FileInternal.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/tokens/dbcsval.h"

#include <array>
#include <cctype>

namespace {

// The exclamation mark, colon and semicolon are not in the list, so they count as part of a word:
// 10:30 stays one word, while 3.5 splits into 3 and 5.
constexpr const char kPunctuationMarks[] = ".,?\"'<>{}()*&#`|[]\\/$@~-_=+^%";

// Every comparison of approximate matching splits both texts at these marks: one look each.
constexpr auto kIsMark = [] {
    // Indexed by the byte as unsigned char, because a plain char from 0x80 up may be negative. The
    // loop stops at the terminator, so the zero byte is no mark.
    std::array<bool, 256> marks{};
    for (const char* m = kPunctuationMarks; *m; ++m) marks[static_cast<unsigned char>(*m)] = true;
    return marks;
}();

// Start offsets of the characters of a Shift-JIS text.
std::vector<std::size_t> CharStarts(const std::string& s) {
    // The walk has to begin at the start of the text, because the second byte of a Shift-JIS
    // character can have the value of a mark such as the backslash. A lead byte with nothing after
    // it counts as one byte, which keeps the walk inside the text.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); i += IsSJISLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1)
        starts.push_back(i);
    return starts;
}

// i has to be the start of a character and below s.size().
std::size_t WidthAt(const std::string& s, std::size_t i) {
    return IsSJISLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The double-byte case is the full-width space, 0x81 0x40. The test for b < 0x80 keeps the
// locale's isspace from calling half of a character white.
bool IsWhiteAt(const std::string& s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (WidthAt(s, i) == 2) return b == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40;
    return b < 0x80 && std::isspace(b);
}

bool IsMarkAt(const std::string& s, std::size_t i) {
    return WidthAt(s, i) == 1 && IsPunctuationMark(s[i]);
}

// Byte offsets into the text that was split; for the key they become the reported spans.
struct Word {
    std::size_t offset, length;
};

// Only the single-byte space and the marks separate words, and runs of them give no empty words.
// DON'T STOP. gives DON at 0, T at 4 and STOP at 6.
std::vector<Word> SplitWords(const std::string& s) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t w = WidthAt(s, i);
        bool separator = w == 1 && (s[i] == ' ' || IsPunctuationMark(s[i]));
        if (separator) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < s.size()) {
            std::size_t cw = WidthAt(s, i);
            if (cw == 1 && (s[i] == ' ' || IsPunctuationMark(s[i]))) break;
            i += cw;
        }
        words.push_back({start, i - start});
    }
    return words;
}

// The key's words are the same for every candidate of one query: split once.
bool MatchWords(const std::string& key, const std::vector<Word>& kw, const std::string& candidate,
                unsigned short fuzziness);

}  // namespace

bool IsPunctuationMark(char c) { return kIsMark[static_cast<unsigned char>(c)]; }

// Marks are overwritten with spaces, not erased, so that the offsets in starts stay valid while
// both ends are worked on. (HELLO) becomes HELLO with lead 1 and trail 1; HELLO? becomes "HELLO"
// in quotes with lead 0 and trail 1.
void add_or_removePunctuationMarks(std::string& text, unsigned long* lead, unsigned long* trail) {
    *lead = 0;
    *trail = 0;
    if (text.empty()) return;
    std::vector<std::size_t> starts = CharStarts(text);
    std::size_t firstIdx = 0;
    while (firstIdx < starts.size() && IsWhiteAt(text, starts[firstIdx])) ++firstIdx;
    if (firstIdx == starts.size()) return;  // white space only: nothing to add or remove
    std::size_t first = starts[firstIdx];

    // Moves `lastIdx` back from the end over trailing marks and white space down to startIdx.
    auto stripEnd = [&](std::size_t startIdx, std::size_t& lastIdx) {
        // The tests against startIdx keep the first character of the content, so lastIdx always
        // ends on a character that exists.
        lastIdx = starts.size() - 1;
        while (lastIdx > startIdx && IsWhiteAt(text, starts[lastIdx])) --lastIdx;
        while (lastIdx > startIdx && IsMarkAt(text, starts[lastIdx])) {
            while (lastIdx > startIdx && IsMarkAt(text, starts[lastIdx])) {
                std::size_t last = starts[lastIdx], start = starts[startIdx];
                // When last is start + 1, last - 2 would lie before the content, or wrap below
                // zero at the start of the text, so start is looked at instead.
                std::size_t r = (last == start + 1 || (last >= 2 && IsSJISLeadByte(static_cast<unsigned char>(text[last - 2]))))
                                    ? start
                                    : last - 2;
                // Ends the whole stripping, not just this loop, with lastIdx still on the period.
                // That is how HELLO. keeps its period inside the added quotes.
                if (text[last] == '.' && !IsMarkAt(text, r)) return;
                *trail += 1;
                text[last] = ' ';
                --lastIdx;
            }
            while (lastIdx > startIdx && IsWhiteAt(text, starts[lastIdx])) {
                *trail += WidthAt(text, starts[lastIdx]);
                --lastIdx;
            }
        }
    };

    std::size_t lastIdx = 0;
    if (IsMarkAt(text, first)) {
        std::size_t idx = firstIdx;
        while (idx < starts.size() && IsMarkAt(text, starts[idx])) {
            while (idx < starts.size() && IsMarkAt(text, starts[idx])) {
                *lead += 1;
                text[starts[idx]] = ' ';
                ++idx;
            }
            while (idx < starts.size() && IsWhiteAt(text, starts[idx])) {
                *lead += WidthAt(text, starts[idx]);
                ++idx;
            }
        }
        // A text of marks alone has nothing left here. PrepareKeyForMatching then makes it empty,
        // which is why ExactMatchWithPunctuationMarks tests for that before it reads text[0].
        if (idx < starts.size()) stripEnd(idx, lastIdx);
        TBE_Matcher::PrepareKeyForMatching(text, true);
    } else {
        stripEnd(firstIdx, lastIdx);
        // Marks and white space after contentEnd are dropped by the substr below, so the closing
        // quote stands right after the last character kept.
        std::size_t contentEnd = starts[lastIdx] + WidthAt(text, starts[lastIdx]);
        text = text.substr(0, first) + '"' + text.substr(first, contentEnd - first) + '"';
    }
}

// With lead 1, the span 0 to 5 of HELLO becomes 1 to 6 in (HELLO). The sums are cut to 16 bits.
void AdjustExtents(std::vector<EXTENT>& spans, unsigned long lead) {
    for (auto& s : spans) {
        s.start = static_cast<unsigned short>(s.start + lead);
        s.end = static_cast<unsigned short>(s.end + lead);
    }
}

// Works on a copy, so key stays as it was for the neighbourhood search that follows a miss. Each
// of the two exact searches is followed, if it fails, by number substitution on the entry it left
// behind, so the substitution must come directly after its search.
bool TBEDictionary::ExactMatchWithPunctuationMarks(std::string& key, TBE_Entry& entry, int politeness) const {
    TBE_File& f = OpenFile();
    std::string text = key;
    unsigned long lead = 0, trail = 0;
    add_or_removePunctuationMarks(text, &lead, &trail);
    // Leading marks have just been removed, so a mark at text[0] can only be the added double
    // quote.
    bool quoted = !text.empty() && IsPunctuationMark(text[0]);
    std::vector<EXTENT> spans{{static_cast<unsigned short>(lead), static_cast<unsigned short>(lead + text.size())}};
    auto mapBack = [&] {
        if (gTBE_Matcher.CountMatches() == 0) return;
        // A reference, so the spans held by the matcher are changed in place. With an added quote,
        // the first word "HELLO is 0 to 6 in the text and becomes 0 to 5 in the key.
        std::vector<EXTENT>& best = gTBE_Matcher.GetMatches(0);
        if (quoted) {
            for (auto& s : best) {
                if (s.start) --s.start;
                --s.end;
            }
        } else {
            AdjustExtents(best, lead);
        }
    };
    entry = TBE_Entry();
    bool found = f.GetExactMatchEntry(text, entry, true);
    if (found) {
        gTBE_Matcher.RegisterExt(spans, 100);
        gTBE_Matcher.matchType = TBE_Matcher::MatchApproximate;
    } else {
        gTBE_Matcher.matchType = TBE_Matcher::MatchNone;
        found = f.AutomaticNumberSubstitutions(text, entry, politeness);
        if (found) {
            gTBE_Matcher.matchType = TBE_Matcher::MatchApproximate;
            mapBack();
        }
    }
    if (!found) {
        // A failed substitution may already have rewritten the entry, so the second search starts
        // from a fresh one.
        entry = TBE_Entry();
        found = f.GetExactMatchEntry(text, entry, false);
        if (found) {
            gTBE_Matcher.RegisterExt(spans, 100);
            gTBE_Matcher.matchType = TBE_Matcher::MatchApproximate;
        } else if (f.AutomaticNumberSubstitutions(text, entry, politeness)) {
            found = true;
            gTBE_Matcher.matchType = TBE_Matcher::MatchApproximate;
            mapBack();
        }
    }
    if (found) entry.SetArchive(const_cast<TBEDictionary*>(this));
    return found;
}

bool TBEDictionary::FuzzyMatch(std::string& key, Array<TBE_Entry>& out, Array<unsigned long>& seen,
                               unsigned short fuzziness, int politeness) const {
    TBE_File& f = OpenFile();
    auto* self = const_cast<TBEDictionary*>(this);
    TBE_Entry entry;
    if (ExactMatchWithPunctuationMarks(key, entry, politeness)) {
        entry.SetArchive(self);
        out.Append(entry);
        return true;
    }
    // Both results are stored before they are tested, so the second index is searched even when
    // the first gave a hit. The shared seen list keeps an entry met in the first from being
    // compared again.
    bool forward = f.GetFuzzyMatchEntryList(key, out, seen, fuzziness, true);
    bool reverse = f.GetFuzzyMatchEntryList(key, out, seen, fuzziness, false);
    if (!forward && !reverse) {
        gTBE_Matcher.matchType = TBE_Matcher::MatchNone;
        return false;
    }
    gTBE_Matcher.matchType = TBE_Matcher::MatchApproximate;
    // The test comes before the decrement, so the unsigned i stops at zero. Entries are stamped
    // from the end until one already has an archive.
    for (unsigned long i = out.GetLength(); i-- > 0;) {
        if (out[i].GetArchive()) break;
        out[i].SetArchive(self);
    }
    return true;
}

bool TBE_File::GetFuzzyMatchEntryList(std::string& key, Array<TBE_Entry>& out, Array<unsigned long>& seen,
                                      unsigned short fuzziness, bool forward) {
    // The functions called below take a ReadLock on the same file again, so the lock has to allow
    // nesting.
    ReadLock lock(*this);
    TBE_Entry start;
    if (!SearchedEntry(key, forward, start)) return false;
    return FindNeighborHoodMatches(key, start, out, seen, fuzziness);
}

// Looks outwards from start, the previous entry before the next one, and stops at the first hit.
// Step 0 meets start again on both sides, finds it done and only moves on, so the ten steps
// compare up to nine neighbours on each side.
bool TBE_File::FindNeighborHoodMatches(const std::string& key, TBE_Entry& start, Array<TBE_Entry>& out,
                                       Array<unsigned long>& seen, unsigned short fuzziness) {
    ReadLock lock(*this);
    const std::vector<Word> words = SplitWords(key);
    auto compare = [&](TBE_Entry& e) {
        // HasDone also records the id, so an entry that fails here is not compared a second time.
        // MatchWords compares bytes, hence the upper-cased English.
        return !HasDone(static_cast<unsigned long>(e.GetEntryID()), seen) &&
               MatchWords(key, words, UpcasedKey(e.GetEnglish()), fuzziness);
    };
    bool hit = compare(start);
    TBE_Entry prev = start, next = start;
    TBE_Entry* side = &start;
    for (int step = 0; step < 10 && !hit; ++step) {
        if (compare(prev)) {
            hit = true;
            side = &prev;
        } else if (compare(next)) {
            hit = true;
            side = &next;
        } else {
            GetPrevAlphabeticEntry(prev);
            GetNextAlphabeticEntry(next);
        }
    }
    if (!hit) return false;
    // RegisterEntry reads the newBest flag set by the RegisterExt call of the successful
    // comparison, so no other comparison may come between them.
    if (!HasEntry(static_cast<unsigned long>(side->GetEntryID()), out)) RegisterEntry(out, *side);
    GetNeighborHoodCandidates(key, out, seen, fuzziness);
    return true;
}

// Does not stop at a hit: it moves before it compares, so all ten neighbours on each side are
// looked at, except those already in seen.
void TBE_File::GetNeighborHoodCandidates(const std::string& key, Array<TBE_Entry>& out,
                                         Array<unsigned long>& seen, unsigned short fuzziness) {
    ReadLock lock(*this);
    if (out.IsEmpty()) return;
    const std::vector<Word> words = SplitWords(key);
    // Copies, so insertions into out during the walk do not disturb them.
    TBE_Entry prev = out[out.GetLength() - 1], next = prev;
    for (int step = 0; step < 10; ++step) {
        GetPrevAlphabeticEntry(prev);
        GetNextAlphabeticEntry(next);
        for (TBE_Entry* e : {&prev, &next}) {
            auto id = static_cast<unsigned long>(e->GetEntryID());
            if (!HasDone(id, seen) && MatchWords(key, words, UpcasedKey(e->GetEnglish()), fuzziness) &&
                !HasEntry(id, out))
                RegisterEntry(out, *e);
        }
    }
}

// A match also registers its spans and score with gTBE_Matcher, as in the searches.
bool TBE_File::FuzzyMatchStrings(const std::string& key, const std::string& candidate, unsigned short fuzziness) {
    return MatchWords(key, SplitWords(key), candidate, fuzziness);
}

namespace {

// Finds the longest sequence of words that both texts have in the same order and scores it as l *
// l / (k * m) in percent. Four common words between a key of 4 and a candidate of 5 give 16 / 20,
// a score of 80. Only a score of at least fuzziness registers the spans, which are offsets in the
// key.
bool MatchWords(const std::string& key, const std::vector<Word>& kw, const std::string& candidate,
                unsigned short fuzziness) {
    std::vector<Word> cw = SplitWords(candidate);
    std::size_t k = kw.size(), m = cw.size();
    if (k == 0 || m == 0) return false;
    // l is at most the smaller word count, so the score cannot exceed the smaller count over the
    // larger. With 3 and 6 words that is 50, and a limit of 60 rejects the pair before the table
    // is built.
    if (k * 100 / m < fuzziness || m * 100 / k < fuzziness) return false;
    // Cells count common words; 16 bits cover any sentence (a single byte would wrap at 256).
    if (k >= 0xFFFF || m >= 0xFFFF) return false;
    // Cell (i, j) holds the longest common sequence of the first i key words and the first j
    // candidate words. Row 0 and column 0 stand for no words and stay 0.
    std::vector<std::uint16_t> t((k + 1) * (m + 1), 0);
    auto T = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return t[i * (m + 1) + j]; };
    auto same = [&](std::size_t i, std::size_t j) {
        return key.compare(kw[i].offset, kw[i].length, candidate, cw[j].offset, cw[j].length) == 0;
    };
    for (std::size_t i = 1; i <= k; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            T(i, j) = same(i - 1, j - 1) ? static_cast<std::uint16_t>(T(i - 1, j - 1) + 1)
                                         : std::max(T(i - 1, j), T(i, j - 1));
    std::size_t l = T(k, m);
    std::vector<std::size_t> collected;
    // Walks back from the last cell and gathers the key words of the common sequence, last word
    // first.
    for (std::size_t i = k, j = m; collected.size() < l && i > 0 && j > 0; --j) {
        while (i > 0) {
            std::uint16_t a = T(i, j - 1), b = T(i - 1, j);
            // A cell one above all three neighbours can only come from two equal words, so key
            // word i - 1 belongs to the sequence.
            if (a == b && b == T(i - 1, j - 1) && T(i, j) == a + 1) {
                collected.push_back(i - 1);
                --i;
                break;
            }
            if (a > b) break;
            --i;
        }
    }
    auto score = static_cast<unsigned long>(static_cast<double>(l * l) / static_cast<double>(k * m) * 100.0);
    if (score < fuzziness) return false;
    std::vector<EXTENT> spans;
    // Reversed, so that the spans stand in reading order.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        spans.push_back({static_cast<unsigned short>(kw[*it].offset),
                         static_cast<unsigned short>(kw[*it].offset + kw[*it].length)});
    gTBE_Matcher.RegisterExt(spans, score);
    return true;
}

}  // namespace
