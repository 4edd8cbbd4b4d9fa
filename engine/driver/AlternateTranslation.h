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

class AltTranslationTerminalConsumer : public SentenceTerminalConsumer {
public:
    AltTranslationTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream, TokenStringDatabase* strings,
                                   MyProducer* producer, SimpleTranslationProgress* progress,
                                   BasicTranslationOptions* options, std::uint16_t number, AltTransInfo* info);

protected:
    // The sink is kept, never written.
    void WriteSentence(const TokenList& tokens) override;

private:
    BasicTranslationOptions* fOptions;
    std::uint16_t fNumber;
    AltTransInfo* fInfo;
};

class QKAltTranslator : public TextChain {
public:
    // A start or end of -1 selects nothing.
    QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink, SimpleTranslationProgress* progress,
                    const BasicTranslationOptions& options, std::int16_t start, std::int16_t end, std::uint16_t number,
                    AltTransInfo* info);

private:
    AltTranslationProducer fProducer;
    AltTranslationTerminalConsumer fTerminal;
    EtoJAltTranslator fAltTranslator;
};
