// Sentences parsed on the sample installation's dictionaries and grammar and translated as the
// translator does it: chart, parse, kept parses, extraction of the current choice, transfer,
// synthesis, the Japanese text and its dictionary sources.
#pragma once

#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/sentence.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/GenerationOptions.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/StructureConversion.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sample_pipeline {

// Structure conversion and both conversion passes, as the translator runs them on an extracted
// tree (of no sentence: null).
inline void Transfer(PARSED_NODE* root, Sentence* sentence) {
    RemoveTempCats(root);
    InsertVirtCats(root);
    ReconstructTraces(root, false);
    UseGenericCCodes(root, sentence);
    UseJapaneseCCodes(root, sentence);
}

// The options of synthesis and of the read-out of the Japanese text; each one its own default
// unless set.
struct Generation {
    PolitenessLevelUserOption politeness;
    TranslationOfYouUserOption you;
    AuxiliaryVerbsUserOption_J auxiliary;
    CapSequenceUserOption caps;
    ShowArticlesUserOption articles;

    // As the translator takes them from the sentence.
    static Generation Of(const Sentence& sentence) {
        Generation g;
        g.politeness = sentence.fPoliteness;
        g.you = TranslationOfYouUserOption(sentence.fYouOption);
        g.auxiliary = AuxiliaryVerbsUserOption_J(sentence.fOptionBlock);
        g.caps = CapSequenceUserOption(sentence.fStyleCode);
        g.articles = ShowArticlesUserOption(sentence.fTheOption);
        return g;
    }
};

inline void Synthesise(PARSED_NODE* root, const Generation& g) {
    PerformJSynthesis(root, g.politeness, g.you, g.auxiliary, true);
}

// The Japanese text of a synthesised tree (Shift-JIS).
inline std::string ReadOut(PARSED_NODE* root, const Sentence& sentence, const Generation& g) {
    return ExtractTranslation(root, g.caps, sentence.fWords, g.articles, g.auxiliary);
}

// A parsed sentence whose current choice can be translated again and again.
class Parsed {
public:
    Parsed(const SampleDictionaries& samples, const std::string& text, std::uint16_t keptParses)
        : fText(text), fSentence(std::make_unique<Sentence>(samples.options)) {
        fSentence->SetMaxSavedParses(keptParses);
        parseForTranslation(*fSentence, text, wordsAtPositions(text), samples.lookup);
    }
    ~Parsed() { FreeTree(); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    Sentence& GetSentence() { return *fSentence; }
    // How capitalised words are written out (Japanese only unless set).
    void SetCapSequence(std::int32_t option) { fCaps = CapSequenceUserOption(option); }

    // Extracts the current choice's tree into the sentence, as the translator keeps it, and
    // translates it.
    void ExtractAndTranslate() {
        FreeTree();
        PARSED_NODE* root = ParseTreeCreator(fSentence.get()).ExtractForTrans();
        if (!root) throw std::runtime_error("no tree for the current choice of " + fText);
        fSentence->fParseTree = root;
        Transfer(root, fSentence.get());
        Generation g;
        g.politeness = fSentence->fPoliteness;
        g.caps = fCaps;
        Synthesise(root, g);
        fJapanese = ReadOut(root, *fSentence, g);
        fSources = CreateDictSourceList(root, fSentence.get());
    }

    const std::string& Japanese() const { return fJapanese; }  // Shift-JIS
    const std::vector<DICT_SOURCE>& Sources() const { return fSources; }
    // The dictionary source of the word that starts at this character of the text.
    const DICT_SOURCE* SourceAt(std::uint16_t start) const {
        for (const DICT_SOURCE& s : fSources)
            if (s.sourceStart == start) return &s;
        return nullptr;
    }
    std::string TargetOf(const DICT_SOURCE& s) const { return fJapanese.substr(s.targetStart, s.targetLength); }

private:
    void FreeTree() {
        if (fSentence->fParseTree) FreeSubtree(fSentence->fParseTree);
        fSentence->fParseTree = nullptr;
    }

    std::string fText;
    std::unique_ptr<Sentence> fSentence;
    CapSequenceUserOption fCaps{CapSequenceUserOption::kJapaneseOnly};
    std::string fJapanese;
    std::vector<DICT_SOURCE> fSources;
};

}  // namespace sample_pipeline
