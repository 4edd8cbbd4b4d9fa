// bookbench [ENTRIES [SEARCHES]]: builds a book of generated entries in a temporary folder and
// times random exact searches over it (query, hit read-back and headword of each): wall-clock
// time and the process's CPU time, which a busy machine disturbs less.
#include "framework/bookdict/CSPrivateDicV2.h"
#include "framework/bookdict/tools/BookWriter.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <unistd.h>

using namespace bookdict;
using namespace bookdict::writer;

namespace {

// The clock adds up the CPU time of all threads in the process, so only the difference between two
// calls is useful.
double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Spells i in base 26, lowest digit first, always as six letters: 0 gives "aaaaaa" and 7919 gives
// "pslaaa". Numbers below 26^6 each give a different word.
std::string word(std::size_t i) {
    std::string w;
    for (int k = 0; k < 6; ++k, i /= 26) w.push_back(char('a' + i % 26));
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t entries = argc > 1 ? std::stoul(argv[1]) : 100000;
    std::size_t searches = argc > 2 ? std::stoul(argv[2]) : 10000;
    std::string tmpl = (std::filesystem::temp_directory_path() / "bookbench-XXXXXX").string();
    std::filesystem::path dir = ::mkdtemp(tmpl.data());

    auto t0 = std::chrono::steady_clock::now();
    BookWriter w(dir);
    w.bookID = 0x7777;
    // Entry addresses count from this block, so no other section may be added between here and the
    // HONMON section.
    BodyText body(w.nextBlock());
    body.unit(0x1F02);
    IndexSpec letters;
    letters.kind = 0x40;
    letters.flagsA = 0x10;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < entries; ++i) {
        // 7919 shares no factor with 26, so the multiplication scatters neighbouring entries over
        // the alphabet without repeating a word while i stays below 26^6. The count == 1 test
        // below depends on that.
        words.push_back(word(i * 7919 % (26u * 26 * 26 * 26 * 26 * 26)));
        std::string head = keyText(words.back());
        auto at = body.entry(head, {keyText("generated entry " + std::to_string(i))});
        letters.keys.push_back({head, at, at, {}});
    }
    body.unit(0x1F03);
    w.addSection(0x0000, "HONMON", body.bytes());
    w.addIndex("IDX40", letters);
    auto catalog = w.finish();
    auto t1 = std::chrono::steady_clock::now();

    CSPrivateDicV2 book;
    if (book.Fn_OpenDictionary(catalog.c_str(), nullptr, false, false, nullptr, false, nullptr) != 0 || !book.isOpen()) {
        std::cerr << "bookbench: the generated book does not open\n";
        return 1;
    }
    // The fixed seed picks the same words on each run, so runs with the same arguments can be
    // compared.
    std::mt19937 rng(12345);
    std::size_t found = 0;
    auto t2 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    for (std::size_t s = 0; s < searches; ++s) {
        const std::string& wd = words[rng() % words.size()];
        std::string q = keyText("◆" + wd);
        long count = 0, first = 0;
        // A failed search still counts in the averages, and it turns the exit code to 1 because
        // found then falls short of searches.
        if (book.Fn_ExecIndexSearch(q.c_str(), 0, false, &count, &first) != 0) continue;
        _SDICITEMADDRESS item;
        if (count == 1 && book.Fn_GetSearchResult(0, &item) == 0) {
            char* text = nullptr;
            uint16_t length = 0;
            // The last two bytes of the returned headword are not part of the key and are cut off
            // before comparing. The buffer is the caller's to free, match or not.
            if (book.Fn_GetHeadword(&item.headword, &text, &length, false) == 0 && std::string(text, length - 2) == keyText(wd))
                ++found;
            std::free(text);
        }
    }
    const double cpu = cpuSeconds() - cpu0;
    auto t3 = std::chrono::steady_clock::now();
    std::filesystem::remove_all(dir);

    using us = std::chrono::duration<double, std::micro>;
    double total = us(t3 - t2).count();
    std::cout << "entries " << entries << ", book built in " << us(t1 - t0).count() / 1e6 << " s\n"
              << searches << " exact searches in " << total / 1e6 << " s: " << total / double(searches)
              << " us per search (CPU " << cpu * 1e6 / double(searches) << " us); " << found
              << " found their entry\n";
    return found == searches ? 0 : 1;
}
