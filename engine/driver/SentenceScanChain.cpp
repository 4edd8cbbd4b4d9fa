#include "engine/driver/SentenceScanChain.h"

#include "engine/driver/EtoJTranslator.h"
#include "engine/tokens/dbcsval.h"

#include <memory>
#include <stdexcept>

ZEBufferProducer::ZEBufferProducer(TokenCreator* creator, const std::string& text) {
    SetTokenCreator(creator);
    // The conversion turns every control byte into a blank, line ends included; but blank lines,
    // titles and list items are found by their line ends, so the runs between line ends are
    // converted and the line ends kept as they are (one byte, one character either way).
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t to = text.find_first_of("\r\n", from);
        if (to == std::string::npos) to = text.size();
        if (to > from) {
            // Four bytes of room per input byte: every byte is at most one character.
            const std::string run = text.substr(from, to - from);
            std::wstring wide(run.size() + 1, L'\0');
            unsigned long room = (run.size() + 1) * sizeof(wchar_t);
            mapSJISToUnicode(run.c_str(), run.size() + 1, wide.data(), &room);
            wide.resize(room / sizeof(wchar_t));
            // The terminator is not part of the text: a span must not count it.
            if (!wide.empty() && wide.back() == L'\0') wide.pop_back();
            fText += wide;
        }
        if (to == text.size()) break;
        fText += static_cast<wchar_t>(text[to]);
        from = to + 1;
    }
}

Token ZEBufferProducer::Produce() {
    if (fQueue.empty()) {
        if (fIndex < fText.size()) {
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

ZETerminalConsumer::ZETerminalConsumer(Producer* upstream, TokenStringDatabase* strings,
                                       SentenceTokensDatabase* sentences, std::vector<ScanIF*>* spans)
    : fSentences(sentences), fSpans(spans) {
    SetUpstreamProducer(upstream);
    SetTokenStringDatabase(strings);
}

bool ZETerminalConsumer::ConsumeSome() {
    try {
        auto span = std::make_unique<ScanIF>();
        bool skipped = false;
        if (!ConsumeSentence(span.get(), &skipped)) return false;
        if (skipped) return true;
        if (span->start != span->end) fSpans->push_back(span.release());
        return true;
    } catch (...) {
        fFailed = true;
        return false;
    }
}

bool ZETerminalConsumer::ConsumeSentence(ScanIF* span, bool* skipped) {
    span->start = span->end = fOffset;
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
    if (span->end < span->start) span->end = span->start;
    fOffset = span->end;
    return true;
}

bool ZETerminalConsumer::GetSentenceEnd(Token end, std::uint32_t* out) {
    *out = 0;
    TokenList tokens;
    if (!fSentences || !fSentences->Find(end, &tokens) || tokens.empty()) return false;
    std::uint32_t sum = fOffset;
    for (Token t : tokens) {
        const wchar_t* text = nullptr;
        unsigned long length = 0;
        if (!fTokenStringDatabase->Find(t, &text) || !fTokenStringDatabase->FindLength(t, &length)) continue;
        // A character is at most two bytes in Shift-JIS.
        std::string bytes(length * 2 + 2, '\0');
        unsigned long room = bytes.size();
        mapUnicodeToSJIS(text, length * sizeof(wchar_t), bytes.data(), &room);
        sum += static_cast<std::uint32_t>(room);
    }
    if (sum > *out) *out = sum;
    return true;
}

ZEJudgeTranslator::ZEJudgeTranslator(const std::string& text, std::vector<ScanIF*>* spans,
                                     const BasicTranslationOptions& options)
    : BasicTranslator(&fBuffer, &fTerminal, options),
      fBuffer(&fTokenCreator, text),
      fScanner(fSentenceRetriever, &fTokenCreator),
      fTerminal(&fScanner, &fTokenStrings, &fSentenceTokens, spans) {
    EtoJTranslator* translator = AssureTranslator();
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(false);
}

void ZEJudgeTranslator::LinkTogetherChainOnce() {
    BasicTranslator::LinkTogetherChainOnce();
    EtoJTranslator* translator = AssureTranslator();
    translator->SetMissingWordSet(&fMissingWords);
    translator->SetAnalysisOnly(true);
}

Producer* ZEJudgeTranslator::InsertFiltersAfterTranslator(Producer* p) {
    BasicTranslator::InsertFiltersAfterTranslator(p);
    return &fScanner;
}

void ZEJudgeTranslator::TranslateAll() {
    BasicTranslator::TranslateAll();
    if (fTerminal.Failed()) throw std::runtime_error("the sentence scan stopped before the end of the text");
}
