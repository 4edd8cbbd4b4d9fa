// libFuzzer entry: arbitrary bytes as a web page.
#include "outside/htmlengine/fuzz/HtmlPageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    htmlpagefuzz::exercise(data, size);
    return 0;
}
