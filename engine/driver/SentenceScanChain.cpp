#include "engine/driver/SentenceScanChain.h"

#include "engine/driver/EtoJTranslator.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace {

// A lead byte takes the byte after it into its character, whatever that byte is (the converter
// turns an invalid pair into two blanks), unless the text ends there.
bool TakesNextByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

}  // namespace

ZEBufferProducer::ZEBufferProducer(TokenCreator* creator, const SourceText& text, std::size_t from)
    : fSource(text), fNext(std::min(from, text.size())) {
    SetTokenCreator(creator);
}

bool ZEBufferProducer::ConvertNextPiece() {
    fText.clear();
    fIndex = 0;
    while (fText.empty()) {
        if (fNext >= fSource.size()) return false;
        // The conversion turns every control byte into a blank, line ends included; but blank
        // lines, titles and list items are found by their line ends, so the runs between line
        // ends are converted and the line ends kept as they are (one byte, one character).
        const char c = fSource[fNext];
        if (c == '\r' || c == '\n') {
            fText.push_back(static_cast<wchar_t>(c));
            fOffsets.push_back(static_cast<std::uint32_t>(fNext));
            ++fNext;
            return true;
        }
        // Only as far as a piece reaches: a text without line ends is not searched to its end
        // for every piece.
        const std::size_t reach = std::min(fSource.size(), fNext + kPieceBytes + 1);
        std::size_t to = fNext;
        while (to < reach && fSource[to] != '\r' && fSource[to] != '\n') ++to;
        if (to - fNext > kPieceBytes) {
            // A piece that stops inside a line stops between two characters, and before a run
            // of characters that are read together (unless the run fills the piece).
            std::size_t at = fNext, cut = fNext + kPieceBytes, run = fNext;
            bool inRun = false;
            while (at < cut) {
                const bool pair = TakesNextByte(static_cast<unsigned char>(fSource[at])) && at + 1 < to;
                if (pair && at + 2 > cut) break;
                const bool readInRun = IsReadInRuns(CharacterAt(at, to));
                if (readInRun && !inRun) run = at;
                inRun = readInRun;
                at += pair ? 2 : 1;
            }
            if (inRun && run > fNext && IsReadInRuns(CharacterAt(at, to))) at = run;
            to = at;
        }
        const std::string run = fSource.substr(fNext, to - fNext);
        const wchar_t before = fOffsets.empty() || fSource[fNext - 1] == '\r' || fSource[fNext - 1] == '\n'
                                   ? 0
                                   : fLastCharacter;
        SourceCharacters read = ReadSourceCharacters(run.data(), run.size(), static_cast<std::uint32_t>(fNext),
                                                     before, CharacterAt(to, fSource.size()));
        fText = std::move(read.text);
        fOffsets.insert(fOffsets.end(), read.offsets.begin(), read.offsets.end() - 1);
        if (!fText.empty()) fLastCharacter = fText.back();
        fNext = to;
    }
    return true;
}

wchar_t ZEBufferProducer::CharacterAt(std::size_t at, std::size_t end) const {
    if (at >= end || fSource[at] == '\r' || fSource[at] == '\n') return 0;
    const std::size_t length = TakesNextByte(static_cast<unsigned char>(fSource[at])) && at + 1 < end ? 2 : 1;
    const std::wstring read = SJISToWide(fSource.substr(at, length));
    return read.empty() ? 0 : read.front();
}

std::uint32_t ZEBufferProducer::ByteOffsetOfCharacter(std::uint64_t index) const {
    return index < fOffsets.size() ? fOffsets[index] : static_cast<std::uint32_t>(fNext);
}

Token ZEBufferProducer::Produce() {
    if (fQueue.empty()) {
        if (fIndex < fText.size() || ConvertNextPiece()) {
            Token t = fTokenCreator->NewToken(kWord);
            fTokenStringDatabase->Insert(t, &fText[fIndex], 1);
            ++fIndex;
            fQueue.push_back(t);
        } else {
            fQueue.push_back(fTokenCreator->NewToken(kEOF));
        }
    }
    Token t = fQueue.front();
    fQueue.pop_front();
    return t;
}

std::size_t ZEBufferProducer::ProduceCharacters(wchar_t* buffer, std::size_t max) {
    if (!fQueue.empty()) return 0;
    if (fIndex >= fText.size() && !ConvertNextPiece()) return 0;
    const std::size_t n = std::min({max, fText.size() - fIndex, std::size_t{fTokenCreator->SerialsLeft()}});
    std::copy_n(fText.data() + fIndex, n, buffer);
    fIndex += n;
    fTokenCreator->fCount += static_cast<unsigned>(n);
    return n;
}

ZETerminalConsumer::ZETerminalConsumer(Producer* upstream, TokenStringDatabase* strings,
                                       SentenceTokensDatabase* sentences, SentenceSpans* spans,
                                       const SourceText* text, std::uint32_t from, std::uint32_t pauseAfter,
                                       const ZEBufferProducer* characters)
    : fSentences(sentences),
      fSpans(spans),
      fText(text),
      fCharacters(characters),
      fFrom(from),
      fEnd(from),
      fPauseAt(pauseAfter > UINT32_MAX - from ? UINT32_MAX : from + pauseAfter) {
    SetUpstreamProducer(upstream);
    SetTokenStringDatabase(strings);
}

bool ZETerminalConsumer::ConsumeSome() {
    try {
        SentenceSpans::Span span;
        bool skipped = false;
        if (!ConsumeSentence(&span, &skipped)) return false;
        if (!skipped && span.start != span.end) fSpans->push_back(span);
        if (fEnd >= fPauseAt && (AtPlainBreak() || fEnd - fFrom >= std::max(fPauseAt - fFrom, kLongestChainBytes))) {
            fPaused = true;
            return false;
        }
        return true;
    } catch (...) {
        fFailed = true;
        return false;
    }
}

bool ZETerminalConsumer::ConsumeSentence(SentenceSpans::Span* span, bool* skipped) {
    span->start = span->end = fEnd;
    Token t;
    for (;;) {
        t = GetUpstreamProducer()->Produce();
        const TokenTypeID type = TokenType(t);
        if (type == kEOF || type == kUserCancel) return false;
        if (type == kEndOfSentence) break;
        if (type == kSkippedSent) {
            *skipped = true;
            break;
        }
    }
    if (!GetSentenceEnd(t, &span->end)) return false;
    span->end = std::max(span->end, span->start);
    fEnd = span->end;
    return true;
}

bool ZETerminalConsumer::AtPlainBreak() const {
    if (!fText) return true;
    const SourceText& text = *fText;
    // Blanks, then a letter or a digit: the next chain's first tokens are decided without
    // looking back at this sentence (a quote, a dash or a bullet would be). The blanks may
    // close this sentence instead: a run of words without punctuation is cut into sentences
    // after a number of words, each ending on the blank after its last word, and the chain
    // must stop there too, or it would hold the whole run (a line of a million words).
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t at = fEnd;
    while (at < text.size() && blank(text[at])) ++at;
    const bool blankBefore = fEnd > 0 && fEnd <= text.size() && blank(text[fEnd - 1]);
    if ((at == fEnd && !blankBefore) || at >= text.size() || !std::isalnum(static_cast<unsigned char>(text[at])))
        return false;
    // Whether a quotation mark opens or closes depends on the marks before it; a fresh chain
    // knows none, so no mark may follow soon after, on this line or the next ones: a single line
    // end does not close a sentence, and a closing quote after it still belongs to this one.
    for (std::size_t k = at; k < text.size() && k < at + 1024; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        if (b == '"' || b == '\'' || b == '`') return false;
        if (TakesNextByte(b) && k + 1 < text.size()) {
            const unsigned char trail = static_cast<unsigned char>(text[++k]);
            if (b == 0x81 && trail >= 0x65 && trail <= 0x68) return false;
        }
    }
    return true;
}

bool ZETerminalConsumer::GetSentenceEnd(Token end, std::uint32_t* out) {
    *out = 0;
    TokenList tokens;
    if (!fSentences || !fSentences->Find(end, &tokens) || tokens.empty()) return false;
    for (Token t : tokens) {
        unsigned long length = 0;
        if (fTokenStringDatabase->FindLength(t, &length)) fCharactersMeasured += length;
    }
    const std::uint64_t bytes = fCharacters ? fCharacters->ByteOffsetOfCharacter(fCharactersMeasured)
                                            : fFrom + fCharactersMeasured;
    *out = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX));
    return true;
}

ZEJudgeTranslator::ZEJudgeTranslator(const SourceText& text, SentenceSpans* spans,
                                     const BasicTranslationOptions& options, std::uint32_t from,
                                     std::uint32_t pauseAfter)
    : BasicTranslator(&fBuffer, &fTerminal, options),
      fBuffer(&fTokenCreator, text, from),
      fScanner(fSentenceRetriever, &fTokenCreator),
      fTerminal(&fScanner, &fTokenStrings, &fSentenceTokens, spans, &text, from, pauseAfter, &fBuffer) {
    EtoJTranslator* translator = AssureTranslator();
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(false);
}

void ZEJudgeTranslator::LinkTogetherChainOnce() {
    BasicTranslator::LinkTogetherChainOnce();
    EtoJTranslator* translator = AssureTranslator();
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(true);
    fSentenceEndFinder->SetAtLineStart(fAtLineStart);
}

bool ZEJudgeTranslator::AtLineStart() const { return fSentenceEndFinder->AtLineStart(); }

Producer* ZEJudgeTranslator::InsertFiltersAfterTranslator(Producer* p) {
    BasicTranslator::InsertFiltersAfterTranslator(p);
    return &fScanner;
}

std::optional<std::uint32_t> ZEJudgeTranslator::TranslateAll() {
    BasicTranslator::TranslateAll();
    if (fTerminal.Failed()) throw std::runtime_error("the sentence scan stopped before the end of the text");
    if (fTerminal.Paused()) return fTerminal.Offset();
    return std::nullopt;
}

void ScanSentences(const SourceText& text, SentenceSpans* spans, const BasicTranslationOptions& options,
                   std::uint32_t bytesPerChain) {
    if (text.size() >= UINT32_MAX) throw std::length_error("text too long for byte offsets");
    std::optional<std::uint32_t> from = 0;
    bool atLineStart = true;
    while (from) {
        const std::uint32_t start = *from;
        ZEJudgeTranslator chain(text, spans, options, start, bytesPerChain);
        chain.SetAtLineStart(atLineStart);
        from = chain.TranslateAll();
        atLineStart = chain.AtLineStart();
        // A chain that ends no sentence would start the next one where it started.
        if (from && *from <= start) throw std::runtime_error("the sentence scan made no progress");
    }
}

void ScanSentences(const std::string& text, std::vector<ScanIF*>* spans, const BasicTranslationOptions& options,
                   std::uint32_t bytesPerChain) {
    const SourceText source(text);
    SentenceSpans found;
    auto hand = [&] {
        for (const SentenceSpans::Span& s : found) {
            auto span = std::make_unique<ScanIF>();
            span->start = s.start;
            span->end = s.end;
            spans->push_back(span.release());
        }
    };
    try {
        ScanSentences(source, &found, options, bytesPerChain);
    } catch (...) {
        hand();
        throw;
    }
    hand();
}
