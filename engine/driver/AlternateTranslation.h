// The alternative-translation chain: the facade runs it to get other translations of a
// selected stretch of a sentence. Its source marks the selection with StartSelectionRegion
// and EndSelectionRegion tokens; its translator is the alternative translator, which emits the
// first sentence once per alternative; its terminal consumer keeps each one, up to a number,
// with its source text and its post-edit words. Nothing is written to the sink.
//
//   AltTranslationProducer -> tokenizer -> splitter -> sentence-end finder -> retriever
//     -> EtoJAltTranslator -> digit converter -> POSRetriever -> AltTranslationTerminalConsumer
#pragma once

#include "engine/driver/AnalysisServices.h"
#include "engine/driver/PostEdit.h"
#include "engine/driver/Translation.h"

#include <cstdint>
#include <set>
#include <vector>

class AltTranslationProducer : public MyProducer {
public:
    // Positions in characters handed out so far.
    struct SelectionRegion {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };

    AltTranslationProducer(MemoryTranslationSource* source, TokenCreator* creator) : MyProducer(source, creator) {}
    // Longest region first, so that nested regions open outermost first and close innermost first.
    void GenerateSelectionRegionTokens(const std::vector<SelectionRegion>& regions);
    void InjectSpecialTokensAtPosition(unsigned long position) override;

private:
    std::vector<SelectionRegion> fRegions;
};

class AltTranslationTerminalConsumer : public TerminalConsumer {
public:
    AltTranslationTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream, TokenStringDatabase* strings,
                                   MyProducer* producer, SimpleTranslationProgress* progress,
                                   BasicTranslationOptions* options, std::uint16_t number, AltTransInfo* info);
    bool ConsumeSome() override;
    void SpecifyDictSourceDatabase(DictSourceDatabase* db) { fDictSources = db; }
    void SpecifySentenceDatabase(SentenceTokensDatabase* db) { fSentences = db; }
    void Terminate() { fTerminated = true; }
    std::uint32_t GetInputCharactersTranslated() const { return fTranslated; }

private:
    void WriteSentence(const TokenList& tokens);

    std::uint32_t fTranslated = 0;
    MemoryTranslationSink* fSink;  // kept, never written
    MyProducer* fProducer;
    DictSourceDatabase* fDictSources = nullptr;
    SentenceTokensDatabase* fSentences = nullptr;
    ProgressNotes fProgress;
    bool fTerminated = false;
    BasicTranslationOptions* fOptions;
    std::uint16_t fNumber;
    AltTransInfo* fInfo;
};

class QKAltTranslator : public BasicTranslator {
public:
    // A start or end of -1 selects nothing.
    QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink, SimpleTranslationProgress* progress,
                    const BasicTranslationOptions& options, std::int16_t start, std::int16_t end, std::uint16_t number,
                    AltTransInfo* info);
    void Terminate();
    std::uint32_t GetInputCharactersTranslated() const { return fTerminal.GetInputCharactersTranslated(); }

protected:
    void LinkTogetherChainOnce() override;
    Producer* InsertFiltersAfterTranslator(Producer* p) override;

private:
    AltTranslationProducer fProducer;
    POSRetriever fPOSRetriever;
    AltTranslationTerminalConsumer fTerminal;
    std::set<std::uint32_t> fMissingWords;
    POSDatabase fPOSDatabase;
    bool fTerminated = false;
    EtoJAltTranslator fAltTranslator;
};
