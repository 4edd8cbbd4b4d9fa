// Look-up speed of a compiled dictionary of 200,000 generated entries, and the time to open it.
#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/DictionaryCompiler.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 200000;

// Writes i + 17576 in base 26 with 'a' as zero. 17576 is 26 cubed, so Word(0) is "baaa" and
// Word(1) is "baab". With 200,000 entries the sum stays below 26 to the fourth, so the words are
// distinct and four letters long.
std::string Word(int i) {
    std::string w;
    for (int n = i + 17576; n > 0; n /= 26) w.insert(w.begin(), char('a' + n % 26));
    return w;
}

const std::string& CompiledFile() {
    // Compiled once, on the first call, and shared by both benchmarks. They call this before their
    // timed loops, so compiling is not measured.
    static const std::string path = [] {
        dictfile::SourceDictionary source;
        source.id = 1;
        for (int i = 0; i < kEntries; ++i) {
            dictfile::SourceFinePOS fine;
            fine.pos = FindPOS_E_Source("N");
            dictfile::SourceParaphrase p;
            p.cooked = "{" + Word(i) + "}";
            p.transPOS = FindPOS_J_Target("N");
            fine.paraphrases.push_back(p);
            source.entries.push_back({Word(i), {fine}});
        }
        auto temp = platform::makeTempFile("bench-dictionary-", ".dic");
        dictfile::Dictionary_EX_50Compiler().Compile(source, temp.fd);
        return temp.path.string();
    }();
    // Constructed after `path`, so destroyed before it at exit, while the name it unlinks still
    // exists.
    static const struct Remover {
        ~Remover() { ::unlink(path.c_str()); }
    } remover;
    return path;
}

void BM_Open(benchmark::State& state) {
    const std::string& path = CompiledFile();
    for (auto _ : state) {
        // The dictionary dies at the end of each iteration, so closing it is timed along with
        // opening it.
        Dictionary_EX d = OpenCompiledDictionaryInAppropriateFormat(::open(path.c_str(), O_RDONLY));
        benchmark::DoNotOptimize(d.GetID());
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

void BM_LookupEveryHeadword(benchmark::State& state) {
    Dictionary_EX d = OpenCompiledDictionaryInAppropriateFormat(::open(CompiledFile().c_str(), O_RDONLY));
    std::vector<std::string> words;
    // Built ahead of the timed loop, so that only look-ups are measured.
    for (int i = 0; i < kEntries; ++i) words.push_back(Word(i));
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& w : words) found += !d.Lookup(w).IsAtEnd();
    }
    if (found % kEntries != 0) state.SkipWithError("a headword was not found");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kEntries);
}
BENCHMARK(BM_LookupEveryHeadword)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
