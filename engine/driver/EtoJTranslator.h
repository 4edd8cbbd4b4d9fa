// The translator stage of the chains. It pulls the tokens of one sentence at a time, asks the
// translation memory, and otherwise builds a Sentence from them (preparser, chart), parses it,
// transfers and synthesises the tree, and queues the Japanese as tokens tied to their source
// tokens by dictionary sources. A sentence it cannot or may not translate passes through as
// it came. A sentence that runs into its time or size limit is tried again at a faster level.
#pragma once

#include "engine/driver/TranslationOptions.h"
#include "engine/linguistics/DomainID.h"
#include "engine/lookup/TBE_Entry.h"
#include "engine/parser/SentenceUserOptions.h"
#include "engine/parser/SetPOS.h"
#include "engine/parser/WordSenseAssociation.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class TBE_Matcher;
struct DICT_SOURCE;

// A word no dictionary knew, as chart building reported it.
struct MissingWordInfo {
    std::string word;          // Shift-JIS
    std::uint16_t offset = 0;  // Shift-JIS bytes into the sentence's source text
};

// Domains are not carried from one sentence to the next while this is set.
extern bool gbSuppressDomains;

class EtoJTranslator : public Filter {
public:
    // A missing word that cannot be found among the source tokens is filed under this serial.
    static constexpr std::uint32_t kUnlocatedSerial = 0xFFFFFF;
    // Texts longer than this many characters are never analysed.
    static constexpr std::size_t kMaxWordCharacters = 80;

    EtoJTranslator();
    ~EtoJTranslator() override;
    EtoJTranslator(const EtoJTranslator&) = delete;
    EtoJTranslator& operator=(const EtoJTranslator&) = delete;

    Token Produce() override;
    virtual bool CreateSentence(Sentence& sentence, const Dictionary_EX& dictionary);
    virtual bool TokensToSentence(Sentence& sentence, const TokenList& tokens, bool quick,
                                  const Dictionary_EX& dictionary);
    virtual bool BeforeParse(Sentence& sentence, const Dictionary_EX& dictionary);
    // Told that a sentence will not be analysed: 3 for a word too long, 4 for a separator.
    virtual void NotParseableWarning(int reason) { (void)reason; }
    virtual bool ParseSentence(Sentence& sentence);
    virtual void DoTranslateGraph(TokenList* out, TokenDictSourceList* sources, Sentence& sentence,
                                  const TokenList& tokens);
    virtual void EnsureQueueNotEmpty();
    // Derived translators take tokens out of the ordinary path here (true: the token is theirs).
    virtual bool HandleSpecialToken(Token t, std::uint32_t characterOffset) {
        (void)t;
        (void)characterOffset;
        return false;
    }
    virtual bool TranslateSentence(TokenList* out, TokenDictSourceList* sources, Sentence& sentence,
                                   const TokenList& tokens, bool quick);

    // Set up by the chain.
    void SetDictionary(const std::vector<Dictionary_EX>& dictionaries) { fDictionaries = dictionaries; }
    void SetSpanLookupCache(std::shared_ptr<SpanLookupCache> cache) { fSpanLookups = std::move(cache); }
    void SetSentenceTokensDatabase(SentenceTokensDatabase* db) { fSentences = db; }
    void SetDictSourceDatabase(DictSourceDatabase* db) { fDictSources = db; }
    void SetDictionaryPriorityMap(const DictionaryPriorityMap& map) { fOptions.fPriorityMap = map; }
    // Everything but the priority map, which the chain sets on its own.
    void SetSentenceOptions(const SentenceUserOptions& options) {
        DictionaryPriorityMap map = fOptions.fPriorityMap;
        fOptions = options;
        fOptions.fPriorityMap = map;
    }
    void SetChapterHeadingSet(std::set<std::uint32_t>* set) { fChapterHeadings = set; }
    void SetMatchTypeMap(std::map<std::uint32_t, int>* map) { fMatchTypes = map; }
    void SetMissingWordSet(std::set<std::uint32_t>* set) { fMissingWords = set; }
    // The end-token serials of the sentences whose analysis failed on a limit or an error.
    void SetFailedSentenceSet(std::set<std::uint32_t>* set) { fFailedSentences = set; }
    void SetAnalysisOnly(bool on) { fAnalysisOnly = on; }
    void SetUserDictionaryPreferred(bool on) { fUserDictionaryPreferred = on; }
    void SetTranslationPOS(bool on) { fTranslationPOS = on; }
    void SetDocument(bool on) { fDocument = on; }
    const SentenceUserOptions& GetSentenceOptions() const { return fOptions; }
    SentenceUserOptions& GetSentenceOptions() { return fOptions; }
    // The part-of-speech settings of the sentence pulled last.
    const std::vector<POS_SETTING>& GetPOSSettings() const { return fPOSSettings; }

    // The building blocks the alternative translator reuses.
    void ConsumeSentenceTokens(TokenList* tokens, bool* translatable, bool* quick);
    bool Translate(TokenList* out, TokenDictSourceList* sources, bool quick, const TokenList& tokens);
    bool TranslateByExample(TokenList* out, TokenDictSourceList* sources, const TokenList& tokens);
    bool CreateSentenceAndTranslate(TokenList* out, TokenDictSourceList* sources, bool quick,
                                    const TokenList& tokens, bool* notTranslated);
    void DoTranslate(TokenList* out, TokenDictSourceList* sources, Sentence& sentence, const TokenList& tokens);
    // Records count characters of the wide text and of the source tokens' texts.
    void TranslationToTokens(TokenList* out, TokenDictSourceList* sources, const std::wstring& text,
                             const std::vector<DICT_SOURCE>& records, const TokenList& tokens);
    Token CreateWordToken(const std::wstring& text, std::uint16_t start, std::uint16_t length);
    void AddSourceTokens(TokenList* out, const TokenList& tokens, std::uint16_t offset, std::uint16_t length) const;
    bool GetNormalizedSentenceText(Token end, std::wstring* text, std::uint32_t* leading) const;
    bool GetTranslationFromTBEEntry(std::string* out, const TBE_Entry& entry) const;
    void SetMissingWordTokens(const TokenList& tokens, const MissingWordInfo& word, std::set<std::uint32_t>* set) const;
    void ProduceLeadingWhiteTokens(const TokenList& tokens);
    void ProduceTokens(const TokenList& tokens);
    void SetDictionarySources(Token t, const TokenDictSourceList& sources);
    // The missing-word callback of chart building; the user data is a vector of MissingWordInfo.
    static void StaticMissingWord(const char* word, std::uint16_t offset, int* userData);

    // Whether a token counts as leading or trailing white space of a sentence.
    bool IsWhiteToken(Token t) const;
    // Every character of the sentence's text is a mark: no letter or digit to translate.
    bool OnlySymbols(const TokenList& tokens) const;

    static DomainIDSet fDomainsActivatedInPreviousSentences;
    // What the word-sense association expert remembers from sentence to sentence.
    static WSAN_Intersentence fSWAN;

protected:
    // The speed level after L0 when an attempt at L0 ran into its limit; 0 when there is none.
    static std::uint16_t NextSpeedLevel(std::uint16_t level);
    void NoteFailedSentence(const TokenList& tokens);
    void FileMissingWords(const TokenList& tokens);

    std::deque<Token> fQueue;
    std::set<std::uint32_t>* fChapterHeadings = nullptr;
    std::vector<POS_SETTING> fPOSSettings;
    SentenceTokensDatabase* fSentences = nullptr;
    std::set<std::uint32_t>* fMissingWords = nullptr;
    DictSourceDatabase* fDictSources = nullptr;
    std::vector<MissingWordInfo> fMissingWordInfo;
    TBE_Matcher* fMatcher;
    std::map<std::uint32_t, int>* fMatchTypes = nullptr;
    std::set<std::uint32_t>* fFailedSentences = nullptr;
    bool fAnalysisOnly = false;
    std::vector<Dictionary_EX> fDictionaries;
    std::shared_ptr<SpanLookupCache> fSpanLookups;
    SentenceUserOptions fOptions;
    bool fUserDictionaryPreferred = false;
    bool fTranslationPOS = false;
    bool fDocument = false;
};

// The Japanese of the sentence's chosen parse (Shift-JIS, owned by the caller) and its
// dictionary sources, offsets in Shift-JIS bytes.
void CTranslate(char** japanese, std::vector<DICT_SOURCE>* records, Sentence& sentence);
// Turns record offsets from Shift-JIS bytes of the two texts into characters.
void DictSourcesToCharacters(std::vector<DICT_SOURCE>* records, const std::string& english, const std::string& japanese);
// Extracts the chosen parse's tree into the sentence and runs transfer and synthesis on it.
void ExtractAndTrans(Sentence& sentence);
// The order TranslationToTokens puts the records in.
bool DictSorceCompareJOffsets(const DICT_SOURCE& a, const DICT_SOURCE& b);

// Finds the Japanese of the tree node whose words span a given stretch of the English.
class TargetExtentFromSourceExtentSeeker {
public:
    TargetExtentFromSourceExtentSeeker(const Sentence& sentence, EXTENT source)
        : fSentence(sentence), fSource(source) {}
    // Depth first, each node before its children, the first match wins.
    void RecursiveSeek(const PARSED_NODE* node);
    bool Found() const { return fFound; }
    EXTENT Target() const { return fTarget; }

private:
    const Sentence& fSentence;
    EXTENT fSource;
    bool fFound = false;
    EXTENT fTarget;
};

bool SeekJForE(EXTENT* target, const PARSED_NODE* tree, const Sentence& sentence, EXTENT source);
