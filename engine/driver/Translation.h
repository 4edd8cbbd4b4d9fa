// The translation chains: the chain base that owns the fixed stages and the chain's shared
// token databases, links them in their fixed order with four insertion points, and turns
// the translation options into sentence options; and the normal chain that the facade runs
// over one piece of Shift-JIS text.
//
//   source -> LexTokenizer -> MeasureUnitSplitter -> EnglishSentenceEndFinder
//          -> SentenceRetriever -> EtoJTranslator -> DigitConverter -> terminal consumer
#pragma once

#include "engine/driver/EtoJTranslator.h"
#include "engine/driver/MemoryTranslation.h"
#include "engine/driver/PostEdit.h"
#include "engine/driver/TranslationOptions.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/EnglishSentenceEndFinder.h"
#include "engine/parser/SentenceUserOptions.h"
#include "engine/tokens/LexTokenizer.h"
#include "engine/tokens/MeasureUnitSplitter.h"
#include "engine/tokens/SentenceRetrievers.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown by a chain's source when a run is cancelled (gStop) or the chain was terminated.
struct UserCanceledException {};

// Thrown when a finished sentence could not be reported to the driver: the run fails rather
// than losing the sentence without a word.
class SentenceNotReported : public std::runtime_error {
public:
    SentenceNotReported() : std::runtime_error("a translated sentence could not be reported") {}
};

constexpr std::uint16_t kSGMLDictionaryID = 998;
constexpr std::uint16_t kRealignDictionaryID = 999;
constexpr std::uint16_t kDefaultDictionaryID = 30001;

DictionaryPriorityMap MakeDictionaryPriorityMap(const std::vector<DictionaryHandle>& dictionaries);

// Turns the text of number and word tokens into half-width (mode 1) or full-width (mode 2)
// forms; mode 0 leaves them alone.
class DigitConverter : public Filter {
public:
    explicit DigitConverter(std::int32_t mode = 0) : fMode(mode) {}
    Token Produce() override;
    void SetMode(std::int32_t mode) { fMode = mode; }
    std::int32_t Mode() const { return fMode; }

private:
    std::int32_t fMode;
};

// The last stage of a chain: it pulls until the source is used up.
class TerminalConsumer : public Consumer {
public:
    virtual TokenStringDatabase* SetTokenStringDatabase(TokenStringDatabase* db) { return fTokenStringDatabase = db; }
    // True while there is more to consume.
    virtual bool ConsumeSome() = 0;

protected:
    TokenStringDatabase* fTokenStringDatabase = nullptr;
};

class BasicTranslator {
public:
    static const BasicTranslationOptions kDefaultOptions;

    BasicTranslator(Producer* source, TerminalConsumer* consumer, const BasicTranslationOptions& options);
    virtual ~BasicTranslator();
    BasicTranslator(const BasicTranslator&) = delete;
    BasicTranslator& operator=(const BasicTranslator&) = delete;

    bool TranslateAll();
    bool TranslateAllDeferringGlobalSetting();

    void SetDigitConverter(DigitConverter* converter);
    void SetMeasureUnitSplitter(MeasureUnitSplitter* splitter);
    DigitConverter* GetDigitConverter() const { return fDigitConverter; }
    MeasureUnitSplitter* GetMeasureUnitSplitter() const { return fSplitter; }

    // The text is one sentence of the sentence scan: the chain ends no sentence inside it.
    void TakeTextAsOneSentence() { fSentenceEndFinder->SetTextIsOneSentence(true); }

    const SentenceUserOptions& GetSentenceOptions() const { return fSentenceOptions; }
    EtoJTranslator* GetTranslator() const { return fTranslator; }
    bool IsLinked() const { return fLinked; }

protected:
    virtual void AboutToTranslate() {}
    virtual void SetOptionsIntoGlobals();
    virtual void LinkTogetherChainOnce();
    virtual Producer* InsertFiltersBeforeTokenizer(Producer* p) { return p; }
    virtual Producer* InsertFiltersAfterTokenizer(Producer* p) { return p; }
    virtual Producer* InsertFiltersBeforeTranslator(Producer* p) { return p; }
    virtual Producer* InsertFiltersAfterTranslator(Producer* p) { return p; }

    // Creates the translator when there is none (after a derived chain dropped it).
    EtoJTranslator* AssureTranslator();

    std::vector<DictionaryHandle> fDictionaries;
    std::vector<TBE_Archive> fTranslationMemories;
    BasicTranslationOptions fOptions;  // every field after the two lists is used
    bool fLinked = false;

    Producer* fSource;
    LexTokenizer* fTokenizer;
    EnglishSentenceEndFinder* fSentenceEndFinder;
    SentenceRetriever* fSentenceRetriever;
    EtoJTranslator* fTranslator;
    DigitConverter* fDigitConverter;
    MeasureUnitSplitter* fSplitter;
    bool fOwnsTranslator = true, fOwnsDigitConverter = true, fOwnsSplitter = true;
    TerminalConsumer* fConsumer;

    TokenCreator fTokenCreator;
    TokenStringDatabase fTokenStrings;
    SentenceTokensDatabase fSentenceTokens;
    DictSourceDatabase fDictSources;
    std::set<std::uint32_t> fChapterHeadings;
    SentenceUserOptions fSentenceOptions;
    std::map<std::uint32_t, int> fMatchTypes;
    // The end tokens of the sentences the translator let through because their analysis failed.
    std::set<std::uint32_t> fFailedSentences;
};

class MyProducer : public Producer {
public:
    MyProducer(MemoryTranslationSource* source, TokenCreator* creator);
    Token Produce() override;
    std::size_t ProduceCharacters(wchar_t* buffer, std::size_t max) override;
    // Called with the read offset before each character is handed out, and once more at the
    // end of the text; tokens queued here come before that character.
    virtual void InjectSpecialTokensAtPosition(unsigned long position) { (void)position; }
    void Terminate() { fTerminated = true; }
    std::uint32_t GetReadOffset() const { return fReadOffset; }
    // What has been read of the source: its bytes, and the characters handed out from them with
    // the offset of each in the bytes.
    const std::string& SourceBytes() const { return fBytes; }
    const SourceCharacters& Characters() const { return fCharacters; }

protected:
    void QueueToken(Token t) { fQueue.push_back(t); }

private:
    void FillQueue();

    MemoryTranslationSource* fSource;
    std::deque<Token> fQueue;
    std::string fBytes;
    SourceCharacters fCharacters{{}, {0}, {}};
    std::size_t fIndex = 0;
    std::uint32_t fReadOffset = 0;
    bool fTerminated = false;
};

// Where each token's text lies in a Shift-JIS text: serial -> (byte offset, byte length).
using TokenExtentMap = std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;
// Appends the Shift-JIS texts of the tokens that have one; the first place of a serial wins.
void TokensToStringNMap(const TokenStringDatabase& strings, const TokenList& tokens, std::string* text,
                        TokenExtentMap* map);
// Turns a sentence's dictionary sources into the post-edit word lists: every record gives a
// source word, and a target word with its shared entry when its output is in the translation.
void FillPostEdit(CPostEdit* postEdit, const TokenDictSourceList& records, const TokenExtentMap& sourceMap,
                  const TokenExtentMap& targetMap);
// Notes progress at most once per interval (milliseconds of the tick count).
class ProgressNotes {
public:
    explicit ProgressNotes(SimpleTranslationProgress* progress);
    void Note(std::uint32_t charactersTranslated);

private:
    SimpleTranslationProgress* fProgress;
    std::uint32_t fInterval = 0;
    std::uint32_t fLastTicks = 0;
};

// A terminal consumer that gathers the tokens of each sentence and hands them over at the
// sentence's end; after each sentence it notes how far into the source the chain has come.
class SentenceTerminalConsumer : public TerminalConsumer {
public:
    bool ConsumeSome() override;
    void SpecifyDictSourceDatabase(DictSourceDatabase* db) { fDictSources = db; }
    void SpecifySentenceDatabase(SentenceTokensDatabase* db) { fSentences = db; }
    void Terminate() { fTerminated = true; }
    std::uint32_t GetInputCharactersTranslated() const { return fTranslated; }

protected:
    SentenceTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream, TokenStringDatabase* strings,
                             MyProducer* producer, SimpleTranslationProgress* progress);

    // The tokens of one sentence, its end-of-sentence token last.
    virtual void WriteSentence(const TokenList& tokens) = 0;

    // A sentence's translation and source (Shift-JIS), and where each token's text lies in them.
    struct SentenceTexts {
        std::string target, source;
        TokenExtentMap targetMap, sourceMap;
    };
    // The source side holds the sentence's own bytes, and every token's place in them.
    SentenceTexts TextsOf(const TokenList& tokens) const;
    // Fills the post-edit words of the sentence from its dictionary sources.
    void FillPostEditOf(CPostEdit* postEdit, const TokenList& tokens, const SentenceTexts& texts) const;
    // The sentence is done: the source up to where the producer has read is translated.
    void NoteSentenceDone();

    MemoryTranslationSink* fSink;

private:
    // Finds where the sentence's tokens were read, from the number of characters their texts
    // hold: the sentences before it took fSentenceStart characters.
    void SourceExtentsOf(const TokenList& sourceTokens, std::string* text, TokenExtentMap* map) const;
    std::uint64_t CharactersOf(const TokenList& sourceTokens) const;

    std::uint32_t fTranslated = 0;
    std::uint64_t fCharactersRead = 0;   // the characters of the sentences ended so far
    std::uint64_t fSentenceStart = 0;    // ... before the sentence being written
    std::uint32_t fLastEnd = 0xFFFFFF;   // the serial of that sentence's end
    MyProducer* fProducer;
    DictSourceDatabase* fDictSources = nullptr;
    SentenceTokensDatabase* fSentences = nullptr;
    ProgressNotes fProgress;
    bool fTerminated = false;
};

class MyTerminalConsumer : public SentenceTerminalConsumer {
public:
    MyTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream, TokenStringDatabase* strings,
                       MyProducer* producer, SimpleTranslationProgress* progress, CPostEdit* postEdit);
    // The sentences filed here reach the sink marked as not translated.
    void SpecifyFailedSentenceSet(const std::set<std::uint32_t>* set) { fFailedSentences = set; }

protected:
    void WriteSentence(const TokenList& tokens) override;

private:
    const std::set<std::uint32_t>* fFailedSentences = nullptr;
    CPostEdit* fPostEdit;
};

// The chains the facade runs over one piece of text: the translator collects the missing words
// and translates in full, and a part-of-speech retriever follows it.
class TextChain : public BasicTranslator {
public:
    void Terminate();
    std::uint32_t GetInputCharactersTranslated() const { return fChainTerminal->GetInputCharactersTranslated(); }

protected:
    TextChain(MyProducer* producer, SentenceTerminalConsumer* terminal, const BasicTranslationOptions& options);
    void LinkTogetherChainOnce() override;
    Producer* InsertFiltersAfterTranslator(Producer* p) override;
    // Sets the translator up as the chain runs it.
    void SetUpTranslator(EtoJTranslator* translator);

    POSDatabase fPOSDatabase;
    POSRetriever fPOSRetriever;

private:
    MyProducer* fChainProducer;
    SentenceTerminalConsumer* fChainTerminal;
    std::set<std::uint32_t> fMissingWords;
    bool fTerminated = false;
};

// The normal chain: the facade's translation of one piece of text.
class QKEJBTranslator : public TextChain {
public:
    QKEJBTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink,
                    SimpleTranslationProgress* progress, const BasicTranslationOptions& options,
                    CPostEdit* postEdit);

private:
    MyProducer fProducer;
    MyTerminalConsumer fTerminal;
};
