// libFuzzer entry: arbitrary bytes as the body of an entry of the medical book.
#include "framework/bookdict/epwing/EpwingFuzz.h"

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
        if (SDicOpenDictionary(path ? path : EPWING_FUZZ_BOOK, &h, nullptr, false, false, nullptr, false, nullptr) != 0)
            return SDICHANDLE(nullptr);
        return h;
    }();
    epwingfuzz::exercise(data, size, *converter, book);
    return 0;
}
