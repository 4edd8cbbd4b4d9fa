// Sentences per second of parsing (chart building, chart parsing and the scored graph) over the
// sample grammar and the installed sample dictionaries, for sentences of 10, 20 and 40 words,
// so that the rates show how the time grows with the length. Best-only mode is what the
// translator runs for a normal translation; full-forest mode keeps every alternative.
#include "engine/parser/ChartParser.h"
#include "engine/parser/sentence.h"
#include "engine/parser/tests/SampleDictionaries.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const Dictionary_EX& Lookup() {
    static const SampleDictionaries samples;
    return samples.lookup;
}

// "The nurse saw the patient" with prepositional phrases of three and two words, ending in a
// period: every phrase can attach to the verb or to any noun phrase before it.
std::vector<PreparsedWord> SentenceOf(int words) {
    std::string text = "The nurse saw the patient";
    // Six words with the period; as many three-word phrases as leave an even rest.
    int rest = words - 6;
    int threes = rest / 3;
    while (threes > 0 && (rest - 3 * threes) % 2) --threes;
    for (int k = 0; k < threes; ++k) text += " with the tablet";
    for (int k = 0; k < (rest - 3 * threes) / 2; ++k) text += " with tablets";
    text += " .";
    return spacedWords(text);
}

void Parse(benchmark::State& state, std::uint16_t savedParses) {
    const auto words = SentenceOf(static_cast<int>(state.range(0)));
    if (words.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("wrong sentence length");
        return;
    }
    int parsed = 0;
    double derivations = 0;
    for (auto _ : state) {
        Sentence sentence;
        sentence.SetMaxSavedParses(savedParses);
        if (parseWords(sentence, words, Lookup()) == Parser::kParsed) ++parsed;
        derivations = sentence.fDerivations;
        benchmark::DoNotOptimize(sentence.fGraphRoots);
    }
    if (parsed != state.iterations()) state.SkipWithError("a sentence did not parse");
    state.counters["parses/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["trees"] = derivations;
}

void BestOnly(benchmark::State& state) { Parse(state, 1); }
void FullForest(benchmark::State& state) { Parse(state, 20); }

// The stages on their own: the chart, then the chart and the chart parser without the graph.
void Stages(benchmark::State& state, bool parse) {
    const auto words = SentenceOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Sentence sentence;
        sentence.SetPreparsedWords(words, {}, {}, 0);
        CBeforeParse(&sentence, nullptr, nullptr, false, Lookup());
        if (parse) Parser(&sentence).Parse();
        benchmark::DoNotOptimize(sentence.fChart);
    }
    state.counters["sentences/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void ChartOnly(benchmark::State& state) { Stages(state, false); }
void ChartAndParser(benchmark::State& state) { Stages(state, true); }

BENCHMARK(BestOnly)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(FullForest)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartOnly)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartAndParser)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
