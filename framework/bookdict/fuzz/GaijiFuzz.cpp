// libFuzzer entry: arbitrary bytes as a gaiji table and as escaped text.
#include "framework/bookdict/fuzz/GaijiFuzz.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("gaiji-fuzz-" + std::to_string(::getpid()) + ".UNI");
    gaijifuzz::exercise(data, size, file);
    return 0;
}
