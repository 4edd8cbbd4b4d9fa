// Look-up speed of a large translation memory: builds one of generated sentences (100,000 by
// default) and times exact, number-substituting and approximate look-ups per query, in wall
// time and in the thread's CPU time. Each kind runs three times: right after the memory was
// opened, again in the first two seconds after the file was written (when a reader cannot tell
// a later change from what it read before), and once the file has settled.
//
//   tma_bench [entries] [queries] [--file PATH]
//
// With --file the memory is kept at PATH, and a later run with the same PATH and number of
// entries uses it again instead of spending half a minute building it.
#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_SentenceLookup.h"
#include "platform/Paths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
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

double ThreadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a write by another process looks like to a reader that holds no lock: a new file time.
void TouchFile(const std::string& path) {
    if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) std::perror(path.c_str());
}

void Build(const std::string& path, const std::vector<std::string>& stored) {
    auto start = std::chrono::steady_clock::now();
    TBEDictionary memory;
    memory.Open(FFSSpec(path), true, kRefuseOldFormat);
    for (unsigned i = 0; i < stored.size(); ++i) {
        // The translation carries the sentence's numbers, so that a query with other numbers
        // is answered by substituting them.
        const std::string japanese = std::to_string(i % 997) + "\x8f\xf9\x81\x69" + std::to_string(i) + "\x81\x6a";
        TBE_Entry e(&memory, 0, 0, stored[i].c_str(), japanese.c_str(), "", "");
        e.Add();
    }
    memory.Close();
    std::printf("built %zu entries in %.1f s (%.1f us per entry), %ju bytes\n", stored.size(), Seconds(start),
                Seconds(start) * 1e6 / static_cast<double>(stored.size()),
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> numbers;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
            keep = argv[++i];
        else
            numbers.push_back(argv[i]);
    }
    unsigned entries = numbers.size() > 0 ? static_cast<unsigned>(std::atoi(numbers[0])) : 100000;
    unsigned queries = numbers.size() > 1 ? static_cast<unsigned>(std::atoi(numbers[1])) : 1000;

    std::mt19937 rng(2024);
    std::vector<std::string> stored;
    for (unsigned i = 0; i < entries; ++i) stored.push_back(Sentence(rng, i));

    std::string path = keep;
    if (keep.empty()) {
        platform::TempFile temp = platform::makeTempFile("tma-bench-", ".tma");
        ::close(temp.fd);
        path = temp.path.string();
    }
    bool reuse = false;
    if (!keep.empty() && std::filesystem::exists(keep)) {
        TBE_Archive kept(FFSSpec(keep), kMinTBEDictionaryID, false);
        reuse = kept->CountEntries() == entries;
        if (!reuse) std::filesystem::remove(keep);
    }
    if (reuse) {
        std::printf("using %s (%u entries)\n", keep.c_str(), entries);
    } else {
        std::FILE* created = std::fopen(path.c_str(), "ab");  // an empty file becomes a new memory
        if (!created) {
            std::perror(path.c_str());
            return 1;
        }
        std::fclose(created);
        Build(path, stored);
    }

    TBE_Archive archive(FFSSpec(path), kMinTBEDictionaryID, false);
    archive->RegisterIntoCore();
    enum Phase { kFirst, kWritten, kSettled };
    const char* phaseNames[] = {"first", "written", "settled"};
    auto time = [&](const char* what, Phase phase, auto makeKey) {
        if (phase != kSettled) TouchFile(path);
        unsigned hits = 0;
        unsigned kinds[5] = {};
        double cpu = ThreadSeconds();
        auto t = std::chrono::steady_clock::now();
        for (unsigned q = 0; q < queries; ++q) {
            TBE_SentenceHit hit;
            if (TranslateByExample(makeKey(q), kTBEFormal, hit)) ++hits;
            ++kinds[hit.matchKind >= 1 && hit.matchKind <= 4 ? hit.matchKind : 4];
        }
        double wall = Seconds(t);
        cpu = ThreadSeconds() - cpu;
        std::printf("%-8s %-26s %8.1f us wall %8.1f us cpu per query, %u of %u hit (exact %u, numbers %u, "
                    "approximate %u)%s\n",
                    phaseNames[phase], what, wall * 1e6 / queries, cpu * 1e6 / queries, hits, queries, kinds[1],
                    kinds[2], kinds[3], phase != kSettled && wall > 1.9 ? " [ran past the first two seconds]" : "");
    };
    auto runAll = [&](Phase phase) {
        std::mt19937 pick(7);
        time("exact", phase, [&](unsigned) { return stored[pick() % stored.size()]; });
        time("number substituted", phase, [&](unsigned) {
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
        time("approximate (extra word)", phase, [&](unsigned) { return "Yesterday " + stored[pick() % stored.size()]; });
        time("miss", phase, [&](unsigned q) { return "Completely unrelated words number " + std::to_string(q) + " here"; });
    };
    // "first": the memory was just opened and its file's time set to now; "written": the same
    // queries again, each kind right after the file's time was set to now; "settled": once more
    // after the file has not changed for more than two seconds.
    runAll(kFirst);
    runAll(kWritten);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    runAll(kSettled);

    // How many stored entries one approximate query compares: the neighbourhoods, not the memory.
    Array<TBE_Entry> out;
    Array<unsigned long> seen;
    std::string key = "Yesterday " + stored[12345 % stored.size()];
    archive->FuzzyMatch(key, out, seen, 60, kTBEFormal);
    std::printf("one approximate query compared %lu of %u entries\n", seen.GetLength(), entries);
    if (keep.empty()) std::filesystem::remove(path);
    return 0;
}
