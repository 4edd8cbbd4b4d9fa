// Look-up speed of a large translation memory: builds one of generated sentences (100,000 by
// default) and times exact, number-substituting and approximate look-ups per query.
//
//   tma_bench [entries] [queries]
#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_SentenceLookup.h"
#include "platform/Paths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kSubjects[] = {"The patient", "The doctor", "A nurse", "My son", "The surgeon", "Her mother",
                           "The pharmacist", "Our team", "The child", "His father"};
const char* kVerbs[] = {"takes", "needs", "prescribed", "checked", "reported", "measured", "received", "asked for"};
const char* kObjects[] = {"tablets", "blood tests", "doses", "injections", "visits", "X-rays", "days of rest",
                          "samples"};
const char* kTails[] = {"every morning.", "before lunch.", "after the operation.", "this week.", "on Monday.",
                        "in March.", "at 9:30.", "without delay."};

std::string Sentence(std::mt19937& rng, unsigned i) {
    return std::string(kSubjects[rng() % std::size(kSubjects)]) + " " + kVerbs[rng() % std::size(kVerbs)] + " " +
           std::to_string(i % 997) + " " + kObjects[rng() % std::size(kObjects)] + " " +
           kTails[rng() % std::size(kTails)] + " (" + std::to_string(i) + ")";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    unsigned entries = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 100000;
    unsigned queries = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1000;
    platform::TempFile temp = platform::makeTempFile("tma-bench-", ".tma");
    ::close(temp.fd);
    std::string path = temp.path.string();

    std::mt19937 rng(2024);
    std::vector<std::string> stored;
    auto start = std::chrono::steady_clock::now();
    {
        TBEDictionary memory;
        memory.Open(FFSSpec(path), true, kRefuseOldFormat);
        for (unsigned i = 0; i < entries; ++i) {
            stored.push_back(Sentence(rng, i));
            // The translation carries the sentence's numbers, so that a query with other
            // numbers is answered by substituting them.
            const std::string japanese = std::to_string(i % 997) + "\x8f\xf9\x81\x69" + std::to_string(i) + "\x81\x6a";
            TBE_Entry e(&memory, 0, 0, stored.back().c_str(), japanese.c_str(), "", "");
            e.Add();
        }
        memory.Close();
    }
    std::printf("built %u entries in %.1f s (%.1f us per entry), %ju bytes\n", entries, Seconds(start),
                Seconds(start) * 1e6 / entries, static_cast<std::uintmax_t>(std::filesystem::file_size(path)));

    TBE_Archive archive(FFSSpec(path), kMinTBEDictionaryID, false);
    archive->RegisterIntoCore();
    auto time = [&](const char* what, auto makeKey) {
        unsigned hits = 0;
        unsigned kinds[5] = {};
        auto t = std::chrono::steady_clock::now();
        for (unsigned q = 0; q < queries; ++q) {
            TBE_SentenceHit hit;
            if (TranslateByExample(makeKey(q), kTBEFormal, hit)) ++hits;
            ++kinds[hit.matchKind >= 1 && hit.matchKind <= 4 ? hit.matchKind : 4];
        }
        std::printf("%-26s %8.1f us per query, %u of %u hit (exact %u, numbers %u, approximate %u)\n", what,
                    Seconds(t) * 1e6 / queries, hits, queries, kinds[1], kinds[2], kinds[3]);
    };
    std::mt19937 pick(7);
    time("exact", [&](unsigned) { return stored[pick() % stored.size()]; });
    time("number substituted", [&](unsigned) {
        // The count after the verb becomes one no stored sentence has.
        std::string s = stored[pick() % stored.size()];
        for (std::size_t at = s.find(' '); at != std::string::npos; at = s.find(' ', at + 1)) {
            std::size_t end = s.find(' ', at + 1);
            std::string word = s.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
                return s.substr(0, at + 1) + "1" + word + "3" + s.substr(end);
        }
        return s;
    });
    time("approximate (extra word)", [&](unsigned) {
        std::string s = stored[pick() % stored.size()];
        return "Yesterday " + s;
    });
    time("miss", [&](unsigned q) { return "Completely unrelated words number " + std::to_string(q) + " here"; });

    // How many stored entries one approximate query compares: the neighbourhoods, not the memory.
    Array<TBE_Entry> out;
    Array<unsigned long> seen;
    std::string key = "Yesterday " + stored[12345 % stored.size()];
    archive->FuzzyMatch(key, out, seen, 60, kTBEFormal);
    std::printf("one approximate query compared %lu of %u entries\n", seen.GetLength(), entries);
    std::filesystem::remove(path);
    return 0;
}
