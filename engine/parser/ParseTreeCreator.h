// Turns the parse chosen in the sentence's choice platform into a tree of parsed nodes for
// transfer: one node per graph top on the chosen path, word nodes carrying their dictionary
// Japanese, and forced part-of-speech spans made into literal nodes of the English text.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/ParsedNode.h"

#include <cstdint>
#include <string>

class Sentence;
struct ALLP_TOP;
struct ALLP_SOURCE;

class ParseTreeCreator {
public:
    explicit ParseTreeCreator(Sentence* sentence) : fSentence(sentence) {}

    // The root of the chosen parse, owned by the caller (FreeSubtree); null when the sentence
    // has no analysis for its current choice.
    PARSED_NODE* ExtractForTrans();

    // The node of a top for one of its kept parses, with everything under it.
    PARSED_NODE* MakeParsedNode(ALLP_TOP* top, std::uint16_t rank);
    // Picks the top's alternative for the rank, stores its pure rule and builds its daughters.
    PARSED_NODE* FindInSource(std::uint16_t* pureRule, std::uint16_t rank, ALLP_TOP* top);
    // The daughter nodes of an alternative, linked as siblings; null for a word.
    PARSED_NODE* FindInTop(std::uint16_t subRank, ALLP_SOURCE* source);
    // A word node's Japanese, letting the always-use sense of its chart cell have its say.
    void AUAndParseJ(PARSED_NODE* node, const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase);
    // Turns the forced part-of-speech spans of the tree into literal nodes.
    void PruneLiterals(PARSED_NODE* node);

    // Japanese, parts of speech and transplant of a word node from dictionary paraphrases; the
    // English word in braces when the translation is empty.
    static void ParseJapaneseEntry(PARSED_NODE* node, const Paraphrase_EX& translation, const Paraphrase_EX& transplant,
                                   const Sentence& sentence);
    // The Japanese of a translation that asks for the word's own surface form.
    static std::string MakeJForUseSurfaceForm(const PARSED_NODE* node, const Paraphrase_EX& paraphrase,
                                              const Sentence& sentence);

private:
    // The Shift-JIS source text of a span, in braces.
    std::string SpanText(std::uint16_t spanMinusOne, std::uint16_t lastWord) const;

    Sentence* fSentence;
};
