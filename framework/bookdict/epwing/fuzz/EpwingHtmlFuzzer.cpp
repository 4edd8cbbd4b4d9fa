// libFuzzer entry: arbitrary bytes as the body of an entry of the medical book.
#include "framework/bookdict/epwing/EpwingFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Epwing2Html000002bc_Mode* converter = [] {
        const auto cache = std::filesystem::temp_directory_path() / ("epwing-fuzz-" + std::to_string(::getpid()));
        auto* made = new Epwing2Html000002bc_Mode(std::filesystem::path());
        made->setCachesFolder(cache.string());
        return made;
    }();
    static SDICHANDLE book = [] {
        SDICHANDLE h = nullptr;
        const char* path = std::getenv("EPWING_FUZZ_BOOK");
        if (!path) path = EPWING_FUZZ_BOOK;
        // Without the book half of what is meant to be fuzzed would not run: no run at all.
        if (SDicOpenDictionary(path, &h, nullptr, false, false, nullptr, false, nullptr) != 0) {
            std::fprintf(stderr, "epwing_html_fuzz: cannot open the book %s (built by the target sample_books)\n", path);
            std::exit(1);
        }
        return h;
    }();
    epwingfuzz::exercise(data, size, *converter, book);
    return 0;
}
