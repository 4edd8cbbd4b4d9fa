// libFuzzer entry: arbitrary bytes read as a property list.
#include "platform/fuzz/PlistFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plistfuzz::exercise(data, size);
    return 0;
}
