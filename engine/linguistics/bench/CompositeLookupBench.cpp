// Look-ups through a composite of three in-memory dictionaries of 100,000 entries each, as the
// translator's per-sentence composite asks them: a word known to one member, to all three, or
// to none, with every entry found read.
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kEntries = 100000;

// 7919 shares no factor with 100000, so the remainder takes each value from 0 to 99999 once: the
// names within a member are distinct and are not added in sorted order.
std::string word(int member, int i) { return "w" + std::to_string(member) + "x" + std::to_string(i * 7919 % kEntries); }

struct Members {
    std::vector<Dictionary_EX> dictionaries;
    Members() {
        for (int member = 0; member < 3; ++member) {
            Dictionary_EX_Temporary dictionary;
            for (int i = 0; i < kEntries; ++i) {
                dictionary.CreateNewEntry(word(member, i)).CreateNewFinePOS();
                // Every hundredth pass adds a headword that all three members hold: shared0,
                // shared100 and so on up to shared99900.
                if (i % 100 == 0) dictionary.CreateNewEntry("shared" + std::to_string(i)).CreateNewFinePOS();
            }
            dictionaries.push_back(dictionary);
        }
    }
};

const Members& members() {
    // Built on the first call and then shared by the benchmarks, so the costly filling happens
    // once and outside the timed loop.
    static const Members built;
    return built;
}

// keys must not be empty, as the index wraps by a remainder with its size.
void run(benchmark::State& state, const std::vector<std::string>& keys) {
    CompositeDictionary_EX composite(members().dictionaries);
    std::size_t next = 0, found = 0;
    for (auto _ : state) {
        for (auto it = composite.Lookup(keys[next]); !it.IsAtEnd(); ++it) found += (*it).GetSrcText().size();
        next = (next + 1) % keys.size();
    }
    // Handing over the sum keeps the optimiser from dropping the reads as unused.
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}

void BM_CompositeLookup_OneMember(benchmark::State& state) {
    std::vector<std::string> keys;
    // i * 31 runs past kEntries, up to 126945, but word takes the remainder, so the name still
    // exists in member i % 3.
    for (int i = 0; i < 4096; ++i) keys.push_back(word(i % 3, i * 31));
    run(state, keys);
}

void BM_CompositeLookup_AllMembers(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back("shared" + std::to_string(i * 100));
    run(state, keys);
}

void BM_CompositeLookup_NoMember(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back("missing" + std::to_string(i));
    run(state, keys);
}

BENCHMARK(BM_CompositeLookup_OneMember);
BENCHMARK(BM_CompositeLookup_AllMembers);
BENCHMARK(BM_CompositeLookup_NoMember);

}  // namespace

BENCHMARK_MAIN();
