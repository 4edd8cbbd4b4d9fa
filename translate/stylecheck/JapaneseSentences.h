// Where Japanese text splits into sentences: after 。．？！ unless "）" follows directly (the
// sentence then runs on to the next end mark); a line feed, space or ideographic space after an
// end belongs to no sentence; what follows the last end mark is the last sentence. Carriage
// returns, tabs and other white space are ordinary characters. The translation client splits
// so before it asks the service, and the Japanese-to-English text engine so before it renders.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace stylecheck {

// One sentence: [start, end) in UTF-16 code units of the text.
struct SentenceSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const SentenceSpan&) const = default;
};

std::vector<SentenceSpan> japaneseSentenceSpans(std::u16string_view text);

}  // namespace stylecheck
