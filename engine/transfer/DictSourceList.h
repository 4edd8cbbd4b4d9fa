// The dictionary-source list of a translated sentence: one record per translated word, tying
// the byte span of its Japanese in the extracted text to the span of the English it translates
// and to the dictionary its sense came from.
#pragma once

#include "engine/parser/ParsedNode.h"

#include <cstdint>
#include <vector>

class Sentence;

struct DICT_SOURCE {
    std::uint16_t targetStart = 0;   // bytes into the Shift-JIS translation
    std::uint16_t targetLength = 0;
    std::uint16_t sourceStart = 0;   // the word's position in the source
    std::uint16_t sourceLength = 0;
    // The dictionary of the word's sense; 30002 for the missing-word dictionary, 30001 for the
    // sentence's special dictionary, a translation-memory id for a memory hit.
    std::uint16_t dictionaryId = 0;
    // The Japanese part-of-speech number of the sense, or'ed with the node's analysis marks
    // when none of their bits 0-9 is set.
    std::uint16_t jposAndMarks = 0;
    std::uint16_t japaneseDictLength = 0;  // how much of the romanised word is the dictionary stem
    std::uint32_t englishPos = 0;          // EPOSN; the best score for a memory hit
    // 0 an ordinary word, 1 an idiom taken from the always-use entry, 2 another sense taken
    // from it; plus 4 for a learned graph node.
    std::uint16_t sourceKind = 0;
};

// The dictionary id the list gives words of the sentence's special dictionary.
inline constexpr std::uint16_t kDictSourceSpecialDictionaryID = 30001;

// The records of every word node whose Japanese is not empty in the extracted text, in tree
// preorder. The tree's target extents must have been set by the extraction.
std::vector<DICT_SOURCE> CreateDictSourceList(PARSED_NODE* root, Sentence* sentence);
// The walk behind it: appends the records of the node, its subtree and its following siblings.
void WalkForSource(std::vector<DICT_SOURCE>* list, PARSED_NODE* node, Sentence* sentence);
