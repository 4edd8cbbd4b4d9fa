// libFuzzer entry: arbitrary bytes opened and searched as a book. At start the corpus folder
// (the first argument that is no option) gets the sample installation's books, each packed as
// one input: without them the fuzzer starts from nothing and seldom gets past the catalog.
#include "framework/bookdict/fuzz/ExerciseBook.h"

#include "platform/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::filesystem::path corpus = (*argv)[i];
        if ((*argv)[i][0] == '-' || !std::filesystem::is_directory(corpus)) continue;
        const std::filesystem::path books = platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/");
        int seeds = 0;
        std::error_code error;
        for (std::filesystem::directory_iterator it(books, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_directory()) continue;
            const std::vector<uint8_t> packed = bookdict::fuzz::packBook(it->path());
            std::ofstream(corpus / ("seed-book-" + it->path().filename().string()), std::ios::binary)
                .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
            ++seeds;
        }
        if (seeds == 0) {
            std::fprintf(stderr, "bookdict_fuzz: no sample books in %s (built by the target sample_books)\n",
                         books.c_str());
            std::exit(1);
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::path(std::getenv("BOOKDICT_FUZZ_DIR") ? std::getenv("BOOKDICT_FUZZ_DIR") : "/tmp") /
        ("bookdict-fuzz-" + std::to_string(::getpid()));
    bookdict::fuzz::unpackBook(data, size, dir);
    bookdict::fuzz::exerciseBook(dir);
    return 0;
}
