// libFuzzer entry: arbitrary bytes as a feed.
#include "framework/services/fuzz/RssFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rssfuzz::exercise(data, size);
    return 0;
}
