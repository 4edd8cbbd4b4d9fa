// Conversion codes: each source rule lists how the children of a constituent it built are
// reordered, dropped, lowered under a sibling or given a particle node on the way to Japanese.
// The translator runs the generic codes (those before "TargetLangStart") and then the Japanese
// codes (those after it) right after structure conversion.
#pragma once

#include "engine/parser/ParsedNode.h"
#include "engine/transfer/PureRuleTables.h"

#include <cstddef>
#include <cstdint>

class Sentence;

#pragma pack(push, 1)

// A code as the interpreter reads it.
struct CONVERSION_CODE {
    std::uint16_t codeNumber;  // 0 for digit codes
    std::uint16_t childCount;  // kCCodeReplaceByEnglish: the constituent becomes its English text
    std::uint8_t allowExtra;   // children beyond childCount are kept at the end
    std::uint8_t adjoin;       // the last node of the first group becomes a phrase over a copy of itself
    std::int16_t lowerCount;   // order entries placed under that last node
    std::uint16_t firstGroup;  // the first group is order entries 0 .. firstGroup
    char newNodeText[26];      // category name, or Japanese when it starts with a small letter
    std::uint16_t order[21];   // children counted from 1; kCCodeNewNode makes a node; 0 ends
};

#pragma pack(pop)

static_assert(sizeof(CONVERSION_CODE) == 78);
static_assert(offsetof(CONVERSION_CODE, newNodeText) == 10 && offsetof(CONVERSION_CODE, order) == 36);

inline constexpr std::uint16_t kCCodeNewNode = 0xFFFF;
inline constexpr std::uint16_t kCCodeReplaceByEnglish = 99;
inline constexpr char kTargetLangStart[] = "TargetLangStart";

// The generic and the Japanese pass over the whole tree.
bool UseGenericCCodes(PARSED_NODE* root, Sentence* sentence, const PureRuleTables& tables = CompiledPureRuleTables());
bool UseJapaneseCCodes(PARSED_NODE* root, Sentence* sentence, const PureRuleTables& tables = CompiledPureRuleTables());
bool UseConvCodes(PARSED_NODE* root, bool japanesePass, Sentence* sentence,
                  const PureRuleTables& tables = CompiledPureRuleTables());

// Applies one code to a node. False when the code does not fit the node (it is then left as
// it was, with a diagnostic in gErrBuf) or does nothing.
bool ReorderTerms(PARSED_NODE* node, const char* codeText, Sentence* sentence);

// The record of a code text: a digit code, or the special record of "CCspecial<number>".
// False for a special number without a record and for a text that is no code.
bool InterpretConversionCode(const char* codeText, CONVERSION_CODE* code);
// The special record of a number, or null.
const CONVERSION_CODE* SpecialConversionCode(unsigned number);
