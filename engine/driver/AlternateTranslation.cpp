/*
 * Marks a character range of the source with tokens and gathers the sentences that reach the end
 * of the chain. QKAltTranslator's constructor does the wiring: it puts its own translator in place
 * of the one TextChain holds and hands the range to the producer. The producer queues the marker
 * tokens as positions are reached, and the terminal consumer stores each finished sentence in the
 * caller's AltTransInfo.
 */
#include "engine/driver/AlternateTranslation.h"

#include "engine/driver/VadoreInterface.h"

#include <algorithm>

void AltTranslationProducer::GenerateSelectionRegionTokens(const std::vector<SelectionRegion>& regions) {
    fRegions = regions;
    // Lengths are unsigned, so a region's start must not lie past its end. Regions of equal length
    // keep the caller's order.
    std::stable_sort(fRegions.begin(), fRegions.end(), [](const SelectionRegion& a, const SelectionRegion& b) {
        return a.end - a.start > b.end - b.start;
    });
}

void AltTranslationProducer::InjectSpecialTokensAtPosition(unsigned long position) {
    // Starts are queued before ends, so a region whose start equals its end still opens before it
    // closes.
    for (const SelectionRegion& region : fRegions)
        if (region.start == position) QueueToken(fTokenCreator->NewToken(kStartSelectionRegion));
    // Walked backwards, shortest first: with regions 0-10 and 4-10, position 10 closes 4-10 before
    // 0-10.
    for (auto region = fRegions.rbegin(); region != fRegions.rend(); ++region)
        if (region->end == position) QueueToken(fTokenCreator->NewToken(kEndSelectionRegion));
}

AltTranslationTerminalConsumer::AltTranslationTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream,
                                                               TokenStringDatabase* strings, MyProducer* producer,
                                                               SimpleTranslationProgress* progress,
                                                               BasicTranslationOptions* options, std::uint16_t number,
                                                               AltTransInfo* info)
    : SentenceTerminalConsumer(sink, upstream, strings, producer, progress),
      fOptions(options),
      fNumber(number),
      fInfo(info) {}

void AltTranslationTerminalConsumer::WriteSentence(const TokenList& tokens) {
    // Once fNumber sentences are kept, further ones are dropped without being counted as done.
    if (!fInfo || fInfo->sentences.size() >= fNumber) return;
    auto sentence = std::make_unique<AltTransSentence>();
    sentence->postEdit = std::make_unique<CPostEdit>(*fOptions, fInfo->cache);
    SentenceTexts texts = TextsOf(tokens);
    FillPostEditOf(sentence->postEdit.get(), tokens, texts);
    // The texts are moved out only now, because FillPostEditOf still reads them.
    sentence->translation = std::move(texts.target);
    sentence->source = std::move(texts.source);
    fInfo->sentences.push_back(std::move(sentence));
    NoteSentenceDone();
}

// TextChain is constructed before the members, so it receives addresses of objects that do not
// exist yet and may only store them.
QKAltTranslator::QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink,
                                 SimpleTranslationProgress* progress, const BasicTranslationOptions& options,
                                 std::int16_t start, std::int16_t end, std::uint16_t number, AltTransInfo* info)
    : TextChain(&fProducer, &fTerminal, options),
      fProducer(source, &fTokenCreator),
      fTerminal(sink, &fPOSRetriever, &fTokenStrings, &fProducer, progress, &fOptions, number, info) {
    fTerminal.SpecifyDictSourceDatabase(&fDictSources);
    fTerminal.SpecifySentenceDatabase(&fSentenceTokens);
    // The replacement is a member of this object. The owning flag must be cleared, or it would
    // later be deleted as if it came from the heap.
    if (fOwnsTranslator) delete fTranslator;
    fTranslator = &fAltTranslator;
    fOwnsTranslator = false;
    SetUpTranslator(&fAltTranslator);
    std::vector<AltTranslationProducer::SelectionRegion> regions;
    // Going through uint16_t restores offsets above 32767 that arrive as negative numbers: -2
    // becomes 65534. Only -1 is reserved, for no selection.
    if (start != -1 && end != -1)
        regions.push_back({static_cast<std::uint32_t>(static_cast<std::uint16_t>(start)),
                           static_cast<std::uint32_t>(static_cast<std::uint16_t>(end))});
    fProducer.GenerateSelectionRegionTokens(regions);
}
