// The sentence-scan chain: finds the sentences of a Shift-JIS text without translating them and
// reports each as a span of byte offsets. It runs the front stages of every chain (tokenizer,
// measure-unit splitter, sentence-end finder, sentence retriever); a scanner then lets only the
// sentence ends through to the consumer that measures the sentences.
#pragma once

#include "engine/driver/Translation.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/tokens/SentenceRetrievers.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

// Hands out the text one character at a time, each as a Word token, then EOF tokens for ever.
class ZEBufferProducer : public Producer {
public:
    ZEBufferProducer(TokenCreator* creator, const std::string& text);
    Token Produce() override;

private:
    std::wstring fText;
    std::size_t fIndex = 0;
    std::deque<Token> fQueue;
};

// Turns every sentence into a span: its start is where the previous sentence ended, its end adds
// the Shift-JIS length of the sentence's token texts.
class ZETerminalConsumer : public TerminalConsumer {
public:
    ZETerminalConsumer(Producer* upstream, TokenStringDatabase* strings, SentenceTokensDatabase* sentences,
                       std::vector<ScanIF*>* spans);
    bool ConsumeSome() override;
    virtual bool ConsumeSentence(ScanIF* span, bool* skipped);
    virtual bool GetSentenceEnd(Token end, std::uint32_t* out);
    // Set when a sentence could not be measured: the spans so far are not the whole text.
    bool Failed() const { return fFailed; }

private:
    SentenceTokensDatabase* fSentences;
    std::vector<ScanIF*>* fSpans;
    std::uint32_t fOffset = 0;
    bool fFailed = false;
};

class ZEJudgeTranslator : public BasicTranslator {
public:
    ZEJudgeTranslator(const std::string& text, std::vector<ScanIF*>* spans, const BasicTranslationOptions& options);
    // Runs the scan; throws when it could not finish, so no caller takes a partial list for the
    // whole text.
    void TranslateAll();

protected:
    void LinkTogetherChainOnce() override;
    Producer* InsertFiltersAfterTranslator(Producer* p) override;

private:
    ZEBufferProducer fBuffer;
    SentenceEndScanner fScanner;
    ZETerminalConsumer fTerminal;
    std::set<std::uint32_t> fMissingWords;
    POSDatabase fPOSDatabase;
};
