/*
 * Marks words by scanning the dictionary entries of each one-word cell and looking up their parts
 * of speech. One matching entry is enough, whatever the word's other entries say. The cells and
 * the part-of-speech table must be filled first.
 */
#include "engine/parser/CommaPenaltyInfo.h"

#include "engine/parser/sentence.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint16_t kCatComma = 14;
constexpr std::uint16_t kPhraseEndingCats[] = {14, 913, 937, 939, 942, 945, 1559, 2022, 2189, 2196};

}  // namespace

void PreloadCommaPenaltyInfo(Sentence* sentence) {
    const std::size_t n = sentence->fNumWords;
    sentence->fBoundaryBits.assign(n + 1, 0);
    sentence->fCommaBits.assign(n, 0);
    sentence->fBoundaryBits[n] = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const PCHART_CELL& cell = sentence->Cell(0, i);
        for (std::uint16_t k = 0; k < cell.count; ++k) {
            // Once both flags are set, further entries can change nothing; category 14 passes both
            // tests, so one comma entry is enough.
            if (sentence->fBoundaryBits[i] && sentence->fCommaBits[i]) break;
            const ParseChartEntry& entry = cell.entries[k];
            if (entry.kind != kDictionaryEntry) continue;
            const std::uint16_t pos = sentence->fFinePOSTable.at(entry.finePOSIndex).GetFinePOS();
            if (std::find(std::begin(kPhraseEndingCats), std::end(kPhraseEndingCats), pos) != std::end(kPhraseEndingCats))
                sentence->fBoundaryBits[i] = 1;
            if (pos == kCatComma) sentence->fCommaBits[i] = 1;
        }
    }
}
