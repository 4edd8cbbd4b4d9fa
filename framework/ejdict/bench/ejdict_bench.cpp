// ejdict_bench [HEADWORDS] [SEARCHES]: builds a library of generated English headwords in a
// temporary folder and times the headword (prefix) search over it.
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/SourceCompiler.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

using namespace ejdict;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const std::size_t headwords = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t searches = argc > 2 ? std::stoul(argv[2]) : 20000;
    // The fixed seed gives the same words and searches on every run, so timings can be compared.
    std::mt19937 random(4);
    auto letter = [&] { return static_cast<char>('a' + random() % 26); };

    std::set<std::string> words;
    // The set drops repeated words, so the loop runs until there are enough distinct ones. Lengths
    // range from 3 to 11 letters.
    while (words.size() < headwords) {
        std::string w;
        for (std::size_t n = 3 + random() % 9; n > 0; --n) w += letter();
        words.insert(w);
    }
    SourceLibrary lib;
    for (const auto& w : words) {
        EnglishSourceRecord r;
        r.bytes = "\xF5\xD1" + w + "\n\xF5\xD4" + "\x8C\xEA " + w + "\n";
        r.key = w;
        lib.english.push_back(std::move(r));
    }
    lib.japanese.push_back({"\xF5\xD1\x82\xA0\n", "\xA0", ""});
    // The process number keeps runs at the same time out of each other's folders.
    auto folder = std::filesystem::temp_directory_path() / ("ejdict-bench-" + std::to_string(::getpid()));
    auto t0 = Clock::now();
    writeBasicLibrary(lib, folder);
    auto t1 = Clock::now();
    std::string prefix = folder.string() + "/";
    if (InitAPI(prefix.c_str(), nullptr, nullptr) != 1) {
        std::fprintf(stderr, "the generated library does not open\n");
        return 1;
    }
    auto t2 = Clock::now();

    // A set cannot be indexed, and the searches pick words by number.
    std::vector<std::string> wordList(words.begin(), words.end());
    std::size_t labels = 0, hits = 0;
    auto t3 = Clock::now();
    for (std::size_t i = 0; i < searches; ++i) {
        const std::string& w = wordList[random() % wordList.size()];
        // Prefixes have 3 to 6 letters, cut to the word's length. Each comes from a word in the
        // library, so it has at least that one headword to match.
        std::string key = w.substr(0, std::min<std::size_t>(w.size(), 3 + random() % 4));
        unsigned long size = 0;
        Handle list = nullptr;
        if (SerchMidasiE(key.data(), 0, &size, &list, 1) != 1) {
            std::fprintf(stderr, "search for %s failed\n", key.c_str());
            return 1;
        }
        if (list) {
            ++hits;
            // Each label is a 16-bit byte count followed by that many bytes, so a count of 5 moves
            // on by 7. This walk and the disposal below are part of the measured time.
            for (unsigned long at = 0; at < size; ++labels) at += 2 + *reinterpret_cast<std::uint16_t*>(*list + at);
            DisposeHandle(list);
        }
    }
    auto t4 = Clock::now();
    // The library is closed before its files are deleted.
    EndAPI();
    std::filesystem::remove_all(folder);

    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("headwords: %zu, library files written in %.0f ms, set up in %.1f ms\n", headwords, ms(t0, t1), ms(t1, t2));
    // Milliseconds times 1000 over the searches gives microseconds each: 2000 ms for 20000
    // searches is 100 us. The average counts only searches that returned a list, and is 0 when
    // none did.
    std::printf("prefix searches: %zu in %.0f ms = %.1f us each (%zu with labels, %.1f labels on average)\n", searches,
                ms(t3, t4), ms(t3, t4) * 1000.0 / static_cast<double>(searches), hits,
                hits ? static_cast<double>(labels) / static_cast<double>(hits) : 0.0);
    return 0;
}
