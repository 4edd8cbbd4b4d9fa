// libFuzzer entry: arbitrary bytes opened and searched as a book.
#include "framework/bookdict/fuzz/ExerciseBook.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::path(std::getenv("BOOKDICT_FUZZ_DIR") ? std::getenv("BOOKDICT_FUZZ_DIR") : "/tmp") /
        ("bookdict-fuzz-" + std::to_string(::getpid()));
    bookdict::fuzz::unpackBook(data, size, dir);
    bookdict::fuzz::exerciseBook(dir);
    return 0;
}
