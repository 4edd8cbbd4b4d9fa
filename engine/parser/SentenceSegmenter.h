// Long-sentence segmentation: before the chart parser combines cells, a sentence of 40 words or
// more gets its bracketed stretches and the stretches between clause boundaries marked as
// segments in the parse chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Sentence;
struct PreparsedWord;

// Sentences shorter than this are not examined.
inline constexpr std::size_t kMinSegmentedWords = 40;

// One compiled segmentation rule: a main rule (flags 0) followed by its exceptions.
struct SEGRULE {
    static constexpr int kMaxPatternWords = 6;

    char text[32];
    std::uint16_t flags;
    std::int16_t result;
    std::int16_t joint;  // leading pattern words that belong to neither segment
    std::uint16_t wordCount;
    const char* patternWords[kMaxPatternWords];
};

// Rule flags.
inline constexpr std::uint16_t kSegRuleAtClauseStart = 0x0001;
inline constexpr std::uint16_t kSegRuleExceptBefore = 0x0002;
inline constexpr std::uint16_t kSegRuleExceptAfter = 0x0004;
inline constexpr std::uint16_t kSegRuleNoFoundFlag = 0x0008;
inline constexpr std::uint16_t kSegRuleRestricted = 0x0010;

// A rule as the compiled table gives it, before its text is split into words.
struct SegRuleSource {
    const char* text;
    std::uint16_t flags;
    std::int16_t result;
    std::int16_t joint;
};
extern const SegRuleSource kSegRule1[];
extern const std::size_t kNumSegRule1;

// The main rule table, split into pattern words once.
const std::vector<SEGRULE>& SegmentationRules();

// Whether one word matches one pattern word ("*", "NN", "PRO", "AUXV", "SID", "*ING",
// "MONTH", "DAYOFWEEK" or a literal word, ignoring case).
bool TargetMatch(const PreparsedWord& word, const char* pattern);

class SentenceSegmenter {
public:
    struct ParenBreak {
        std::int16_t open;
        std::int16_t end;  // one past the matching closer
    };

    explicit SentenceSegmenter(Sentence* sentence);

    void SegmentSentence();

    // Marks bracket and quote pairs in [first, end); true when an opener stayed unclosed.
    bool FindParens(std::int16_t first, std::int16_t end);
    void ExamineOneSegment(std::int16_t first, std::int16_t end, bool skipFirst, std::int16_t outerFirst,
                           std::int16_t outerEnd);
    // The match position of the first allowed break in [first, end), or -1.
    std::int16_t ShouldSegment(std::int16_t first, std::int16_t end, bool skipFirst, std::int16_t outerFirst,
                               std::int16_t outerEnd, bool* found, std::int16_t* breakPosition);
    // The result of the first rule of the table matching at the position, or -1.
    std::int16_t SeekBreakOneList(std::int16_t position, const std::vector<SEGRULE>& rules,
                                  std::int16_t* breakPosition, bool* found);
    // Marks the words [first, last] as a segment unless the cell forbids it or a crossing
    // span is marked already.
    void MarkChart(std::int16_t first, std::int16_t last);
    // Whether a break at the position respects every bracket pair of the range [start, stop).
    bool NoOLap(std::int16_t position, std::int16_t start, std::int16_t stop) const;
    // Whether the exception rule matches around a main pattern at the position.
    bool ExceptionMatch(const SEGRULE& exception, std::int16_t position, std::uint16_t mainWords) const;

    const std::vector<ParenBreak>& ParenBreaks() const { return fParenBreaks; }

private:
    bool PatternMatchesAt(const SEGRULE& rule, std::int16_t position) const;
    const std::string& WordText(std::int16_t k) const;

    Sentence* fSentence;
    bool fRestrictRules = false;
    // Sized to the sentence, so a sentence of any length is examined without overrun.
    std::vector<const PreparsedWord*> fWords;
    std::vector<ParenBreak> fParenBreaks;
    std::int16_t fLastBreak = -1;
    std::int16_t fLastBreakEnd = -1;
    std::int16_t fLastCloseBreak = -1;
    std::int16_t fLastCloseBreakEnd = -1;
};
