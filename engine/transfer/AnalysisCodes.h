// The analysis codes: the last rule pass of Japanese synthesis, and the only one run on sentences
// translated without a full parse. Each compiled rule (AnalysisCodesLayout.h) is a short sequence
// of constituents with tests on categories, features, English words, semantic classes and the
// Japanese already on the nodes, and with actions that rename and delete nodes, insert copies
// and particles and rewrite the Japanese. The user's politeness, "you" and auxiliary-verb options
// select the rules; a bitmap of the strings that occur in the tree rules most of them out before
// any matching.
#pragma once

#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/parser/ParsedNode.h"
#include "engine/transfer/AnalysisCodesLayout.h"
#include "engine/transfer/AnalysisCodesOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 16,384 bits: bit b is bit b mod 32 of word b / 32.
using AnalysisBitmap = std::array<std::uint32_t, 512>;

// Runs every rule over the tree (the root may be null: then nothing is done). With
// the single-node flag only rules of one constituent run. The bar-mark flag admits actions that
// write the bar mark "∥".
void AnalyzeCodes(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                  AuxiliaryVerbsUserOption_J auxiliaryVerbs, bool barMark, bool singleNode);
// The same with another set of compiled rules.
void AnalyzeCodes(const AnalysisTables& tables, PARSED_NODE* root, PolitenessLevelUserOption politeness,
                  TranslationOfYouUserOption you, AuxiliaryVerbsUserOption_J auxiliaryVerbs, bool barMark,
                  bool singleNode);

// Whether the node, or anything after it in preorder, has a category whose name holds "NUMBER".
bool HasNumber(const PARSED_NODE* node);

// Records in the bitmap the strings of the node, of its subtree and of its following siblings:
// semantic atoms of set 0 with their inherited ancestors, category names, English entry and
// base-form texts, Japanese part-of-speech names and Japanese strings.
void ConstructBitmap_(const PARSED_NODE* node, AnalysisBitmap& bitmap);
void ConstructBitmap_(const AnalysisTables& tables, const PARSED_NODE* node, AnalysisBitmap& bitmap);
// Sets the bits the trie pair gives the text (whole string, prefixes, suffixes).
void MaybeSetInBitmap(const ANALOPT& analopt, const char* text, AnalysisBitmap& bitmap);
void MaybeSetInBitmap(const AnalysisTables& tables, const ANALOPT& analopt, const char* text, AnalysisBitmap& bitmap);
// Inline: a pass asks it of every rule its index wakes.
inline bool IsSetInBitmap(std::uint16_t bit, const AnalysisBitmap& bitmap) {
    return bit < bitmap.size() * 32 && ((bitmap[bit / 32] >> (bit % 32)) & 1u);
}

// The actor of the tree matcher for one rule.
class AnalyzeCodesMatcherActor {
public:
    AnalyzeCodesMatcherActor(const AnalysisTables& tables, const AnalysisRule& rule, AnalysisBitmap* bitmap,
                             bool barMark);

    // Ready for another rule of the same pass, as an actor made afresh for it would be.
    void StartRule(const AnalysisRule& rule);

    int Match(PARSED_NODE* node, unsigned index);
    int GetMatchMode(unsigned index) const;
    int GetAdvanceMode(unsigned index) const;
    unsigned ConstituentCount() const { return fCount; }
    bool SkipFlag() const { return fSkip; }
    // Whether an action has recorded a string in the bitmap.
    bool Recorded() const { return fRecorded; }
    // Where to note the bitmap words in which an action set a bit (null: nowhere).
    void NoteChangedWordsIn(std::vector<std::uint16_t>* words) { fChangedWords = words; }
    // Whether a match has run its actions, which may have changed the tree.
    bool Acted() const { return fActed; }
    void PerformActions(PARSED_NODE** slots);

    // One non-action term on a node.
    bool TermMatch(PARSED_NODE* node, const AnalTerm& term);

private:
    const AnalConstit& Constit(unsigned index) const { return fTables->constits[fFirstConstit + index]; }
    const AnalTerm& Term(const AnalConstit& constit, std::uint32_t k) const { return fTables->terms[constit.FirstTerm() + k]; }
    const char* Text(std::uint32_t offset) const { return fTables->text + offset; }
    void PerformAction(PARSED_NODE* node, const AnalTerm& term);
    void Record(const ANALOPT& analopt, const char* text);

    const AnalysisTables* fTables;
    std::uint32_t fFirstConstit;
    unsigned fCount;
    bool fSkip = true;
    AnalysisBitmap* fBitmap;
    bool fBarMark;
    bool fRecorded = false;
    bool fActed = false;
    std::vector<PARSED_NODE*> fCollected;  // the clauses a kind-25 term climbed through
    std::string fRemembered;               // the kind-25 term's text
    PARSED_NODE* fFound = nullptr;         // the clause a kind-26 term settled on
    PARSED_NODE* fAnchor = nullptr;        // constituent 0's node: the walk goes on from it
    std::vector<std::uint16_t>* fChangedWords = nullptr;
};
