// Sentences parsed on the sample installation's dictionaries and grammar and translated as the
// translator does it: chart, parse, kept parses, extraction of the current choice, transfer,
// synthesis, the Japanese text and its dictionary sources.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/ParseTreeCreator.h"
#include "engine/tokens/sentence.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/DictSourceList.h"
#include "engine/transfer/JapaneseExtraction.h"
#include "engine/transfer/JapaneseSynthesis.h"
#include "engine/transfer/StructureConversion.h"
#include "platform/Paths.h"

#include <fcntl.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sample_pipeline {

inline Dictionary_EX OpenSample(const std::string& file) {
    std::string path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Dictionaries/" + file).string();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return OpenCompiledDictionaryInAppropriateFormat(fd);
}

// Words separated by blanks, with their character positions in the text.
inline std::vector<PreparsedWord> WordsOf(const std::string& text) {
    std::vector<PreparsedWord> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        PreparsedWord word;
        word.text = text.substr(at, end - at);
        word.start = static_cast<std::uint16_t>(at);
        word.end = static_cast<std::uint16_t>(end);
        word.whiteSpaceFollows = end < text.size();
        words.push_back(word);
        at = end;
    }
    return words;
}

struct Samples {
    Dictionary_EX system = OpenSample("SystemEJ.dic");
    Dictionary_EX medical = OpenSample("MedicalEJ.dic");
    std::vector<Dictionary_EX> Dictionaries() const { return {system, medical}; }
    SentenceUserOptions Options() const {
        SentenceUserOptions options;
        options.fPriorityMap.Set(system.GetID(), 2.0);
        options.fPriorityMap.Set(medical.GetID(), 2.0);
        options.fPriorityMap.Normalize();
        return options;
    }
};

// A parsed sentence whose current choice can be translated again and again.
class Parsed {
public:
    Parsed(const Samples& samples, const std::string& text, std::uint16_t keptParses)
        : fText(text), fSentence(std::make_unique<Sentence>(samples.Options())) {
        const Dictionary_EX lookup(new CompositeDictionaryRep_EX(samples.Dictionaries()));
        fSentence->SetMaxSavedParses(keptParses);
        fSentence->SetPreparsedWords(WordsOf(text), {}, {}, 0);
        CBeforeParse(fSentence.get(), nullptr, nullptr, false, lookup);
        if (Parser(fSentence.get()).CParse() != Parser::kParsed) throw std::runtime_error("no parse of " + text);
        fSentence->fChoicePlatform.CMakeChoicePlatform();
    }
    ~Parsed() { FreeTree(); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    Sentence& GetSentence() { return *fSentence; }

    // Extracts the current choice's tree into the sentence, as the translator keeps it, and
    // translates it.
    void ExtractAndTranslate() {
        FreeTree();
        PARSED_NODE* root = ParseTreeCreator(fSentence.get()).ExtractForTrans();
        if (!root) throw std::runtime_error("no tree for the current choice of " + fText);
        fSentence->fParseTree = root;
        RemoveTempCats(root);
        InsertVirtCats(root);
        ReconstructTraces(root, false);
        UseGenericCCodes(root, fSentence.get());
        UseJapaneseCCodes(root, fSentence.get());
        PerformJSynthesis(root, fSentence->fPoliteness, TranslationOfYouUserOption(), AuxiliaryVerbsUserOption_J(), true);
        fJapanese = ExtractTranslation(root, CapSequenceUserOption(CapSequenceUserOption::kJapaneseOnly),
                                       fSentence->fWords, ShowArticlesUserOption(0), AuxiliaryVerbsUserOption_J());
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
    std::string fJapanese;
    std::vector<DICT_SOURCE> fSources;
};

}  // namespace sample_pipeline
