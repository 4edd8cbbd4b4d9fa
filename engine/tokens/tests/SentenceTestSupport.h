// Sentence-stage fixtures: an ender that records what each release hands on, and the chain
// front source -> lexer -> measure-unit splitter -> (quote closer inside) ender.
#pragma once

#include "TokenTestSupport.h"
#include "engine/tokens/EnglishSentenceEnder.h"
#include "engine/tokens/LexTokenizer.h"
#include "engine/tokens/MeasureUnitSplitter.h"

#include <string>
#include <vector>

// Records the tokens of every release, in order, as one sentence each.
class RecordingEnder : public EnglishSentenceEnder {
public:
    std::vector<std::vector<Token>> sentences;
    std::vector<unsigned long> releasedAt;

    void ReleaseSentenceTokens(unsigned long n) override {
        std::size_t before = fOutput.size();
        EnglishSentenceEnder::ReleaseSentenceTokens(n);
        sentences.emplace_back(fOutput.begin() + static_cast<long>(before), fOutput.end());
        releasedAt.push_back(n);
    }
};

// Stands in for the dictionary-aware finder where a test needs sentences to end at
// punctuation: a period, question or exclamation mark (or a closing quote right after one)
// followed by white space or the end of the text ends the sentence, and every sentence is
// closed by an end marker.
class PunctuationEnder : public RecordingEnder {
public:
    bool EndOfSentence(unsigned long i, unsigned long* out) override {
        const TokenTypeID type = TypeAt(i);
        const bool mark = type == kPeriod || type == kQuestionMark || type == kExclamationMark;
        const bool closing = type == kCloseQuote && i > 0 &&
                             (Is(i - 1, kPeriod) || Is(i - 1, kQuestionMark) || Is(i - 1, kExclamationMark));
        if ((mark && !Is(i + 1, kCloseQuote)) || closing) {
            if (IsWhite(i + 1) || Is(i + 1, kEOF)) {
                *out = i;
                return true;
            }
            return false;
        }
        return EnglishSentenceEnder::EndOfSentence(i, out);
    }
    void ReleaseSentenceTokens(unsigned long n) override {
        const bool closed = EnsureSentenceTokens(n) && (Is(n, kEndOfSentence) || Is(n, kEOF));
        RecordingEnder::ReleaseSentenceTokens(n);
        if (!closed) {
            Token end = CreateEndSentToken();
            fOutput.push_back(end);
            sentences.back().push_back(end);
        }
    }
};

template <class Ender>
struct SentenceChain {
    TokenCreator creator;
    TokenStringDatabase strings;
    ChapterHeadingSet headings;
    TestCharSource source;
    LexTokenizer lexer;
    MeasureUnitSplitter splitter;
    Ender ender;

    explicit SentenceChain(std::wstring text) : source(std::move(text)) {
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
        lexer.SetUpstreamProducer(&source);
        lexer.SetTokenCreator(&creator);
        lexer.SetTokenStringDatabase(&strings);
        splitter.SetUpstreamProducer(&lexer);
        splitter.SetTokenCreator(&creator);
        splitter.SetTokenStringDatabase(&strings);
        ender.SetUpstreamProducer(&splitter);
        ender.SetTokenCreator(&creator);
        ender.SetTokenStringDatabase(&strings);
        ender.SetChapterHeadingSet(&headings);
    }

    // Every token up to and including the first EOF.
    std::vector<Token> PullToEOF(std::size_t limit = 10000000) {
        std::vector<Token> out;
        for (std::size_t i = 0; i < limit; ++i) {
            out.push_back(ender.Produce());
            if (TokenType(out.back()) == kEOF) break;
        }
        return out;
    }
};

// A token list as text: token texts as they stand, markers for tokens without text.
inline std::wstring Spell(const std::vector<Token>& tokens, const TokenStringDatabase& db) {
    std::wstring s;
    for (Token t : tokens) {
        const wchar_t* text = nullptr;
        const TokenTypeID type = TokenType(t);
        if (type != kEndOfSentence && type != kIgnoredEndOfSentence && db.Find(t, &text)) {
            s += text;
            continue;
        }
        switch (type) {
        case kEndOfSentence: s += L"<EOS>"; break;
        case kIgnoredEndOfSentence: s += L"<IGN>"; break;
        case kNewline: s += L"<NL>"; break;
        case kEOF: s += L"<EOF>"; break;
        default: s += L"<" + std::to_wstring(type) + L">"; break;
        }
    }
    return s;
}

inline std::vector<std::wstring> SpellSentences(const std::vector<std::vector<Token>>& sentences,
                                                const TokenStringDatabase& db) {
    std::vector<std::wstring> out;
    for (const auto& s : sentences) out.push_back(Spell(s, db));
    return out;
}
