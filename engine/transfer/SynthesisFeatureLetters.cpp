// The feature letters the tree rules read, placed by the synthesis data per feature set.
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/transfer/SynthesisTables.h"
#include "engine/transfer/SynthesisTreeRules.h"

#include <cstring>

namespace {

// The data's row for a feature set, or its row for every set.
const SynthesisLetterRecord* letterRow(const SynthesisLetterRecord* rows, std::uint16_t count, std::uint16_t set) {
    const SynthesisLetterRecord* any = nullptr;
    for (std::uint16_t k = 0; k < count; ++k) {
        if (rows[k].featureSet == set) return &rows[k];
        if (rows[k].featureSet == kAnyFeatureSet) any = &rows[k];
    }
    return any;
}

// The letter of the node's feature text `slot` at the place the row of its set gives; 0 when
// the text is too short. Categories from 15000 up have no feature sets of their own.
char featureLetter(const PARSED_NODE* node, int slot, const SynthesisLetterRecord* rows, std::uint16_t count,
                   const SynthesisLetterRecord** row) {
    std::uint16_t set = node->category < static_cast<std::uint32_t>(kNumSourcePOS)
                            ? kCatFeatI[node->category * 3 + slot]
                            : kAnyFeatureSet;
    *row = letterRow(rows, count, set);
    if (!*row) return 0;
    const char* text = node->featureLetters[slot];
    if ((*row)->position >= std::strlen(text)) return 0;
    return text[(*row)->position];
}

}  // namespace

char TenseLetter(const PARSED_NODE* node) {
    const char* name = node->category < kFirstIntermediateCategory ? POS_E_SourceName(node->category) : nullptr;
    int slot = name && std::strncmp(name, "K-VP", 4) == 0 && node->featureLetters[1][0] ? 1 : 0;
    const SynthesisLetterRecord* row = nullptr;
    char letter = featureLetter(node, slot, kTenseLetters, kNumTenseLetters, &row);
    if (!row || !letter) return 0;
    if (letter == row->first) return '1';
    if (letter == row->second) return '2';
    return 0;
}

bool IndefiniteArticle(const PARSED_NODE* node) {
    const SynthesisLetterRecord* row = nullptr;
    char letter = featureLetter(node, 0, kArticleLetters, kNumArticleLetters, &row);
    return row && letter != row->first;
}
