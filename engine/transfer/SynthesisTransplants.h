// Transplants: a dictionary paraphrase may carry a pattern of the constituents that must stand
// right before its word in the Japanese-ordered tree, and what to do to each of them ("(NP* :
// +wo:Acc)": after the noun phrase before the word, adjoin the particle を). The first pass of
// full synthesis applies them.
#pragma once

#include "engine/parser/ParsedNode.h"

#include <cstdint>
#include <string>

// One parsed term of a transplant string.
struct TRANS_TERM {
    enum TestKind : std::uint8_t { kNoTest = 0, kCategoryName = 1, kEnglishWord = 2, kJapanesePOS = 3 };
    enum ActionType : std::uint8_t {
        kInsertAfter = 0,    // '@': a new node as the next sibling
        kAdjoinAfter = 1,    // '+': a new node Chomsky-adjoined after
        kLastChild = 2,      // '=': the node's last child (the node itself without children)
        kNoAction = 3,
        kItself = 4,         // '#'
        kAdjoinBefore = 5,   // '-'
    };
    static constexpr std::size_t kMaxName = 50;
    static constexpr std::size_t kMaxJapanese = 2000;

    TestKind testKind = kNoTest;
    std::string name;
    bool ignoredMark = false;
    bool prefix = false;  // the value begins with the name
    bool suffix = false;  // the value ends with the name
    std::string featurePattern;  // read and not used
    std::uint8_t matchMode = 0;
    ActionType action = kNoAction;
    std::uint32_t category = 0;  // 0: leave the category
    std::int32_t jpos = 0;       // 0: leave the Japanese part of speech
    std::string romaji;
    std::string shiftJIS;
};

// The actor of the transplant pass. Constituent 0 is a word node carrying a transplant; the
// constituents before it are the terms, matched from the word leftwards within the word's own
// phrase: a constituent of the clause itself (its subject) is never one of them.
class TransplantMatcherActor {
public:
    static constexpr std::size_t kMaxTerms = 10;

    // Clears the actor and reads the string. False for a string that does not parse or has more
    // than ten terms: such a string is not applied. An empty string gives no terms (the pattern
    // of the word alone, which matches and does nothing).
    bool ParseTransplantString(const char* text);
    bool TransMatchConstit(const PARSED_NODE* node, const TRANS_TERM& term) const;

    int Match(PARSED_NODE* node, unsigned index);
    int GetMatchMode(unsigned index) const;
    int GetAdvanceMode(unsigned) const { return 0; }
    void PerformActions(PARSED_NODE** slots);

    std::size_t TermCount() const { return fCount; }
    const TRANS_TERM& Term(std::size_t k) const { return fTerms[k]; }

private:
    TRANS_TERM fTerms[kMaxTerms];
    std::size_t fCount = 0;
    const PARSED_NODE* fWord = nullptr;  // the word whose transplant is being matched
};

// Applies the transplant of every node that carries one, in preorder over the changing tree.
void ApplyTransplants(PARSED_NODE* root);
