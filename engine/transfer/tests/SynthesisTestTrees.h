// Hand-built parsed-node trees for the generation tests, in the shape the transfer passes
// leave them: constituents in Japanese order, word nodes carrying their dictionary sense and
// cooked Japanese, categories by number. Texts are written in UTF-8 and handed over in Shift-JIS;
// the trees are owned and shown with TestTrees.h.
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParsedNode.h"
#include "engine/parser/sentence.h"
#include "engine/transfer/tests/TestTrees.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace synthesis_test {

inline char* dupString(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A node of the category (a name, or "" for category 0) with Japanese (UTF-8, may be null).
inline PARSED_NODE* node(const char* category, const char* japanese = nullptr) {
    auto* n = new PARSED_NODE;
    n->category = *category ? test_trees::Cat(category) : 0;
    if (japanese) n->japanese = dupString(test_trees::Sjis(japanese));
    return n;
}

// Hangs the children under the parent in order; returns the parent.
inline PARSED_NODE* under(PARSED_NODE* parent, std::initializer_list<PARSED_NODE*> children) {
    for (PARSED_NODE* c : children) transfer_tree::AppendChild(parent, c);
    return parent;
}

// Every node in preorder.
inline void forEachNode(PARSED_NODE* n, const std::function<void(PARSED_NODE*)>& f) {
    for (; n; n = n->next) {
        f(n);
        forEachNode(n->child, f);
    }
}

// A small in-memory dictionary of words with one sense each.
class TestLexicon {
public:
    explicit TestLexicon(std::uint16_t id = 1) { fDictionary.SetID(id); }

    // A sense of the headword: English category, cooked Japanese (UTF-8), Japanese POS.
    POSAndParaphrase Sense(const char* headword, const char* category, const char* cooked, const char* jposName,
                           const char* transplant = nullptr) {
        Entry_EX entry = fDictionary.CreateNewEntry(headword);
        FinePOS_EX finePOS = entry.CreateNewFinePOS();
        finePOS.SetFinePOS(static_cast<POS_E_Source>(test_trees::Cat(category)));
        Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
        paraphrase.SetCookedTranslation(test_trees::Sjis(cooked));
        paraphrase.SetTransPOS(static_cast<POS_J_Target>(test_trees::JPos(jposName)));
        if (transplant) paraphrase.SetTransplant(transplant);
        return POSAndParaphrase{finePOS, paraphrase};
    }

    // A word node as extraction makes it: flag 0x0008, the sense, its Japanese, parts of
    // speech, transplant, the words it covers and their source span.
    PARSED_NODE* Word(const char* headword, const char* category, const char* cooked, const char* jposName,
                      std::uint16_t lastWord, EXTENT source, const char* transplant = nullptr) {
        POSAndParaphrase sense = Sense(headword, category, cooked, jposName, transplant);
        return WordFor(sense, category, lastWord, source);
    }

    static PARSED_NODE* WordFor(const POSAndParaphrase& sense, const char* category, std::uint16_t lastWord,
                                EXTENT source) {
        PARSED_NODE* n = node(category);
        n->flags |= kNodeWord;
        n->entry = CanBeNull<POSAndParaphrase>(sense);
        n->japanese = dupString(sense.paraphrase.GetCookedTranslation());
        n->jpos = n->dictJpos = sense.paraphrase.GetTransPOS();
        std::string transplant = sense.paraphrase.GetTransplant();
        if (!transplant.empty()) n->transplant = dupString(transplant);
        n->lastWord = lastWord;
        n->sourceExtent = source;
        return n;
    }

    const Dictionary_EX& Dictionary() const { return fDictionary; }

private:
    Dictionary_EX_Temporary fDictionary;
};

// Preparsed words of a sentence, with their start and end positions in the source.
inline std::vector<PreparsedWord> wordsOf(std::initializer_list<const char*> texts) {
    std::vector<PreparsedWord> words;
    std::uint16_t at = 0;
    for (const char* t : texts) {
        PreparsedWord w;
        w.text = t;
        w.start = at;
        w.end = static_cast<std::uint16_t>(at + std::strlen(t));
        w.whiteSpaceFollows = true;
        at = static_cast<std::uint16_t>(w.end + 1);
        words.push_back(w);
    }
    return words;
}

inline EXTENT spanOf(const std::vector<PreparsedWord>& words, std::size_t first, std::size_t last) {
    return EXTENT{words[first].start, words[last].end};
}

}  // namespace synthesis_test
