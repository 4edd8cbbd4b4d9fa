/*
 * Cuts a long sentence at rule-defined break points and flags the chart cells that cover the
 * pieces with kCellSegment. SegmentSentence first marks bracketed and quoted stretches and records
 * them in fParenBreaks, then ExamineOneSegment splits the words recursively. For each range,
 * ShouldSegment takes the leftmost position where SeekBreakOneList yields a break and NoOLap finds
 * no bracket pair in the way. Ranges exclude their end, whereas MarkChart takes an inclusive last
 * word. The chart must exist and agree with the word count beforehand, or nothing is marked.
 */
#include "engine/parser/SentenceSegmenter.h"

#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Splits the rule's text in place at white space and records where its words start.
void PrepareRule(SEGRULE& rule) {
    rule.wordCount = 0;
    char* p = rule.text;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) *p++ = '\0';
        if (!*p) break;
        // The stored pointers lead into rule.text itself, so a plain copy of a prepared rule would
        // still point at the original's text. Words beyond kMaxPatternWords are dropped.
        if (rule.wordCount < SEGRULE::kMaxPatternWords) rule.patternWords[rule.wordCount++] = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    }
}

std::vector<SEGRULE> InitOneBreakList(const SegRuleSource* source, std::size_t count) {
    // Sized up front so that each rule is prepared at its final address; growing the vector later
    // would leave the patternWords pointers stale.
    std::vector<SEGRULE> rules(count);
    for (std::size_t i = 0; i < count; ++i) {
        SEGRULE& rule = rules[i];
        std::memset(&rule, 0, sizeof rule);
        // The memset above keeps the last byte zero, so a text that is too long is cut but still
        // terminated.
        std::strncpy(rule.text, source[i].text, sizeof rule.text - 1);
        rule.flags = source[i].flags;
        rule.result = source[i].result;
        rule.joint = source[i].joint;
        PrepareRule(rule);
    }
    return rules;
}

bool IsException(const SEGRULE& rule) { return (rule.flags & (kSegRuleExceptBefore | kSegRuleExceptAfter)) != 0; }

bool EqualNoCase(const std::string& word, const char* text) { return strcasecmp(word.c_str(), text) == 0; }

bool OneOf(const std::string& word, std::initializer_list<const char*> list) {
    for (const char* text : list)
        if (EqualNoCase(word, text)) return true;
    return false;
}

bool IsSectionLabel(const std::string& w) {
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    switch (w.size()) {
        case 1:
            if (letter(w[0]) || digit(w[0])) return true;
            break;
        case 2:
            if ((digit(w[0]) && digit(w[1])) || (letter(w[0]) && digit(w[1])) || (digit(w[0]) && letter(w[1])))
                return true;
            break;
        case 3:
            if ((letter(w[0]) && digit(w[1]) && digit(w[2])) || (digit(w[0]) && digit(w[1]) && letter(w[2])))
                return true;
            break;
        default:
            break;
    }
    // An empty word must leave here, because both searches below would find nothing wrong with it.
    // What remains is Roman numerals of up to four letters in a single case: "viii" passes, "Iv"
    // and "xviii" do not.
    if (w.empty() || w.size() > 4) return false;
    const bool upper = w.find_first_not_of("IVX") == std::string::npos;
    const bool lower = w.find_first_not_of("ivx") == std::string::npos;
    return upper || lower;
}

bool IsNounLike(const PreparsedWord& word) {
    for (const FinePOS_EX& entry : word.entries) {
        if (entry.GetOwningEntry().GetSrcText().find(' ') != std::string::npos) continue;
        const unsigned pos = entry.GetFinePOS();
        if (pos == 8 || pos == 33) return true;
        if (pos == 22 && !word.text.empty() && std::isupper(static_cast<unsigned char>(word.text[0]))) return true;
    }
    return false;
}

bool IsOpener(const std::string& w) { return w == "(" || w == "[" || w == "{" || w == "zxjOPENQ"; }
bool IsCloser(const std::string& w) { return w == ")" || w == "]" || w == "}" || w == "zxjCLOSEQ"; }

// The pair a bracket or quote word belongs to: 0 round, 1 square, 2 curly, 3 quotes.
int BracketKind(const std::string& w) {
    // "zxjOPENQ" and "zxjCLOSEQ" are judged by 'O' and 'C', which both reach the default, so the
    // two quote words pair up.
    const char c = w.compare(0, 3, "zxj") == 0 && w.size() > 3 ? w[3] : w[0];
    switch (c) {
        case '(': case ')': return 0;
        case '[': case ']': return 1;
        case '{': case '}': return 2;
        default: return 3;
    }
}

}  // namespace

const std::vector<SEGRULE>& SegmentationRules() {
    static const std::vector<SEGRULE> rules = InitOneBreakList(kSegRule1, kNumSegRule1);
    return rules;
}

// Class names are compared exactly and before the literal fallback: "MONTH" stands for the list of
// months, while "month" matches just that word, in either case.
bool TargetMatch(const PreparsedWord& word, const char* pattern) {
    const std::string& w = word.text;
    if (std::strcmp(pattern, "*") == 0) return true;
    if (std::strcmp(pattern, "NN") == 0) return IsNounLike(word);
    if (std::strcmp(pattern, "PRO") == 0)
        return OneOf(w, {"I", "you", "he", "she", "it", "we", "they", "anybody", "anyone", "everybody", "everyone",
                         "somebody", "someone", "nobody", "there"});
    if (std::strcmp(pattern, "AUXV") == 0)
        return OneOf(w, {"are", "aren", "is", "isn", "am", "was", "wasn", "were", "weren", "have", "haven", "has",
                         "hasn", "do", "don", "does", "doesn", "did", "didn", "should", "shouldn", "would",
                         "wouldn", "can", "might", "must", "could", "couldn", "shall"});
    if (std::strcmp(pattern, "SID") == 0) return IsSectionLabel(w);
    if (std::strcmp(pattern, "*ING") == 0)
        return w.size() >= 6 && strcasecmp(w.c_str() + w.size() - 3, "ing") == 0;
    if (std::strcmp(pattern, "MONTH") == 0)
        return OneOf(w, {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                         "October", "November", "December"});
    if (std::strcmp(pattern, "DAYOFWEEK") == 0)
        return OneOf(w, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    return EqualNoCase(w, pattern);
}

SentenceSegmenter::SentenceSegmenter(Sentence* sentence) : fSentence(sentence) {
    // These are pointers into the sentence's own words, so the sentence must outlive this object
    // and its word list must not change meanwhile.
    for (const PreparsedWord& word : fSentence->fWords) fWords.push_back(&word);
}

const std::string& SentenceSegmenter::WordText(std::int16_t k) const { return fWords[k]->text; }

void SentenceSegmenter::SegmentSentence() {
    const std::size_t n = fSentence->fWords.size();
    if (n < kMinSegmentedWords || !fSentence->fChart || fSentence->fNumWords != n) return;
    // Positions are 16-bit; the chart is never built for that many words.
    if (n > 0x7FFF) return;
    fParenBreaks.clear();
    fRestrictRules = false;
    fLastBreak = fLastBreakEnd = fLastCloseBreak = fLastCloseBreakEnd = -1;

    std::int16_t end = static_cast<std::int16_t>(n - 1);
    const std::string& beforeLast = WordText(static_cast<std::int16_t>(n - 2));
    const bool wordLike = !beforeLast.empty() && std::isalnum(static_cast<unsigned char>(beforeLast[0]));
    // The end is exclusive, so the final word stays out. With 20 words it is 19; if word 18 is a
    // comma, it drops to 18 and the comma stays out too, while a closing bracket there is kept in.
    if (!wordLike && !IsCloser(beforeLast)) end = static_cast<std::int16_t>(n - 2);

    FindParens(0, end);
    ExamineOneSegment(0, end, false, 0, end);
    // ExamineOneSegment marks the piece to the left of a break, so the one after the last break is
    // still unmarked. A last break of -1 means none was found, and 0 would make the piece the
    // whole range.
    if (fLastBreakEnd == end && fLastBreak > 0) MarkChart(fLastBreak, static_cast<std::int16_t>(end - 1));
}

void SentenceSegmenter::MarkChart(std::int16_t first, std::int16_t last) {
    if (first < 0 || last < first || static_cast<std::size_t>(last) >= fSentence->fNumWords) return;
    // The row is the span's length less one and the column its last word: words 3 to 7 are row 4,
    // column 7.
    const auto row = static_cast<std::uint16_t>(last - first);
    PCHART_CELL& cell = fSentence->Cell(row, static_cast<std::uint16_t>(last));
    if (cell.flags & kCellAlwaysUseShadow) return;
    ParseChartCreator creator(fSentence);
    if (creator.IsCellOverlap(row, static_cast<std::uint16_t>(last), kCellSegment | kCellAlmightyKept)) return;
    cell.flags |= kCellSegment;
}

bool SentenceSegmenter::FindParens(std::int16_t first, std::int16_t end) {
    constexpr std::size_t kMaxOpen = 9;
    struct Open {
        std::int16_t position;
        int kind;
    };
    std::vector<Open> stack;
    for (std::int16_t i = first; i < end; ++i) {
        const std::string& w = WordText(i);
        if (IsOpener(w)) {
            if (stack.size() < kMaxOpen) stack.push_back({i, BracketKind(w)});
            continue;
        }
        if (!IsCloser(w) || stack.empty() || stack.back().kind != BracketKind(w)) continue;
        const std::int16_t m = stack.back().position;
        stack.pop_back();
        std::int16_t h = i;
        // A closing quote after a sentence-final period closes the quote before the period.
        if (w == "zxjCLOSEQ" && i > 0 && WordText(static_cast<std::int16_t>(i - 1)) == "zxjPRDor0") --h;
        // At least two words must lie inside. With the opener at 3 and the closer at 7, words 4 to
        // 6 are marked and the pair is stored as 3 and 8, one past the closer.
        if (h - m > 2) {
            MarkChart(static_cast<std::int16_t>(m + 1), static_cast<std::int16_t>(h - 1));
            fParenBreaks.push_back({m, static_cast<std::int16_t>(h + 1)});
        }
    }
    return !stack.empty();
}

// Splits the range at its first break and searches the parts again. For the range 0 to 25 with
// breaks at 12 and 20, words 0 to 11 are marked, then the call on 12 to 25 marks 12 to 19 and
// leaves 20 as the last break, whose piece SegmentSentence marks.
void SentenceSegmenter::ExamineOneSegment(std::int16_t first, std::int16_t end, bool skipFirst,
                                          std::int16_t outerFirst, std::int16_t outerEnd) {
    bool found = false;
    std::int16_t breakPosition = -1;
    const std::int16_t e = ShouldSegment(first, end, skipFirst, outerFirst, outerEnd, &found, &breakPosition);
    if (e < 0) return;
    if (first < e) {
        MarkChart(first, static_cast<std::int16_t>(e - 1));
        ExamineOneSegment(first, e, false, outerFirst, outerEnd);
    }
    std::int16_t newStart = e;
    if (breakPosition >= 0) {
        // Words from e up to breakPosition join the two pieces; they are searched for breaks but
        // not marked as a piece here.
        ExamineOneSegment(e, breakPosition, e == first, outerFirst, outerEnd);
        newStart = breakPosition;
    }
    fLastBreak = newStart;
    fLastBreakEnd = end;
    // A break at first leaves the range unchanged, so without skipFirst the same break would be
    // found again and the recursion would not end.
    ExamineOneSegment(newStart, end, first == newStart, outerFirst, outerEnd);
}

// Refuses a break that would cut into a bracket pair. For a pair stored as 5 and 12, positions 5
// to 12 are all refused, both ends included. A range that starts inside a pair gets no break, nor
// does a position before a pair that runs past stop.
bool SentenceSegmenter::NoOLap(std::int16_t position, std::int16_t start, std::int16_t stop) const {
    for (const ParenBreak& pair : fParenBreaks) {
        const std::int16_t o = pair.open, c = pair.end;
        if (position == o || position == c) return false;
        if (o < position && position < c) return false;
        if (o < start && start < c) return false;
        if (position < o && o < stop && stop < c) return false;
    }
    return true;
}

std::int16_t SentenceSegmenter::ShouldSegment(std::int16_t first, std::int16_t end, bool skipFirst,
                                              std::int16_t outerFirst, std::int16_t outerEnd, bool* found,
                                              std::int16_t* breakPosition) {
    *breakPosition = -1;
    if (end - first <= 10) return -1;
    // At an edge made by an earlier break, two words are kept clear so that no tiny piece is split
    // off; at the outer edges the scan runs the full way. A range of 12 to 25 with outer end 25 is
    // scanned from 14 to 24.
    const std::int16_t s = first == outerFirst ? first : static_cast<std::int16_t>(first + 2);
    const std::int16_t t = end == outerEnd ? end : static_cast<std::int16_t>(end - 2);
    const std::vector<SEGRULE>& rules = SegmentationRules();
    for (std::int16_t i = s; i < t; ++i) {
        if (skipFirst && i == first) continue;
        std::int16_t candidateBreak = -1;
        bool candidateFound = false;
        if (SeekBreakOneList(i, rules, &candidateBreak, &candidateFound) < 0) continue;
        if (!NoOLap(i, s, t)) continue;
        *breakPosition = candidateBreak;
        *found = candidateFound;
        return i;
    }
    return -1;
}

bool SentenceSegmenter::PatternMatchesAt(const SEGRULE& rule, std::int16_t position) const {
    // The bound is the whole sentence, not the current range, so a pattern may match on words
    // beyond the range's end.
    if (position < 0 || static_cast<std::size_t>(position) + rule.wordCount > fWords.size()) return false;
    for (std::uint16_t k = 0; k < rule.wordCount; ++k)
        if (!TargetMatch(*fWords[position + k], rule.patternWords[k])) return false;
    return true;
}

bool SentenceSegmenter::ExceptionMatch(const SEGRULE& exception, std::int16_t position,
                                       std::uint16_t mainWords) const {
    if (exception.flags & kSegRuleExceptBefore) {
        // The exception must end just before the break: two words for position 5 are compared with
        // words 3 and 4.
        const int start = position - exception.wordCount;
        if (start < 0) return false;
        return PatternMatchesAt(exception, static_cast<std::int16_t>(start));
    }
    if (exception.flags & kSegRuleExceptAfter) {
        // Here it must follow the main pattern: position 5 with three main words starts it at 8.
        const std::size_t start = static_cast<std::size_t>(position) + mainWords;
        if (start + exception.wordCount > fWords.size()) return false;
        return PatternMatchesAt(exception, static_cast<std::int16_t>(start));
    }
    return false;
}

// Table order is priority: the first rule that matches without an exception decides. If its result
// is negative, ShouldSegment sees no break, so such a rule also shields the position from the
// rules after it.
std::int16_t SentenceSegmenter::SeekBreakOneList(std::int16_t position, const std::vector<SEGRULE>& rules,
                                                 std::int16_t* breakPosition, bool* found) {
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const SEGRULE& rule = rules[r];
        if (IsException(rule)) continue;
        if ((rule.flags & kSegRuleAtClauseStart) && position > 0) {
            const std::string& before = WordText(static_cast<std::int16_t>(position - 1));
            if (!(before == "zxjOPENQ" || before == "(" || before == "[" || before == "{" || before == ":")) continue;
        }
        if (!PatternMatchesAt(rule, position)) continue;
        if ((rule.flags & kSegRuleRestricted) && fRestrictRules) continue;
        bool rejected = false;
        std::size_t x = r + 1;
        // Exceptions belong to the rule they directly follow, so the table's order must be kept.
        for (; x < rules.size() && IsException(rules[x]); ++x) {
            if (ExceptionMatch(rules[x], position, rule.wordCount)) {
                rejected = true;
                break;
            }
        }
        if (rejected) {
            r = x;  // go on with the rule after that exception
            continue;
        }
        // A joint of 2 at position 12 makes the next piece start at 14; without a joint it starts
        // at the break itself.
        if (rule.joint > 0) *breakPosition = static_cast<std::int16_t>(position + rule.joint);
        if (found && !(rule.flags & kSegRuleNoFoundFlag)) *found = true;
        return rule.result;
    }
    return -1;
}
