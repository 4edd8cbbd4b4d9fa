// libFuzzer entry aimed at the book's contents rather than its files (ExerciseBook.h,
// exercisePages).
#include "framework/bookdict/fuzz/ExerciseBook.h"

#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::path(std::getenv("BOOKDICT_FUZZ_DIR") ? std::getenv("BOOKDICT_FUZZ_DIR") : "/tmp") /
        ("bookdict-pages-" + std::to_string(::getpid()));
    bookdict::fuzz::exercisePages(data, size, dir);
    return 0;
}
