/*
 * Finds sentences in one forward pass: start marks where the open sentence begins, and ended says
 * that the last one closed and the next has not begun. For example "あ。 い" gives [0,2) and [3,4).
 */
#include "translate/stylecheck/JapaneseSentences.h"

namespace stylecheck {

namespace {

constexpr char16_t kTerminators[] = {u'\u3002', u'\uFF0E', u'\uFF1F', u'\uFF01'};
constexpr char16_t kClosingParenthesis = u'\uFF09';

bool isTerminator(char16_t c) {
    for (char16_t t : kTerminators)
        if (c == t) return true;
    return false;
}

bool isSkippedAfterEnd(char16_t c) { return c == u'\n' || c == u' ' || c == u'\u3000'; }

}  // namespace

std::vector<SentenceSpan> japaneseSentenceSpans(std::u16string_view units) {
    std::vector<SentenceSpan> spans;
    std::size_t start = 0;
    bool ended = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (ended) {
            if (isSkippedAfterEnd(c)) continue;
            start = i;
            ended = false;
        }
        if (!isTerminator(c)) continue;
        // Tested first because the last unit has no successor to read.
        if (i + 1 == units.size()) {
            spans.push_back({start, i + 1});
            start = i + 1;
        } else if (units[i + 1] != kClosingParenthesis) {
            spans.push_back({start, i + 1});
            ended = true;
        }
    }
    // Skipped blanks leave ended set, so they make no sentence of their own.
    if (!ended && start < units.size()) spans.push_back({start, units.size()});
    return spans;
}

}  // namespace stylecheck
