#include "engine/driver/AlternateTranslation.h"

#include "engine/driver/VadoreInterface.h"

#include <algorithm>

void AltTranslationProducer::GenerateSelectionRegionTokens(const std::vector<SelectionRegion>& regions) {
    fRegions = regions;
    std::stable_sort(fRegions.begin(), fRegions.end(), [](const SelectionRegion& a, const SelectionRegion& b) {
        return a.end - a.start > b.end - b.start;
    });
}

void AltTranslationProducer::InjectSpecialTokensAtPosition(unsigned long position) {
    for (const SelectionRegion& region : fRegions)
        if (region.start == position) QueueToken(fTokenCreator->NewToken(kStartSelectionRegion));
    for (auto region = fRegions.rbegin(); region != fRegions.rend(); ++region)
        if (region->end == position) QueueToken(fTokenCreator->NewToken(kEndSelectionRegion));
}

AltTranslationTerminalConsumer::AltTranslationTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream,
                                                               TokenStringDatabase* strings, MyProducer* producer,
                                                               SimpleTranslationProgress* progress,
                                                               BasicTranslationOptions* options, std::uint16_t number,
                                                               AltTransInfo* info)
    : fSink(sink), fProducer(producer), fProgress(progress), fOptions(options), fNumber(number), fInfo(info) {
    SetUpstreamProducer(upstream);
    SetTokenStringDatabase(strings);
}

bool AltTranslationTerminalConsumer::ConsumeSome() {
    TokenList tokens;
    tokens.reserve(100);
    while (!fTerminated) {
        Token t = GetUpstreamProducer()->Produce();
        tokens.push_back(t);
        if (TokenType(t) == kEndOfSentence) {
            WriteSentence(tokens);
            tokens.clear();
        } else if (TokenType(t) == kEOF) {
            return false;
        }
    }
    throw UserCanceledException{};
}

void AltTranslationTerminalConsumer::WriteSentence(const TokenList& tokens) {
    (void)fSink;
    if (!fInfo || fInfo->sentences.size() >= fNumber) return;
    const Token end = tokens.back();
    auto sentence = std::make_unique<AltTransSentence>();
    sentence->postEdit = std::make_unique<CPostEdit>(*fOptions);
    TokenExtentMap targetMap, sourceMap;
    sentence->translation.reserve(1024);
    TokensToStringNMap(*fTokenStringDatabase, tokens, &sentence->translation, &targetMap);
    TokenList sourceTokens;
    if (fSentences && fSentences->Find(end, &sourceTokens))
        TokensToStringNMap(*fTokenStringDatabase, sourceTokens, &sentence->source, &sourceMap);
    TokenDictSourceList records;
    if (fDictSources) fDictSources->Find(TokenSerial(end), &records);
    FillPostEdit(sentence->postEdit.get(), records, sourceMap, targetMap);
    fInfo->sentences.push_back(std::move(sentence));
    fTranslated = fProducer->GetReadOffset();
    fProgress.Note(fTranslated);
}

QKAltTranslator::QKAltTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink,
                                 SimpleTranslationProgress* progress, const BasicTranslationOptions& options,
                                 std::int16_t start, std::int16_t end, std::uint16_t number, AltTransInfo* info)
    : BasicTranslator(&fProducer, &fTerminal, options),
      fProducer(source, &fTokenCreator),
      fPOSRetriever(fTranslator, &fTokenCreator, &fSentenceTokens, &fPOSDatabase),
      fTerminal(sink, &fPOSRetriever, &fTokenStrings, &fProducer, progress, &fOptions, number, info) {
    fTerminal.SpecifyDictSourceDatabase(&fDictSources);
    fTerminal.SpecifySentenceDatabase(&fSentenceTokens);
    if (fOwnsTranslator) delete fTranslator;
    fTranslator = &fAltTranslator;
    fOwnsTranslator = false;
    fAltTranslator.SetMissingWordSet(&fMissingWords);
    fAltTranslator.SetAnalysisOnly(false);
    std::vector<AltTranslationProducer::SelectionRegion> regions;
    if (start != -1 && end != -1)
        regions.push_back({static_cast<std::uint32_t>(static_cast<std::uint16_t>(start)),
                           static_cast<std::uint32_t>(static_cast<std::uint16_t>(end))});
    fProducer.GenerateSelectionRegionTokens(regions);
}

void QKAltTranslator::LinkTogetherChainOnce() {
    BasicTranslator::LinkTogetherChainOnce();
    EtoJTranslator* translator = AssureTranslator();
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(false);
}

Producer* QKAltTranslator::InsertFiltersAfterTranslator(Producer* p) {
    p = BasicTranslator::InsertFiltersAfterTranslator(p);
    fPOSRetriever.SetUpstreamProducer(p);
    return &fPOSRetriever;
}

void QKAltTranslator::Terminate() {
    fTerminated = true;
    fProducer.Terminate();
    fTerminal.Terminate();
}
