// libFuzzer entry: arbitrary bytes as a document to convert.
#include "framework/doctext/fuzz/RtfFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rtffuzz::exercise(data, size);
    return 0;
}
