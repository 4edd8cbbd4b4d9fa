// libFuzzer entry: arbitrary bytes as a style document.
#include "translate/fuzz/StyleXmlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stylexmlfuzz::exercise(data, size);
    return 0;
}
