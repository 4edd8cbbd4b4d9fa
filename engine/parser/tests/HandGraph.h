// Parse graphs built by hand over a sentence, for the scoring, walking and extraction tests.
// Tops and alternatives get serial numbers from the sentence as the graph builder gives them;
// alternatives are listed in the order they are added.
#pragma once

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/sentence.h"
#include "engine/parser/tests/TestWords.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>

// A sentence of n words "w0 w1 ..." (word i spans positions 2i to 2i + 1) to build a graph over,
// keeping this many parses (above 1: full-forest mode).
inline std::unique_ptr<Sentence> handGraphSentence(int words, std::uint16_t keptParses) {
    auto sentence = std::make_unique<Sentence>();
    std::string text;
    for (int i = 0; i < words; ++i) text += "w" + std::to_string(i) + " ";
    sentence->SetPreparsedWords(makeWords(text), {}, {}, 0);
    sentence->SetMaxSavedParses(keptParses);
    return sentence;
}

class HandGraph {
public:
    explicit HandGraph(Sentence& sentence) : fSentence(sentence) {}

    // A top of the category over the words first..last.
    ALLP_TOP* Top(const char* category, std::uint16_t first, std::uint16_t last) {
        return Top(FindPOS_E_Source(category), first, last);
    }
    ALLP_TOP* Top(std::uint16_t category, std::uint16_t first, std::uint16_t last) {
        ALLP_TOP& top = fTops.emplace_back();
        top.view.category = category;
        top.view.spanLength = static_cast<std::uint16_t>(last - first);
        top.view.spanLast = last;
        top.view.wordCount = static_cast<std::uint8_t>(last - first + 1);
        top.serial = fSentence.fGraphSerial++;
        return &top;
    }
    // A word top reading the paraphrase of the fine POS, with one alternative of that score.
    ALLP_TOP* Word(std::uint16_t word, const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, float score) {
        ALLP_TOP* top = Top(static_cast<std::uint16_t>(finePOS.GetFinePOS()), word, word);
        top->view.flags |= kViewDictionary;
        top->view.paraphrase = CanBeNull<POSAndParaphrase>(POSAndParaphrase{finePOS, paraphrase});
        Leaf(top, score);
        return top;
    }
    // An alternative without daughters.
    ALLP_SOURCE* Leaf(ALLP_TOP* top, float score) { return Source(top, nullptr, nullptr, 0, score); }
    ALLP_SOURCE* Unary(ALLP_TOP* top, ALLP_TOP* daughter, float score, std::uint16_t rule = 0) {
        return Source(top, daughter, nullptr, rule, score);
    }
    ALLP_SOURCE* Binary(ALLP_TOP* top, ALLP_TOP* left, ALLP_TOP* right, float score, std::uint16_t rule = 0) {
        return Source(top, left, right, rule, score);
    }
    // Makes the tops the sentence's head tops, in this order.
    void Heads(std::initializer_list<ALLP_TOP*> heads) {
        ALLP_TOP* previous = nullptr;
        for (ALLP_TOP* head : heads) {
            if (previous) previous->next = head;
            else fSentence.fGraphRoots = head;
            previous = head;
        }
        if (previous) previous->next = nullptr;
    }

    // An alternative of any kind.
    ALLP_SOURCE* Source(ALLP_TOP* top, ALLP_TOP* first, ALLP_TOP* second, std::uint16_t rule, float score) {
        ALLP_SOURCE& source = fSources.emplace_back();
        source.first = first;
        source.second = second;
        source.rule = rule;
        source.score = score;
        source.serial = fSentence.fGraphSerial++;
        ALLP_SOURCE** link = &top->firstSource;
        while (*link) link = &(*link)->next;
        *link = &source;
        return &source;
    }

private:
    Sentence& fSentence;
    std::deque<ALLP_TOP> fTops;
    std::deque<ALLP_SOURCE> fSources;
};
