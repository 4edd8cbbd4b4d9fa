// The translator stage of the chains. It receives each sentence as its tokens up to the
// sentence's EndOfSentence token and hands on the tokens of its translation.
//
// Until the analysis (parse, transfer, generation, translation memory) stands behind it, a
// sentence passes through as it came, with no dictionary sources filed.
#pragma once

#include "engine/driver/TranslationOptions.h"
#include "engine/tokens/SentenceUserOptions.h"
#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class EtoJTranslator : public Filter {
public:
    Token Produce() override;

    void SetDictionary(const std::vector<DictionaryHandle>& dictionaries) { fDictionaries = dictionaries; }
    void SetSentenceTokensDatabase(SentenceTokensDatabase* db) { fSentences = db; }
    void SetDictSourceDatabase(DictSourceDatabase* db) { fDictSources = db; }
    void SetDictionaryPriorityMap(const DictionaryPriorityMap& map) { fPriorityMap = map; }
    void SetSentenceOptions(const SentenceUserOptions& options) { fOptions = options; }
    void SetChapterHeadingSet(std::set<std::uint32_t>* set) { fChapterHeadings = set; }
    void SetMatchTypeMap(std::map<std::uint32_t, int>* map) { fMatchTypes = map; }
    void SetMissingWordSet(std::set<std::uint32_t>* set) { fMissingWords = set; }
    void SetAnalysisOnly(bool on) { fAnalysisOnly = on; }
    // The three switches the chain base sets from the translation options.
    void SetUserDictionaryPreferred(bool on) { fUserDictionaryPreferred = on; }
    void SetTranslationPOS(bool on) { fTranslationPOS = on; }
    void SetDocument(bool on) { fDocument = on; }

private:
    std::vector<DictionaryHandle> fDictionaries;
    SentenceTokensDatabase* fSentences = nullptr;
    DictSourceDatabase* fDictSources = nullptr;
    DictionaryPriorityMap fPriorityMap;
    SentenceUserOptions fOptions;
    std::set<std::uint32_t>* fChapterHeadings = nullptr;
    std::map<std::uint32_t, int>* fMatchTypes = nullptr;
    std::set<std::uint32_t>* fMissingWords = nullptr;
    bool fAnalysisOnly = false;
    bool fUserDictionaryPreferred = false;
    bool fTranslationPOS = false;
    bool fDocument = true;
};
