// libFuzzer entry: arbitrary bytes as a dictionary's learning file.
#include "engine/dictfiles/fuzz/LearningFileFuzz.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("learning-fuzz-" + std::to_string(::getpid()) + ".txt");
    learningfuzz::exercise(data, size, file);
    return 0;
}
