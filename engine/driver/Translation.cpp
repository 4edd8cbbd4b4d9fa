/*
 * Builds and runs a pull chain that turns Shift-JIS source text into translated sentences. Nothing
 * moves until the terminal consumer asks for a token; each request travels up through the stages
 * to the producer, which hands out source characters. Stages pass small tokens, while texts,
 * sentence contents and dictionary sources sit in databases owned by the chain and looked up by
 * token. A run sets the options, links the stages if a link is outstanding, then pulls to the end
 * of the source. At each sentence end the terminal gathers texts, positions and post-edit words
 * for the sink. Cancelling leaves the run by exception.
 */
#include "engine/driver/Translation.h"

#include "engine/driver/VadoreInterface.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/tokens/dbcsval.h"

#include <chrono>

const BasicTranslationOptions BasicTranslator::kDefaultOptions{};

// Gives each dictionary a number by type, and within user and technical dictionaries by place in
// the list. User, system, user, technical in that order get 1.00, 2.0, 1.01 and 3.00. System
// dictionaries all share 2.0, and an unlisted type gets 32767.0. Reordering the input therefore
// changes the result.
DictionaryPriorityMap MakeDictionaryPriorityMap(const std::vector<DictionaryHandle>& dictionaries) {
    DictionaryPriorityMap map;
    int users = 0, technicals = 0;
    for (const auto& d : dictionaries) {
        double priority = 32767.0;
        switch (GetDictType(d)) {
        case kSystemDict: priority = 2.0; break;
        case kUserDict: priority = 1.0 + 0.01 * users++; break;
        case kTechnicalDict: priority = 3.0 + 0.01 * technicals++; break;
        default: break;
        }
        map.Set(d.GetID(), priority);
    }
    map.Normalize();
    return map;
}

// Hands on exactly one token for each one pulled. The token itself stays the same; only the text
// stored for it changes, so later stages that look the text up see the converted form.
Token DigitConverter::Produce() {
    Token t = GetUpstreamProducer()->Produce();
    TokenTypeID type = TokenType(t);
    // Mode 0 and all other token types leave before the text lookup, so their stored text is
    // untouched.
    if (fMode == 0 || !(type == kNumber || type == kWord || type == kNumberSequence || type == kPhoneNumber)) return t;
    const wchar_t* text = nullptr;
    if (!fTokenStringDatabase || !fTokenStringDatabase->Find(t, &text)) return t;
    std::wstring converted(text);
    // Only 2 selects full width; any other mode that gets this far converts to half width.
    if (fMode == 2)
        ConvertToFullWidthChars(&converted);
    else
        ConvertToHalfWidthChars(&converted);
    if (converted != text) fTokenStringDatabase->Insert(t, converted.data(), converted.size());
    return t;
}

// Only stores the source and consumer pointers and must not call through them: a derived chain
// passes the addresses of its own members, which are constructed after this base. That is why
// linking waits for the first run. Both stay the property of the caller.
BasicTranslator::BasicTranslator(Producer* source, TerminalConsumer* consumer, const BasicTranslationOptions& options)
    : fDictionaries(options.dictionaries),
      fTranslationMemories(options.translationMemories),
      fOptions(options),
      fSource(source),
      fTokenizer(new LexTokenizer),
      fSentenceEndFinder(new EnglishSentenceEndFinder),
      fSentenceRetriever(new SentenceRetriever),
      fTranslator(new EtoJTranslator),
      fDigitConverter(new DigitConverter(0)),
      fSplitter(new MeasureUnitSplitter),
      fConsumer(consumer) {
    SentenceUserOptions& so = fSentenceOptions;
    so.fPriorityMap = MakeDictionaryPriorityMap(fDictionaries);

    // Values outside the listed ones leave the sentence option at its default.
    static constexpr unsigned long kStrengths[] = {8, 20, 50};
    if (options.strength >= 0 && options.strength <= 2) so.fLearningStrength.Set(kStrengths[options.strength]);
    so.fDialogBytes = {static_cast<std::uint8_t>(options.dialogOption), options.dialogBytes[0], options.dialogBytes[1]};
    // The levels are not the option value itself: 25 becomes 30 and 75 becomes 80.
    switch (options.speed) {
    case 0: so.fSpeedLevel = 10; break;
    case 25: so.fSpeedLevel = 30; break;
    case 50: so.fSpeedLevel = 50; break;
    case 75: so.fSpeedLevel = 80; break;
    case 100: so.fSpeedLevel = 100; break;
    default: break;
    }
    if (options.proper >= 0 && options.proper <= 2) so.fStyleCode = 11 + options.proper;
    so.fOptionByte2 = options.youByte;
    if (options.they >= 0 && options.they <= 3) so.fTheyTrans.SetCPVAL_THEY_TRANS(41 + options.they);
    so.fTheOption = options.theOption;
    // The range check also guards the cast, which can then only yield 21, 22 or 23.
    if (options.style >= 0 && options.style <= 2)
        so.fPoliteness.SetPolitenessLevel(static_cast<PolitenessLevelUserOption::CPVAL_POLITE>(21 + options.style));
    // The block goes in first, so whatever it holds from offset 112 on gives way to the two pieces
    // copied after it.
    std::copy(options.optionBlock.begin(), options.optionBlock.end(), so.fOptionBlock.begin());
    std::copy(options.optionBytes4.begin(), options.optionBytes4.end(), so.fOptionBlock.begin() + 112);
    std::copy(options.optionBytes16.begin(), options.optionBytes16.end(), so.fOptionBlock.begin() + 116);
    if (options.you == 0 || options.you == 1) so.fYouOption = options.you;
    // The numbering runs the other way round from the converter's modes: 0 gives mode 2 (full
    // width), 1 gives mode 1 (half width), 2 gives mode 0 (unchanged).
    if (options.numeric >= 0 && options.numeric <= 2) so.fDigitMode = 2 - options.numeric;
}

// The tokenizer, end finder and retriever always belong to the chain. The other three can be
// supplied from outside, so their flags decide. Source and consumer are not touched: in a derived
// chain they are members that are already destroyed by now.
BasicTranslator::~BasicTranslator() {
    delete fTokenizer;
    delete fSentenceEndFinder;
    delete fSentenceRetriever;
    if (fOwnsTranslator) delete fTranslator;
    if (fOwnsDigitConverter) delete fDigitConverter;
    if (fOwnsSplitter) delete fSplitter;
}

EtoJTranslator* BasicTranslator::AssureTranslator() {
    if (!fTranslator) {
        fTranslator = new EtoJTranslator;
        fOwnsTranslator = true;
        // The new translator has no upstream or databases yet, so the next run has to link the
        // chain again.
        fLinked = false;
    }
    return fTranslator;
}

// A converter passed in is borrowed and must outlive its use by the chain; null returns to one the
// chain owns. Either way the stages around it still point at the old one until the next run
// relinks them.
void BasicTranslator::SetDigitConverter(DigitConverter* converter) {
    if (fOwnsDigitConverter) delete fDigitConverter;
    fOwnsDigitConverter = converter == nullptr;
    fDigitConverter = converter ? converter : new DigitConverter(0);
    fLinked = false;
}

void BasicTranslator::SetMeasureUnitSplitter(MeasureUnitSplitter* splitter) {
    if (fOwnsSplitter) delete fSplitter;
    fOwnsSplitter = splitter == nullptr;
    fSplitter = splitter ? splitter : new MeasureUnitSplitter;
    fLinked = false;
}

// Has to run before the first pull. A caller that goes straight to
// TranslateAllDeferringGlobalSetting gets none of this, and the chain's own digit converter then
// stays in the mode 0 it was built with.
void BasicTranslator::SetOptionsIntoGlobals() {
    EtoJTranslator* translator = AssureTranslator();
    translator->SetUserDictionaryPreferred(fOptions.userDictPreferred);
    translator->SetTranslationPOS(fOptions.translationPOS);
    translator->SetDocument(fOptions.document == 1);
    fDigitConverter->SetMode(fSentenceOptions.fDigitMode);

    // The matcher is one object for the whole process, so these values hold for every chain until
    // another call replaces them.
    gTBE_Matcher.useFuzzy = fOptions.useFuzzy;
    gTBE_Matcher.anyPoliteness = fOptions.anyPoliteness;
    gTBE_Matcher.fuzziness = static_cast<unsigned short>(fOptions.fuzziness);
    gTBE_Matcher.matchType = TBE_Matcher::MatchNone;
    for (const TBE_Archive& memory : fTranslationMemories) memory->RegisterIntoCore();
}

// Runs again whenever a replaced stage has cleared fLinked, so each call sets every connection
// afresh. An insertion hook receives the stage before it and returns what the next stage shall
// pull from; returning the argument inserts nothing. All stages share one token creator and one
// string database, so a token made early can be looked up later.
void BasicTranslator::LinkTogetherChainOnce() {
    fSource->SetTokenCreator(&fTokenCreator);
    fSource->SetTokenStringDatabase(&fTokenStrings);

    fTokenizer->SetUpstreamProducer(InsertFiltersBeforeTokenizer(fSource));
    fTokenizer->SetTokenCreator(&fTokenCreator);
    fTokenizer->SetTokenStringDatabase(&fTokenStrings);

    fSplitter->SetUpstreamProducer(fTokenizer);
    fSplitter->SetTokenCreator(&fTokenCreator);
    fSplitter->SetTokenStringDatabase(&fTokenStrings);

    fSentenceEndFinder->SetUpstreamProducer(InsertFiltersAfterTokenizer(fSplitter));
    fSentenceEndFinder->SetDictionaries(fDictionaries);
    fSentenceEndFinder->SetTokenCreator(&fTokenCreator);
    fSentenceEndFinder->SetTokenStringDatabase(&fTokenStrings);
    fSentenceEndFinder->SetChapterHeadingSet(&fChapterHeadings);

    fSentenceRetriever->SetUpstreamProducer(fSentenceEndFinder);
    fSentenceRetriever->SetTokenCreator(&fTokenCreator);
    fSentenceRetriever->SetTokenStringDatabase(&fTokenStrings);
    fSentenceRetriever->SetSentenceTokensDatabase(&fSentenceTokens);

    EtoJTranslator* translator = AssureTranslator();
    translator->SetUpstreamProducer(InsertFiltersBeforeTranslator(fSentenceRetriever));
    translator->SetTokenCreator(&fTokenCreator);
    translator->SetTokenStringDatabase(&fTokenStrings);
    translator->SetDictionary(fDictionaries);
    translator->SetSpanLookupCache(fOptions.spanLookups);
    translator->SetSentenceTokensDatabase(&fSentenceTokens);
    translator->SetDictSourceDatabase(&fDictSources);
    translator->SetDictionaryPriorityMap(fSentenceOptions.fPriorityMap);
    translator->SetSentenceOptions(fSentenceOptions);
    translator->SetChapterHeadingSet(&fChapterHeadings);
    translator->SetMatchTypeMap(&fMatchTypes);
    translator->SetFailedSentenceSet(&fFailedSentences);

    // The converter pulls from the translator, so it changes the digits of the translation, and
    // the hook after it sees converted text.
    fDigitConverter->SetUpstreamProducer(translator);
    fDigitConverter->SetTokenStringDatabase(&fTokenStrings);

    fConsumer->SetUpstreamProducer(InsertFiltersAfterTranslator(fDigitConverter));
}

bool BasicTranslator::TranslateAll() {
    SetOptionsIntoGlobals();
    return TranslateAllDeferringGlobalSetting();
}

// The loop ends only when the consumer reports nothing more, so a normal return is false.
// Cancellation and an unreported sentence come out as exceptions instead.
bool BasicTranslator::TranslateAllDeferringGlobalSetting() {
    if (!fLinked) {
        LinkTogetherChainOnce();
        fLinked = true;
    }
    AboutToTranslate();
    bool more;
    while ((more = fConsumer->ConsumeSome())) {
    }
    return more;
}

MyProducer::MyProducer(MemoryTranslationSource* source, TokenCreator* creator) : fSource(source) {
    SetTokenCreator(creator);
}

// Leaves at least one token in the queue or throws, which Produce relies on when it takes the
// front. Each character becomes a kWord token of its own; an empty read from the source means the
// end and gives kEOF.
void MyProducer::FillQueue() {
    if (fTerminated) throw UserCanceledException{};
    if (fIndex >= fCharacters.text.size()) {
        std::string bytes;
        fSource->ReadCharacters(&bytes);
        if (!bytes.empty()) {
            // The new offsets start at the number of bytes already held, so the call must come
            // before the bytes are appended. The last stored offset marks the end of the text so
            // far and is dropped because the new piece brings it again: 0,1,2 followed by 2,3
            // becomes 0,1,2,3.
            SourceCharacters read =
                ReadSourceCharacters(bytes.data(), bytes.size(), static_cast<std::uint32_t>(fBytes.size()));
            fBytes += bytes;
            fCharacters.text += read.text;
            fCharacters.offsets.pop_back();
            fCharacters.offsets.insert(fCharacters.offsets.end(), read.offsets.begin(), read.offsets.end());
        }
    }
    // The periods an ellipsis reads as are one character of the source: the read offset counts
    // characters of the source, and the positions handed in count them too.
    const bool startsCharacter = fIndex >= fCharacters.text.size() || fCharacters.StartsCharacter(fIndex);
    if (startsCharacter) InjectSpecialTokensAtPosition(fReadOffset);
    if (fIndex < fCharacters.text.size()) {
        Token t = fTokenCreator->NewToken(kWord);
        fTokenStringDatabase->Insert(t, &fCharacters.text[fIndex], 1);
        ++fIndex;
        // fIndex counts characters handed out, fReadOffset those of the source. If an ellipsis
        // reads as three periods, fIndex moves by three and fReadOffset by one.
        if (startsCharacter) ++fReadOffset;
        fQueue.push_back(t);
    } else {
        fQueue.push_back(fTokenCreator->NewToken(kEOF));
    }
}

// The quick path beside Produce: it copies characters already read into the buffer without making
// tokens. It never reads more source, so 0 tells the caller to go on with Produce, which also
// raises a cancellation.
std::size_t MyProducer::ProduceCharacters(wchar_t* buffer, std::size_t max) {
    // A stop, the end of what has been read and queued tokens are left to Produce.
    if (gStop || fTerminated || !fQueue.empty()) return 0;
    // Each copied character uses up a serial below, so no more may be copied than serials remain.
    max = std::min<std::size_t>(max, fTokenCreator->SerialsLeft());
    std::size_t n = 0;
    while (n < max && fIndex < fCharacters.text.size()) {
        const bool startsCharacter = fCharacters.StartsCharacter(fIndex);
        if (startsCharacter) InjectSpecialTokensAtPosition(fReadOffset);
        // The character has to be queued now, behind the injected tokens. Left for the next call,
        // its position would be offered for injection a second time. Characters already in the
        // buffer come before all of these.
        if (!fQueue.empty()) {
            // What was injected comes before this character, which follows it as a token.
            Token t = fTokenCreator->NewToken(kWord);
            fTokenStringDatabase->Insert(t, &fCharacters.text[fIndex], 1);
            ++fIndex;
            if (startsCharacter) ++fReadOffset;
            fQueue.push_back(t);
            break;
        }
        // Counts the character as if it had been given a token, keeping serials in step with the
        // path through Produce.
        ++fTokenCreator->fCount;
        buffer[n++] = fCharacters.text[fIndex++];
        if (startsCharacter) ++fReadOffset;
    }
    return n;
}

// gStop is tested for every token, but Terminate only takes effect in FillQueue, so tokens already
// queued still go out first.
Token MyProducer::Produce() {
    if (gStop) throw UserCanceledException{};
    if (fQueue.empty()) FillQueue();
    Token t = fQueue.front();
    fQueue.pop_front();
    return t;
}

SentenceTerminalConsumer::SentenceTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream,
                                                   TokenStringDatabase* strings, MyProducer* producer,
                                                   SimpleTranslationProgress* progress)
    : fSink(sink), fProducer(producer), fProgress(progress) {
    SetUpstreamProducer(upstream);
    SetTokenStringDatabase(strings);
}

// Handles all sentences in one call and returns only at kEOF. A sentence is written when its end
// token arrives; tokens still gathered at kEOF are not written.
bool SentenceTerminalConsumer::ConsumeSome() {
    TokenList tokens;
    tokens.reserve(100);
    while (!fTerminated) {
        Token t = GetUpstreamProducer()->Produce();
        tokens.push_back(t);
        if (TokenType(t) == kEndOfSentence) {
            // The alternative chain ends every alternative of a sentence with the sentence's
            // own end: they all stand where that sentence was read.
            const bool again = TokenSerial(t) == fLastEnd;
            // Must be set before WriteSentence, which locates the source from it. With sentences
            // of 5 and 7 characters the starts are 0 and 5; another alternative of the second
            // keeps start 5 and adds nothing to the count.
            if (!again) fSentenceStart = fCharactersRead;
            WriteSentence(tokens);
            TokenList sourceTokens;
            if (!again && fSentences && fSentences->Find(t, &sourceTokens)) fCharactersRead += CharactersOf(sourceTokens);
            fLastEnd = TokenSerial(t);
            tokens.clear();
        } else if (TokenType(t) == kEOF) {
            return false;
        }
    }
    throw UserCanceledException{};
}

// The list must not be empty: its last token, the sentence end, is the key to the source tokens.
// Without a record for it the source text and map stay empty.
SentenceTerminalConsumer::SentenceTexts SentenceTerminalConsumer::TextsOf(const TokenList& tokens) const {
    SentenceTexts texts;
    texts.target.reserve(1024);
    TokensToStringNMap(*fTokenStringDatabase, tokens, &texts.target, &texts.targetMap);
    TokenList sourceTokens;
    if (fSentences && fSentences->Find(tokens.back(), &sourceTokens))
        SourceExtentsOf(sourceTokens, &texts.source, &texts.sourceMap);
    return texts;
}

// Counts in the characters handed out, not in source characters as fReadOffset does. Tokens
// without a text count as nothing.
std::uint64_t SentenceTerminalConsumer::CharactersOf(const TokenList& sourceTokens) const {
    std::uint64_t count = 0;
    for (Token t : sourceTokens) {
        unsigned long length = 0;
        if (fTokenStringDatabase->FindLength(t, &length)) count += length;
    }
    return count;
}

void SentenceTerminalConsumer::SourceExtentsOf(const TokenList& sourceTokens, std::string* text,
                                               TokenExtentMap* map) const {
    const SourceCharacters& characters = fProducer->Characters();
    // Tokens the producer never handed out (a chain fed otherwise) are measured by their texts.
    if (fSentenceStart + CharactersOf(sourceTokens) > characters.text.size()) {
        TokensToStringNMap(*fTokenStringDatabase, sourceTokens, text, map);
        return;
    }
    // Walks the tokens in reading order, adding up their lengths, and turns each character
    // position into bytes from the sentence's start. A token of two double-byte characters
    // followed by a one-byte character gives (0, 4) and (4, 1).
    std::uint64_t at = fSentenceStart;
    const std::uint32_t begin = characters.ByteOffsetOf(at);
    for (Token t : sourceTokens) {
        unsigned long length = 0;
        if (!fTokenStringDatabase->FindLength(t, &length)) continue;
        const std::uint32_t start = characters.ByteOffsetOf(at) - begin;
        at += length;
        map->emplace(TokenSerial(t), std::make_pair(start, characters.ByteOffsetOf(at) - begin - start));
    }
    *text = fProducer->SourceBytes().substr(begin, characters.ByteOffsetOf(at) - begin);
}

// Without a database or a record the list is empty, and filling then just resets the post-edit
// words.
void SentenceTerminalConsumer::FillPostEditOf(CPostEdit* postEdit, const TokenList& tokens,
                                              const SentenceTexts& texts) const {
    TokenDictSourceList records;
    if (fDictSources) fDictSources->Find(TokenSerial(tokens.back()), &records);
    FillPostEdit(postEdit, records, texts.sourceMap, texts.targetMap);
}

void SentenceTerminalConsumer::NoteSentenceDone() {
    fTranslated = fProducer->GetReadOffset();
    fProgress.Note(fTranslated);
}

void TokensToStringNMap(const TokenStringDatabase& strings, const TokenList& tokens, std::string* text,
                        TokenExtentMap* map) {
    for (Token t : tokens) {
        const wchar_t* chars = nullptr;
        if (!strings.Find(t, &chars)) continue;
        std::string piece = WideToSJIS(chars);
        // The offset is the length of the text so far, so the entry has to be made before the
        // piece is appended.
        if (map) map->emplace(TokenSerial(t), std::make_pair(static_cast<std::uint32_t>(text->size()),
                                                             static_cast<std::uint32_t>(piece.size())));
        *text += piece;
    }
}

namespace {

// The smallest start to the largest end of the tokens found in the map; (0, 0) when none is.
std::pair<std::uint32_t, std::uint32_t> UnionExtent(const TokenList& tokens, const TokenExtentMap& map, bool* found) {
    std::uint32_t start = 0, end = 0;
    *found = false;
    for (Token t : tokens) {
        auto it = map.find(TokenSerial(t));
        if (it == map.end()) continue;
        std::uint32_t s = it->second.first, e = s + it->second.second;
        // The first token found sets the start outright; compared with the initial 0, no later
        // start could ever win.
        start = *found ? std::min(start, s) : s;
        end = *found ? std::max(end, e) : e;
        *found = true;
    }
    // The second value is a length, gaps included: extents (4, 3) and (12, 2) give (4, 10).
    return {start, end - start};
}

// Milliseconds cut to 32 bits, which wrap after about 49 days; only differences between two values
// are meaningful.
std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// The same object serves sentence after sentence, hence the reset. A source word is stored even
// when none of its tokens has a place, as (0, 0).
void FillPostEdit(CPostEdit* postEdit, const TokenDictSourceList& records, const TokenExtentMap& sourceMap,
                  const TokenExtentMap& targetMap) {
    postEdit->Reset();
    postEdit->fShared.reserve(50);
    postEdit->fSourceWords.reserve(50);
    postEdit->fTargetWords.reserve(50);
    for (const TokenDictSource& r : records) {
        const auto index = static_cast<std::uint32_t>(postEdit->fShared.size());
        bool found = false;
        auto [sStart, sLength] = UnionExtent(r.fSourceTokens, sourceMap, &found);
        postEdit->fSourceWords.push_back({sStart, sLength, static_cast<std::uint32_t>(r.fEPOSN), index});
        auto [tStart, tLength] = UnionExtent(r.fOutputTokens, targetMap, &found);
        // The second search has overwritten found, so this tests the output tokens alone. Skipping
        // here keeps target words and shared entries in step, one of each per record found.
        if (!found) continue;
        postEdit->fTargetWords.push_back({tStart, tLength, r.fJPOSID, index});
        postEdit->fShared.push_back({static_cast<std::int16_t>(r.fDictID), r.fDictWordLength});
    }
}

ProgressNotes::ProgressNotes(SimpleTranslationProgress* progress) : fProgress(progress) {
    float frequency = -1;
    if (fProgress) fProgress->get_NotificationFrequency(&frequency);
    // The frequency is in seconds: 0.5 gives 500 milliseconds. If it stays negative the interval
    // remains 0 and every call is passed on.
    if (frequency >= 0) fInterval = static_cast<std::uint32_t>(frequency * 1000);
}

void ProgressNotes::Note(std::uint32_t charactersTranslated) {
    if (!fProgress) return;
    const std::uint32_t now = TickCount();
    // Unsigned subtraction stays right across a wrap: from 4294967000 to 204 is 500. A call inside
    // the interval is dropped, and the next one let through carries the newer count.
    if (now - fLastTicks >= fInterval) {
        fProgress->NoteBytesProcessed(static_cast<std::int32_t>(charactersTranslated));
        fLastTicks = now;
    }
}

MyTerminalConsumer::MyTerminalConsumer(MemoryTranslationSink* sink, Producer* upstream, TokenStringDatabase* strings,
                                       MyProducer* producer, SimpleTranslationProgress* progress, CPostEdit* postEdit)
    : SentenceTerminalConsumer(sink, upstream, strings, producer, progress), fPostEdit(postEdit) {}

// The sink gets the source size and the translated mark before the text they belong to, and the
// post-edit words are filled by then too. Without a set of failed sentences each one is marked as
// translated.
void MyTerminalConsumer::WriteSentence(const TokenList& tokens) {
    const SentenceTexts texts = TextsOf(tokens);
    fSink->MemoryTranslateSourceSize(static_cast<std::int16_t>(texts.source.size()));
    if (fPostEdit) FillPostEditOf(fPostEdit, tokens, texts);
    fSink->SetSentenceTranslated(!fFailedSentences || fFailedSentences->count(TokenSerial(tokens.back())) == 0);
    // Throwing here skips the progress note, so a refused sentence is not counted as done.
    if (!fSink->WriteCharacters(texts.target)) throw SentenceNotReported();
    NoteSentenceDone();
}

TextChain::TextChain(MyProducer* producer, SentenceTerminalConsumer* terminal, const BasicTranslationOptions& options)
    : BasicTranslator(producer, terminal, options),
      fPOSRetriever(fTranslator, &fTokenCreator, &fSentenceTokens, &fPOSDatabase),
      fChainProducer(producer),
      fChainTerminal(terminal) {}

void TextChain::SetUpTranslator(EtoJTranslator* translator) {
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(false);
}

// The set-up is repeated after the base has linked, since the translator may have been created
// anew since the constructor ran.
void TextChain::LinkTogetherChainOnce() {
    BasicTranslator::LinkTogetherChainOnce();
    SetUpTranslator(AssureTranslator());
}

// The base calls this with the digit converter, so the retriever stands last before the terminal
// consumer.
Producer* TextChain::InsertFiltersAfterTranslator(Producer* p) {
    p = BasicTranslator::InsertFiltersAfterTranslator(p);
    fPOSRetriever.SetUpstreamProducer(p);
    return &fPOSRetriever;
}

// Marks both ends, so whichever next tests its flag ends the run with UserCanceledException. The
// flags are never cleared: a terminated chain cannot be run again.
void TextChain::Terminate() {
    fTerminated = true;
    fChainProducer->Terminate();
    fChainTerminal->Terminate();
}

// The base receives the addresses of fProducer and fTerminal before they exist and may only keep
// them. The terminal is given the producer, so the producer has to stay declared first.
QKEJBTranslator::QKEJBTranslator(MemoryTranslationSource* source, MemoryTranslationSink* sink,
                                 SimpleTranslationProgress* progress, const BasicTranslationOptions& options,
                                 CPostEdit* postEdit)
    : TextChain(&fProducer, &fTerminal, options),
      fProducer(source, &fTokenCreator),
      fTerminal(sink, &fPOSRetriever, &fTokenStrings, &fProducer, progress, postEdit) {
    SetUpTranslator(AssureTranslator());
    // The terminal finds post-edit words, source texts and failure marks only through these three;
    // they belong to the base and are already constructed here.
    fTerminal.SpecifyDictSourceDatabase(&fDictSources);
    fTerminal.SpecifySentenceDatabase(&fSentenceTokens);
    fTerminal.SpecifyFailedSentenceSet(&fFailedSentences);
}
