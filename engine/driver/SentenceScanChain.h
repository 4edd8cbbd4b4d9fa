// The sentence-scan chain: finds the sentences of a Shift-JIS text without translating them and
// reports each as a span of byte offsets. It runs the front stages of every chain (tokenizer,
// measure-unit splitter, sentence-end finder, sentence retriever); a scanner then lets only the
// sentence ends through to the consumer that measures the sentences.
#pragma once

#include "engine/driver/SentenceSpans.h"
#include "engine/driver/SourceText.h"
#include "engine/driver/Translation.h"
#include "engine/driver/VadoreInterface.h"
#include "engine/tokens/EnglishSentenceEnder.h"
#include "engine/tokens/SentenceRetrievers.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Hands out the text from byte `from` on one character at a time, each as a Word token, then
// EOF tokens for ever. The text is converted a piece at a time, so a long text costs no wide
// copy of itself; the text must outlive the producer. It keeps the byte offset of every
// character it converted, for the consumer to measure sentences by.
class ZEBufferProducer : public Producer {
public:
    ZEBufferProducer(TokenCreator* creator, const SourceText& text, std::size_t from = 0);
    Token Produce() override;
    std::size_t ProduceCharacters(wchar_t* buffer, std::size_t max) override;

    // Bytes converted in one piece at most (less at a line end or before a two-byte character).
    static constexpr std::size_t kPieceBytes = 8192;

    // The byte at which the character with this number (0 for the first one handed out) was
    // read; for a number past the characters converted so far, the first byte not converted.
    std::uint32_t ByteOffsetOfCharacter(std::uint64_t index) const;

private:
    bool ConvertNextPiece();
    // The character at byte `at` of the text as converted, before any reading of its run; 0 at
    // `end` or at a line end.
    wchar_t CharacterAt(std::size_t at, std::size_t end) const;

    const SourceText& fSource;
    std::size_t fNext;  // the first byte not yet converted
    std::wstring fText;  // the piece being handed out
    std::size_t fIndex = 0;
    std::vector<std::uint32_t> fOffsets;  // every character converted so far, from the first
    wchar_t fLastCharacter = 0;
    std::deque<Token> fQueue;
};

// Turns every sentence into a span: its start is where the previous sentence ended, its end is
// the byte of the character that follows the sentence's characters. The stages before keep one
// character in the token texts for each one the producer handed out, so the sentence's
// characters are counted in its token texts and the producer says where that count ends.
class ZETerminalConsumer : public TerminalConsumer {
public:
    // The spans start at byte `from`; at the first plain break between sentences `pauseAfter`
    // bytes or more past it the consumer stops, and Paused() is set; and at any break between
    // sentences kLongestChainBytes past it, where no plain break came (a run of hyphened or
    // slashed words, say), so that what a chain holds stays bounded. Without `characters` a
    // character counts one byte.
    ZETerminalConsumer(Producer* upstream, TokenStringDatabase* strings, SentenceTokensDatabase* sentences,
                       SentenceSpans* spans, const SourceText* text = nullptr, std::uint32_t from = 0,
                       std::uint32_t pauseAfter = UINT32_MAX, const ZEBufferProducer* characters = nullptr);
    static constexpr std::uint32_t kLongestChainBytes = 1u << 18;
    bool ConsumeSome() override;
    virtual bool ConsumeSentence(SentenceSpans::Span* span, bool* skipped);
    virtual bool GetSentenceEnd(Token end, std::uint32_t* out);
    // Set when a sentence could not be measured: the spans so far are not the whole text.
    bool Failed() const { return fFailed; }
    bool Paused() const { return fPaused; }
    // Where the last span ended.
    std::uint32_t Offset() const { return fEnd; }

private:
    // Whether the last span ends where a fresh chain can take the text up as this one would.
    bool AtPlainBreak() const;

    SentenceTokensDatabase* fSentences;
    SentenceSpans* fSpans;
    const SourceText* fText;
    const ZEBufferProducer* fCharacters;
    std::uint32_t fFrom;
    std::uint64_t fCharactersMeasured = 0;  // the characters of the sentences so far
    std::uint32_t fEnd, fPauseAt;           // where the last span ended
    bool fFailed = false, fPaused = false;
};

class ZEJudgeTranslator : public BasicTranslator {
public:
    ZEJudgeTranslator(const SourceText& text, SentenceSpans* spans, const BasicTranslationOptions& options,
                      std::uint32_t from = 0, std::uint32_t pauseAfter = UINT32_MAX);
    // Runs the scan; throws when it could not finish, so no caller takes a partial list for the
    // whole text. Answers where a paused scan goes on, or nothing when it reached the end.
    std::optional<std::uint32_t> TranslateAll();
    // A chain that goes on after another's last sentence starts in that chain's line state.
    void SetAtLineStart(bool atLineStart) { fAtLineStart = atLineStart; }
    bool AtLineStart() const;

protected:
    void LinkTogetherChainOnce() override;
    Producer* InsertFiltersAfterTranslator(Producer* p) override;

private:
    ZEBufferProducer fBuffer;
    SentenceEndScanner fScanner;
    ZETerminalConsumer fTerminal;
    std::set<std::uint32_t> fMissingWords;
    POSDatabase fPOSDatabase;
    bool fAtLineStart = true;
};

// Finds the sentences of the whole text. Every token of a chain run stays in its databases until
// the run ends, some forty bytes per character, and a run has serials for some sixteen million
// tokens: so a chain scans about `bytesPerChain` bytes and stops at the next sentence end, and a
// fresh chain goes on from there. Each chain starts as the first one does, at the start of a
// sentence, so the spans are the same as one chain's. Throws when the scan fails.
// (Where a fresh chain takes up arbitrary bytes it can read them otherwise than one chain
// would: the length of a chain is part of what the judge job answers, so it stays as it is.)
inline constexpr std::uint32_t kScanBytesPerChain = 1u << 16;
void ScanSentences(const SourceText& text, SentenceSpans* spans, const BasicTranslationOptions& options,
                   std::uint32_t bytesPerChain = kScanBytesPerChain);
// The same, appending each span as a ScanIF the caller owns; on a failure the spans found
// before it are there too.
void ScanSentences(const std::string& text, std::vector<ScanIF*>* spans, const BasicTranslationOptions& options,
                   std::uint32_t bytesPerChain = kScanBytesPerChain);
