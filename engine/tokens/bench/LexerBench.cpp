// Tokens per second of the lexical tokenizer over generated English text, at two sizes, so a
// look at the two rates shows whether the time grows linearly with the input.
#include "engine/tokens/LexTokenizer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One token per character, as the chains' sources deliver text.
class CharacterSource : public Producer {
public:
    explicit CharacterSource(const std::wstring& text) : fText(text) {}
    Token Produce() override {
        if (fPos >= fText.size()) return fTokenCreator->NewToken(kEOF);
        Token t = fTokenCreator->NewToken(kWord);
        fTokenStringDatabase->Insert(t, &fText[fPos++], 1);
        return t;
    }

private:
    const std::wstring& fText;
    std::size_t fPos = 0;
};

std::wstring GeneratedText(std::size_t bytes) {
    static const wchar_t* const kSentences[] = {
        L"Take one tablet (10 mg) by mouth twice daily with food. ",
        L"If the pain does not improve within 3 days, call 555-1212 or write to clinic@example.org. ",
        L"Patients over 65 years of age should have their blood pressure checked on 12/25/2020; ",
        L"\"Do not drive,\" the doctor said, \"until you know how the medicine affects you.\" ",
        L"The 2nd dose (1.5 mL) is given after 4--6 hours, e.g. at 10pm.\n",
    };
    std::wstring text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += kSentences[i % 5];
    return text;
}

void BM_Lexer(benchmark::State& state) {
    const std::wstring text = GeneratedText(static_cast<std::size_t>(state.range(0)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        TokenCreator creator;
        TokenStringDatabase strings;
        CharacterSource source(text);
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
        LexTokenizer lexer(&source, &creator, &strings);
        tokens = 0;
        while (TokenType(lexer.Produce()) != kEOF) ++tokens;
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_Lexer)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
