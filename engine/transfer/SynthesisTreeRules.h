// The fixed tree rules of full synthesis, run between the transplants and the analysis codes:
// they make tense explicit, choose the existential verb, drop an empty "for", incorporate
// negation, render "only", and spell the object and subject particles (を, が, は).
#pragma once

#include "engine/parser/ParsedNode.h"

#include <cstdint>

// Set by every rule below that changes the tree; cleared by PerformJSynTreeCodes.
extern bool fbAnyChange;

// Runs the rules in their fixed order; true when any of them changed the tree.
bool PerformJSynTreeCodes(PARSED_NODE* root);

// The individual rules, each over the whole tree under the root.
void WoPostPRule(PARSED_NODE* root);
void TenseExtraction(PARSED_NODE* root);
void VPTenseExtraction(PARSED_NODE* root);
void BERules(PARSED_NODE* root);
void ForCompDeletion(PARSED_NODE* root);
void NegationIncorporationInVP(PARSED_NODE* root);
void NegationIncorporationOutVP(PARSED_NODE* root);
void OnlyRule(PARSED_NODE* root);
void NomSpellClause(PARSED_NODE* root, bool inSubordinate);
void NomSingleNodeRule(PARSED_NODE* root);
void NomSpellNP(PARSED_NODE* root);

// The tense a node's feature letters tell: '1' present, '2' past, 0 neither. The letter is read
// in the node's first feature text (the second for a K-VP category when it has one), at the
// place the synthesis data gives for that text's feature set.
char TenseLetter(const PARSED_NODE* node);
// Whether an article's feature letters make it indefinite (its noun phrase a new subject).
bool IndefiniteArticle(const PARSED_NODE* node);

// The "-wo" rule's actor: a noun phrase ending in a noun, right before a verb, gets the object
// particle adjoined after it.
class WoPostPRuleMatcherActor {
public:
    int Match(PARSED_NODE* node, unsigned index);
    int GetMatchMode(unsigned) const { return 0; }
    int GetAdvanceMode(unsigned) const { return 0; }
    void PerformActions(PARSED_NODE** slots);
};

// The "ha" rule's actor over one topic pattern of the synthesis data.
class NomSingleNodeMatcherActor {
public:
    explicit NomSingleNodeMatcherActor(std::uint16_t pattern) : fPattern(pattern) {}
    int Match(PARSED_NODE* node, unsigned index);
    int GetMatchMode(unsigned) const { return 0; }
    int GetAdvanceMode(unsigned) const { return 0; }
    void PerformActions(PARSED_NODE** slots);

private:
    std::uint16_t fPattern;
};
